#!/usr/bin/env bash
# Installs the Debian packages the build needs. Quick when they are already there.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config lld
  # The sanitizer build's and the fuzz build's compiler, and its checkers'
  # runtimes (which clang only recommends).
  clang libclang-rt-14-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libboost-dev
  # The XML reader of the web services' answers.
  libxml2-dev
  libegl-dev libgles-dev libegl-mesa0 libgl1-mesa-dri
  libpng-dev libsdl2-dev xvfb xauth
  # The window route's X input and screenshots (scripts/window-route.sh).
  xdotool imagemagick
  libfreetype-dev libfontconfig-dev fonts-dejavu-core
  libbullet-dev
  libavformat-dev libavcodec-dev libswscale-dev libavutil-dev
  # The web requests (libcurl over OpenSSL) and the tests' HTTPS server
  # (curl's command line checks the fake-online program).
  libcurl4-openssl-dev libssl-dev curl
  # The service module's tracking store.
  libsqlite3-dev
  # The service module's JPEG banners.
  libjpeg-dev
  # The login kept in the desktop's Secret Service, and the keyring and
  # private session bus its test runs against.
  libsecret-1-dev gnome-keyring dbus-daemon
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
