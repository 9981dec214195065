#!/usr/bin/env bash
# Takes the README's pictures: brindlow under Xvfb with trayer, its icon with the tip, and the information window after a left click.
# Usage: tools/readme_screenshot.sh [BUILD_DIR]   (default: build; writes docs/screenshot-tray.png,
# docs/screenshot-info.png and docs/icon-N.png, the icon as tint2 shows it at N = 16, 22, 24, 48 and 64 px,
# and docs/screenshot-sni.png: the icon as a StatusNotifierItem in xfce4-panel, when xfce4-panel and dbus-daemon are installed)
# Needs Xvfb, trayer, tint2, xdotool, x11-utils and ImageMagick; no root. The swap file is a sparse file in
# a folder under /tmp, so its share follows that file system's free space: fine for a picture.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}
exe=$build/launcher/brindlow
[ -x "$exe" ] || { echo "no $exe: build it first (cmake --build $build --target brindlow)" >&2; exit 1; }
for tool in Xvfb trayer tint2 xdotool xprop xwininfo import convert display; do
  command -v "$tool" >/dev/null || { echo "$tool is missing (scripts/setup.sh installs it)" >&2; exit 1; }
done

work=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  for p in "${pids[@]}"; do wait "$p" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

# Waits up to $1 seconds for the command after it to succeed.
until_true() {
  local tenths=$(($1 * 10)); shift
  for ((i = 0; i < tenths; i++)); do "$@" && return 0; sleep 0.1; done
  echo "gave up waiting for: $*" >&2
  return 1
}

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$work/display" >/dev/null 2>&1 &
pids+=($!)
until_true 15 grep -q . "$work/display"
export DISPLAY=:$(head -n1 "$work/display")
# The forms' designed resolution, so the window has its designed geometry; a desktop colour behind.
xprop -root -f RESOURCE_MANAGER 8s -set RESOURCE_MANAGER "$(printf 'Xft.dpi:\t120\n')"
convert -size 1024x768 xc:'#008080' "$work/desktop.png"
display -window root "$work/desktop.png" || true  # sets the background, then says 1

trayer --edge bottom --align left --widthtype request --height 34 >/dev/null 2>&1 &
pids+=($!)
until_true 15 sh -c 'xwininfo -root -tree | grep -q "(\"panel\" \"trayer\")"'

mkdir -p "$work/WINDOWS"
truncate -s 700M "$work/WINDOWS/win386.swp"
BRINDLOW_DRIVE_C=$work BRINDLOW_WINDOWS=$work/WINDOWS "$exe" >"$work/out.txt" 2>"$work/err.txt" &
brindlow_pid=$!
pids+=($!)

# The docked icon: a window of brindlow's at 0,0 inside trayer's socket; its place on the screen.
icon_line() { xwininfo -root -tree | grep '("brindlow" "Brindlow")' | grep -E ' [0-9]+x[0-9]+\+0\+0 ' | head -n1; }
until_true 10 sh -c "xwininfo -root -tree | grep '(\"brindlow\" \"Brindlow\")' | grep -qE ' [0-9]+x[0-9]+\+0\+0 '"
read -r w h x y < <(icon_line | sed -E 's/.* ([0-9]+)x([0-9]+)\+0\+0 +\+(-?[0-9]+)\+(-?[0-9]+).*/\1 \2 \3 \4/')
# The pointer rests on the icon's top edge: the tip goes above the pointer at the screen's bottom,
# and so leaves the icon in sight.
cx=$((x + w / 2)) cy=$((y + 1))

# A window of brindlow's with no name that is mapped: the tip.
tip_up() {
  local id
  for id in $(xwininfo -root -children | grep '(has no name): ("brindlow" "Brindlow")' | awk '{print $1}'); do
    xwininfo -id "$id" | grep -q IsViewable && return 0
  done
  return 1
}
xdotool mousemove 600 300 mousemove "$cx" "$cy"
until_true 5 tip_up
sleep 0.3  # the tip is drawn just after it is mapped
import -window root "$work/tip.png"
mkdir -p "$here/docs"
# The tray and the tip over it, twice the size so that the 32-pixel icon can be seen.
convert "$work/tip.png" -crop 320x80+0+688 +repage -scale 200% "$here/docs/screenshot-tray.png"

