#!/usr/bin/env bash
# Standard views and the projection's key on X11 with openbox, through real
# key presses: Alt+7 turns the demo to the top view, Alt+5 switches to the
# orthographic projection (the view's text, copied with Ctrl+C, says so)
# and the wheel then scales the view instead of moving the camera, the
# keypad's 1 without Num Lock gives the front view, and on a French layout
# (AZERTY: the digit row types & " è) and a German one (QWERTZ) the same key
# positions give the same views; the demo's own keys stay its own.
#
#   test_standard_views.sh PATH-TO-ostrel-demo
source "$(dirname "${BASH_SOURCE[0]}")/e2e-lib.sh"

readonly DEMO=${1:?usage: test_standard_views.sh PATH-TO-ostrel-demo}

readonly START_VIEW='ostrel-view/1 r=9 phi=25 theta=15 x=0.5 y=0'
readonly WINDOW_SECONDS=30
readonly CHANGE_SECONDS=10

e2e_require_tools xclip xdotool setxkbmap import compare
e2e_start_desktop

e2e_start_app demo "$DEMO" --size 320x240 --view "$START_VIEW"
e2e_wait_window "$E2E_PID" "$WINDOW_SECONDS"
window=$E2E_WINDOW
e2e_wait_picture_still "$window" "$CHANGE_SECONDS"

# view_is WHAT TEXT: after a key, Ctrl+C puts the view TEXT on the clipboard
# (the turn eases there within a moment).
copied=
view_copied() {
  e2e_key "$window" ctrl+c
  copied=$(timeout 5 xclip -selection clipboard -o 2>/dev/null)
  [[ $copied == "$1" ]]
}
view_is() {
  e2e_poll "$CHANGE_SECONDS" view_copied "$2" || e2e_fail "$1: the view is '$copied', not '$2'"
  e2e_log "$1: $2"
}
# view_matches WHAT REGEX: likewise for a view matching REGEX (BASH_REMATCH
# holds its groups after).
view_matching() {
  e2e_key "$window" ctrl+c
  copied=$(timeout 5 xclip -selection clipboard -o 2>/dev/null)
  [[ $copied =~ $1 ]]
}
view_matches() {
  e2e_poll "$CHANGE_SECONDS" view_matching "$2" || e2e_fail "$1: the view is '$copied'"
  [[ $copied =~ $2 ]]
}

e2e_key "$window" alt+7
view_is "Alt+7 (top)" 'ostrel-view/1 r=9 phi=0 theta=90 x=0.5 y=0'
e2e_key "$window" ctrl+alt+1
view_is "Ctrl+Alt+1 (back)" 'ostrel-view/1 r=9 phi=180 theta=0 x=0.5 y=0'

# The projection: Alt+5 keeps the distance and adds the scale.
readonly ORTHO_VIEW='^ostrel-view/1 r=9 phi=180 theta=0 x=0.5 y=0 ortho=1 scale=([0-9.]+)$'
e2e_key "$window" alt+5
view_matches "Alt+5" "$ORTHO_VIEW"
scale=${BASH_REMATCH[1]}
e2e_log "Alt+5: orthographic, scale $scale"
e2e_wait_picture_still "$window" "$CHANGE_SECONDS"
before_wheel=$E2E_SHOT
e2e_click "$window" 160 120 5 2
e2e_wait_picture_change "$window" "$before_wheel" "$CHANGE_SECONDS"
view_matches "the wheel in orthographic" "$ORTHO_VIEW"
awk -v a="${BASH_REMATCH[1]}" -v b="$scale" 'BEGIN { exit !(a < b) }' ||
  e2e_fail "the wheel towards the scene left the scale at ${BASH_REMATCH[1]} (was $scale)"
e2e_log "the wheel scaled the orthographic view to ${BASH_REMATCH[1]}, the distance stayed 9"
# Back in perspective, the distance at which the pivot keeps its size:
# twice the scale for this window's shape.
e2e_key "$window" KP_Begin
view_matches "Num 5 (perspective again)" '^ostrel-view/1 r=7\.29[0-9]* phi=180 theta=0 x=0.5 y=0$'
e2e_log "Num 5: perspective again, $copied"
e2e_key "$window" Home
view_is "Home" "$START_VIEW"

# The keypad without Num Lock: KP_End is the keypad's 1.
e2e_key "$window" KP_End
view_is "Num 1 (front)" 'ostrel-view/1 r=9 phi=0 theta=0 x=0.5 y=0'

# Layouts: the same positions, whatever the digit row types.
setxkbmap fr
e2e_key "$window" alt+quotedbl
view_is "French Alt+\" (right)" 'ostrel-view/1 r=9 phi=270 theta=0 x=0.5 y=0'
e2e_key "$window" alt+egrave
view_is "French Alt+è (top)" 'ostrel-view/1 r=9 phi=0 theta=90 x=0.5 y=0'
setxkbmap de
e2e_key "$window" ctrl+alt+3
view_is "German Ctrl+Alt+3 (left)" 'ostrel-view/1 r=9 phi=90 theta=0 x=0.5 y=0'
e2e_key "$window" alt+0
view_is "German Alt+0 (nearest: left)" 'ostrel-view/1 r=9 phi=90 theta=0 x=0.5 y=0'
setxkbmap us

# The demo's own keys are its own: M turns its fog on, the view unchanged.
e2e_wait_picture_still "$window" "$CHANGE_SECONDS"
before_fog=$E2E_SHOT
e2e_key "$window" m
e2e_wait_picture_change "$window" "$before_fog" "$CHANGE_SECONDS"
view_is "M (the demo's fog)" 'ostrel-view/1 r=9 phi=90 theta=0 x=0.5 y=0'
e2e_key "$window" Escape
e2e_wait_exit "$E2E_PID" "$CHANGE_SECONDS"
(( E2E_STATUS == 0 )) || e2e_fail "Escape ended the demo with exit code $E2E_STATUS"
e2e_log "pass"
