#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the demo need. Idempotent: installs only what is missing.
set -euo pipefail
PKGS=(
  build-essential cmake ninja-build ccache clang libclang-rt-14-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev qt6-base-dev-tools qt6-5compat-dev libqt6sql6-sqlite libgl1-mesa-dev
  libsqlite3-dev
  libcurl4-openssl-dev openssl python3-pyftpdlib python3-aiosmtpd python3-openssl
  xvfb xauth openbox x11-utils xdotool fonts-dejavu-core qt6-translations-l10n
  libxlsxwriter-dev python3-openpyxl
  clang-format lld
  tango-icon-theme
  libqrencode-dev zbar-tools
  cups libcups2-dev printer-driver-cups-pdf poppler-utils
  libzint-dev
  libminizip-dev libfreexl-dev
  python3-xlwt
  unrtf
  python3-spyne python3-zeep libpoppler-qt6-dev libxml2-utils
)
missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO=sudo
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
