#!/usr/bin/env bash
# The mouse camera on a real window: a click stops the initial spin; a left
# drag turns the scene and, released while moving, leaves it spinning; a
# right drag pans it the way the pointer went, without a spin; the wheel
# turned away from the user moves the camera back (the scene looks smaller)
# and turned towards the user brings it nearer (larger).
#
#   test_mouse.sh PATH-TO-ostrel-demo
source "$(dirname "${BASH_SOURCE[0]}")/e2e-lib.sh"

readonly DEMO=${1:?usage: test_mouse.sh PATH-TO-ostrel-demo}

readonly FRAME='193 169 870 500'   # x y width height, frame included
readonly FRAME_TOLERANCE=4
readonly BACKGROUND='0 0 35'
# The background is cleared to exactly that colour; the fuzz (per cent,
# as ImageMagick measures colour distance) only keeps the dimmest lit
# surfaces, such as the room's walls, apart from it.
readonly BACKGROUND_FUZZ=3
# Generous limits: the machine may be slow and run other tests meanwhile.
readonly WINDOW_SECONDS=30
readonly CHANGE_SECONDS=10

# Client-area points: the middle, where the scene is, and the drags.
readonly CENTRE_X=430 CENTRE_Y=240
readonly TURN_FROM_X=350 TURN_TO_X=510     # eight steps of 20 px: the spin
readonly PAN_RIGHT=30 PAN_UP=30            # 0.4 scene units each way
# The pan, seen on the screen: a scene unit at the camera's distance is
# some 130 px; at least this many pixels count as moved.
readonly PAN_SHOWS=20
# X buttons 4 and 5: the wheel turned away from and towards the user.
readonly WHEEL_AWAY=4 WHEEL_TOWARDS=5
readonly AWAY_NOTCHES=3                    # camera distance x 1.331
readonly TOWARDS_NOTCHES=6                 # then x 0.531
# The share of the picture that the scene covers, in per cent of what it
# was: at most this after the steps away, at least this after those towards.
readonly SMALLER_PERCENT=85 LARGER_PERCENT=120

picture_has_content() {
  e2e_shoot "$window" first
  (( $(e2e_colour_count "$E2E_SHOT") > 1 ))
}

# scene_share FILE: the share of FILE's pixels that are not background, ppm.
scene_share() { echo $(( 1000000 - $(e2e_colour_share "$1" "$BACKGROUND" "$BACKGROUND_FUZZ") )); }

# stop_with_click WHAT: a left click in the middle; the picture then stays
# still. Sets still to its screenshot.
stop_with_click() {
  e2e_click "$window" "$CENTRE_X" "$CENTRE_Y" 1
  e2e_wait_picture_still "$window" "$CHANGE_SECONDS"
  still=$E2E_SHOT
  e2e_log "$1: a click stops the scene"
}

# expect_spinning WHAT: the picture changes twice more after the shot in
# E2E_SHOT.
expect_spinning() {
  e2e_wait_picture_change "$window" "$E2E_SHOT" "$CHANGE_SECONDS"
  e2e_wait_picture_change "$window" "$E2E_SHOT" "$CHANGE_SECONDS"
  e2e_log "$1: the scene keeps spinning"
}

check_initial_spin_stops() {
  e2e_shoot "$window" start
  expect_spinning "at start-up"
  stop_with_click "initial spin"
}

# The release after a moving left drag keeps the scene turning.
check_left_drag_spins() {
  local before=$still
  e2e_drag "$window" 1 "$TURN_FROM_X" "$CENTRE_Y" "$TURN_TO_X" "$CENTRE_Y"
  e2e_wait_picture_change "$window" "$before" "$CHANGE_SECONDS"
  e2e_log "left drag: the scene turned"
  expect_spinning "after the left drag's release"
  stop_with_click "spin of the left drag"
}

# A right drag to the right and up pans the scene that way; its release
# starts no spin.
check_right_drag_pans() {
  local before=$still before_x before_y after_x after_y
  read -r before_x before_y <<<"$(e2e_content_centre "$before" "$BACKGROUND" "$BACKGROUND_FUZZ")"
  e2e_drag "$window" 3 "$CENTRE_X" "$CENTRE_Y" $(( CENTRE_X + PAN_RIGHT )) $(( CENTRE_Y - PAN_UP ))
  e2e_wait_picture_change "$window" "$before" "$CHANGE_SECONDS"
  e2e_wait_picture_still "$window" "$CHANGE_SECONDS"
  still=$E2E_SHOT
  read -r after_x after_y <<<"$(e2e_content_centre "$still" "$BACKGROUND" "$BACKGROUND_FUZZ")"
  (( after_x - before_x >= PAN_SHOWS )) ||
    e2e_fail "right drag to the right: the scene's centre went from x $before_x to $after_x ($still)"
  (( before_y - after_y >= PAN_SHOWS )) ||
    e2e_fail "right drag upwards: the scene's centre went from y $before_y to $after_y ($still)"
  e2e_log "right drag: the scene's centre moved from $before_x,$before_y to $after_x,$after_y and stays"
}

# wheel BUTTON NOTCHES: turns the wheel one notch at a time, each drawing a
# new picture; the picture then stays still (the wheel starts no spin).
wheel() {
  local button=$1 notches=$2 notch
  for (( notch = 0; notch < notches; notch++ )); do
    e2e_shoot "$window" before-notch
    e2e_click "$window" "$CENTRE_X" "$CENTRE_Y" "$button"
    e2e_wait_picture_change "$window" "$E2E_SHOT" "$CHANGE_SECONDS"
  done
  e2e_wait_picture_still "$window" "$CHANGE_SECONDS"
}

check_wheel_zooms() {
  local start away towards
  start=$(scene_share "$still")
  wheel "$WHEEL_AWAY" "$AWAY_NOTCHES"
  away=$(scene_share "$E2E_SHOT")
  (( away * 100 <= start * SMALLER_PERCENT )) ||
    e2e_fail "the wheel away from the user: the scene covers $away ppm, from $start; expected smaller ($E2E_SHOT)"
  wheel "$WHEEL_TOWARDS" "$TOWARDS_NOTCHES"
  towards=$(scene_share "$E2E_SHOT")
  (( towards * 100 >= start * LARGER_PERCENT )) ||
    e2e_fail "the wheel towards the user: the scene covers $towards ppm, from $start; expected larger ($E2E_SHOT)"
  e2e_log "wheel: the scene covers $start ppm, $away after $AWAY_NOTCHES notches away, $towards after $TOWARDS_NOTCHES towards"
}

e2e_start_desktop
e2e_start_app demo "$DEMO"
e2e_wait_window "$E2E_PID" "$WINDOW_SECONDS"
window=$E2E_WINDOW
e2e_wait_frame "$window" "$FRAME" "$FRAME_TOLERANCE" "$CHANGE_SECONDS"
e2e_poll "$CHANGE_SECONDS" picture_has_content || e2e_fail "the window shows a single colour ($E2E_SHOT)"

check_initial_spin_stops
check_left_drag_spins
check_right_drag_pans
check_wheel_zooms
e2e_log "pass"
