#!/usr/bin/env bash
# The key help on Wayland: weston (its X11 backend inside Xvfb, as in the
# about box's test) with the demo given only WAYLAND_DISPLAY, started still
# on a view. Once its window has the keyboard, ? (Shift+/) shows the panel
# and ? again hides it: weston's output is then the picture from before,
# pixel for pixel.
#
#   test_wayland_key_help.sh PATH-TO-ostrel-demo
source "$(dirname "${BASH_SOURCE[0]}")/e2e-lib.sh"

readonly DEMO=${1:?usage: test_wayland_key_help.sh PATH-TO-ostrel-demo}

readonly TITLE_START='Ostrel, OpenGL '
readonly TITLE_END=',   F1 - Pomoc'
readonly VIEW='ostrel-view/1 r=9 phi=25 theta=15 x=0 y=0'
readonly SIZE=480x360
readonly BACKGROUND='rgb(0,0,35)'  # the demo's KolorTla
readonly OUTPUT_WIDTH=1024
readonly OUTPUT_HEIGHT=768
# Generous limits: the machine may be slow and run other tests meanwhile.
readonly START_SECONDS=30
readonly CHANGE_SECONDS=10

e2e_require_tools weston xdotool xwininfo import compare
e2e_start_xvfb
e2e_start_weston "$OUTPUT_WIDTH" "$OUTPUT_HEIGHT" "$START_SECONDS"
readonly SOCKET=$WESTON_SOCKET weston_window=$WESTON_WINDOW

e2e_start_program demo env -u DISPLAY -u SDL_VIDEODRIVER WAYLAND_DISPLAY="$SOCKET" \
  SDL_VIDEODRIVER=wayland WAYLAND_DEBUG=client "$DEMO" --size "$SIZE" --view "$VIEW"
demo_pid=$E2E_PID
readonly PROTOCOL_LOG=$E2E_TMP/demo.stderr.log

demo_alive() { e2e_is_running "$demo_pid" || { e2e_wait_exit "$demo_pid" 1; e2e_fail "the demo ended with code $E2E_STATUS"; }; }
main_window_focused() {
  demo_alive
  e2e_wayland_state "$PROTOCOL_LOG" | grep -q -x -E -- "keyboard $TITLE_START.*$TITLE_END"
}

# The client area in weston's output: the box of the scene's background,
# which fills the window's edges and nothing else there (the output also
# shows weston's panel, whose clock moves, and the window's decoration).
find_area() {
  e2e_shoot "$weston_window" output
  area_box=$(convert "$E2E_SHOT" -alpha off -fill black +opaque "$BACKGROUND" -fill white -opaque "$BACKGROUND" \
    -format '%@' info: 2>/dev/null) || return 1
  [[ $area_box =~ ^([0-9]+)x([0-9]+)\+[0-9]+\+[0-9]+$ ]] && [[ "${BASH_REMATCH[1]}x${BASH_REMATCH[2]}" == "$SIZE" ]]
}
# shoot_area LABEL: the client area now, as area_shot.
shoot_area() {
  e2e_shoot "$weston_window" "$1"
  area_shot="${E2E_SHOT%.png}-client.png"
  convert "$E2E_SHOT" -crop "$area_box" +repage "$area_shot"
}
area_still() {
  local previous=$area_shot
  sleep "$E2E_STILL_SECONDS"
  shoot_area still
  [[ -n $previous ]] && ! e2e_images_differ "$previous" "$area_shot"
}
area_shows_help() {
  shoot_area help
  (( $(e2e_differing_pixels "$before" "$area_shot" 1) > 480 * 360 / 4 ))
}
area_as_before() {
  shoot_area after
  (( $(e2e_differing_pixels "$before" "$area_shot" 0) == 0 ))
}

xdotool windowfocus "$weston_window" 2>/dev/null || true
e2e_wait_until "$START_SECONDS" "the demo's window to get the keyboard" main_window_focused
# Out of the way of the pictures: weston draws the pointer into its output.
xdotool mousemove 1270 1010
e2e_wait_until "$START_SECONDS" "the demo's client area in weston's output" find_area
area_shot=
e2e_wait_until "$CHANGE_SECONDS" "the client area to keep still" area_still
before=$area_shot

xdotool key --clearmodifiers question
e2e_wait_until "$CHANGE_SECONDS" "? to show the key help over the view" area_shows_help
e2e_log "? shows the key help"
xdotool key --clearmodifiers question
e2e_wait_until "$CHANGE_SECONDS" "? again to give back the picture from before, pixel for pixel" area_as_before
e2e_log "? again hides it: the client area is the picture from before"
