#!/usr/bin/env bash
# The about box on Wayland: weston (its X11 backend, an X window inside
# Xvfb, so xdotool's input reaches it and weston passes it on) with the demo
# given only WAYLAND_DISPLAY, and no zenity (nothing) on its PATH. The
# window appears with its title; F1 shows our own box titled "TOstrel",
# which gets the keyboard; Escape closes it and leaves no toplevel behind;
# that several times, with clicks on the demo's window between; then,
# after the box, the keyboard comes back to the demo's window with no click
# and Escape ends the program with exit code 0.
#
# What the demo's windows are, their titles and which has the keyboard are
# read from the client side of the Wayland protocol, which the demo logs
# on standard error with WAYLAND_DEBUG=client.
#
#   test_wayland_about_box.sh PATH-TO-ostrel-demo
source "$(dirname "${BASH_SOURCE[0]}")/e2e-lib.sh"

readonly DEMO=${1:?usage: test_wayland_about_box.sh PATH-TO-ostrel-demo}

readonly ABOUT_TITLE='TOstrel'
readonly TITLE_START='Ostrel, OpenGL '
readonly TITLE_END=',   F1 - Pomoc'
readonly OUTPUT_WIDTH=1024   # inside Xvfb's 1280 x 1024, with room beside it
readonly OUTPUT_HEIGHT=768
readonly CYCLES=5
# Generous limits: the machine may be slow and run other tests meanwhile.
readonly START_SECONDS=30
readonly CHANGE_SECONDS=10
readonly EXIT_SECONDS=10

e2e_require_tools weston xdotool xwininfo
e2e_start_xvfb

e2e_start_weston "$OUTPUT_WIDTH" "$OUTPUT_HEIGHT" "$START_SECONDS"
readonly SOCKET=$WESTON_SOCKET weston_window=$WESTON_WINDOW weston_x=$WESTON_X weston_y=$WESTON_Y

# The demo: Wayland only, an empty PATH (so no zenity), the protocol log.
mkdir "$E2E_TMP/empty-path"
e2e_start_program demo env -u DISPLAY -u SDL_VIDEODRIVER WAYLAND_DISPLAY="$SOCKET" \
  SDL_VIDEODRIVER=wayland WAYLAND_DEBUG=client PATH="$E2E_TMP/empty-path" "$DEMO"
demo_pid=$E2E_PID
readonly PROTOCOL_LOG=$E2E_TMP/demo.stderr.log

# What the protocol log says now (e2e_wayland_state).
wayland_state() { e2e_wayland_state "$PROTOCOL_LOG"; }

# has_fact "FACT": true when wayland_state prints exactly FACT.
has_fact() { wayland_state | grep -qxF -- "$1"; }


demo_alive() { e2e_is_running "$demo_pid" || { e2e_wait_exit "$demo_pid" 1; e2e_fail "the demo ended with code $E2E_STATUS"; }; }

# True once the demo has a toplevel with its title and the keyboard on it.
main_window_focused() {
  demo_alive
  wayland_state | grep -q -x -F -- "keyboard $main" 
}

# count_toplevels: how many toplevels the demo has.
count_toplevels() { wayland_state | grep -c '^toplevel ' || true; }

# Waits for the demo's window; sets main to its title.
wait_main_window() {
  local deadline=$(( SECONDS + START_SECONDS ))
  until main=$(wayland_state | sed -n 's/^toplevel //p' | grep -m 1 -- "^$TITLE_START.*$TITLE_END\$"); do
    demo_alive
    (( SECONDS < deadline )) || e2e_fail "no toplevel titled '$TITLE_START...$TITLE_END' after ${START_SECONDS}s"
    sleep "$E2E_POLL_SECONDS"
  done
  e2e_log "the demo's window is titled '$main'"
}

box_focused() { demo_alive; has_fact "keyboard $ABOUT_TITLE"; }
box_gone() { demo_alive; ! has_fact "toplevel $ABOUT_TITLE"; }
pointer_on_main() { demo_alive; has_fact "pointer $main"; }

# The keyboard goes to weston's X window, and on to the focused client.
press() {
  xdotool key --clearmodifiers "$1"
}

open_box() {
  press F1
  e2e_wait_until "$CHANGE_SECONDS" "the about box '$ABOUT_TITLE' to get the keyboard ($1)" box_focused
  (( $(count_toplevels) == 2 )) || e2e_fail "$1: $(count_toplevels) toplevels, expected the demo's and the box"
}

close_box_with_escape() {
  press Escape
  e2e_wait_until "$CHANGE_SECONDS" "Escape to close the about box ($1)" box_gone
  (( $(count_toplevels) == 1 )) || e2e_fail "$1: $(count_toplevels) toplevels after the box closed, expected 1"
}

# A click in the middle of weston's output: always on the demo's window,
# wherever weston has put it (the output is only a little larger).
click_main() {
  # Out of weston's window and back in: weston tells a client of the
  # pointer only once it has crossed into its window.
  xdotool mousemove $(( weston_x + OUTPUT_WIDTH + 50 )) $(( weston_y + OUTPUT_HEIGHT + 50 ))
  sleep "$E2E_POLL_SECONDS"
  xdotool mousemove $(( weston_x + OUTPUT_WIDTH / 2 )) $(( weston_y + OUTPUT_HEIGHT / 2 ))
  e2e_wait_until "$CHANGE_SECONDS" "the pointer to be on the demo's window" pointer_on_main
  xdotool click 1
  e2e_wait_until "$CHANGE_SECONDS" "the click to give the demo's window the keyboard" main_window_focused
}

xdotool windowfocus "$weston_window" 2>/dev/null || true
wait_main_window
e2e_wait_until "$CHANGE_SECONDS" "the demo's window to get the keyboard" main_window_focused

for (( cycle = 1; cycle <= CYCLES; cycle++ )); do
  open_box "cycle $cycle"
  close_box_with_escape "cycle $cycle"
  click_main
done
e2e_log "the box opened and closed $CYCLES times, with a click on the demo's window after each"

open_box "last"
close_box_with_escape "last"
e2e_wait_until "$CHANGE_SECONDS" "the keyboard to come back to the demo's window with no click" main_window_focused
e2e_log "the keyboard is back on the demo's window"
press Escape
e2e_wait_exit "$demo_pid" "$EXIT_SECONDS"
(( E2E_STATUS == 0 )) || e2e_fail "Escape ended the demo with exit code $E2E_STATUS, expected 0"
e2e_log "Escape ended the demo with exit code 0"
e2e_log "pass"
