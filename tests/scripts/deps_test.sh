#!/usr/bin/env bash
# A second run of scripts/deps.sh on a machine where the first one installed
# everything: it must install nothing and reach no package registry. apt-get
# and sudo are replaced by stand-ins that record any call.
set -euo pipefail
raiz="$(cd "$(dirname "$0")/../.." && pwd)"
falsos="$(mktemp -d)"
trap 'rm -rf "$falsos"' EXIT
for programa in apt-get apt sudo; do
  cat >"$falsos/$programa" <<FIN
#!/bin/sh
echo "$programa \$*" >>"$falsos/llamadas"
exit 1
FIN
  chmod +x "$falsos/$programa"
done
if ! salida="$(PATH="$falsos:$PATH" "$raiz/scripts/deps.sh" 2>&1)"; then
  echo "scripts/deps.sh failed on its second run:"
  echo "$salida"
  exit 1
fi
if [ -s "$falsos/llamadas" ] || [ -n "$salida" ]; then
  echo "scripts/deps.sh wanted to install on its second run:"
  echo "$salida"
  cat "$falsos/llamadas" 2>/dev/null || true
  exit 1
fi
echo "second run: nothing to install"
