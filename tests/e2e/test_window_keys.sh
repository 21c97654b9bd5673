#!/usr/bin/env bash
# The form's window-level keys and the window manager's commands on a real
# window: Enter maximises the window to the work area and Enter again
# restores it to the form's frame; a maximise or restore made by the window
# manager (a double click on the title bar) counts like one made by Enter;
# F1 opens the about box, under which the scene keeps turning and the demo
# takes no input; once the box is closed Escape ends the program with exit
# code 0, and so do the window's close button and Alt+F4.
#
#   test_window_keys.sh PATH-TO-ostrel-demo
source "$(dirname "${BASH_SOURCE[0]}")/e2e-lib.sh"

readonly DEMO=${1:?usage: test_window_keys.sh PATH-TO-ostrel-demo}

readonly RESTORED_FRAME='193 169 870 500'   # x y width height, frame included
readonly FRAME_TOLERANCE=4                  # pixels, for the frame measurement
readonly ABOUT_TITLE='TOstrel'
# Generous limits: the machine may be slow and run other tests meanwhile.
readonly WINDOW_SECONDS=30
readonly CHANGE_SECONDS=10
readonly EXIT_SECONDS=15

# start_demo: starts the demo and waits for its window at the form's frame;
# sets demo_pid and window.
start_demo() {
  e2e_start_app demo "$DEMO"
  demo_pid=$E2E_PID
  e2e_wait_window "$demo_pid" "$WINDOW_SECONDS"
  window=$E2E_WINDOW
  e2e_wait_frame "$window" "$RESTORED_FRAME" "$FRAME_TOLERANCE" "$CHANGE_SECONDS"
}

# expect_maximized WHAT: the window fills the work area and the window
# manager reports it maximised.
expect_maximized() {
  e2e_poll "$CHANGE_SECONDS" e2e_frame_near "$window" "$work_area" "$FRAME_TOLERANCE" ||
    e2e_fail "$1: the outer frame is '$E2E_FRAME', expected the work area '$work_area'"
  e2e_is_maximized "$window" || e2e_fail "$1: the window fills the work area but is not maximised"
  e2e_log "$1: maximised to $E2E_FRAME"
}

# expect_restored WHAT: the window is back at the form's frame.
expect_restored() {
  e2e_poll "$CHANGE_SECONDS" e2e_frame_near "$window" "$RESTORED_FRAME" "$FRAME_TOLERANCE" ||
    e2e_fail "$1: the outer frame is '$E2E_FRAME', expected the form's '$RESTORED_FRAME'"
  ! e2e_is_maximized "$window" || e2e_fail "$1: the window has its frame back but is still maximised"
  e2e_log "$1: restored to $E2E_FRAME"
}

# expect_exit_code_0 WHAT: the demo ends, with exit code 0.
expect_exit_code_0() {
  e2e_wait_exit "$demo_pid" "$EXIT_SECONDS"
  (( E2E_STATUS == 0 )) || e2e_fail "$1 ended the program with exit code $E2E_STATUS, expected 0"
  e2e_log "$1: exit code 0"
}

check_enter_toggles() {
  e2e_key "$window" Return
  expect_maximized "Enter"
  e2e_key "$window" Return
  expect_restored "Enter again"
}

# double_click_title_bar: the window manager's maximise or restore.
double_click_title_bar() {
  local point
  point=$(e2e_title_bar_point "$window")
  # shellcheck disable=SC2086  # "X Y"
  e2e_click_screen $point 1 2
}

# The window manager's maximise reaches the form as a maximise command, so
# the next Enter restores instead of maximising again; its restore likewise
# makes the next Enter maximise. This comes after the Enter toggles on
# purpose: a change the form made itself must not make it overlook the next
# one the window manager makes.
check_window_manager_commands() {
  double_click_title_bar
  expect_maximized "double click on the title bar"
  e2e_key "$window" Return
  expect_restored "Enter after the double click"

  e2e_key "$window" Return
  expect_maximized "Enter"
  double_click_title_bar
  expect_restored "double click on the maximised window's title bar"
  e2e_key "$window" Return
  expect_maximized "Enter after that double click"
  e2e_key "$window" Return
  expect_restored "Enter again"
}

