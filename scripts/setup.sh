#!/usr/bin/env bash
# Installs every Debian package the project needs. Idempotent: a second run changes nothing.
# `scripts/setup.sh demo` installs only what building the installer and running the demo need (DEMO_PACKAGES),
# so that a newcomer's first window does not wait for the test tools.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config git
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  libgtk-3-dev libstb-dev libarchive-dev libcurl4-openssl-dev libsoup-3.0-dev glib-networking
  rapidjson-dev libssl-dev libfmt-dev zlib1g-dev
  fonts-noto-cjk fonts-noto-core fonts-wqy-microhei
  python3 openssl curl ccache lld  # lld links the test programs
  clang libclang-rt-14-dev  # builds the sanitizer trees (their runtimes are in the second package)
  xvfb xauth xdotool imagemagick x11-apps
  desktop-file-utils weston
  zenity
  openbox x11-utils  # a window manager and xprop for the keyboard-only run (ui.installer_keyboard)
  at-spi2-core libatk-adaptor python3-pyatspi dbus  # the screen reader's view (ui.installer_atspi)
)

# Building the installer (and its release), the local HTTPS server and the demo under Xvfb.
DEMO_PACKAGES=(
  build-essential cmake ninja-build pkg-config
  libgtk-3-dev libstb-dev libarchive-dev libcurl4-openssl-dev libsoup-3.0-dev glib-networking
  rapidjson-dev libssl-dev libfmt-dev fonts-wqy-microhei
  python3 openssl xvfb xauth xdotool imagemagick
)
if [ "${1:-}" = "demo" ]; then
  PACKAGES=("${DEMO_PACKAGES[@]}")
fi

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "setup: all packages present"
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "setup: installing ${missing[*]}"
$SUDO apt-get update
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
