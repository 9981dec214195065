# An Xvfb of the caller's own with trayer as its tray host, for the scripts that run Brindlow on it (sourced).
#
# Sourcing it makes work, a scratch folder named after TEMPLATE (a mktemp template) that the
# caller's files go into too, and an empty array pids; at exit every process in pids is ended and
# work removed. start_tray_session then starts both, waits for trayer's panel, exports DISPLAY and
# adds both processes to pids. Needs Xvfb, trayer and xwininfo.
work=$(mktemp -d "$TEMPLATE")
pids=()
end_tray_session() {
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap end_tray_session EXIT

start_tray_session() {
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
