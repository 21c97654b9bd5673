#!/usr/bin/env bash
# Picking and framing on a real window: a Shift + click on the demo's
# surface names it and the point in the caption, which comes back after
# about three seconds; one on the background says nothing was hit; neither
# moves the picture. Shift+Home frames the scene (the picture changes and
# stays still), and Home brings the start view's picture back.
#
#   test_pick.sh PATH-TO-ostrel-demo
source "$(dirname "${BASH_SOURCE[0]}")/e2e-lib.sh"

readonly DEMO=${1:?usage: test_pick.sh PATH-TO-ostrel-demo}

# Seen from a little below, no start-up spin; the surface's middle, at
# (0, -0.15, 0.25) in the scene, is drawn at SURFACE_X, SURFACE_Y.
readonly START_VIEW='ostrel-view/1 r=6 phi=20 theta=-12 x=0 y=0'
readonly SURFACE_X=456 SURFACE_Y=270
readonly BACKGROUND_X=5 BACKGROUND_Y=5
readonly NUMBER='-?[0-9]+(\.[0-9]+)?'
readonly SURFACE_CAPTION="^Wskazano: powierzchnia \\(x=$NUMBER, y=$NUMBER, z=$NUMBER\\)\$"
readonly NOTHING_CAPTION='Nic nie wskazano'
# Generous limits: the machine may be slow and run other tests meanwhile.
readonly WINDOW_SECONDS=30
readonly CHANGE_SECONDS=10

e2e_require_tools xdotool xprop import compare
e2e_start_desktop
e2e_start_app demo "$DEMO" --view "$START_VIEW"
e2e_wait_window "$E2E_PID" "$WINDOW_SECONDS"
window=$E2E_WINDOW
e2e_wait_picture_still "$window" "$CHANGE_SECONDS"
start_shot=$E2E_SHOT
has_title() { e2e_read_title "$window" >/dev/null; }
e2e_wait_until "$CHANGE_SECONDS" "the start caption" has_title
start_title=$(e2e_window_title "$window")

# shift_click X Y: a left click with Shift held, in the client area.
shift_click() {
  e2e_focus "$window"
  e2e_mouse_move "$window" "$1" "$2"
  xdotool keydown shift
  xdotool click 1
  xdotool keyup shift
}

title_matches() { [[ $(e2e_read_title "$window") =~ $1 ]]; }
title_is() { [[ $(e2e_read_title "$window") == "$1" ]]; }

# The picture after a pick: the same as before it.
expect_picture_unchanged() {
  e2e_wait_picture_still "$window" "$CHANGE_SECONDS"
  local differing
  differing=$(e2e_differing_pixels "$E2E_SHOT" "$start_shot" 0)
  (( differing == 0 )) || e2e_fail "$1: the picture changed in $differing pixels ($E2E_SHOT)"
}

shift_click "$SURFACE_X" "$SURFACE_Y"
e2e_wait_until "$CHANGE_SECONDS" "the caption to name the surface" title_matches "$SURFACE_CAPTION"
e2e_log "Shift+click on the surface: $(e2e_read_title "$window")"
expect_picture_unchanged "Shift+click on the surface"
e2e_wait_until "$CHANGE_SECONDS" "the caption to come back" title_is "$start_title"

shift_click "$BACKGROUND_X" "$BACKGROUND_Y"
e2e_wait_until "$CHANGE_SECONDS" "the caption to say nothing was hit" title_is "$NOTHING_CAPTION"
expect_picture_unchanged "Shift+click on the background"
e2e_log "Shift+click on the background: $NOTHING_CAPTION"

# Shift+Home: framed, and still (no spin).
e2e_key "$window" shift+Home
e2e_wait_picture_change "$window" "$start_shot" "$CHANGE_SECONDS"
e2e_wait_picture_still "$window" "$CHANGE_SECONDS"
e2e_log "Shift+Home: the scene framed"
e2e_key "$window" Home
e2e_wait_picture_still "$window" "$CHANGE_SECONDS"
(( $(e2e_differing_pixels "$E2E_SHOT" "$start_shot" 0) == 0 )) ||
  e2e_fail "Home after Shift+Home: not the start picture ($E2E_SHOT)"
e2e_log "Home: the start picture again"
e2e_log "pass"
