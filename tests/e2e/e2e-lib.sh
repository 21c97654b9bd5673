# shellcheck shell=bash disable=SC2034  # E2E_* results are read by the tests
# e2e-lib.sh: helpers for end-to-end tests of a real X11 program.
#
# Source it from a test script. Sourcing starts nothing; it sets strict mode,
# makes a scratch directory and installs a trap that, when the script exits
# for any reason, stops every process started through these helpers (the
# newest first) so no X server or window manager is left running. The
# scratch directory is removed after a pass and kept after a failure, with
# the screenshots and the programs' output in it.
#
# Window ids are decimal, as xdotool prints them; every X tool used here
# accepts them. Coordinates are in screen pixels.
#
# Exit codes: a failed check exits 1, a missing X server exits 77 (registered
# with CTest as SKIP_RETURN_CODE).

set -euo pipefail

readonly E2E_SKIP=77
readonly E2E_POLL_SECONDS=0.1
readonly E2E_SCREEN=1280x1024x24
readonly E2E_SCREENSHOT_SECONDS=20

E2E_TMP=$(mktemp -d "${TMPDIR:-/tmp}/ostrel-e2e.XXXXXX")
E2E_PIDS=()
E2E_FAILED=0
# Results of e2e_start_program, e2e_wait_window and e2e_wait_exit, read by
# the test scripts.
E2E_PID=
E2E_WINDOW=
E2E_STATUS=
# Results of e2e_frame_near and of the screenshot helpers (e2e_shoot and the
# waits on pictures).
E2E_FRAME=
E2E_SHOT=
E2E_SHOT_COUNT=0

# ---------------------------------------------------------------------------
# Reporting and cleanup

e2e_log() { printf '[e2e] %s\n' "$*" >&2; }

# Prints the tail of every log written under the scratch directory.
e2e_dump_logs() {
  local log
  for log in "$E2E_TMP"/*.log; do
    [[ -s $log ]] || continue
    printf -- '--- %s (last lines)\n' "${log##*/}" >&2
    tail -n 40 "$log" >&2
  done
}

# e2e_fail MESSAGE...: reports a failed check with the programs' output and
# ends the test.
e2e_fail() {
  printf '[e2e] FAIL: %s\n' "$*" >&2
  E2E_FAILED=1
  e2e_dump_logs
  exit 1
}

e2e_skip() {
  printf '[e2e] SKIP: %s\n' "$*" >&2
  exit "$E2E_SKIP"
}

# e2e_require_tools TOOL...: fails when one is missing (the test command
# installs them all, so a missing one is a broken set-up, not a skip).
e2e_require_tools() {
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null || e2e_fail "'$tool' is not installed (run scripts/install-deps)"
  done
}

