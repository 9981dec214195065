#!/usr/bin/env bash
# Footprint of Brindlow beside a floor client of our own, each alone on one Xvfb with one tray host.
#
#   bash bench/peers.sh            # 60 s each, three runs, medians
#   bash bench/peers.sh --quick    # 10 s each, one run
#   options: --seconds N --runs N --brindlow PATH (default build/launcher/brindlow)
#            --floor PATH (default build/bench/bench_floor_client)
#            --programs "NAME ..." (default: brindlow brindlow-sni floor)
#
# brindlow docks in trayer through XEmbed; brindlow-sni is the same program as a
# StatusNotifierItem, shown by gtk-sni-tray-standalone on a session bus of the script's own.
#
# Every program updates once a second. "floor" is a client of our own that only maps a window,
# polls its X connection and makes a check's two system calls once a second: what no tray monitor
# can go below. Runs are interleaved (every program's first run, then every second run, ...), so
# that a drift of the machine touches all alike. Per run: VmRSS, private memory (Private_Clean +
# Private_Dirty of smaps_rollup) and VmHWM at the end; CPU milliseconds per second and voluntary
# context switches (wake-ups) per second over the steady part of the run (from 5 s, or 3 s with
# --quick, to the end), summed over all threads; the CPU of the whole run; and the time from the
# start to the first window of the program's that can be seen (for Brindlow its icon docked in the
# tray host, which comes with its first check), with the CPU spent by then and by 0.8 s after the
# start (idle after its start: Brindlow's first check comes at 1 s). Below the table, Brindlow's
# figures as ratios of the floor's.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
seconds=60
runs=3
settle=5
brindlow="$here/build/launcher/brindlow"
floor="$here/build/bench/bench_floor_client"
programs="brindlow brindlow-sni floor"
while [ $# -gt 0 ]; do
    case "$1" in
        --quick) seconds=10 runs=1 settle=3 ;;
        --seconds) seconds=$2; shift ;;
        --runs) runs=$2; shift ;;
        --brindlow) brindlow=$2; shift ;;
        --floor) floor=$2; shift ;;
        --programs) programs=$2; shift ;;
        *) echo "peers.sh: unknown option $1" >&2; exit 2 ;;
    esac
    shift
done

for tool in Xvfb trayer xwininfo; do
    if ! command -v "$tool" >/dev/null; then
        echo "peers.sh: $tool is missing (apt-get install -y xvfb trayer x11-utils)" >&2
        exit 1
    fi
done
case " $programs " in
    *" brindlow-sni "*)
        for tool in dbus-daemon busctl gtk-sni-tray-standalone; do
            if ! command -v "$tool" >/dev/null; then
                echo "peers.sh: $tool is missing (apt-get install -y dbus systemd haskell-gtk-sni-tray-utils)" >&2
                exit 1
            fi
        done ;;
esac
[ -x "$brindlow" ] || { echo "peers.sh: no Brindlow at $brindlow (build it, or say --brindlow PATH)" >&2; exit 1; }
case " $programs " in *" floor "*)
    [ -x "$floor" ] || { echo "peers.sh: no floor client at $floor (build target bench_floor_client, or say --floor PATH)" >&2; exit 1; } ;;
esac

# One display for all, numbered by the server itself, kept up between clients.
# shellcheck source=bench/desktop.sh
source "$here/bench/desktop.sh"
desktop_start peers
# The StatusNotifierItem host on a bus of its own, beside trayer on the same display.
case " $programs " in
    *" brindlow-sni "*)
        dbus-daemon --session --nofork --address="unix:path=$work/bus" >"$work/dbus.log" 2>&1 &
        pids+=($!)
        for _ in $(seq 200); do [ -S "$work/bus" ] && break; sleep 0.05; done
        export DBUS_SESSION_BUS_ADDRESS="unix:path=$work/bus"
        gtk-sni-tray-standalone --bottom --end -s 28 -w >"$work/sni-host.log" 2>&1 &
        pids+=($!)
        for _ in $(seq 200); do
            busctl --user get-property org.kde.StatusNotifierWatcher /StatusNotifierWatcher \
                org.kde.StatusNotifierWatcher IsStatusNotifierHostRegistered 2>/dev/null | grep -q true && break
            sleep 0.05
        done ;;
esac
sleep 1

now_ms() { echo $(( $(date +%s%N) / 1000000 )); }
window_ids() { xwininfo -root -tree 2>/dev/null | awk '$1 ~ /^0x/ {print $1}' | sort -u; }
baseline=$(window_ids)

# A window that was not there before the program started, is viewable and at least 8 x 8; with
# "dock", only one inside the tray host's panel.
panel=$(xwininfo -root -tree | awk '/\("panel" "trayer"\)/ {print $1; exit}')
first_window_seen() {
    local w list
    if [ "$1" = item ]; then
        busctl --user get-property org.kde.StatusNotifierWatcher /StatusNotifierWatcher \
            org.kde.StatusNotifierWatcher RegisteredStatusNotifierItems 2>/dev/null | grep -q StatusNotifierItem
        return
    fi
    if [ "$1" = dock ]; then list=$(xwininfo -tree -id "$panel" 2>/dev/null | awk '$1 ~ /^0x/ {print $1}' | sort -u)
    else list=$(window_ids); fi
    for w in $(comm -13 <(echo "$baseline") <(echo "$list")); do
        if xwininfo -id "$w" 2>/dev/null | awk '
            /Map State:/ {viewable = ($3 == "IsViewable")}
            /Width:/ {w = $2} /Height:/ {h = $2}
            END {exit !(viewable && w >= 8 && h >= 8)}'; then
            return 0
        fi
    done
    return 1
}

