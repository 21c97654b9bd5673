#!/usr/bin/env bash
# The key help on a real window: ? (Shift+/) in the demo, started still on a
# view, shows a panel over the scene and ? again hides it; the picture then
# is the one from before, pixel for pixel, and the caption never changed.
#
#   test_key_help.sh PATH-TO-ostrel-demo
source "$(dirname "${BASH_SOURCE[0]}")/e2e-lib.sh"

readonly DEMO=${1:?usage: test_key_help.sh PATH-TO-ostrel-demo}

readonly VIEW='ostrel-view/1 r=9 phi=25 theta=15 x=0 y=0'
# Generous limits: the machine may be slow and run other tests meanwhile.
readonly WINDOW_SECONDS=30
readonly CHANGE_SECONDS=10

e2e_start_desktop
e2e_start_app demo "$DEMO" --size 640x480 --view "$VIEW"
e2e_wait_window "$E2E_PID" "$WINDOW_SECONDS"
window=$E2E_WINDOW
e2e_focus "$window"
e2e_wait_picture_still "$window" "$CHANGE_SECONDS"
before=$E2E_SHOT
title=$(e2e_window_title "$window")

e2e_key "$window" question
e2e_wait_picture_change "$window" "$before" "$CHANGE_SECONDS"
help=$E2E_SHOT
# The panel covers the middle of the view: most of the picture changed.
changed=$(e2e_differing_pixels "$before" "$help" 1)
(( changed > 640 * 480 / 4 )) || e2e_fail "the key help changed only $changed pixels"
e2e_log "? shows the key help ($changed pixels changed)"

e2e_key "$window" question
e2e_wait_picture_change "$window" "$help" "$CHANGE_SECONDS"
e2e_wait_picture_still "$window" "$CHANGE_SECONDS"
e2e_images_differ "$before" "$E2E_SHOT" && e2e_fail "after ? again the picture is not the one from before the help"
[[ $(e2e_window_title "$window") == "$title" ]] || e2e_fail "the caption changed: $(e2e_window_title "$window")"
e2e_log "? again hides it: the picture is the one from before, the caption unchanged"
