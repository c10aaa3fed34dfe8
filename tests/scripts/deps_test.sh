#!/usr/bin/env bash
# scripts/deps.sh, with apt-get, sudo and the service tools replaced by
# stand-ins that record every call:
# - a second run, on this machine where everything is installed, installs
#   nothing and reaches no package registry, in both modes;
# - on a bare machine (a dpkg-query that knows no package), the program's
#   mode asks for no test peer and touches no service; the test mode asks
#   for the test peers and leaves the services they bring stopped and
#   disabled.
set -euo pipefail
raiz="$(cd "$(dirname "$0")/../.." && pwd)"
falsos="$(mktemp -d)"
trap 'rm -rf "$falsos"' EXIT
mkdir "$falsos/normal" "$falsos/vacia"
llamadas="$falsos/llamadas"
for programa in apt-get apt systemctl service update-rc.d; do
  printf '#!/bin/sh\necho "%s $*" >>"%s"\n' "$programa" "$llamadas" >"$falsos/normal/$programa"
done
# sudo records and runs the rest (to reach the other stand-ins).
printf '#!/bin/sh\necho "sudo $*" >>"%s"\nexec "$@"\n' "$llamadas" >"$falsos/normal/sudo"
# The policy file that keeps services from starting is only recorded.
for programa in tee chmod rm; do
  cat >"$falsos/normal/$programa" <<FIN
#!/bin/sh
for a in "\$@"; do
  if [ "\$a" = /usr/sbin/policy-rc.d ]; then
    echo "$programa \$*" >>"$llamadas"
    [ $programa = tee ] && cat >/dev/null
    exit 0
  fi
done
exec /usr/bin/env -u PATH PATH=/usr/bin:/bin $programa "\$@"
FIN
done
printf '#!/bin/sh\nexit 1\n' >"$falsos/vacia/dpkg-query"
chmod +x "$falsos"/normal/* "$falsos"/vacia/*

fallos=0
ejecutar() { # <path> <mode>: runs deps.sh, leaves its output in $salida
  rm -f "$llamadas"
  touch "$llamadas"
  if ! salida="$(PATH="$1:$PATH" "$raiz/scripts/deps.sh" "$2" 2>&1)"; then
    echo "scripts/deps.sh $2 failed:"
    echo "$salida"
    fallos=1
  fi
}
espera() { # <description> <grep pattern> <yes|no>
  if grep -qE "$2" "$llamadas"; then hay=yes; else hay=no; fi
  if [ "$hay" != "$3" ]; then
    echo "$1 (calls: $(tr '\n' ';' <"$llamadas"))"
    fallos=1
  fi
}

for modo in program test; do
  ejecutar "$falsos/normal" "$modo"
  if [ -s "$llamadas" ] || [ -n "$salida" ]; then
    echo "scripts/deps.sh $modo wanted to install on its second run:"
    echo "$salida"
    cat "$llamadas"
    fallos=1
  fi
done

ejecutar "$falsos/vacia:$falsos/normal" program
espera "program: installs the program's packages" "apt-get install .*qt6-base-dev.*xdg-utils" yes
# (the print system's development files, libcups2-dev, are the program's own)
espera "program: installs no test peer" "apt-get install .*(vsftpd| cups( |$)|cups-pdf|googletest|pyftpdlib|aiosmtpd)" no
espera "program: touches no service" "systemctl|service |update-rc.d" no

ejecutar "$falsos/vacia:$falsos/normal" test
espera "test: installs the test peers" "apt-get install .*googletest.*vsftpd.*cups" yes
for s in vsftpd cups cups-browsed; do
  espera "test: leaves $s disabled" "systemctl disable --now $s.service|update-rc.d $s disable" yes
done

((fallos == 0)) || exit 1
echo "second run: nothing to install; program mode: no test peer; test mode: peers' services disabled"
