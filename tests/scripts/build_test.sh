#!/usr/bin/env bash
# ./run.sh builds the program and its folder only, and a ./test.sh after it
# reuses every object: configured in one folder first by ./run.sh's command
# and then by ./test.sh's, the program's build commands stay the same (ninja
# rebuilds an object whose command changed) and name no test or benchmark.
set -euo pipefail
raiz="$(cd "$(dirname "$0")/../.." && pwd)"
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
fallos=0

linea() { # <script> <pattern>: the line of the script that matches, for the folder $dir/build
  grep -E "$2" "$raiz/$1" | sed "s#-B build#-B $dir/build#; s#--build build#--build $dir/build#"
}
configurar() { # <script>
  (cd "$raiz" && eval "$(linea "$1" '^cmake -S ')") >"$dir/cmake.log" 2>&1 || {
    echo "$1: configuring failed"
    cat "$dir/cmake.log"
    exit 1
  }
}

construir="$(linea run.sh '^cmake --build ')"
if [[ "$construir" != *"--target kv_programa"* ]]; then
  echo "run.sh builds more than the program: $construir"
  fallos=1
fi
configurar run.sh
ninja -C "$dir/build" -t commands kv_programa | sort >"$dir/run.txt"
configurar test.sh
ninja -C "$dir/build" -t commands kv_programa | sort >"$dir/test.txt"
if ! diff -q "$dir/run.txt" "$dir/test.txt" >/dev/null; then
  echo "./test.sh changes the build commands of what ./run.sh built:"
  diff "$dir/run.txt" "$dir/test.txt" | head -5 || true
  fallos=1
fi
if grep -qE "$dir/build/(tests|bench)/" "$dir/run.txt"; then
  echo "the program's build compiles tests or benchmarks:"
  grep -E "$dir/build/(tests|bench)/" "$dir/run.txt" | head -3
  fallos=1
fi
if ! grep -q "rp_quevandil" "$dir/run.txt"; then
  echo "the program's build does not link rp_quevandil"
  fallos=1
fi
((fallos == 0)) || exit 1
echo "run.sh builds the program only; test.sh after it rebuilds none of it"
