#!/usr/bin/env bash
# Section planes on X11 with openbox, through real input: Alt+X cuts the
# demo's scene with the x plane through the pivot (the picture changes, and
# the view's text, copied with Ctrl+C, holds the plane), a Ctrl + left drag
# to the right moves the plane along its normal without turning the camera,
# Alt+F turns it round, and Alt+H hides the planes and shows them again.
#
#   test_section_planes.sh PATH-TO-ostrel-demo
source "$(dirname "${BASH_SOURCE[0]}")/e2e-lib.sh"

readonly DEMO=${1:?usage: test_section_planes.sh PATH-TO-ostrel-demo}

readonly START_VIEW='ostrel-view/1 r=9 phi=25 theta=15 x=0 y=0'
readonly WINDOW_SECONDS=30
readonly CHANGE_SECONDS=10

e2e_require_tools xclip xdotool import compare
e2e_start_desktop

e2e_start_app demo "$DEMO" --size 320x240 --view "$START_VIEW"
e2e_wait_window "$E2E_PID" "$WINDOW_SECONDS"
window=$E2E_WINDOW
e2e_wait_picture_still "$window" "$CHANGE_SECONDS"
whole=$E2E_SHOT

copied=
view_matching() {
  e2e_key "$window" ctrl+c
  copied=$(timeout 5 xclip -selection clipboard -o 2>/dev/null)
  [[ $copied =~ $1 ]]
}
# view_matches WHAT REGEX: the view's text matches; BASH_REMATCH holds it.
view_matches() {
  e2e_poll "$CHANGE_SECONDS" view_matching "$2" || e2e_fail "$1: the view is '$copied'"
  [[ $copied =~ $2 ]]
  e2e_log "$1: $copied"
}

e2e_key "$window" alt+x
view_matches "Alt+X" '^ostrel-view/1 r=9 phi=25 theta=15 x=0 y=0 planes=-1,0,0,0$'
e2e_wait_picture_change "$window" "$whole" "$CHANGE_SECONDS"
e2e_wait_picture_still "$window" "$CHANGE_SECONDS"
cut=$E2E_SHOT

# Ctrl + left drag to the right: the plane moves towards +x, the camera
# stays.
e2e_mouse_move "$window" 150 120
xdotool keydown Control_L
e2e_mouse_down 1
for x in 160 170 180 190 200; do
  e2e_mouse_move "$window" "$x" 120
  sleep 0.05
done
e2e_mouse_up 1
xdotool keyup Control_L
view_matches "Ctrl + drag" '^ostrel-view/1 r=9 phi=25 theta=15 x=0 y=0 planes=-1,0,0,([0-9.e-]+)$'
offset=${BASH_REMATCH[1]}
awk -v d="$offset" 'BEGIN { exit !(d > 0.1) }' || e2e_fail "the drag left the plane at x <= $offset"
e2e_wait_picture_change "$window" "$cut" "$CHANGE_SECONDS"

e2e_key "$window" alt+f
view_matches "Alt+F" "^ostrel-view/1 r=9 phi=25 theta=15 x=0 y=0 planes=1,-0,-0,-${offset}\$"
e2e_key "$window" alt+h
view_matches "Alt+H (hidden)" '^ostrel-view/1 r=9 phi=25 theta=15 x=0 y=0$'
e2e_wait_picture_still "$window" "$CHANGE_SECONDS"
e2e_images_differ "$whole" "$E2E_SHOT" && e2e_fail "hidden planes still cut the scene (${E2E_SHOT##*/})"
e2e_key "$window" alt+h
view_matches "Alt+H (shown)" "^ostrel-view/1 r=9 phi=25 theta=15 x=0 y=0 planes=1,-0,-0,-${offset}\$"

e2e_key "$window" Escape
e2e_wait_exit "$E2E_PID" "$CHANGE_SECONDS"
(( E2E_STATUS == 0 )) || e2e_fail "Escape ended the demo with exit code $E2E_STATUS"
e2e_log "pass"
