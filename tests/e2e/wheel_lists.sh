#!/usr/bin/env bash
# A viewer of display lists Shift + clicked on a real window: one that never
# asked for picking takes the click as a plain click and keeps running (its
# lists would fault Mesa in selection mode); one that asks picks each wheel
# by drawing it without the lists, and names it in the caption.
#
#   wheel_lists.sh PATH-TO-ostrel-wheel-lists
source "$(dirname "${BASH_SOURCE[0]}")/e2e-lib.sh"

readonly VIEWER=${1:?usage: wheel_lists.sh PATH-TO-ostrel-wheel-lists}
readonly WINDOW_SECONDS=30
readonly CHANGE_SECONDS=10

e2e_require_tools xdotool xprop import compare
e2e_start_desktop

# shift_click WINDOW X Y: a left click with Shift held, in the client area.
shift_click() {
  e2e_focus "$1"
  e2e_mouse_move "$1" "$2" "$3"
  xdotool keydown shift
  xdotool click 1
  xdotool keyup shift
}

# The place "wheel N X Y" of the viewer's output gives wheel N.
wheel_place() { awk -v n="$2" '$1 == "wheel" && $2 == n { print $3, $4 }' "$E2E_TMP/$1.stdout.log"; }
has_places() { [[ -n $(wheel_place "$1" 3) ]]; }
title_is() { [[ $(e2e_read_title "$1") == "$2" ]]; }

for mode in plain picking; do
  if [[ $mode == picking ]]; then
    e2e_start_app "$mode" env WHEELS_PICK=1 "$VIEWER"
  else
    e2e_start_app "$mode" "$VIEWER"
  fi
  pid=$E2E_PID
  e2e_wait_window "$pid" "$WINDOW_SECONDS"
  window=$E2E_WINDOW
  e2e_wait_until "$CHANGE_SECONDS" "the wheels' places" has_places "$mode"
  e2e_wait_picture_still "$window" "$CHANGE_SECONDS"
  before=$E2E_SHOT
  title=$(e2e_window_title "$window")
  for wheel in 1 2 3; do
    read -r x y < <(wheel_place "$mode" "$wheel")
    shift_click "$window" "$x" "$y"
    if [[ $mode == picking ]]; then
      e2e_wait_until "$CHANGE_SECONDS" "the caption to name wheel $wheel" title_is "$window" "Wskazano koło $wheel"
      e2e_log "$mode: Shift+click at $x, $y: $(e2e_read_title "$window")"
    else
      # Time for a pick to have happened, had the click been taken as one.
      sleep 0.5
      e2e_is_running "$pid" || e2e_fail "$mode: the viewer ended after a Shift+click on wheel $wheel"
      [[ $(e2e_read_title "$window") == "$title" ]] || e2e_fail "$mode: the caption changed: $(e2e_read_title "$window")"
      e2e_log "$mode: Shift+click at $x, $y: a plain click, the viewer runs on"
    fi
  done
  e2e_wait_picture_still "$window" "$CHANGE_SECONDS"
  (( $(e2e_differing_pixels "$E2E_SHOT" "$before" 0) == 0 )) || e2e_fail "$mode: the picture changed ($E2E_SHOT)"
  e2e_is_running "$pid" || e2e_fail "$mode: the viewer is gone"
  e2e_stop_process "$pid"
done
e2e_log "pass"