# F1 opens the about box, owned by the demo's window; returns with the
# box's window in about_box.
check_about_box_opens() {
  e2e_key "$window" F1
  e2e_wait_client_titled "$ABOUT_TITLE" "$WINDOW_SECONDS"
  about_box=$E2E_WINDOW
  local owner
  owner=$(e2e_transient_for "$about_box")
  [[ $owner == "$window" ]] ||
    e2e_fail "the about box is owned by window '$owner', expected the demo's window $window"
  # The box's text cannot be read from X; the picture is kept with a failed
  # test's logs for a look.
  e2e_shoot "$about_box" about-box
  e2e_log "about box $about_box titled '$ABOUT_TITLE' ($E2E_SHOT)"
}

# The scene's free rotation keeps turning while the box is open.
check_scene_turns_under_box() {
  e2e_shoot "$window" under-box
  e2e_wait_picture_change "$window" "$E2E_SHOT" "$CHANGE_SECONDS"
  e2e_log "the scene turns while the about box is open"
}

# shoot_live_demo WHAT: a screenshot of the demo's window into E2E_SHOT;
# fails the test when the demo has ended (after WHAT).
shoot_live_demo() {
  if ! e2e_is_running "$demo_pid" || ! e2e_is_viewable "$window"; then
    e2e_fail "$1 ended the demo"
  fi
  e2e_shoot "$window" turning
}

# demo_turning WHAT: true when the demo's picture has changed from the one
# in E2E_SHOT.
demo_turning() {
  local previous=$E2E_SHOT
  shoot_live_demo "$1"
  e2e_images_differ "$previous" "$E2E_SHOT"
}

# expect_demo_turning WHAT: the demo goes on running after WHAT, drawing
# two new frames (its loop has read its input meanwhile).
expect_demo_turning() {
  local frame
  shoot_live_demo "$1"
  for frame in first second; do
    e2e_poll "$CHANGE_SECONDS" demo_turning "$1" ||
      e2e_fail "$1: no $frame new frame; the picture stayed as in ${E2E_SHOT##*/} for ${CHANGE_SECONDS}s"
  done
}

# Input to the demo's window while the box is open is dropped: a click
# there (which would stop the spin) lets the scene turn on, and the box,
# raised again when its owner takes the focus, gets the focus back.
check_click_ignored_under_box() {
  e2e_click_beside_box "$window" "$about_box" "$CHANGE_SECONDS"
  expect_demo_turning "a click on the demo's window under the about box"
  e2e_is_viewable "$about_box" || e2e_fail "a click on the demo's window closed the about box"
  e2e_log "a click on the demo's window is ignored while the about box is open"
}

check_box_closes_then_escape_quits() {
  e2e_key "$about_box" Return
  e2e_wait_window_gone "$about_box" "$CHANGE_SECONDS"
  expect_demo_turning "closing the about box (after a click under it)"
  e2e_key "$window" Escape
  expect_exit_code_0 "Escape after the about box"
}

# The window manager's close commands: the close button and Alt+F4 (its
# key for the same command), each on a fresh demo.
check_close_button_quits() {
  start_demo
  local point
  point=$(e2e_close_button_point "$window")
  # shellcheck disable=SC2086  # "X Y"
  e2e_click_screen $point 1
  expect_exit_code_0 "the close button (at $point)"
}

check_alt_f4_quits() {
  start_demo
  e2e_key "$window" alt+F4
  expect_exit_code_0 "Alt+F4"
}

e2e_start_desktop
work_area=$(e2e_work_area)
e2e_log "work area: $work_area"

start_demo
check_enter_toggles
check_window_manager_commands
check_about_box_opens
check_scene_turns_under_box
check_click_ignored_under_box
check_box_closes_then_escape_quits

check_close_button_quits
check_alt_f4_quits
e2e_log "pass"
