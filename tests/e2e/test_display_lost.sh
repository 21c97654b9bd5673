#!/usr/bin/env bash
# Losing the display is a failure, on X11 and on Wayland alike: the demo
# runs on Xvfb (with openbox), then on weston, and the X server or the
# compositor is killed under it. Each time the demo exits with code 1 and
# says on standard error which display it lost.
#
#   test_display_lost.sh PATH-TO-ostrel-demo
source "$(dirname "${BASH_SOURCE[0]}")/e2e-lib.sh"

readonly DEMO=${1:?usage: test_display_lost.sh PATH-TO-ostrel-demo}
readonly START_SECONDS=30
readonly EXIT_SECONDS=20

# expect_lost PID LOG DISPLAY: PID exits 1, and LOG names DISPLAY as lost.
expect_lost() {
  local pid=$1 log=$2 display=$3
  e2e_wait_exit "$pid" "$EXIT_SECONDS"
  (( E2E_STATUS == 1 )) || e2e_fail "the demo exited with $E2E_STATUS, not 1, when $display went away"
  grep -qF "ostrel-demo: lost the display $display" "$log" ||
    e2e_fail "the demo did not say that it lost $display: $(grep -v '^\[' "$log" | tail -n 3)"
  e2e_log "lost $display: exit 1, $(grep -F 'lost the display' "$log")"
}

# X11: the X server goes away.
e2e_start_desktop
x_server=${E2E_PIDS[0]}
e2e_start_app demo-x11 "$DEMO"
demo_pid=$E2E_PID
e2e_wait_window "$demo_pid" "$START_SECONDS"
kill "$x_server"
expect_lost "$demo_pid" "$E2E_TMP/demo-x11.stderr.log" "$DISPLAY"

# Wayland: the compositor goes away (inside an X server of its own).
e2e_require_tools weston
e2e_start_xvfb
e2e_start_weston 800 600 "$START_SECONDS"
e2e_start_program demo-wayland env -u DISPLAY -u SDL_VIDEODRIVER WAYLAND_DISPLAY="$WESTON_SOCKET" \
  SDL_VIDEODRIVER=wayland WAYLAND_DEBUG=client "$DEMO"
demo_pid=$E2E_PID
readonly protocol_log=$E2E_TMP/demo-wayland.stderr.log
has_toplevel() {
  e2e_is_running "$demo_pid" || e2e_fail "the demo exited before its window came"
  e2e_wayland_state "$protocol_log" | grep -q '^toplevel Ostrel'
}
e2e_wait_until "$START_SECONDS" "the demo's window on weston" has_toplevel
kill "$WESTON_PID"
expect_lost "$demo_pid" "$protocol_log" "$WESTON_SOCKET"

e2e_log "pass"
