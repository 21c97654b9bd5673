#!/usr/bin/env bash
# Picking and framing on Wayland: weston (its X11 backend inside Xvfb, as in
# the other Wayland tests) with the demo given only WAYLAND_DISPLAY. A Shift
# + click on the surface names it and the point in the title, one on the
# background says nothing was hit, and Shift+Home frames the scene (the
# client area's picture changes). The title is read from the protocol log
# (WAYLAND_DEBUG=client), the picture from weston's output.
#
#   test_wayland_pick.sh PATH-TO-ostrel-demo
source "$(dirname "${BASH_SOURCE[0]}")/e2e-lib.sh"

readonly DEMO=${1:?usage: test_wayland_pick.sh PATH-TO-ostrel-demo}

readonly TITLE_START='Ostrel, OpenGL '
readonly TITLE_END=',   F1 - Pomoc'
readonly SIZE=320x240
# The surface's middle, at (0, -0.15, 0.25) in the scene, is drawn at
# SURFACE_X, SURFACE_Y of the client area in this view.
readonly START_VIEW='ostrel-view/1 r=9 phi=25 theta=15 x=0 y=0'
readonly SURFACE_X=164 SURFACE_Y=131
readonly BACKGROUND_X=5 BACKGROUND_Y=5
readonly NUMBER='-?[0-9]+(\.[0-9]+)?'
readonly SURFACE_TITLE="Wskazano: powierzchnia \\(x=$NUMBER, y=$NUMBER, z=$NUMBER\\)"
readonly NOTHING_TITLE='Nic nie wskazano'
readonly BACKGROUND='rgb(0,0,35)'  # the demo's KolorTla
readonly OUTPUT_WIDTH=1024
readonly OUTPUT_HEIGHT=768
# Generous limits: the machine may be slow and run other tests meanwhile.
readonly START_SECONDS=30
readonly CHANGE_SECONDS=10
readonly EXIT_SECONDS=10

e2e_require_tools weston xdotool xwininfo import convert compare
e2e_start_xvfb
e2e_start_weston "$OUTPUT_WIDTH" "$OUTPUT_HEIGHT" "$START_SECONDS"
readonly SOCKET=$WESTON_SOCKET weston_window=$WESTON_WINDOW weston_x=$WESTON_X weston_y=$WESTON_Y

e2e_start_program demo env -u DISPLAY -u SDL_VIDEODRIVER WAYLAND_DISPLAY="$SOCKET" SDL_VIDEODRIVER=wayland \
  WAYLAND_DEBUG=client "$DEMO" --size "$SIZE" --view "$START_VIEW"
demo_pid=$E2E_PID
readonly PROTOCOL_LOG=$E2E_TMP/demo.stderr.log

demo_alive() { e2e_is_running "$demo_pid" || { e2e_wait_exit "$demo_pid" 1; e2e_fail "the demo ended with code $E2E_STATUS"; }; }
wayland_state() { demo_alive; e2e_wayland_state "$PROTOCOL_LOG"; }
main_window_focused() { wayland_state | grep -q -x -E -- "keyboard $TITLE_START.*$TITLE_END"; }
title_is() { wayland_state | grep -q -x -E -- "toplevel $1"; }
pointer_on_demo() { wayland_state | grep -q -E -- '^pointer '; }

# client_area: the demo's client area in weston's output (E2E_AREA_*).
client_area() { e2e_weston_client_area "$BACKGROUND" "$SIZE"; }

# pointer_onto X Y: the pointer from outside weston's output onto X,Y of
# the client area (weston may miss a first move); true once the demo has it.
pointer_onto() {
  xdotool mousemove $(( weston_x + OUTPUT_WIDTH + 50 )) $(( weston_y + OUTPUT_HEIGHT + 50 ))
  sleep "$E2E_POLL_SECONDS"
  xdotool mousemove $(( weston_x + E2E_AREA_X + $1 )) $(( weston_y + E2E_AREA_Y + $2 ))
  sleep "$E2E_POLL_SECONDS"
  pointer_on_demo
}

# shift_click X Y: a left click with Shift held at X,Y of the client area.
shift_click() {
  e2e_wait_until "$CHANGE_SECONDS" "the pointer to be on the demo's window" pointer_onto "$1" "$2"
  xdotool keydown shift
  xdotool click 1
  xdotool keyup shift
}

xdotool windowfocus "$weston_window" 2>/dev/null || true
e2e_wait_until "$START_SECONDS" "the demo's window to get the keyboard" main_window_focused
e2e_wait_until "$CHANGE_SECONDS" "the demo's window in weston's output" client_area
start_shot=$E2E_AREA_SHOT

shift_click "$SURFACE_X" "$SURFACE_Y"
e2e_wait_until "$CHANGE_SECONDS" "the title to name the surface" title_is "$SURFACE_TITLE"
e2e_log "Shift+click on the surface: $(wayland_state | grep -E '^toplevel ')"
e2e_wait_until "$CHANGE_SECONDS" "the title to come back" title_is "$TITLE_START.*$TITLE_END"

shift_click "$BACKGROUND_X" "$BACKGROUND_Y"
e2e_wait_until "$CHANGE_SECONDS" "the title to say nothing was hit" title_is "$NOTHING_TITLE"
e2e_log "Shift+click on the background: $NOTHING_TITLE"

# Away from the window (weston draws the cursor into its output), then
# Shift+Home: the client area shows another picture.
xdotool mousemove $(( weston_x + OUTPUT_WIDTH - 40 )) $(( weston_y + OUTPUT_HEIGHT - 40 ))
e2e_wait_until "$CHANGE_SECONDS" "the demo's window in weston's output" client_area
start_shot=$E2E_AREA_SHOT
xdotool key --clearmodifiers shift+Home
framed() { client_area && e2e_images_differ "$E2E_AREA_SHOT" "$start_shot"; }
e2e_wait_until "$CHANGE_SECONDS" "Shift+Home to frame the scene" framed
e2e_log "Shift+Home: the scene framed"

xdotool key --clearmodifiers Escape
e2e_wait_exit "$demo_pid" "$EXIT_SECONDS"
(( E2E_STATUS == 0 )) || e2e_fail "Escape ended the demo with exit code $E2E_STATUS, expected 0"
e2e_log "pass"
