#!/usr/bin/env bash
# The about box, the platform's own box window, on X11 with openbox: F1
# opens a window titled "TOstrel", owned by the demo's window and centred
# over it, a dialog of fixed size without maximise or minimise in its
# hints, showing its icon and text; the scene keeps turning behind it; a
# click on the demo's window neither reaches the demo nor keeps the focus
# from the box; Escape, Return and Alt+F4 close only the box, after which
# Escape reaches the demo and ends it; SIGTERM or SIGINT with the box open
# ends the program with exit code 0.
#
#   test_about_box.sh PATH-TO-ostrel-demo
source "$(dirname "${BASH_SOURCE[0]}")/e2e-lib.sh"

readonly DEMO=${1:?usage: test_about_box.sh PATH-TO-ostrel-demo}

readonly ABOUT_TITLE='TOstrel'
readonly BOX_BACKGROUND='242 242 242'   # the box's face
readonly BOX_TEXT='26 26 26'            # its text
readonly BOX_ICON='37 99 185'           # the information icon's disc
readonly CENTRE_TOLERANCE=4             # pixels
# Generous limits: the machine may be slow and run other tests meanwhile.
readonly WINDOW_SECONDS=30
readonly CHANGE_SECONDS=10
readonly EXIT_SECONDS=10

# start_demo: starts the demo and waits for its window; sets demo_pid and
# window. A program started in the background by a script begins with
# SIGINT ignored; the demo gets the default back, as from a terminal.
start_demo() {
  e2e_start_app demo env --default-signal=INT "$DEMO"
  demo_pid=$E2E_PID
  e2e_wait_window "$demo_pid" "$WINDOW_SECONDS"
  window=$E2E_WINDOW
}

# open_box: F1 in the demo's window; waits for the box, sets about_box.
open_box() {
  e2e_key "$window" F1
  e2e_wait_client_titled "$ABOUT_TITLE" "$WINDOW_SECONDS"
  about_box=$E2E_WINDOW
  e2e_wait_until "$CHANGE_SECONDS" "the about box to take the focus" e2e_has_focus "$about_box"
}

# expect_exit_code_0 WHAT: the demo ends, with exit code 0.
expect_exit_code_0() {
  e2e_wait_exit "$demo_pid" "$EXIT_SECONDS"
  (( E2E_STATUS == 0 )) || e2e_fail "$1 ended the program with exit code $E2E_STATUS, expected 0"
  e2e_log "$1: exit code 0"
}

# expect_demo_turning WHAT: the demo is alive and its picture changes.
expect_demo_turning() {
  e2e_is_running "$demo_pid" || e2e_fail "$1 ended the demo"
  e2e_shoot "$window" turning
  e2e_wait_picture_change "$window" "$E2E_SHOT" "$CHANGE_SECONDS"
  e2e_log "$1: the scene turns"
}

check_box_is_owned_and_centred() {
  local owner box_centre demo_centre x y w h
  owner=$(e2e_transient_for "$about_box")
  [[ $owner == "$window" ]] || e2e_fail "the about box is owned by window '$owner', expected $window"
  read -r x y w h <<<"$(e2e_client_geometry "$about_box")"
  box_centre="$(( x + w / 2 )) $(( y + h / 2 ))"
  read -r x y w h <<<"$(e2e_client_geometry "$window")"
  demo_centre="$(( x + w / 2 )) $(( y + h / 2 ))"
  e2e_numbers_near "$box_centre" "$demo_centre" "$CENTRE_TOLERANCE" ||
    e2e_fail "the about box's centre is at $box_centre, the demo's at $demo_centre"
  e2e_log "the about box is owned by the demo's window and centred over it at $box_centre"
}

