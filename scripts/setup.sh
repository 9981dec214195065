#!/usr/bin/env bash
# Installs the Debian packages Brindlow builds and tests with, then configures and builds it.
# Usage: scripts/setup.sh [--run] BUILD_DIR [cmake options...]
#   --run: only what building and running the program need (scripts/run.sh); without it, the
#   test tools as well.
# BRINDLOW_BUILD_TARGET, when set, names the one target to build instead of everything.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
for_tests=1
if [ "${1:-}" = "--run" ]; then
  for_tests=0
  shift
fi
build=${1:-$here/build}
shift || true

# Building and running: the compiler and build tools, every library the build includes or links
# (the X11 driver's too), and the fonts the program draws its text with.
run_packages=(
  cmake g++ make pkg-config
  libfreetype-dev libfontconfig-dev libpng-dev
  libxcb1-dev libxcb-util-dev libxcb-xkb-dev libxkbcommon-dev libxkbcommon-x11-dev
  libdbus-1-dev
  fonts-liberation2
)
# The tests, benchmarks and packaging checks: GoogleTest and Google Benchmark, the X server and
# tray hosts the desktop tests run, the tools they look with, clang for the fuzz build, the
# checkers of the installed files, and what builds the Debian package (debhelper, with the
# build-essential set dpkg-buildpackage asks for) and checks it (lintian; hardening-check, which
# devscripts holds).
test_packages=(
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  xvfb x11-utils xdotool trayer tint2
  openbox xfwm4 xfce4-panel xfconf dbus dbus-daemon icewm fluxbox haskell-gtk-sni-tray-utils
  imagemagick strace
  clang libclang-rt-14-dev
  appstream desktop-file-utils lintian dpkg-dev file
  build-essential debhelper devscripts
)
# The whole desktops the desktop tests run headless, installed without what they merely recommend
# (which would double their size): GNOME Shell as the X11 window manager, with the AppIndicator
# extension that hosts StatusNotifierItems in its top bar; KDE Plasma (kwin_x11, kded5 with the
# item watcher, plasmashell); sway with waybar, XWayland, wayvnc for a pointer, grim for the
# screen's pixels and wtype for keys; jq to read sway's tree, gdbus and gsettings; dwm, a window
# manager that shows a window mapped iconic.
desktop_packages=(
  gnome-shell gnome-shell-extension-appindicator dwm
  kwin-x11 plasma-workspace plasma-desktop kded5
  sway waybar xwayland wayvnc grim wtype jq
  libglib2.0-bin fonts-dejavu-core
)

# The packages of a list that are not installed yet.
missing_of() {
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || echo "$p"
  done
}
packages=("${run_packages[@]}")
[ $for_tests = 0 ] || packages+=("${test_packages[@]}")
mapfile -t missing < <(missing_of "${packages[@]}")
desktops=()
[ $for_tests = 0 ] || mapfile -t desktops < <(missing_of "${desktop_packages[@]}")
if [ ${#missing[@]} -gt 0 ] || [ ${#desktops[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  [ ${#missing[@]} -eq 0 ] || DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
  [ ${#desktops[@]} -eq 0 ] ||
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${desktops[@]}"
fi

cmake -S "$here" -B "$build" "$@" >/dev/null
cmake --build "$build" -j"$(nproc)" ${BRINDLOW_BUILD_TARGET:+--target "$BRINDLOW_BUILD_TARGET"}
