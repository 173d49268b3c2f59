#!/usr/bin/env bash
# Installs the Debian packages Kestrune needs to build, test and run, and only the
# ones that are missing. Works as root or through sudo.
set -euo pipefail

packages=(
  build-essential cmake pkg-config make git ninja-build ccache
  nlohmann-json3-dev libicu-dev
  libgtest-dev libbenchmark-dev libsimdjson-dev rapidjson-dev
  qt6-base-dev qt6-base-dev-tools libgl-dev
  fonts-dejavu-core
  libqrencode-dev zbar-tools iproute2 util-linux
  libavahi-client-dev avahi-daemon avahi-utils
  libsecret-1-dev gnome-keyring libsecret-tools
  dbus dbus-x11
  libx11-dev libxtst-dev x11-utils xvfb xauth libxcb1-dev libxcb-xfixes0-dev
  libxext-dev libxi-dev libglib2.0-dev libglib2.0-bin gsettings-desktop-schemas xdg-utils
  at-spi2-core python3 python3-dbusmock python3-dbus python3-gi gir1.2-gtk-3.0
  libpulse-dev pulseaudio pulseaudio-utils
  openssl
  libecal2.0-dev libedataserver1.2-dev evolution-data-server
  gir1.2-ecal-2.0 gir1.2-edataserver-1.2 gir1.2-ical-3.0
  qt6-positioning-dev libqt6positioning6-plugins
  xclip xsel
  clang libclang-rt-14-dev clang-format
  procps binutils
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  SUDO=()
else
  SUDO=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${SUDO[@]}" apt-get update -q
"${SUDO[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
