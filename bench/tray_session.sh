# An Xvfb of the caller's own with trayer as its tray host, for the scripts that run Brindlow on it (sourced).
#
# start_tray_session WORK: starts both with their files in WORK, waits for trayer's panel, exports
# DISPLAY and adds both processes to the caller's array pids (which the caller ends). Needs Xvfb,
# trayer and xwininfo.
start_tray_session() {
    local work=$1
    # One display, numbered by the server itself.
    exec 3<> "$work/displayfd"
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
    pids+=($!)
    for _ in $(seq 100); do
        [ -s "$work/displayfd" ] && break
        sleep 0.05
    done
    export DISPLAY=":$(head -n1 "$work/displayfd")"
    trayer --edge bottom --align left --widthtype request --height 34 >"$work/trayer.log" 2>&1 &
    pids+=($!)
    for _ in $(seq 200); do
        xwininfo -root -tree 2>/dev/null | grep -qi '"panel"\|trayer' && break
        sleep 0.05
    done
}