# A dialog to the window manager: its window type, a fixed size, and no
# maximising or resizing among the actions openbox allows; its Motif hints
# ask for no minimise or maximise button (openbox keeps its buttons
# whatever those say, and its minimise action for dialogs).
check_box_is_a_dialog() {
  local type hints actions motif
  type=$(xprop -id "$about_box" -notype _NET_WM_WINDOW_TYPE 2>/dev/null)
  [[ $type == *' = _NET_WM_WINDOW_TYPE_DIALOG'* ]] || e2e_fail "the about box's window type: $type"
  hints=$(xprop -id "$about_box" -notype WM_NORMAL_HINTS 2>/dev/null)
  local min max
  min=$(sed -n 's/.*minimum size: \([0-9]* by [0-9]*\).*/\1/p' <<<"$hints")
  max=$(sed -n 's/.*maximum size: \([0-9]* by [0-9]*\).*/\1/p' <<<"$hints")
  [[ -n $min && $min == "$max" ]] || e2e_fail "the about box can be resized: $hints"
  actions=$(xprop -id "$about_box" -notype _NET_WM_ALLOWED_ACTIONS 2>/dev/null)
  [[ $actions != *MAXIMIZE* && $actions != *_RESIZE* ]] || e2e_fail "openbox lets the about box be $actions"
  # flags, functions, decorations: decorations without minimise (32) or
  # maximise (64), functions without them either.
  motif=$(xprop -id "$about_box" -notype _MOTIF_WM_HINTS 2>/dev/null)
  local -a m
  IFS=', ' read -ra m <<<"${motif#* = }"
  (( m[0] & 2 && !(m[2] & 1) && !(m[2] & 96) && m[0] & 1 && !(m[1] & 1) && !(m[1] & 24) )) ||
    e2e_fail "the about box's Motif hints allow minimising or maximising: $motif"
  e2e_log "the about box is a dialog of fixed size $min that cannot be maximised"
}

# The picture: the box's face with dark text on it (several lines' worth)
# and the icon's blue disc at the top left.
check_box_picture() {
  e2e_shoot "$about_box" about-box
  local shot=$E2E_SHOT text icon face
  face=$(e2e_colour_share "$shot" "$BOX_BACKGROUND" 3)
  text=$(e2e_colour_share "$shot" "$BOX_TEXT" 12)
  icon=$(e2e_colour_share "$shot" "$BOX_ICON" 6)
  (( face > 600000 )) || e2e_fail "the box's face covers $face ppm of ${shot##*/}"
  (( text > 10000 )) || e2e_fail "too little text in ${shot##*/}: $text ppm"
  (( icon > 5000 )) || e2e_fail "no information icon in ${shot##*/}: $icon ppm"
  local -a rgb
  read -ra rgb <<<"$(e2e_pixel "$shot" 22 32)"
  e2e_numbers_near "${rgb[*]}" "$BOX_ICON" 40 || e2e_fail "the icon's disc beside its letter is ${rgb[*]}, not blue"
  e2e_log "the box shows text ($text ppm) and the icon ($icon ppm): ${shot##*/}"
}

# A click on the demo's window under the box: openbox gives the demo the
# focus, the box takes it back, and the click does not stop the spin.
check_click_on_demo_under_box() {
  e2e_click_beside_box "$window" "$about_box" "$CHANGE_SECONDS"
  expect_demo_turning "a click on the demo's window under the box"
  e2e_is_viewable "$about_box" || e2e_fail "the click on the demo's window closed the box"
}

# close_box_with KEY: KEY in the box closes it and only it.
close_box_with() {
  e2e_key "$about_box" "$1"
  e2e_wait_window_gone "$about_box" "$CHANGE_SECONDS"
  expect_demo_turning "$1 in the about box"
}

check_signal_under_box() {
  start_demo
  open_box
  kill -"$1" "$demo_pid"
  expect_exit_code_0 "SIG$1 with the about box open"
}

e2e_start_desktop

start_demo
open_box
check_box_is_owned_and_centred
check_box_is_a_dialog
check_box_picture
expect_demo_turning "the about box open"
check_click_on_demo_under_box
close_box_with Escape
open_box
close_box_with Return
open_box
close_box_with alt+F4
# Escape right after Alt+F4 closed the box reaches the demo: no stale Alt.
e2e_key "$window" Escape
expect_exit_code_0 "Escape after Alt+F4 closed the about box"

check_signal_under_box TERM
check_signal_under_box INT
e2e_log "pass"
