#!/usr/bin/env bash
# Installs the Debian 12 packages that building, running and testing Velkaro need.
set -euo pipefail
# `file`: xdg-mime reads a file's type with it; without it no file is ever opened.
pakete=(
  build-essential cmake ninja-build ccache pkg-config
  qt6-base-dev libgl-dev
  libsqlcipher-dev sqlcipher
  libsodium-dev libcurl4-openssl-dev libktoblzcheck1-dev
  libxml2-dev libxml2-utils libxlsxwriter-dev libzip-dev libpugixml-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-liberation2 poppler-utils xvfb xauth xdotool x11-utils imagemagick openbox xdg-utils file
  python3-pyftpdlib python3-openssl openssl
  python3-docx python3-openpyxl python3-stdnum libreoffice-writer-nogui
  cups cups-client printer-driver-cups-pdf libcups2-dev
  qt6-translations-l10n
)
fehlend=()
for p in "${pakete[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || fehlend+=("$p")
done
if [ ${#fehlend[@]} -gt 0 ]; then
  als_root=""
  [ "$(id -u)" -ne 0 ] && als_root="sudo"
  $als_root apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $als_root apt-get install -y -qq --no-install-recommends "${fehlend[@]}"
fi
