#!/usr/bin/env bash
# Installs what is missing, builds, and starts the program on the demo
# database. Arguments replace the demo command line.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/deps.sh
cmake -S . -B build -G Ninja
cmake --build build
if [ $# -eq 0 ]; then
  set -- "@Server=SQLITE; @DbName=DEMO; @Usuario=demo; @Password=demo; @UsuarioLogeado=demo; @Caja=1;"
fi
exec ./build/app/rp_quevandil "$@"
