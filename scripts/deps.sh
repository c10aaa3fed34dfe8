#!/usr/bin/env bash
# Installs what the project needs from Debian's packages, when missing.
# Every name is a real package (not a virtual one that dpkg never reports
# as installed): with everything in place a run installs nothing and makes
# no network call (tests/scripts/deps_test.sh checks it).
set -euo pipefail
PKGS=(cmake ninja-build g++ pkg-config
      qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite libqt6sql6-odbc tdsodbc libsqliteodbc unixodbc-dev qt6-serialport-dev libgl-dev
      libsqlite3-dev libssl-dev libcurl4-openssl-dev libqrencode-dev libxlsxwriter-dev
      googletest libgtest-dev
      python3 python3-pyftpdlib python3-aiosmtpd curl openssl poppler-utils unzip unrtf vsftpd zbar-tools
      qt6-translations-l10n xvfb xauth openbox x11-utils
      cups printer-driver-cups-pdf)
missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  echo "Instalando: ${missing[*]}"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}"
fi
