#!/usr/bin/env bash
# The two-viewer example under a window manager: both windows draw, the
# surface keeps turning, the wireframe's own key acts in its window;
# closing the wireframe's window (by Escape, then in a second run by its
# close button) destroys it while the surface's window goes on turning,
# and Escape there ends the program with exit code 0.
#
#   example_twin_viewers.sh PATH-TO-ostrel-twin-viewers
source "$(dirname "${BASH_SOURCE[0]}")/e2e-lib.sh"

readonly PROGRAM=${1:?usage: example_twin_viewers.sh PATH-TO-ostrel-twin-viewers}
readonly SURFACE_TITLE='Torus: powierzchnia'
readonly WIRE_TITLE='Torus: siatka'

picture_has_content() {
  e2e_shoot "$1" content
  (( $(e2e_colour_count "$E2E_SHOT") > 1 ))
}

check_draws() {
  e2e_poll 10 picture_has_content "$1" || e2e_fail "window '$2' shows a single colour ($E2E_SHOT)"
  e2e_log "'$2' draws"
}

check_turning() {
  local before
  e2e_shoot "$surface" before-turn
  before=$E2E_SHOT
  e2e_wait_picture_change "$surface" "$before" 5
  e2e_log "the surface turns ($1)"
}

# A destroyed window is gone from the X server; a hidden one would remain.
window_exists() { xwininfo -id "$1" >/dev/null 2>&1; }
window_destroyed() { ! window_exists "$1"; }

# run_once HOW: starts the program, checks both windows and closes the
# wireframe's window HOW (escape or close-button), then ends the program.
run_once() {
  local how=$1 before
  e2e_start_app "twin-viewers-$how" "$PROGRAM"
  local pid=$E2E_PID
  e2e_wait_client_titled "$SURFACE_TITLE" 30
  surface=$E2E_WINDOW
  e2e_wait_client_titled "$WIRE_TITLE" 30
  wire=$E2E_WINDOW
  check_draws "$surface" "$SURFACE_TITLE"
  check_draws "$wire" "$WIRE_TITLE"
  check_turning "both windows open"

  # The wireframe's own key: A hides the axes.
  e2e_wait_picture_still "$wire" 5
  before=$E2E_SHOT
  e2e_key "$wire" a
  e2e_wait_picture_change "$wire" "$before" 5
  e2e_log "A in '$WIRE_TITLE' changes its picture"

  case $how in
    escape) e2e_key "$wire" Escape ;;
    close-button)
      local point
      read -r -a point <<<"$(e2e_close_button_point "$wire")"
      e2e_click_screen "${point[@]}" 1
      ;;
  esac
  e2e_wait_until 10 "the wireframe's window to be destroyed" window_destroyed "$wire"
  e2e_is_running "$pid" || e2e_fail "closing '$WIRE_TITLE' ($how) ended the program"
  e2e_log "'$WIRE_TITLE' destroyed by $how"
  check_turning "after the wireframe's window has gone"

  e2e_key "$surface" Escape
  e2e_wait_exit "$pid" 15
  (( E2E_STATUS == 0 )) || e2e_fail "Escape ended the program with exit code $E2E_STATUS, expected 0"
}

e2e_start_desktop
run_once escape
run_once close-button
e2e_log "pass"
