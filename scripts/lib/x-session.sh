# Sourced by the scripts that show windows: an X server of their own (Xvfb, on a free display)
# with a real window manager (openbox), so the windows get a frame and a caption as on a desktop.
# x_session_start [--no-window-manager] exports DISPLAY once both (or the server alone) are ready;
# x_session_stop ends both and is safe to call twice, so a caller's EXIT trap can call it on every
# path.
x_server_pid=""
# A SIGINT or a SIGTERM ends the caller through that trap once the command running returns:
# untrapped, a SIGINT that the script alone gets is forgotten when that command ends well.
trap 'exit 130' INT
trap 'exit 143' TERM
x_wm_pid=""

x_session_stop() {
    local pid
    for pid in "$x_wm_pid" "$x_server_pid"; do
        if [[ -n "$pid" ]]; then
            kill "$pid" 2>/dev/null || true
            wait "$pid" 2>/dev/null || true
        fi
    done
    x_wm_pid=""
    x_server_pid=""
}

# wait_for SECONDS COMMAND...: runs COMMAND every 50 ms until it succeeds; fails after SECONDS.
wait_for() {
    local tries=$(($1 * 20))
    shift
    while ! "$@" >/dev/null 2>&1; do
        tries=$((tries - 1))
        if [[ $tries -le 0 ]]; then
            return 1
        fi
        sleep 0.05
    done
}

x_session_start() {
    local display_file
    display_file=$(mktemp)
    # Xvfb writes its display number once it takes connections.
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$display_file" >/dev/null 2>&1 &
    x_server_pid=$!
    if ! wait_for 10 test -s "$display_file"; then
        rm -f "$display_file"
        echo "x-session: Xvfb did not start" >&2
        return 1
    fi
    export DISPLAY=":$(cat "$display_file")"
    rm -f "$display_file"
    [[ ${1:-} != --no-window-manager ]] || return 0
    openbox --sm-disable >/dev/null 2>&1 &
    x_wm_pid=$!
    # A window manager that follows the desktop conventions names itself on the root window.
    if ! wait_for 10 bash -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"'; then
        echo "x-session: openbox did not start on $DISPLAY" >&2
        return 1
    fi
}
