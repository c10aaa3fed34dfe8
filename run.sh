#!/usr/bin/env bash
# Installs what the program needs when missing, builds the program (not the
# tests: the same configuration as ./test.sh, which reuses what this built),
# and starts it on the demo database. Arguments replace the demo command line.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/deps.sh program
cmake -S . -B build -G Ninja -DKV_WARNINGS_AS_ERRORS=ON
cmake --build build --target kv_programa
if [ $# -eq 0 ]; then
  set -- "@Server=SQLITE; @DbName=DEMO; @Usuario=demo; @Password=demo; @UsuarioLogeado=demo; @Caja=1;"
fi
exec ./build/app/rp_quevandil "$@"
