# The bench scripts' desktop, sourced: an Xvfb numbered by the server itself with trayer on it, and a work folder, all gone at exit.
#
#   desktop_start NAME    # sets work (a folder of /tmp/brindlow-NAME.*), pids (killed at exit) and DISPLAY

desktop_start() {
    work=$(mktemp -d "/tmp/brindlow-$1.XXXXXX")
    pids=()
    trap desktop_cleanup EXIT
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
        xwininfo -root -tree 2>/dev/null | grep -q '("panel" "trayer")' && break
        sleep 0.05
    done
}

desktop_cleanup() {
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
