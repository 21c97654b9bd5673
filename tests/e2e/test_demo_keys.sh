#!/usr/bin/env bash
# The demo's key commands on a real window, with the scene stopped by a
# click: 1 switches light 1 off (darker) and on again; 0 switches on the
# white light 0 (brighter); 2 a black light (no change); M fogs the scene in
# white and clears it; = raises the ambient light (brighter with every
# press) and - lowers it back; A smooths the edges; B and T change nothing
# that shows; N shows the stationary blue room and hides it again; keys
# with Shift and the keypad's plus do nothing.
#
#   test_demo_keys.sh PATH-TO-ostrel-demo
source "$(dirname "${BASH_SOURCE[0]}")/e2e-lib.sh"

readonly DEMO=${1:?usage: test_demo_keys.sh PATH-TO-ostrel-demo}

readonly FRAME='193 169 870 500'   # x y width height, frame included
readonly FRAME_TOLERANCE=4
readonly BACKGROUND='0 0 35'
# The background is cleared to exactly that colour; the fuzz (per cent,
# as ImageMagick measures colour distance) only keeps the dimmest lit
# surfaces, such as the room's walls, apart from it.
readonly BACKGROUND_FUZZ=3
readonly CENTRE_X=430 CENTRE_Y=240
# Generous limits: the machine may be slow and run other tests meanwhile.
readonly WINDOW_SECONDS=30
readonly CHANGE_SECONDS=10

# Two pictures count as the same when at most SAME_PIXELS pixels differ by
# more than SAME_FUZZ per cent (a state restored through float arithmetic
# may round a channel differently here and there).
readonly SAME_FUZZ=1 SAME_PIXELS=100
# Light 1 off: the mean brightness falls to at most this per cent.
readonly DARKER_PERCENT=90
# Light 0 on: the mean brightness rises to at least this per cent.
readonly BRIGHTER_PERCENT=110
# Fog: linear in white from 0 to 100, so at the camera's distance of 10 the
# scene moves a tenth of the way to white; the scene's pixels are at least
# this much brighter on average, in ppm of full white.
readonly FOG_RISE=20000
# The room fills the window: at least this share is not background, and its
# mean blue (ppm) is at least this and this many times its red and green.
readonly ROOM_SHARE=950000 ROOM_BLUE=300000 ROOM_BLUE_TIMES=4
# The key that shows that the keys before it have been handled: light 1.
readonly MARK_KEY=1

picture_has_content() {
  e2e_shoot "$window" first
  (( $(e2e_colour_count "$E2E_SHOT") > 1 ))
}

# scene_share FILE: the share of FILE's pixels that are not background, ppm.
scene_share() { echo $(( 1000000 - $(e2e_colour_share "$1" "$BACKGROUND" "$BACKGROUND_FUZZ") )); }

# press KEY...: presses the keys and waits for the picture to change from
# the current one (in picture); picture becomes the new one.
press() {
  e2e_key "$window" "$@"
  e2e_wait_picture_change "$window" "$picture" "$CHANGE_SECONDS"
  picture=$E2E_SHOT
}

# expect_same FILE FILE WHAT
expect_same() {
  local differing
  differing=$(e2e_differing_pixels "$1" "$2" "$SAME_FUZZ")
  (( differing <= SAME_PIXELS )) ||
    e2e_fail "$3: $differing pixels differ by more than $SAME_FUZZ% between ${1##*/} and ${2##*/}"
}

# check_toggle_back KEY REFERENCE WHAT: KEY again brings back the picture
# REFERENCE.
check_toggle_back() {
  press "$1"
  expect_same "$2" "$picture" "$3"
}

# check_key_changes_nothing KEY WHAT: KEY leaves the picture as it was. It
# draws the same frame again, so the mark key (light 1 off, then on) shows
# when it has been handled.
check_key_changes_nothing() {
  local before=$picture
  press "$1" "$MARK_KEY"
  press "$MARK_KEY"
  expect_same "$before" "$picture" "$2"
  e2e_log "$2: the picture stays as it was"
}

check_light_1() {
  local before=$picture lit dark
  press 1
  lit=$(e2e_mean_brightness "$before")
  dark=$(e2e_mean_brightness "$picture")
  (( dark * 100 <= lit * DARKER_PERCENT )) ||
    e2e_fail "1 (light 1 off): the mean brightness went from $lit to $dark ppm; expected darker"
  check_toggle_back 1 "$before" "1 again (light 1 on)"
  e2e_log "1: mean brightness $lit, then $dark ppm, then back"
}

check_light_0() {
  local before=$picture dark lit
  press 0
  dark=$(e2e_mean_brightness "$before")
  lit=$(e2e_mean_brightness "$picture")
  (( lit * 100 >= dark * BRIGHTER_PERCENT )) ||
    e2e_fail "0 (white light 0 on): the mean brightness went from $dark to $lit ppm; expected brighter"
  check_toggle_back 0 "$before" "0 again (light 0 off)"
  e2e_log "0: mean brightness $dark, then $lit ppm, then back"
}

