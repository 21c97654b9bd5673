#!/usr/bin/env bash
# The panel viewer under a window manager, with real pointer and key events:
# a drag on the panel leaves the scene as it was; a drag on the scene turns
# it; a click on the frame rate's check box shows the frame rate in the top
# right corner; a click on the fog's check box changes the scene; the wheel
# goes to what is under it, panel or scene, wherever the pointer moved
# before; text typed into the caption's field (Polish letters too) arrives
# there, and the window's title names it; after a click on the scene a
# letter is the viewer's key again.
#
# The controls' places are the panel's layout at (10, 10) in the interface
# font, as the example's kit tests find them (its Controls).
#
#   example_panel_viewer.sh PATH-TO-ostrel-panel-viewer
source "$(dirname "${BASH_SOURCE[0]}")/e2e-lib.sh"

readonly PROGRAM=${1:?usage: example_panel_viewer.sh PATH-TO-ostrel-panel-viewer}
readonly FRAME_RATE_BOX='24 199'  # the check box "Klatki na sekundę"
readonly FOG_BOX='24 74'          # the check box "Mgła"
readonly PANEL_BLANK='340 110'    # inside the panel, beside the check boxes
readonly SCENE='600 380'          # on the scene, away from the panel
readonly FIELD='80 224'           # the caption's text field "Podpis"
readonly TYPED='abc12ąęłńóśźż'
readonly TYPED_TITLE="Panele: $TYPED"
e2e_require_tools setxkbmap
# Generous limits: the machine may be slow and run other tests meanwhile.
readonly WINDOW_SECONDS=30
readonly CHANGE_SECONDS=10

# shot_away LABEL: the pointer on the scene away from the panel, the
# picture once still, as E2E_SHOT.
shot_away() {
  # shellcheck disable=SC2086  # the points are words
  e2e_mouse_move "$window" $SCENE
  e2e_wait_picture_still "$window" "$CHANGE_SECONDS"
}

e2e_start_desktop
# A Polish keyboard, as its users type: xdotool types each Polish letter
# with the key that gives it (AltGr+a: ą) instead of mapping a spare key to
# it for the moment, which the viewer may read after the map has changed
# again on a busy machine.
setxkbmap -display "$DISPLAY" pl
e2e_start_app panel-viewer "$PROGRAM"
e2e_wait_window "$E2E_PID" "$WINDOW_SECONDS"
window=$E2E_WINDOW
e2e_focus "$window"
shot_away start
start=$E2E_SHOT

read -r x y <<<"$PANEL_BLANK"
e2e_drag "$window" 1 "$x" "$y" $(( x + 30 )) $(( y + 60 ))
e2e_drag "$window" 3 "$x" "$y" $(( x + 30 )) $(( y + 60 ))
shot_away after-panel-drags
e2e_images_differ "$start" "$E2E_SHOT" && e2e_fail "drags on the panel changed the picture (${E2E_SHOT##*/})"
e2e_log "left and right drags on the panel leave the scene as it was"

read -r x y <<<"$FRAME_RATE_BOX"
e2e_click "$window" "$x" "$y" 1
shot_away frame-rate
read -r _ _ width _ <<<"$(e2e_client_geometry "$window")"
convert "$start" -crop "200x40+$(( width - 200 ))+0" +repage "$E2E_TMP/corner-before.png"
convert "$E2E_SHOT" -crop "200x40+$(( width - 200 ))+0" +repage "$E2E_TMP/corner-after.png"
corner=$(e2e_differing_pixels "$E2E_TMP/corner-before.png" "$E2E_TMP/corner-after.png" 1)
(( corner > 50 )) || e2e_fail "the frame rate does not show in the top right corner ($corner pixels changed)"
e2e_log "the frame rate shows in the top right corner"
# Off again: its figures change with every frame drawn.
e2e_click "$window" "$x" "$y" 1
shot_away no-frame-rate
without_rate=$E2E_SHOT

read -r x y <<<"$FOG_BOX"
e2e_click "$window" "$x" "$y" 1
e2e_wait_picture_change "$window" "$without_rate" "$CHANGE_SECONDS"
e2e_log "the fog's check box changes the scene"
shot_away with-fog
with_fog=$E2E_SHOT

# The wheel over the panel, come from the scene: the scene stays.
read -r x y <<<"$PANEL_BLANK"
e2e_click "$window" "$x" "$y" 4 3
shot_away after-panel-wheel
e2e_images_differ "$with_fog" "$E2E_SHOT" && e2e_fail "the wheel over the panel zoomed the scene (${E2E_SHOT##*/})"
e2e_log "the wheel over the panel leaves the scene as it was"
# The wheel over the scene right after a move over the panel: it zooms.
e2e_mouse_move "$window" "$x" "$y"
read -r x y <<<"$SCENE"
e2e_click "$window" "$x" "$y" 4 3
e2e_wait_picture_change "$window" "$with_fog" "$CHANGE_SECONDS"
e2e_log "the wheel over the scene after a move over the panel zooms the scene"

# click_and_see X Y: a left click at X,Y, waiting until the picture shows
# it. Openbox holds a press until it has focused the window (its grab is
# synchronous) while keys pass it, so a key right after a click can reach
# the viewer before the click does.
click_and_see() {
  e2e_mouse_move "$window" "$1" "$2"
  e2e_wait_picture_still "$window" "$CHANGE_SECONDS"
  local before=$E2E_SHOT
  xdotool click 1
  e2e_wait_picture_change "$window" "$before" "$CHANGE_SECONDS"
}

# Typed text reaches the caption's field (the click shows its cursor): all
# of it selected and deleted, then typed anew.
read -r x y <<<"$FIELD"
click_and_see "$x" "$y"
e2e_key "$window" ctrl+a Delete
xdotool type --delay 50 "$TYPED"
typed_title() { [[ $(e2e_window_title "$window") == "$TYPED_TITLE" ]]; }
e2e_poll "$CHANGE_SECONDS" typed_title ||
  e2e_fail "the title is '$(e2e_window_title "$window")' after typing, expected '$TYPED_TITLE'"
e2e_log "typed text arrives in the field: $(e2e_window_title "$window")"
# A click on the scene ends the editing (the field's cursor goes): M is
# the fog's key again, not a letter.
read -r x y <<<"$SCENE"
click_and_see "$x" "$y"
shot_away after-editing
after_editing=$E2E_SHOT
e2e_key "$window" m
e2e_wait_picture_change "$window" "$after_editing" "$CHANGE_SECONDS"
[[ $(e2e_window_title "$window") == "$TYPED_TITLE" ]] ||
  e2e_fail "M after the editing typed into the field: '$(e2e_window_title "$window")'"
e2e_log "after a click on the scene M is the viewer's key again"

read -r x y <<<"$SCENE"
shot_away before-turn
e2e_drag "$window" 1 "$x" "$y" $(( x - 80 )) "$y"
e2e_wait_picture_change "$window" "$E2E_SHOT" "$CHANGE_SECONDS"
e2e_log "a drag on the scene turns it"
e2e_log "pass"
