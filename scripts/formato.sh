#!/usr/bin/env bash
# Checks that every C++ file the project keeps is formatted as .clang-format
# says (clang-format from Debian); lists the files that are not and fails.
# With --aplicar it formats them instead.
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t archivos < <(git ls-files '*.cpp' '*.h' 2>/dev/null || find . -path ./build -prune -o \( -name '*.cpp' -o -name '*.h' \) -print)
if [ "${1:-}" = "--aplicar" ]; then
  clang-format -i "${archivos[@]}"
  exit 0
fi
mal=()
for f in "${archivos[@]}"; do
  clang-format --dry-run -Werror "$f" >/dev/null 2>&1 || mal+=("$f")
done
if ((${#mal[@]})); then
  echo "Sin el formato de .clang-format (scripts/formato.sh --aplicar los arregla):" >&2
  printf '  %s\n' "${mal[@]}" >&2
  exit 1
fi
echo "formato: ${#archivos[@]} archivos en orden"