# Fog leaves the background alone (it is cleared, not drawn), so the rise
# is measured over the scene's pixels; every channel rises towards white.
check_fog() {
  local before=$picture share clear foggy rise
  local -a clear_rgb foggy_rgb
  press m
  share=$(scene_share "$before")
  clear=$(e2e_mean_brightness "$before")
  foggy=$(e2e_mean_brightness "$picture")
  rise=$(( (foggy - clear) * 1000000 / share ))
  (( rise >= FOG_RISE )) ||
    e2e_fail "M (fog): the scene's pixels rose by $rise ppm of white on average; expected at least $FOG_RISE"
  read -ra clear_rgb <<<"$(e2e_mean_colour "$before")"
  read -ra foggy_rgb <<<"$(e2e_mean_colour "$picture")"
  (( foggy_rgb[0] > clear_rgb[0] && foggy_rgb[1] > clear_rgb[1] && foggy_rgb[2] > clear_rgb[2] )) ||
    e2e_fail "M (fog): mean colour went from ${clear_rgb[*]} to ${foggy_rgb[*]} ppm; expected whiter"
  check_toggle_back m "$before" "M again (fog off)"
  e2e_log "M: the scene's pixels rose by $rise ppm of white on average, then back"
}

# The first = also sets up the lighting again, which places light 4 anew
# under the current view, so only the presses after it are compared; each
# one more per cent of ambient light makes the picture brighter.
check_ambient_keys() {
  local relit previous now press_count
  press equal
  relit=$picture
  previous=$(e2e_mean_brightness "$relit")
  for (( press_count = 0; press_count < 2; press_count++ )); do
    press equal
    now=$(e2e_mean_brightness "$picture")
    (( now > previous )) ||
      e2e_fail "= (ambient up): the mean brightness went from $previous to $now ppm; expected brighter"
    previous=$now
  done
  press minus
  press minus
  expect_same "$relit" "$picture" "- twice after = twice (ambient back)"
  e2e_log "=: brighter with every press, up to $now ppm; - brings it back"
}

# Smoothing blends the edges: more colours, and A again brings back the
# picture.
check_antialiasing() {
  local before=$picture sharp smooth
  press a
  sharp=$(e2e_colour_count "$before")
  smooth=$(e2e_colour_count "$picture")
  (( smooth > sharp )) ||
    e2e_fail "A (smoothing): the picture has $smooth colours, before $sharp; expected more"
  check_toggle_back a "$before" "A again (smoothing off)"
  e2e_log "A: $sharp colours, then $smooth, then back"
}

# The room hides the background and is blue. Once it has been drawn, the
# curves are lit with its last normal, so hiding it again brings back the
# scene's outline (its share of the window) but not every pixel.
check_room() {
  local before=$picture share room_share rgb
  local -a room_rgb
  share=$(scene_share "$before")
  press n
  room_share=$(scene_share "$picture")
  rgb=$(e2e_mean_colour "$picture")
  read -ra room_rgb <<<"$rgb"
  (( room_share >= ROOM_SHARE )) ||
    e2e_fail "N (room): $room_share ppm of the window is not background; expected the room to fill it"
  (( room_rgb[2] >= ROOM_BLUE && room_rgb[2] >= ROOM_BLUE_TIMES * room_rgb[0] &&
     room_rgb[2] >= ROOM_BLUE_TIMES * room_rgb[1] )) ||
    e2e_fail "N (room): mean colour $rgb ppm; expected blue"
  press n
  (( $(scene_share "$picture") == share )) ||
    e2e_fail "N again (room off): $(scene_share "$picture") ppm of the window is not background, before $share"
  e2e_log "N: the room fills the window (mean colour $rgb ppm), then goes"
}

e2e_start_desktop
e2e_start_app demo "$DEMO"
e2e_wait_window "$E2E_PID" "$WINDOW_SECONDS"
window=$E2E_WINDOW
e2e_wait_frame "$window" "$FRAME" "$FRAME_TOLERANCE" "$CHANGE_SECONDS"
e2e_poll "$CHANGE_SECONDS" picture_has_content || e2e_fail "the window shows a single colour ($E2E_SHOT)"
e2e_click "$window" "$CENTRE_X" "$CENTRE_Y" 1
e2e_wait_picture_still "$window" "$CHANGE_SECONDS"
picture=$E2E_SHOT

check_light_1
check_light_0
check_key_changes_nothing 2 "2 (a black light on)"
check_key_changes_nothing shift+1 "Shift+1"
check_fog
check_key_changes_nothing KP_Add "the keypad's +"
check_ambient_keys
check_key_changes_nothing b "B (blending off; every colour is opaque)"
check_key_changes_nothing b "B again (blending on)"
check_antialiasing
check_key_changes_nothing t "T (texturing on, with no texture)"
check_key_changes_nothing t "T again (texturing off)"
check_room
e2e_log "pass"
