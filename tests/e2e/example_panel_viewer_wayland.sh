#!/usr/bin/env bash
# The panel viewer on Wayland: weston (its X11 backend inside Xvfb, as in
# the other Wayland tests) with the viewer given only WAYLAND_DISPLAY. A
# click on the caption's field and text typed there (Polish letters too)
# put that text in the field, which the window's title names; after a click
# on the scene a letter is the viewer's key again (M: the fog, which
# changes the picture) and types nothing. The title is read from the
# protocol log (WAYLAND_DEBUG=client), the picture from weston's output.
#
#   example_panel_viewer_wayland.sh PATH-TO-ostrel-panel-viewer
source "$(dirname "${BASH_SOURCE[0]}")/e2e-lib.sh"

readonly PROGRAM=${1:?usage: example_panel_viewer_wayland.sh PATH-TO-ostrel-panel-viewer}

readonly SIZE=640x480
readonly BACKGROUND='rgb(0,0,35)'  # the viewer's KolorTla
readonly FIELD_X=80 FIELD_Y=224    # the caption's text field "Podpis", as on X11
readonly SCENE_X=560 SCENE_Y=420   # on the scene, away from the panel
readonly TYPED='abc12ąęłńóśźż'
readonly TYPED_TITLE="Panele: $TYPED"
readonly OUTPUT_WIDTH=1024
readonly OUTPUT_HEIGHT=768
# Generous limits: the machine may be slow and run other tests meanwhile.
readonly START_SECONDS=30
readonly CHANGE_SECONDS=10
readonly EXIT_SECONDS=10

e2e_require_tools weston xdotool xwininfo import convert compare setxkbmap
e2e_start_xvfb
# A Polish keyboard, as its users type: weston takes the X server's layout
# when it starts (it does not follow keys xdotool maps on the fly), and
# xdotool types each Polish letter with the key that gives it (AltGr+a: ą).
setxkbmap -display "$DISPLAY" pl
e2e_start_weston "$OUTPUT_WIDTH" "$OUTPUT_HEIGHT" "$START_SECONDS"
readonly SOCKET=$WESTON_SOCKET weston_window=$WESTON_WINDOW weston_x=$WESTON_X weston_y=$WESTON_Y

e2e_start_program viewer env -u DISPLAY -u SDL_VIDEODRIVER WAYLAND_DISPLAY="$SOCKET" SDL_VIDEODRIVER=wayland \
  WAYLAND_DEBUG=client "$PROGRAM" --size "$SIZE"
viewer_pid=$E2E_PID
readonly PROTOCOL_LOG=$E2E_TMP/viewer.stderr.log

viewer_alive() {
  e2e_is_running "$viewer_pid" || { e2e_wait_exit "$viewer_pid" 1; e2e_fail "the viewer ended with code $E2E_STATUS"; }
}
wayland_state() { viewer_alive; e2e_wayland_state "$PROTOCOL_LOG"; }
viewer_focused() { wayland_state | grep -q -E -- '^keyboard '; }
pointer_on_viewer() { wayland_state | grep -q -E -- '^pointer '; }
title() { wayland_state | sed -n 's/^toplevel //p' | head -n 1; }
title_is() { [[ $(title) == "$1" ]]; }

# client_area: the viewer's client area in weston's output (E2E_AREA_*).
client_area() { e2e_weston_client_area "$BACKGROUND" "$SIZE"; }

# pointer_onto X Y: the pointer from outside weston's output onto X,Y of
# the client area (weston may miss a first move); true once the viewer has
# it.
pointer_onto() {
  xdotool mousemove $(( weston_x + OUTPUT_WIDTH + 50 )) $(( weston_y + OUTPUT_HEIGHT + 50 ))
  sleep "$E2E_POLL_SECONDS"
  xdotool mousemove $(( weston_x + E2E_AREA_X + $1 )) $(( weston_y + E2E_AREA_Y + $2 ))
  sleep "$E2E_POLL_SECONDS"
  pointer_on_viewer
}

# click X Y: a left click at X,Y of the client area.
click() {
  e2e_wait_until "$CHANGE_SECONDS" "the pointer to be on the viewer's window" pointer_onto "$1" "$2"
  xdotool click 1
}

# The client area once it is still, as area_shot; the pointer off it
# (weston draws the cursor into its output).
still_area() {
  xdotool mousemove $(( weston_x + OUTPUT_WIDTH - 20 )) $(( weston_y + OUTPUT_HEIGHT - 20 ))
  e2e_wait_until "$CHANGE_SECONDS" "the viewer's window in weston's output" client_area
  local previous=
  until [[ -n $previous ]] && ! e2e_images_differ "$previous" "$E2E_AREA_SHOT"; do
    previous=$E2E_AREA_SHOT
    sleep "$E2E_STILL_SECONDS"
    e2e_wait_until "$CHANGE_SECONDS" "the viewer's window in weston's output" client_area
  done
  area_shot=$E2E_AREA_SHOT
}

xdotool windowfocus "$weston_window" 2>/dev/null || true
e2e_wait_until "$START_SECONDS" "the viewer's window to get the keyboard" viewer_focused
e2e_wait_until "$CHANGE_SECONDS" "the viewer's window in weston's output" client_area

click "$FIELD_X" "$FIELD_Y"
xdotool key --clearmodifiers ctrl+a Delete
xdotool type --delay 50 "$TYPED"
e2e_poll "$CHANGE_SECONDS" title_is "$TYPED_TITLE" ||
  e2e_fail "the title is '$(title)' after typing, expected '$TYPED_TITLE'"
e2e_log "typed text arrives in the field: $(title)"

click "$SCENE_X" "$SCENE_Y"
still_area
before_key=$area_shot
xdotool key --clearmodifiers m
changed() { client_area && e2e_images_differ "$before_key" "$E2E_AREA_SHOT"; }
e2e_wait_until "$CHANGE_SECONDS" "M to turn the fog on" changed
title_is "$TYPED_TITLE" || e2e_fail "M after the editing typed into the field: '$(title)'"
e2e_log "after a click on the scene M is the viewer's key again"

xdotool key --clearmodifiers Escape
e2e_wait_exit "$viewer_pid" "$EXIT_SECONDS"
(( E2E_STATUS == 0 )) || e2e_fail "Escape ended the viewer with exit code $E2E_STATUS, expected 0"
e2e_log "pass"
