#!/usr/bin/env bash
# Writes brindlow.order: the program's functions that its steady checks and idle wake-ups run, for the linker to lay out together.
#
#   bash tools/text_order/profile.sh [BRINDLOW] [SECONDS]
#
# BRINDLOW (default build/launcher/brindlow) is run under callgrind (apt-get install -y valgrind) on an
# Xvfb of its own with trayer as the tray host and a swap file of 1 MiB; counting starts once it
# has docked and been quiet a while, and goes on for SECONDS (default 20) of checks at the default
# interval, the file changing size in the second half. Every function of the program's own file that ran in that time becomes a line
# ".text.NAME", the section -ffunction-sections gives it (constructors and destructors also under
# their base-object names, which are the ones with a section; the part of a function that the
# compiler moved out as unlikely, NAME.cold, is in ".text.unlikely.NAME"). Names do not depend on where the
# functions are, so the program that was profiled may be one built with an older list.
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
brindlow=$(readlink -f "${1:-$here/build/launcher/brindlow}")
seconds=${2:-20}
out=$here/tools/text_order/brindlow.order
for tool in Xvfb trayer xwininfo valgrind callgrind_control; do
    command -v "$tool" >/dev/null || { echo "profile.sh: $tool is missing (apt-get install -y xvfb trayer x11-utils valgrind)" >&2; exit 1; }
done
[ -x "$brindlow" ] || { echo "profile.sh: no program at $brindlow" >&2; exit 1; }

# shellcheck source=../../bench/desktop.sh
source "$here/bench/desktop.sh"
desktop_start order
panel=$(xwininfo -root -tree | awk '/\("panel" "trayer"\)/ {print $1; exit}')

home=$work/home
mkdir -p "$home/.config/brindlow"
head -c 1048576 /dev/zero >"$home/.config/brindlow/win386.swp"
HOME=$home XDG_CONFIG_HOME=$home/.config BRINDLOW_TRAY=xembed \
    valgrind --tool=callgrind --demangle=no --instr-atstart=no --callgrind-out-file="$work/callgrind.out" \
    "$brindlow" >"$work/brindlow.log" 2>&1 &
program=$!
pids+=("$program")
# Docked: a window of the program's inside the panel. Under callgrind the start takes seconds.
docked=0
for _ in $(seq 600); do
    if [ "$(xwininfo -tree -id "$panel" 2>/dev/null | grep -c '^ *0x')" -gt 0 ]; then docked=1; break; fi
    sleep 0.1
done
[ $docked = 1 ] || { echo "profile.sh: the icon did not dock: $(cat "$work/brindlow.log")" >&2; exit 1; }
# The first checks after docking and the hand-back of the start's pages come before counting.
sleep 4
callgrind_control --instr=on "$program" >/dev/null 2>&1
# Half of the checks see the file as it was; in the other half it changes size every few seconds,
# to figures whose rounding carries (0.95 MB shows as 1.0) and to shares that move the picture, so
# that the paths of a changing figure are in the list as well as those of an unchanged one.
swap=$home/.config/brindlow/win386.swp
sleep $((seconds / 2))
sizes=(1000000 5242880 104857600 1048576 999999999)
for ((i = 0; i < seconds - seconds / 2; i++)); do
    [ $((i % 2)) = 0 ] && truncate -s "${sizes[$((i / 2 % ${#sizes[@]}))]}" "$swap"
    sleep 1
done
callgrind_control --instr=off "$program" >/dev/null 2>&1
callgrind_control --dump "$program" >/dev/null 2>&1
kill -TERM "$program"
wait "$program" || true
dump=$(ls "$work"/callgrind.out.* | head -n1)

{
    echo "# The sections of the functions that steady checks and idle wake-ups run (tools/text_order/profile.sh writes it)."
    # fn= and cfn= lines name a function "(id) name" the first time and "(id)" later; ob= names the
    # file whose functions the following fn= lines are.
    awk -v own="$brindlow" '
        /^(ob|cob)=/ {
            id = $1; sub(/^c?ob=/, "", id); name = substr($0, index($0, ")") + 2)
            if (name != "") file[id] = name
            if ($0 ~ /^ob=/) current = file[id]
            next
        }
        /^c?fn=/ {
            id = $1; sub(/^c?fn=/, "", id); name = substr($0, index($0, ")") + 2)
            if (name != "") fname[id] = name
            if ($0 ~ /^fn=/ && current == own) ran[id] = 1
        }
        END { for (id in ran) print fname[id] }' "$dump" |
        sort -u |
        sed -E 'p; s/(C|D)1([EI])/\12\2/; t; d' |
        awk '{ if (sub(/\.cold$/, "")) print ".text.unlikely." $0; else print ".text." $0 }' | awk '!seen[$0]++'
    # The hand-back itself runs before counting starts, and again after a window has gone: its
    # pages would stay resident beside the checks' rather than among them.
    printf '%s\n' .text._ZN4host20release_program_textEv .text._ZN4host12_GLOBAL__N_113read_mappingsEv
} | awk '!seen[$0]++' >"$out"
echo "profile.sh: $(($(wc -l <"$out") - 1)) sections in $out" >&2