# Nanoseconds on the CPU, all threads: finer than the clock ticks of /proc/PID/stat.
cpu_ns() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{n += $1} END {printf "%d\n", n}'; }
wakeups() { cat /proc/"$1"/task/*/status 2>/dev/null | awk '/^voluntary_ctxt_switches/ {n += $2} END {print n + 0}'; }
status_kb() { awk -v k="$2:" '$1 == k {print $2}' "/proc/$1/status"; }
private_kb() { awk '$1 == "Private_Clean:" || $1 == "Private_Dirty:" {n += $2} END {print n + 0}' "/proc/$1/smaps_rollup"; }

# One run of one program: prints "rss_kb private_kb hwm_kb cpu_ms_per_s wakeups_per_s cpu_ms_total first_ms
# start_cpu_ms first_cpu_ms": the last two are the CPU spent by 0.8 s after the start (the program
# idle after its start, before Brindlow's first check at 1 s) and by the time its first window was seen.
measure() {
    local name=$1 seen=$2; shift 2
    local home="$work/home-$name"
    rm -rf "$home"
    mkdir -p "$home/.config/brindlow"
    head -c 1048576 /dev/zero >"$home/.config/brindlow/win386.swp"
    local start first=-1 pid start_cpu=-1 first_cpu=-1
    start=$(now_ms)
    HOME="$home" XDG_CONFIG_HOME="$home/.config" "$@" >"$work/$name.out" 2>&1 &
    pid=$!
    pids+=("$pid")
    while [ $(( $(now_ms) - start )) -lt $(( seconds * 1000 )) ]; do
        if [ "$start_cpu" -lt 0 ] && [ $(( $(now_ms) - start )) -ge 800 ]; then start_cpu=$(cpu_ns "$pid"); fi
        if [ "$first" -lt 0 ] && first_window_seen "$seen"; then first=$(( $(now_ms) - start )); first_cpu=$(cpu_ns "$pid"); fi
        if [ "$first" -ge 0 ] && [ $(( $(now_ms) - start )) -ge $(( settle * 1000 )) ]; then break; fi
        sleep 0.01
    done
    kill -0 "$pid" 2>/dev/null || { echo "peers.sh: $name ended early: $(cat "$work/$name.out")" >&2; exit 1; }
    local t0 c0 w0 t1 c1 w1 rss hwm private
    t0=$(now_ms); c0=$(cpu_ns "$pid"); w0=$(wakeups "$pid")
    sleep $(( seconds - settle ))
    kill -0 "$pid" 2>/dev/null || { echo "peers.sh: $name ended during the run: $(cat "$work/$name.out")" >&2; exit 1; }
    t1=$(now_ms); c1=$(cpu_ns "$pid"); w1=$(wakeups "$pid")
    rss=$(status_kb "$pid" VmRSS); hwm=$(status_kb "$pid" VmHWM); private=$(private_kb "$pid")
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    awk -v c0="$c0" -v c1="$c1" -v w0="$w0" -v w1="$w1" -v t0="$t0" -v t1="$t1" \
        -v rss="$rss" -v private="$private" -v hwm="$hwm" -v first="$first" -v sc="$start_cpu" -v fc="$first_cpu" 'BEGIN {
            s = (t1 - t0) / 1000
            printf "%d %d %d %.3f %.2f %d %d %.2f %.2f\n", rss, private, hwm, (c1 - c0) / 1e6 / s, (w1 - w0) / s, c1 / 1e6, first,
                sc / 1e6, fc / 1e6
        }'
}

median() { sort -g | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }

declare -A command=(
    [brindlow]="dock env BRINDLOW_TRAY=xembed $brindlow"
    [brindlow-sni]="item env BRINDLOW_TRAY=sni $brindlow"
    [floor]="window $floor $work/home-floor/.config/brindlow/win386.swp $work/home-floor/.config/brindlow"
)
read -r -a order <<<"$programs"

echo "$runs run(s) of ${seconds} s each, interleaved, steady figures from ${settle} s; display $DISPLAY, tray host trayer" >&2
for name in "${order[@]}"; do : >"$work/$name.runs"; done
for r in $(seq "$runs"); do
    for name in "${order[@]}"; do
        # shellcheck disable=SC2086
        line=$(measure "$name" ${command[$name]})
        echo "$name run $r: $line" >&2
        echo "$line" >>"$work/$name.runs"
    done
done

declare -A medians
printf '| program | VmRSS (KiB) | private (KiB) | VmHWM (KiB) | CPU ms/s | wake-ups/s | CPU ms, whole run | first window (ms) | CPU ms at 0.8 s | CPU ms to first window |\n'
printf '|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|\n'
for name in "${order[@]}"; do
    cols=()
    for c in 1 2 3 4 5 6 7 8 9; do cols+=("$(awk -v c=$c '{print $c}' "$work/$name.runs" | median)"); done
    medians[$name]="${cols[*]}"
    printf '| %s | %s | %s | %s | %s | %s | %s | %s | %s | %s |\n' "$name" "${cols[@]}"
done
# Brindlow's figures over a reference's, column by column.
for ref in floor; do
    [ -n "${medians[brindlow]:-}" ] && [ -n "${medians[$ref]:-}" ] || continue
    awk -v b="${medians[brindlow]}" -v r="${medians[$ref]}" -v name="$ref" 'BEGIN {
        n = split(b, bv, " "); split(r, rv, " ")
        line = "| brindlow / " name " |"
        for (i = 1; i <= n; i++) line = line (rv[i] > 0 ? sprintf(" %.2f |", bv[i] / rv[i]) : " – |")
        print line
    }'
done