# Sends TERM to PID, then KILL if it is still there after a second.
e2e_stop_process() {
  local pid=$1 waited
  kill -TERM "$pid" 2>/dev/null || return 0
  for (( waited = 0; waited < 10; waited++ )); do
    e2e_is_running "$pid" || break
    sleep "$E2E_POLL_SECONDS"
  done
  kill -KILL "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}

e2e_cleanup() {
  local status=$? i
  for (( i = ${#E2E_PIDS[@]} - 1; i >= 0; i-- )); do
    e2e_stop_process "${E2E_PIDS[i]}"
  done
  if (( status == 0 || status == E2E_SKIP )) && (( ! E2E_FAILED )); then
    rm -rf "$E2E_TMP"
  else
    e2e_log "kept screenshots and logs in $E2E_TMP"
  fi
  exit "$status"
}
trap e2e_cleanup EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM

# ---------------------------------------------------------------------------
# Processes

# True while PID exists and has not finished (a zombie counts as finished).
e2e_is_running() {
  local state
  state=$(awk '{ print $3 }' "/proc/$1/stat" 2>/dev/null) || return 1
  [[ -n $state && $state != Z ]]
}

# e2e_poll SECONDS COMMAND...: runs COMMAND until it succeeds; returns
# non-zero when SECONDS pass first.
e2e_poll() {
  local seconds=$1
  shift
  local deadline=$(( SECONDS + seconds ))
  until "$@"; do
    (( SECONDS < deadline )) || return 1
    sleep "$E2E_POLL_SECONDS"
  done
}

# e2e_wait_until SECONDS DESCRIPTION COMMAND...: like e2e_poll, but fails the
# test on time-out.
e2e_wait_until() {
  local seconds=$1 what=$2
  shift 2
  e2e_poll "$seconds" "$@" || e2e_fail "timed out after ${seconds}s waiting for $what"
}

# e2e_start_program NAME COMMAND...: starts COMMAND in the background with
# no standard input, its output in NAME.stdout.log and NAME.stderr.log. Sets
# E2E_PID to its pid; it is stopped at exit unless it has finished by then.
e2e_start_program() {
  local name=$1
  shift
  "$@" </dev/null >"$E2E_TMP/$name.stdout.log" 2>"$E2E_TMP/$name.stderr.log" &
  E2E_PID=$!
  E2E_PIDS+=("$E2E_PID")
}

# e2e_start_app NAME COMMAND...: starts COMMAND as an X client of the test
# display only: the Wayland and SDL driver choices of the caller's session
# are removed so it cannot go elsewhere. Sets E2E_PID.
e2e_start_app() {
  local name=$1
  shift
  e2e_start_program "$name" env -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER \
    DISPLAY="$DISPLAY" "$@"
}

# e2e_wait_exit PID SECONDS: waits for PID to finish and sets E2E_STATUS to
# its exit code (128 + signal when a signal ended it). Fails the test when it
# is still running after SECONDS. Call it directly, not in $(...): only this
# shell, PID's parent, can collect the code.
e2e_wait_exit() {
  local pid=$1 seconds=$2
  e2e_wait_until "$seconds" "process $pid to exit" e2e_exited "$pid"
  E2E_STATUS=0
  wait "$pid" || E2E_STATUS=$?
}

e2e_exited() { ! e2e_is_running "$1"; }

# ---------------------------------------------------------------------------
# X server and window manager

# e2e_start_xvfb: starts Xvfb (one E2E_SCREEN) on a display number it
# chooses itself, free of races with other tests running at the same time,
# and exports DISPLAY for it. Skips the test when Xvfb is not installed.
e2e_start_xvfb() {
  command -v Xvfb >/dev/null || e2e_skip "Xvfb is not installed (run scripts/install-deps)"

  local display_file="$E2E_TMP/display-number"
  : >"$display_file"
  # -displayfd: Xvfb takes the first free display number and writes it to
  # the descriptor once it accepts connections.
  Xvfb -displayfd 3 -screen 0 "$E2E_SCREEN" -nolisten tcp -noreset \
    3>"$display_file" </dev/null >"$E2E_TMP/xvfb.stderr.log" 2>&1 &
  E2E_PIDS+=("$!")
  local xvfb_pid=$!

  e2e_wait_until 20 "Xvfb to start" e2e_xvfb_ready "$display_file" "$xvfb_pid"
  DISPLAY=":$(head -n 1 "$display_file")"
  export DISPLAY
  e2e_log "Xvfb runs on $DISPLAY ($E2E_SCREEN)"
}

e2e_xvfb_ready() {
  local display_file=$1 pid=$2
  e2e_is_running "$pid" || e2e_fail "Xvfb exited at start-up"
  grep -q '^[0-9][0-9]*$' "$display_file"
}

# e2e_start_window_manager: starts openbox with its stock configuration (not
# the user's) and waits until it manages windows.
e2e_start_window_manager() {
  e2e_require_tools openbox xprop
  mkdir -p "$E2E_TMP/xdg-config" "$E2E_TMP/xdg-cache"
  e2e_start_program openbox env XDG_CONFIG_HOME="$E2E_TMP/xdg-config" \
    XDG_CACHE_HOME="$E2E_TMP/xdg-cache" openbox --sm-disable
  e2e_wait_until 20 "openbox to manage windows" e2e_window_manager_ready "$E2E_PID"
}

# True once a window manager has announced itself on the root window.
e2e_window_manager_ready() {
  e2e_is_running "$1" || e2e_fail "openbox exited at start-up"
  xprop -root -notype _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'
}

# e2e_start_desktop: Xvfb plus openbox, the usual start of a test.
e2e_start_desktop() {
  e2e_require_tools xdotool xprop xwininfo import convert
  e2e_start_xvfb
  e2e_start_window_manager
}

# ---------------------------------------------------------------------------
# Windows

# e2e_wait_window PID SECONDS: sets E2E_WINDOW to the id of the first
# visible top-level window of PID (by _NET_WM_PID) once the window manager
# manages it. Fails when PID exits first (with its exit code) or SECONDS
# pass. Call it directly, not in $(...), like e2e_wait_exit.
e2e_wait_window() {
  local pid=$1 seconds=$2
  local deadline=$(( SECONDS + seconds ))
  until e2e_find_window --pid "$pid"; do
    if ! e2e_is_running "$pid"; then
      e2e_wait_exit "$pid" 1
      e2e_fail "process $pid exited with code $E2E_STATUS before showing a window"
    fi
    (( SECONDS < deadline )) || e2e_fail "timed out after ${seconds}s waiting for a window of process $pid"
    sleep "$E2E_POLL_SECONDS"
  done
}

# e2e_wait_window_named REGEX SECONDS: like e2e_wait_window, by window name
# (for programs that do not set _NET_WM_PID).
e2e_wait_window_named() {
  e2e_wait_until "$2" "a window named /$1/" e2e_find_window --name "$1"
}

# e2e_find_window XDOTOOL-SEARCH-OPTIONS...: one search; true, with
# E2E_WINDOW set, when it finds a visible window the window manager manages.
e2e_find_window() {
  local window
  window=$(xdotool search --onlyvisible "$@" 2>/dev/null | head -n 1) || true
  [[ -n $window ]] && e2e_is_managed "$window" || return 1
  E2E_WINDOW=$window
}

# True once the window manager has framed WINDOW (it sets the extents).
e2e_is_managed() {
  xprop -id "$1" -notype _NET_FRAME_EXTENTS 2>/dev/null | grep -q '='
}

# e2e_read_title WINDOW: prints _NET_WM_NAME as UTF-8 text; false when
# WINDOW has none or is gone.
e2e_read_title() {
  local line
  line=$(LC_ALL=C.UTF-8 xprop -id "$1" -notype _NET_WM_NAME 2>/dev/null) || return 1
  [[ $line == '_NET_WM_NAME = "'*'"' ]] || return 1
  line=${line#'_NET_WM_NAME = "'}
  line=${line%'"'}
  # xprop escapes the quote and the backslash inside the text.
  line=${line//'\"'/'"'}
  printf '%s\n' "${line//\\\\/\\}"
}

# e2e_window_title WINDOW: like e2e_read_title, but fails the test when
# there is no title to read.
e2e_window_title() {
  e2e_read_title "$1" || e2e_fail "cannot read the title (_NET_WM_NAME) of window $1"
}

# e2e_client_geometry WINDOW: prints "X Y WIDTH HEIGHT" of the client area
# (the window itself, without the frame), X and Y on the screen.
e2e_client_geometry() {
  LC_ALL=C xwininfo -id "$1" | awk -F: '
    /Absolute upper-left X/ { x = $2 }
    /Absolute upper-left Y/ { y = $2 }
    /^ *Width/              { w = $2 }
    /^ *Height/             { h = $2 }
    END { printf "%d %d %d %d\n", x, y, w, h }'
}

# e2e_frame_extents WINDOW: prints "LEFT RIGHT TOP BOTTOM", the frame the
# window manager draws around WINDOW (_NET_FRAME_EXTENTS).
e2e_frame_extents() {
  local line
  line=$(xprop -id "$1" -notype _NET_FRAME_EXTENTS) || e2e_fail "cannot read the frame of window $1"
  line=${line#*= }
  echo "${line//,/}"
}

# e2e_frame_geometry WINDOW: prints "X Y WIDTH HEIGHT" of the outer window,
# frame included, as the window manager draws it.
e2e_frame_geometry() {
  local client extents x y w h left right top bottom
  client=$(e2e_client_geometry "$1") || e2e_fail "cannot read the geometry of window $1"
  extents=$(e2e_frame_extents "$1")
  read -r x y w h <<<"$client"
  read -r left right top bottom <<<"$extents"
  echo "$(( x - left )) $(( y - top )) $(( w + left + right )) $(( h + top + bottom ))"
}

# e2e_frame_near WINDOW "X Y WIDTH HEIGHT" TOLERANCE: true when WINDOW's
# outer frame is there, each number within TOLERANCE pixels. E2E_FRAME holds
# the frame read, for messages.
e2e_frame_near() {
  E2E_FRAME=$(e2e_frame_geometry "$1") || return 1
  e2e_numbers_near "$E2E_FRAME" "$2" "$3"
}

# e2e_wait_frame WINDOW "X Y WIDTH HEIGHT" TOLERANCE SECONDS: waits until
# WINDOW's outer frame is there (a window manager moves and sizes a window
# in several steps); fails with the last frame read when SECONDS pass.
e2e_wait_frame() {
  e2e_poll "$4" e2e_frame_near "$1" "$2" "$3" ||
    e2e_fail "outer frame of window $1 (x y width height) is '$E2E_FRAME' after ${4}s, expected '$2'"
}

# e2e_work_area: prints "X Y WIDTH HEIGHT" of the current desktop's work
# area (_NET_WORKAREA): the screen less the panels, where the window manager
# puts a maximised window. Waits for the window manager to publish it, which
# it may do a little after it starts managing windows.
e2e_work_area() {
  e2e_wait_until 10 "the window manager to publish the work area" e2e_read_work_area >/dev/null
  e2e_read_work_area
}

# One attempt of e2e_work_area; false while the window manager has not set
# the properties.
e2e_read_work_area() {
  local desktop line
  local -a numbers
  desktop=$(xprop -root -notype _NET_CURRENT_DESKTOP 2>/dev/null) || return 1
  [[ $desktop =~ ' = '([0-9]+)$ ]] || return 1
  desktop=${BASH_REMATCH[1]}
  line=$(xprop -root -notype _NET_WORKAREA 2>/dev/null) || return 1
  [[ $line == *' = '* ]] || return 1
  read -ra numbers <<<"${line#*= }"
  numbers=("${numbers[@]//,/}")
  (( ${#numbers[@]} >= 4 * (desktop + 1) )) || return 1
  echo "${numbers[@]:4 * desktop:4}"
}

# True when the window manager has WINDOW maximised both ways.
e2e_is_maximized() {
  local state
  state=$(xprop -id "$1" -notype _NET_WM_STATE 2>/dev/null) || return 1
  [[ $state == *_NET_WM_STATE_MAXIMIZED_VERT* && $state == *_NET_WM_STATE_MAXIMIZED_HORZ* ]]
}

# e2e_find_client_titled TITLE: one look at the window manager's list of the
# windows it manages (_NET_CLIENT_LIST); true, with E2E_WINDOW set, when one
# of them has exactly TITLE as its _NET_WM_NAME. (xdotool search --name
# decodes WM_NAME and misses windows whose WM_NAME has an encoding it does
# not know, as SDL's message boxes have.)
e2e_find_client_titled() {
  local list id title
  list=$(xprop -root -notype _NET_CLIENT_LIST 2>/dev/null) || return 1
  [[ $list == *'# '* ]] || return 1
  for id in ${list#*# }; do
    id=${id%,}
    title=$(e2e_read_title "$id") || continue
    [[ $title == "$1" ]] || continue
    E2E_WINDOW=$(( id ))
    return 0
  done
  return 1
}

# e2e_wait_client_titled TITLE SECONDS: waits for a managed window titled
# exactly TITLE; sets E2E_WINDOW. Call it directly, like e2e_wait_window.
e2e_wait_client_titled() {
  e2e_wait_until "$2" "a window titled '$1'" e2e_find_client_titled "$1"
}

# e2e_transient_for WINDOW: prints, in decimal, the window WINDOW is a
# transient of (WM_TRANSIENT_FOR: the owner of a dialog box); nothing when
# it has none.
e2e_transient_for() {
  local line
  line=$(xprop -id "$1" -notype WM_TRANSIENT_FOR 2>/dev/null) || return 0
  [[ $line == *'# 0x'* ]] || return 0
  echo "$(( ${line##*# } ))"
}

# True while WINDOW exists and is mapped on the screen.
e2e_is_viewable() {
  LC_ALL=C xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'
}

# e2e_wait_window_gone WINDOW SECONDS: waits until WINDOW is unmapped or
# destroyed.
e2e_wait_window_gone() {
  e2e_wait_until "$2" "window $1 to go away" e2e_window_gone "$1"
}

e2e_window_gone() { ! e2e_is_viewable "$1"; }

# Openbox's stock theme (the one e2e_start_window_manager runs) draws the
# buttons at the right end of the title bar, the close button last, with its
# middle this many pixels in from the frame's right edge.
readonly E2E_CLOSE_BUTTON_FROM_RIGHT=11

# e2e_title_bar_point WINDOW [FROM_RIGHT]: prints "X Y", a screen point on
# the middle line of WINDOW's title bar (the frame's top extent): FROM_RIGHT
# pixels in from the frame's right edge, or halfway along without it.
e2e_title_bar_point() {
  local x y w h left right top bottom
  read -r x y w h <<<"$(e2e_frame_geometry "$1")"
  read -r left right top bottom <<<"$(e2e_frame_extents "$1")"
  (( top > 0 )) || e2e_fail "window $1 has no title bar"
  if [[ -n ${2:-} ]]; then
    echo "$(( x + w - $2 )) $(( y + top / 2 ))"
  else
    echo "$(( x + w / 2 )) $(( y + top / 2 ))"
  fi
}

# e2e_close_button_point WINDOW: prints "X Y" of the middle of WINDOW's
# close button.
e2e_close_button_point() { e2e_title_bar_point "$1" "$E2E_CLOSE_BUTTON_FROM_RIGHT"; }

# e2e_numbers_near "A B ..." "A B ..." TOLERANCE: true when each number of
# the first list is within TOLERANCE of the one in the same place in the
# second (geometries, colours).
e2e_numbers_near() {
  local -a got want
  read -ra got <<<"$1"
  read -ra want <<<"$2"
  local tolerance=$3 i diff
  (( ${#got[@]} == ${#want[@]} )) || return 1
  for i in "${!want[@]}"; do
    diff=$(( got[i] - want[i] ))
    (( diff <= tolerance && -diff <= tolerance )) || return 1
  done
}

# ---------------------------------------------------------------------------
# Input

# All input goes in through the XTEST extension, so the program sees it as
# real input from the keyboard and pointer. (xdotool's --window on key and
# button commands would instead send synthetic events whenever the window
# lacks the focus, which programs may treat differently, and xdotool can
# then abort with an X error.) --window is used only to place the pointer.

e2e_has_focus() { [[ $(xdotool getwindowfocus -f 2>/dev/null) == "$1" ]]; }

# One attempt: true when WINDOW has the input focus, else asks the window
# manager to activate it.
e2e_try_focus() {
  e2e_has_focus "$1" && return 0
  xdotool windowactivate "$1" 2>/dev/null || true
  return 1
}

# e2e_focus WINDOW: waits until WINDOW has the X input focus. The window
# manager reports a window active a little before the X server moves the
# focus there, so this checks the focus itself.
e2e_focus() {
  e2e_wait_until 5 "window $1 to get the input focus" e2e_try_focus "$1"
}

# e2e_key WINDOW KEY...: presses and releases each key in WINDOW (xdotool
# key names, e.g. Escape, F1, Return, plus, ctrl+1, alt+Return).
e2e_key() {
  local window=$1
  shift
  e2e_focus "$window"
  xdotool key --clearmodifiers "$@"
}

# e2e_mouse_move WINDOW X Y: moves the pointer to X,Y in WINDOW's client area.
e2e_mouse_move() { xdotool mousemove --window "$1" "$2" "$3"; }

# e2e_mouse_down BUTTON / e2e_mouse_up BUTTON (1 left, 2 middle, 3 right,
# 4/5 wheel up/down) wherever the pointer is.
e2e_mouse_down() { xdotool mousedown "$1"; }
e2e_mouse_up()   { xdotool mouseup "$1"; }

# e2e_click WINDOW X Y BUTTON [REPEAT]: clicks at X,Y in WINDOW (REPEAT 2 for
# a double click; REPEAT notches for the wheel buttons).
e2e_click() {
  e2e_mouse_move "$1" "$2" "$3"
  xdotool click --repeat "${5:-1}" --delay 50 "$4"
}

# e2e_click_screen X Y BUTTON [REPEAT]: clicks at the screen point X,Y
# (a window manager's title bar or buttons, say).
e2e_click_screen() {
  xdotool mousemove "$1" "$2"
  xdotool click --repeat "${4:-1}" --delay 50 "$3"
}

# e2e_drag WINDOW BUTTON X0 Y0 X1 Y1: presses BUTTON at X0,Y0, moves to X1,Y1
# in a few steps and releases it there.
e2e_drag() {
  local window=$1 button=$2 x0=$3 y0=$4 x1=$5 y1=$6 step
  local steps=8
  e2e_mouse_move "$window" "$x0" "$y0"
  e2e_mouse_down "$button"
  for (( step = 1; step <= steps; step++ )); do
    e2e_mouse_move "$window" $(( x0 + (x1 - x0) * step / steps )) $(( y0 + (y1 - y0) * step / steps ))
  done
  e2e_mouse_up "$button"
}

# ---------------------------------------------------------------------------
# Screenshots

# e2e_click_beside_box WINDOW BOX SECONDS: a left click inside WINDOW near
# its left edge, beside a box centred over it; openbox gives WINDOW the focus
# and the box, raised again, must take it back within SECONDS.
e2e_click_beside_box() {
  local x y w h
  read -r x y w h <<<"$(e2e_client_geometry "$1")"
  e2e_click_screen $(( x + 20 )) $(( y + h / 2 )) 1
  e2e_wait_until "$3" "the box to take the focus back" e2e_has_focus "$2"
}

# e2e_screenshot WINDOW NAME: saves WINDOW's client area as NAME.png in the
# scratch directory and prints the file's path.
e2e_screenshot() {
  local file="$E2E_TMP/$2.png"
  # import waits for the user to pick a window when WINDOW has gone; the
  # check and the time limit keep that from hanging the test.
  e2e_is_viewable "$1" || e2e_fail "cannot take a screenshot of window $1: it is not on the screen"
  timeout "$E2E_SCREENSHOT_SECONDS" import -window "$1" "$file" 2>>"$E2E_TMP/import.stderr.log" ||
    e2e_fail "cannot take a screenshot of window $1"
  echo "$file"
}

# e2e_pixel FILE X Y: prints "R G B" (0-255) of one pixel.
e2e_pixel() {
  local line hex
  line=$(convert "$1" -crop "1x1+$2+$3" +repage -depth 8 -colorspace sRGB txt:-) ||
    e2e_fail "cannot read pixel $2,$3 of $1"
  # txt: rows look like "0,0: (0,0,35)  #000023  srgb(0,0,35)".
  hex=$(grep -o '#[0-9A-Fa-f]\{6\}' <<<"$line" | head -n 1)
  [[ -n $hex ]] || e2e_fail "no pixel $2,$3 in $1"
  echo "$(( 16#${hex:1:2} )) $(( 16#${hex:3:2} )) $(( 16#${hex:5:2} ))"
}

# e2e_colour_count FILE: prints how many different colours FILE holds.
e2e_colour_count() { convert "$1" -format '%k' info:; }

# e2e_images_differ FILE FILE: true when the pixels differ (file metadata
# such as time stamps is ignored).
e2e_images_differ() {
  local a b
  a=$(convert "$1" -depth 8 rgb:- | cksum)
  b=$(convert "$2" -depth 8 rgb:- | cksum)
  [[ $a != "$b" ]]
}

# e2e_image_size FILE: prints "WIDTH HEIGHT".
e2e_image_size() { convert "$1" -format '%w %h\n' info:; }

# e2e_shoot WINDOW LABEL: like e2e_screenshot, into a new numbered file each
# time (a failed test keeps the whole sequence), and sets E2E_SHOT to its
# path instead of printing it. Call it directly, not in $(...).
e2e_shoot() {
  E2E_SHOT_COUNT=$(( E2E_SHOT_COUNT + 1 ))
  E2E_SHOT=$(e2e_screenshot "$1" "$(printf '%03d' "$E2E_SHOT_COUNT")-$2")
}

# e2e_wait_picture_change WINDOW REFERENCE SECONDS: takes screenshots of
# WINDOW until one differs from the file REFERENCE; E2E_SHOT is that one.
# Fails when SECONDS pass first.
e2e_wait_picture_change() {
  e2e_poll "$3" e2e_shot_differs "$1" "$2" ||
    e2e_fail "the picture of window $1 stayed as in ${2##*/} for ${3}s"
}

e2e_shot_differs() {
  e2e_shoot "$1" changed
  e2e_images_differ "$2" "$E2E_SHOT"
}

# How far apart two screenshots are taken to tell a still picture.
readonly E2E_STILL_SECONDS=0.5

# e2e_wait_picture_still WINDOW SECONDS: waits until two screenshots of
# WINDOW taken E2E_STILL_SECONDS apart are the same; E2E_SHOT is the second.
# Fails when the picture still changes after SECONDS.
e2e_wait_picture_still() {
  e2e_shoot "$1" still
  e2e_poll "$2" e2e_shot_same_as_last "$1" ||
    e2e_fail "the picture of window $1 was still changing after ${2}s"
}

e2e_shot_same_as_last() {
  local previous=$E2E_SHOT
  sleep "$E2E_STILL_SECONDS"
  e2e_shoot "$1" still
  ! e2e_images_differ "$previous" "$E2E_SHOT"
}

# e2e_differing_pixels FILE FILE FUZZ: prints how many pixels of the two
# differ by more than FUZZ per cent in some channel.
e2e_differing_pixels() {
  local count status=0
  count=$(compare -metric AE -fuzz "$3%" "$1" "$2" null: 2>&1) || status=$?
  # compare exits 1 for images that differ, 2 for a failure.
  (( status <= 1 )) || e2e_fail "cannot compare $1 with $2: $count"
  count=${count%% *}
  printf '%.0f\n' "$count"
}

# Statistics of a picture, as integers for the shell's arithmetic. Shares
# and levels are in millionths (ppm): 1000000 is the whole picture or full
# white.

# e2e_mean_brightness FILE: prints the mean grey level of FILE, in ppm.
e2e_mean_brightness() {
  convert "$1" -alpha off -colorspace Gray -format '%[fx:mean]' info: | e2e_to_ppm
}

# e2e_colour_share FILE "R G B" FUZZ: prints the share of FILE's pixels
# within FUZZ per cent of the colour R G B (0-255), in ppm.
e2e_colour_share() {
  local -a rgb
  read -ra rgb <<<"$2"
  # The pixels of that colour become transparent: the alpha channel, made
  # a picture and inverted, is white exactly there.
  convert "$1" -alpha off -fuzz "$3%" -transparent "rgb(${rgb[0]},${rgb[1]},${rgb[2]})" \
    -alpha extract -negate -format '%[fx:mean]' info: | e2e_to_ppm
}

# e2e_mean_colour FILE: prints "R G B", the mean of each channel, in ppm.
e2e_mean_colour() {
  convert "$1" -alpha off -format '%[fx:mean.r] %[fx:mean.g] %[fx:mean.b]\n' info: | e2e_to_ppm
}

# e2e_content_centre FILE "R G B" FUZZ: prints "X Y", rounded to pixels, the
# centre of the pixels that are more than FUZZ per cent from the colour R G B
# (the background): where the picture's content is, as a whole.
e2e_content_centre() {
  local -a rgb
  local centre
  read -ra rgb <<<"$2"
  centre=$(convert "$1" -alpha off -fuzz "$3%" -transparent "rgb(${rgb[0]},${rgb[1]},${rgb[2]})" \
    -alpha extract -verbose -moments info: | awk -F'[:,]' '/Centroid/ { printf "%.0f %.0f\n", $2, $3; exit }')
  [[ -n $centre ]] || e2e_fail "no content in $1 to find the centre of"
  echo "$centre"
}

# Reads numbers from 0 to 1 (as ImageMagick prints them) and prints them in
# millionths, rounded, on one line.
e2e_to_ppm() { awk '{ for (i = 1; i <= NF; i++) printf "%s%.0f", (i > 1 ? " " : ""), $i * 1000000; print "" }'; }

# ---- Wayland: weston's X11 backend inside the test's Xvfb ----------------------

# e2e_start_weston WIDTH HEIGHT SECONDS: starts weston with an output of
# WIDTH x HEIGHT as an X window inside the running Xvfb (so that xdotool's
# input reaches it and weston passes it on), with a runtime directory of
# the test's own, and waits up to SECONDS for its socket and window. Sets
# WESTON_SOCKET (for WAYLAND_DISPLAY), WESTON_PID, WESTON_WINDOW (its X
# window) and WESTON_X, WESTON_Y (where that window is on the X screen).
e2e_start_weston() {
  export XDG_RUNTIME_DIR="$E2E_TMP/runtime"
  mkdir -m 700 "$XDG_RUNTIME_DIR"
  WESTON_SOCKET=ostrel-e2e
  e2e_start_program weston weston --backend=x11-backend.so --socket="$WESTON_SOCKET" --no-config \
    --idle-time=0 --use-pixman --width="$1" --height="$2"
  WESTON_PID=$E2E_PID
  e2e_wait_until "$3" "weston to start" e2e_weston_ready
  read -r WESTON_X WESTON_Y _ _ <<<"$(e2e_client_geometry "$WESTON_WINDOW")"
  e2e_log "weston runs on $DISPLAY, socket $WESTON_SOCKET, X window $WESTON_WINDOW at $WESTON_X,$WESTON_Y"
}

# True once weston's socket and output window exist; fails when it died.
# The window is a child of the root (xdotool cannot read its UTF-8 name).
e2e_weston_ready() {
  e2e_is_running "$WESTON_PID" || e2e_fail "weston exited at start-up"
  [[ -S $XDG_RUNTIME_DIR/$WESTON_SOCKET ]] || return 1
  WESTON_WINDOW=$(xwininfo -root -children 2>/dev/null | awk '/"Weston Compositor/ { print $1; exit }') || true
  [[ -n $WESTON_WINDOW ]]
}

# e2e_weston_client_area BACKGROUND SIZE: a screenshot of weston's output
# and in it the bounding box of the colour BACKGROUND; false until that box
# is SIZE (WxH: the window may be fading in). Sets E2E_AREA_BOX,
# E2E_AREA_X and E2E_AREA_Y (in the output) and E2E_AREA_SHOT (the client
# area cut out).
e2e_weston_client_area() {
  local background=$1 size=$2
  e2e_shoot "$WESTON_WINDOW" output
  E2E_AREA_BOX=$(convert "$E2E_SHOT" -alpha off -fill black +opaque "$background" -fill white -opaque "$background" \
    -format '%@' info: 2>/dev/null) || return 1
  [[ $E2E_AREA_BOX =~ ^([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)$ ]] || return 1
  [[ "${BASH_REMATCH[1]}x${BASH_REMATCH[2]}" == "$size" ]] || return 1
  E2E_AREA_X=${BASH_REMATCH[3]}
  E2E_AREA_Y=${BASH_REMATCH[4]}
  E2E_AREA_SHOT="${E2E_SHOT%.png}-client.png"
  convert "$E2E_SHOT" -crop "$E2E_AREA_BOX" +repage "$E2E_AREA_SHOT"
}

# e2e_wayland_state LOG: prints what a client's protocol log
# (WAYLAND_DEBUG=client) says now, one fact a line:
#   toplevel TITLE      for each toplevel that exists
#   keyboard TITLE      the toplevel whose surface has the keyboard
#   pointer TITLE       the toplevel whose surface has the pointer
# Object ids are reused once destroyed, so the log is read in order.
e2e_wayland_state() {
  awk '
    function id(s) { sub(/^[^@]*@/, "", s); sub(/[^0-9].*$/, "", s); return s }
    # The arguments of a request or event line, split at ", ".
    function args(line,   a) { a = line; sub(/^[^(]*\(/, "", a); sub(/\)[^)]*$/, "", a); return a }
    / -> xdg_wm_base@[0-9]+\.get_xdg_surface\(/ {
      split(args($0), a, ", "); xdgsurf[id(a[1])] = id(a[2]); next }
    / -> xdg_surface@[0-9]+\.get_toplevel\(/ {
      split(args($0), a, ", "); t = id(a[1]); s = $0; sub(/^.*-> /, "", s)
      surf[t] = xdgsurf[id(s)]; live[t] = 1; title[t] = ""; next }
    / -> xdg_toplevel@[0-9]+\.set_title\(/ {
      s = $0; sub(/^.*-> /, "", s); t = id(s); v = args($0); sub(/^"/, "", v); sub(/"$/, "", v)
      title[t] = v; next }
    / -> xdg_toplevel@[0-9]+\.destroy\(/ { s = $0; sub(/^.*-> /, "", s); live[id(s)] = 0; next }
    / wl_keyboard@[0-9]+\.enter\(/ { split(args($0), a, ", "); keyboard = id(a[2]); next }
    / wl_keyboard@[0-9]+\.leave\(/ { keyboard = ""; next }
    / wl_pointer@[0-9]+\.enter\(/ { split(args($0), a, ", "); pointer = id(a[2]); next }
    / wl_pointer@[0-9]+\.leave\(/ { pointer = ""; next }
    END {
      for (t in live) if (live[t]) {
        print "toplevel " title[t]
        if (surf[t] == keyboard) print "keyboard " title[t]
        if (surf[t] == pointer) print "pointer " title[t]
      }
    }' "$1"
}
