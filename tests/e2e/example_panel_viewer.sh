#!/usr/bin/env bash
# The panel viewer under a window manager, with real pointer events: a drag
# on the panel leaves the scene as it was; a drag on the scene turns it;
# a click on the frame rate's check box shows the frame rate in the top
# right corner; a click on the fog's check box changes the scene.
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
with_rate=$E2E_SHOT

read -r x y <<<"$FOG_BOX"
e2e_click "$window" "$x" "$y" 1
e2e_wait_picture_change "$window" "$with_rate" "$CHANGE_SECONDS"
e2e_log "the fog's check box changes the scene"

read -r x y <<<"$SCENE"
shot_away before-turn
e2e_drag "$window" 1 "$x" "$y" $(( x - 80 )) "$y"
e2e_wait_picture_change "$window" "$E2E_SHOT" "$CHANGE_SECONDS"
e2e_log "a drag on the scene turns it"
e2e_log "pass"
