#!/usr/bin/env bash
# Installs the Debian packages Brindlow builds and tests with, then configures and builds it.
# Usage: scripts/setup.sh BUILD_DIR [cmake options...]
# BRINDLOW_BUILD_TARGET, when set, names the one target to build instead of everything.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}
shift || true

packages=(cmake g++ make pkg-config libgtest-dev libgmock-dev googletest libbenchmark-dev
          libfreetype-dev libfontconfig-dev fonts-liberation2 libpng-dev
          libxcb1-dev libxcb-util-dev libxcb-xkb-dev libxkbcommon-dev libxkbcommon-x11-dev
          libdbus-1-dev
          xvfb x11-utils xdotool trayer tint2 imagemagick strace
          openbox xfwm4 xfce4-panel xfconf dbus dbus-daemon icewm fluxbox haskell-gtk-sni-tray-utils)
# Only the fuzz build needs clang and its fuzzer run time.
case " $* " in *" -DBRINDLOW_FUZZ=ON "*) packages+=(clang libclang-rt-14-dev) ;; esac
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
fi

cmake -S "$here" -B "$build" "$@" >/dev/null
cmake --build "$build" -j"$(nproc)" ${BRINDLOW_BUILD_TARGET:+--target "$BRINDLOW_BUILD_TARGET"}
