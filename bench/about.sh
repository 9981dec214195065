#!/usr/bin/env bash
# CPU and wake-ups of Brindlow with its About box shown, beside the same run with it hidden, on an Xvfb of its own with trayer.
#
#   bash bench/about.sh                 # 20 s each, build/launcher/brindlow
#   options: --seconds N --brindlow PATH --floor PATH (default build/bench/bench_floor_client)
#
# The program starts, docks its icon in trayer, and is measured for N seconds (from 5 s on, the
# steady check); then the tray menu is opened with a right click on the icon and "&About..." is
# chosen by its letter, and the same N seconds are measured with the box shown. CPU is the sum of
# all threads' time on the CPU (/proc/PID/task/*/schedstat), wake-ups their voluntary context
# switches. Then the floor client (bench/floor_client.c) is measured the same way, sending a small
# image into its window every 100 ms as a frame of the box's animation goes: what waking ten times a
# second and sending a frame costs any X client on this machine.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
seconds=20
brindlow="$here/build/launcher/brindlow"
floor="$here/build/bench/bench_floor_client"
while [ $# -gt 0 ]; do
    case "$1" in
        --seconds) seconds=$2; shift ;;
        --brindlow) brindlow=$2; shift ;;
        --floor) floor=$2; shift ;;
        *) echo "about.sh: unknown option $1" >&2; exit 2 ;;
    esac
    shift
done
for tool in Xvfb trayer xwininfo xdotool; do
    command -v "$tool" >/dev/null || { echo "about.sh: $tool is missing (apt-get install -y xvfb trayer x11-utils xdotool)" >&2; exit 1; }
done
[ -x "$brindlow" ] || { echo "about.sh: no Brindlow at $brindlow (build it, or say --brindlow PATH)" >&2; exit 1; }
[ -x "$floor" ] || { echo "about.sh: no floor client at $floor (build target bench_floor_client, or say --floor PATH)" >&2; exit 1; }

# shellcheck source=bench/desktop.sh
source "$here/bench/desktop.sh"
desktop_start about
panel=$(xwininfo -root -tree | awk '/\("panel" "trayer"\)/ {print $1; exit}')

mkdir -p "$work/home/.config/brindlow"
head -c 1048576 /dev/zero >"$work/home/.config/brindlow/win386.swp"
HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" BRINDLOW_TRAY=xembed "$brindlow" >"$work/brindlow.out" 2>&1 &
pid=$!
pids+=("$pid")

# The icon: the program's window inside the panel, once it is docked.
icon=""
for _ in $(seq 400); do
    icon=$(xwininfo -tree -id "$panel" 2>/dev/null | awk '/\("brindlow" "Brindlow"\)/ {print $1; exit}')
    [ -n "$icon" ] && break
    sleep 0.05
done
[ -n "$icon" ] || { echo "about.sh: the icon never docked: $(cat "$work/brindlow.out")" >&2; exit 1; }

cpu_ns() { cat /proc/"$pid"/task/*/schedstat | awk '{n += $1} END {printf "%d\n", n}'; }
wakeups() { cat /proc/"$pid"/task/*/status | awk '/^voluntary_ctxt_switches/ {n += $2} END {print n + 0}'; }
# Prints "ms/s wake-ups/s" over the next N seconds.
measure() {
    local c0 w0 t0 c1 w1 t1
    c0=$(cpu_ns); w0=$(wakeups); t0=$(date +%s%N)
    sleep "$seconds"
    c1=$(cpu_ns); w1=$(wakeups); t1=$(date +%s%N)
    awk -v c=$((c1 - c0)) -v w=$((w1 - w0)) -v t=$((t1 - t0)) 'BEGIN {printf "%.3f %.2f\n", c / 1e6 / (t / 1e9), w / (t / 1e9)}'
}

sleep 5
hidden=$(measure)
eval "$(xdotool getwindowgeometry --shell "$icon")"
xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2)) click 3
sleep 1
xdotool key a
for _ in $(seq 100); do xwininfo -root -tree | grep -q '"About Brindlow"' && break; sleep 0.05; done
xwininfo -root -tree | grep -q '"About Brindlow"' || { echo "about.sh: the About box did not open" >&2; exit 1; }
sleep 1
shown=$(measure)
kill "$pid"
wait "$pid" 2>/dev/null || true

"$floor" "$work/home/.config/brindlow/win386.swp" "$work/home/.config/brindlow" 100 >"$work/floor.out" 2>&1 &
pid=$!
pids+=("$pid")
sleep 5
floor_frames=$(measure)
printf '| About box | CPU ms/s | wake-ups/s |\n|---|---:|---:|\n'
printf '| hidden | %s | %s |\n' $hidden
printf '| shown | %s | %s |\n' $shown
printf '| floor client, a frame every 100 ms | %s | %s |\n' $floor_frames