xdotool click 1
# The information window: brindlow's top-level window titled Brindlow (the icon is named so too,
# but lives inside the tray).
info_window() { xwininfo -root -children | grep '"Brindlow": ("brindlow" "Brindlow")' | awk '{print $1}' | head -n1; }
info_up() { local id; id=$(info_window); [ -n "$id" ] && xwininfo -id "$id" | grep -q IsViewable; }
until_true 5 info_up
sleep 0.3
import -window root "$work/info.png"
read -r ix iy iw ih < <(xwininfo -id "$(info_window)" | awk '/Absolute upper-left X/{x=$NF} /Absolute upper-left Y/{y=$NF}
  /Width:/{w=$NF} /Height:/{h=$NF} END{print x, y, w, h}')
convert "$work/info.png" -crop $((iw + 24))x$((ih + 24))+$((ix - 12))+$((iy - 12)) +repage "$here/docs/screenshot-info.png"

# The icon at the sizes hosts give: tint2 with its icons N pixels square, one host after another;
# the program docks with each as it comes. Each picture is the icon's own window, as the host shows it.
xdotool mousemove 600 300
kill "${pids[1]}"; wait "${pids[1]}" 2>/dev/null || true  # trayer
xprop -root -f _NET_NUMBER_OF_DESKTOPS 32c -set _NET_NUMBER_OF_DESKTOPS 1  # tint2 waits for a window manager otherwise
for n in 16 22 24 48 64; do
  cat >"$work/tint2rc" <<RC
panel_items = S
panel_size = 100% $((n + 8))
panel_position = bottom left horizontal
systray_icon_size = $n
systray_padding = 4 4 4
RC
  tint2 -c "$work/tint2rc" >/dev/null 2>&1 &
  tint2_pid=$!
  until_true 10 sh -c "xwininfo -root -tree | grep '(\"brindlow\" \"Brindlow\")' | grep -qE ' ${n}x${n}\+0\+0 '"
  sleep 0.5  # drawn on the Expose that follows the map
  read -r w h x y < <(icon_line | sed -E 's/.* ([0-9]+)x([0-9]+)\+0\+0 +\+(-?[0-9]+)\+(-?[0-9]+).*/\1 \2 \3 \4/')
  import -window root -crop "${w}x${h}+${x}+${y}" +repage "$here/docs/icon-$n.png"
  [ "$n" = 64 ] || { kill "$tint2_pid"; wait "$tint2_pid" 2>/dev/null || true; }
done
pids+=("$tint2_pid")
cx=$((x + w / 2)) cy=$((y + h / 2))

xdotool mousemove "$cx" "$cy" click --repeat 2 --delay 80 1
until_true 5 sh -c "! kill -0 $brindlow_pid 2>/dev/null" || echo "brindlow did not end on the double click" >&2
echo "wrote docs/screenshot-tray.png, docs/screenshot-info.png and docs/icon-{16,22,24,48,64}.png"

# The same program as a StatusNotifierItem in xfce4-panel's notification area, at the top of the
# same screen, on a session bus of its own; the panel's settings live in the scratch folder (the
# settings daemon the bus starts reads them from the bus's environment).
for tool in xfce4-panel dbus-daemon busctl; do
  command -v "$tool" >/dev/null || { echo "$tool is missing: no docs/screenshot-sni.png" >&2; exit 0; }
done
export XDG_CONFIG_HOME=$work/config
mkdir -p "$XDG_CONFIG_HOME/xfce4/xfconf/xfce-perchannel-xml"
cp "$here/tests/desktop/xfce4-panel.xml" "$XDG_CONFIG_HOME/xfce4/xfconf/xfce-perchannel-xml/"
dbus-daemon --session --nofork --address="unix:path=$work/bus" >/dev/null 2>&1 &
pids+=($!)
until_true 10 test -S "$work/bus"
export DBUS_SESSION_BUS_ADDRESS=unix:path=$work/bus
xfce4-panel >/dev/null 2>&1 &
pids+=($!)
host_ready() {
  busctl --user get-property org.kde.StatusNotifierWatcher /StatusNotifierWatcher org.kde.StatusNotifierWatcher \
    IsStatusNotifierHostRegistered 2>/dev/null | grep -q true
}
until_true 20 host_ready
BRINDLOW_TRAY=sni BRINDLOW_DRIVE_C=$work BRINDLOW_WINDOWS=$work/WINDOWS "$exe" >"$work/out-sni.txt" 2>"$work/err-sni.txt" &
pids+=($!)
item_listed() {
  busctl --user get-property org.kde.StatusNotifierWatcher /StatusNotifierWatcher org.kde.StatusNotifierWatcher \
    RegisteredStatusNotifierItems 2>/dev/null | grep -q "StatusNotifierItem-${pids[-1]}-"
}
until_true 10 item_listed
# The notification area is the panel's only plugin, at its left: rest the pointer on the item
# until the panel shows the item's tip (its title, then the tip's text).
xdotool mousemove 600 300 mousemove 12 16
sleep 1.5
import -window root "$work/sni.png"
convert "$work/sni.png" -crop 400x110+0+0 +repage -scale 200% "$here/docs/screenshot-sni.png"
echo "wrote docs/screenshot-sni.png"
