#!/usr/bin/env bash
# The sanitized demo, started, used and closed, ends with exit code 0 and
# no report of the sanitizers, the leak check at exit included (with the
# suppressions of scripts/sanitizer-options.sh, taken from the environment):
# once on X11 (Xvfb with openbox) and once on Wayland (weston inside an
# Xvfb of its own). Used: the about box opened and closed with F1 and Escape, and a
# drag on the scene; then Escape ends the demo.
#
#   sanitized_exit.sh PATH-TO-ostrel-demo
source "$(dirname "${BASH_SOURCE[0]}")/e2e-lib.sh"

readonly DEMO=${1:?usage: sanitized_exit.sh PATH-TO-ostrel-demo}

readonly ABOUT_TITLE='TOstrel'
readonly TITLE_START='Ostrel, OpenGL '
readonly TITLE_END=',   F1 - Pomoc'
readonly OUTPUT_WIDTH=1024
readonly OUTPUT_HEIGHT=768
# Generous limits: the sanitized program is slow, the machine may be busy.
readonly START_SECONDS=90
readonly CHANGE_SECONDS=30
readonly EXIT_SECONDS=90

[[ ${ASAN_OPTIONS:-} == *detect_leaks=1* ]] || e2e_fail "ASAN_OPTIONS does not ask for the leak check: '${ASAN_OPTIONS:-}'"
e2e_require_tools weston xdotool xwininfo xprop

# check_exit NAME PID: the program ended with 0 and its standard error
# holds no sanitizer's report.
check_exit() {
  e2e_wait_exit "$2" "$EXIT_SECONDS"
  local log=$E2E_TMP/$1.stderr.log
  if grep -q -E 'Sanitizer|runtime error:' "$log"; then
    e2e_fail "$1: a sanitizer's report (exit code $E2E_STATUS): $(grep -v '^\[' "$log" | head -n 60)"
  fi
  (( E2E_STATUS == 0 )) || e2e_fail "$1: exit code $E2E_STATUS, expected 0"
  e2e_log "$1: exit code 0, no sanitizer's report"
}

e2e_start_xvfb
e2e_start_window_manager

# ---- X11 ----
e2e_start_app x11 "$DEMO"
x11_pid=$E2E_PID
e2e_wait_window "$x11_pid" "$START_SECONDS"
main=$E2E_WINDOW
e2e_key "$main" F1
e2e_wait_client_titled "$ABOUT_TITLE" "$CHANGE_SECONDS"
box=$E2E_WINDOW
e2e_key "$box" Escape
e2e_wait_window_gone "$box" "$CHANGE_SECONDS"
read -r _ _ w h <<<"$(e2e_client_geometry "$main")"
e2e_drag "$main" 1 $(( w / 2 - 60 )) $(( h / 2 )) $(( w / 2 + 60 )) $(( h / 2 + 30 ))
e2e_key "$main" Escape
check_exit x11 "$x11_pid"

# ---- Wayland ----
# On an X server of its own, with no window manager (weston's window is
# looked for among the root's children).
e2e_start_xvfb
e2e_start_weston "$OUTPUT_WIDTH" "$OUTPUT_HEIGHT" 30
readonly SOCKET=$WESTON_SOCKET weston_window=$WESTON_WINDOW weston_x=$WESTON_X weston_y=$WESTON_Y
e2e_start_program wayland env -u DISPLAY -u SDL_VIDEODRIVER WAYLAND_DISPLAY="$SOCKET" \
  SDL_VIDEODRIVER=wayland WAYLAND_DEBUG=client "$DEMO"
wayland_pid=$E2E_PID
# What the demo's windows are and which has the keyboard, from the
# protocol log on its standard error (e2e_wayland_state).
readonly PROTOCOL_LOG=$E2E_TMP/wayland.stderr.log
wayland_alive() {
  e2e_is_running "$wayland_pid" && return 0
  e2e_wait_exit "$wayland_pid" 1
  e2e_fail "the Wayland demo ended with code $E2E_STATUS"
}
has_fact() { wayland_alive; e2e_wayland_state "$PROTOCOL_LOG" | grep -qxF -- "$1"; }
main_shown() {
  wayland_alive
  main=$(e2e_wayland_state "$PROTOCOL_LOG" | sed -n 's/^toplevel //p' | grep -m 1 -- "^$TITLE_START.*$TITLE_END\$")
}
main_focused() { has_fact "keyboard $main"; }
box_focused() { has_fact "keyboard $ABOUT_TITLE"; }
box_gone() { ! has_fact "toplevel $ABOUT_TITLE"; }
pointer_on_main() { has_fact "pointer $main"; }

xdotool windowfocus "$weston_window" 2>/dev/null || true
e2e_wait_until "$START_SECONDS" "the Wayland demo's window" main_shown
e2e_wait_until "$CHANGE_SECONDS" "the Wayland demo's window to get the keyboard" main_focused
xdotool key --clearmodifiers F1
e2e_wait_until "$CHANGE_SECONDS" "the about box to get the keyboard" box_focused
xdotool key --clearmodifiers Escape
e2e_wait_until "$CHANGE_SECONDS" "Escape to close the about box" box_gone
e2e_wait_until "$CHANGE_SECONDS" "the keyboard back on the demo's window" main_focused
# A drag from the middle of weston's output, always on the demo's window;
# out of weston's window and back in first, so weston tells the demo of
# the pointer.
x=$(( weston_x + OUTPUT_WIDTH / 2 )) y=$(( weston_y + OUTPUT_HEIGHT / 2 ))
xdotool mousemove $(( weston_x + OUTPUT_WIDTH + 50 )) $(( weston_y + OUTPUT_HEIGHT + 50 ))
sleep "$E2E_POLL_SECONDS"
xdotool mousemove "$x" "$y"
e2e_wait_until "$CHANGE_SECONDS" "the pointer to be on the demo's window" pointer_on_main
xdotool mousedown 1
for (( step = 1; step <= 8; step++ )); do xdotool mousemove $(( x + step * 15 )) $(( y + step * 5 )); done
xdotool mouseup 1
xdotool key --clearmodifiers Escape
check_exit wayland "$wayland_pid"
e2e_log "pass"
