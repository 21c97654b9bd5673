#!/usr/bin/env bash
# The demo under a window manager: its window appears with the program's
# title and window class at the form's position and outer size, draws a scene on a dark blue
# background that keeps moving by itself, and Escape ends the program with
# exit code 0. Its start-up leaves no thread of its own behind.
#
#   test_startup.sh PATH-TO-ostrel-demo
source "$(dirname "${BASH_SOURCE[0]}")/e2e-lib.sh"

readonly DEMO=${1:?usage: test_startup.sh PATH-TO-ostrel-demo}

readonly TITLE_START='Ostrel, OpenGL '
readonly TITLE_END=',   F1 - Pomoc'
# The desktop id: the desktop entry is org.ostrel.Demo.desktop.
readonly WM_CLASS='WM_CLASS = "org.ostrel.Demo", "org.ostrel.Demo"'
readonly OUTER_FRAME='193 169 870 500'   # x y width height, frame included
readonly FRAME_TOLERANCE=4               # pixels, for the frame measurement
readonly BACKGROUND='0 0 35'
readonly COLOUR_TOLERANCE=3

check_title() {
  local title
  title=$(e2e_window_title "$window")
  [[ $title == "$TITLE_START"*"$TITLE_END" ]] ||
    e2e_fail "title is '$title', expected '$TITLE_START<version>$TITLE_END'"
  e2e_log "title: $title"
}

# The class (instance and class name) by which desktops match the window to
# the desktop entry and its icon.
check_class() {
  local class
  class=$(xprop -id "$window" -notype WM_CLASS) || e2e_fail "cannot read WM_CLASS of window $window"
  [[ $class == "$WM_CLASS" ]] || e2e_fail "window class is '$class', expected '$WM_CLASS'"
  e2e_log "class: $class"
}

frame_is_expected() {
  frame=$(e2e_frame_geometry "$window") || return 1
  e2e_numbers_near "$frame" "$OUTER_FRAME" "$FRAME_TOLERANCE"
}

# The window manager may still move the window just after mapping it, so
# the frame gets a moment to settle where the form asked for.
check_frame() {
  local frame
  e2e_poll 5 frame_is_expected ||
    e2e_fail "outer frame (x y width height) is '$frame', expected '$OUTER_FRAME'"
  e2e_log "outer frame: $frame"
}

picture_has_content() {
  local colours
  shot=$(e2e_screenshot "$window" first) || return 1
  colours=$(e2e_colour_count "$shot") || return 1
  (( colours > 1 ))
}

# The first frame may come a little after the window is mapped.
check_picture() {
  local shot corner
  e2e_poll 10 picture_has_content || e2e_fail "the window shows a single colour ($shot)"
  corner=$(e2e_pixel "$shot" 1 1)
  e2e_numbers_near "$corner" "$BACKGROUND" "$COLOUR_TOLERANCE" ||
    e2e_fail "background (top-left corner) is '$corner', expected about '$BACKGROUND' ($shot)"
  e2e_log "background: $corner"
}

check_scene_moves() {
  local before after
  before=$(e2e_screenshot "$window" before)
  sleep 0.5
  after=$(e2e_screenshot "$window" after)
  e2e_images_differ "$before" "$after" ||
    e2e_fail "two screenshots 0.5 s apart are the same: the scene does not move"
}

# The thread that loads the GL driver while SDL starts has ended by the
# time a window exists: only the driver's own threads may remain.
check_loader_thread_gone() {
  local names
  names=$(cat /proc/"$demo_pid"/task/*/comm 2>/dev/null) || e2e_fail "cannot read the program's threads"
  ! grep -qx 'ostrel-gl-load' <<<"$names" || e2e_fail "the GL loading thread is still running"
  e2e_log "threads: $(wc -l <<<"$names")"
}

check_escape_quits() {
  e2e_key "$window" Escape
  e2e_wait_exit "$demo_pid" 15
  (( E2E_STATUS == 0 )) || e2e_fail "Escape ended the program with exit code $E2E_STATUS, expected 0"
}

e2e_start_desktop
e2e_start_app demo "$DEMO"
demo_pid=$E2E_PID
e2e_wait_window "$demo_pid" 30
window=$E2E_WINDOW

check_title
check_class
check_frame
check_picture
check_scene_moves
check_loader_thread_gone
check_escape_quits
e2e_log "pass"
