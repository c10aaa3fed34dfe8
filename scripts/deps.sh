#!/usr/bin/env bash
# Installs what the project needs from Debian's packages, when missing.
#   scripts/deps.sh program   what building and running the program needs
#   scripts/deps.sh test      that, and the test peers (default)
# Every name is a real package (not a virtual one that dpkg never reports
# as installed): with everything in place a run installs nothing and makes
# no network call (tests/scripts/deps_test.sh checks it). The test peers'
# system services (an FTP server, a print scheduler) are never started and
# are left disabled: the tests start their own instances on loopback.
set -euo pipefail
modo="${1:-test}"
PROGRAMA=(cmake ninja-build g++ pkg-config
          qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite libqt6sql6-odbc tdsodbc libsqliteodbc unixodbc-dev
          qt6-serialport-dev libgl-dev libcups2-dev
          libsqlite3-dev libssl-dev libcurl4-openssl-dev libqrencode-dev libxlsxwriter-dev zlib1g-dev
          qt6-translations-l10n xdg-utils fonts-dejavu-core)
PRUEBAS=(googletest libgtest-dev
         python3 python3-pyftpdlib python3-aiosmtpd curl openssl poppler-utils unzip unrtf vsftpd zbar-tools
         xvfb xauth openbox x11-utils
         cups printer-driver-cups-pdf clang-format)
# The services the test peers' packages bring (and enable, on Debian).
SERVICIOS=(vsftpd cups cups-browsed)

case "$modo" in
  program) pkgs=("${PROGRAMA[@]}") ;;
  test) pkgs=("${PROGRAMA[@]}" "${PRUEBAS[@]}") ;;
  *)
    echo "uso: $0 [program|test]" >&2
    exit 2
    ;;
esac

instalado() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }
# The reports' font (DejaVu Sans) as the font system finds it: a font cache
# that lists its folder without its fonts (one made while the fonts were
# being unpacked) is made again, or every report would be drawn in another
# font.
fuentes() {
  instalado fonts-dejavu-core || return 0
  command -v fc-list >/dev/null || return 0
  [ -n "$(fc-list 'DejaVu Sans' family)" ] && return 0
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO fc-cache -f >/dev/null 2>&1 || true
}
missing=()
for p in "${pkgs[@]}"; do
  instalado "$p" || missing+=("$p")
done
if ((${#missing[@]} == 0)); then
  fuentes
  exit 0
fi
# Services already there before this run are the machine's own: untouched.
nuevos=()
for s in "${SERVICIOS[@]}"; do
  instalado "$s" || nuevos+=("$s")
done

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
echo "Instalando: ${missing[*]}"

# While installing, a policy that forbids starting services (unless the
# machine already has a policy of its own, as containers do).
politica=/usr/sbin/policy-rc.d
propia=""
if [ "$modo" = test ] && [ ! -e "$politica" ]; then
  printf '#!/bin/sh\nexit 101\n' | $SUDO tee "$politica" >/dev/null
  $SUDO chmod 755 "$politica"
  propia=1
  trap '$SUDO rm -f "$politica"' EXIT
fi
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}"
if [ -n "$propia" ]; then
  $SUDO rm -f "$politica"
  trap - EXIT
fi

fuentes
# What the packages of this run enabled stays off (with or without systemd).
[ "$modo" = test ] || exit 0
for s in "${nuevos[@]}"; do
  if [ -d /run/systemd/system ] && command -v systemctl >/dev/null; then
    for unidad in "$s.service" "$s.socket" "$s.path"; do
      $SUDO systemctl disable --now "$unidad" >/dev/null 2>&1 || true
    done
  else
    $SUDO service "$s" stop >/dev/null 2>&1 || true
    $SUDO update-rc.d "$s" disable >/dev/null 2>&1 || true
  fi
done
