#!/usr/bin/env bash
# Views and snapshots on Wayland: weston (its X11 backend inside Xvfb, as
# in the about box's test) with the demo given only WAYLAND_DISPLAY and a
# temporary HOME. Ctrl+S writes the frame to the pictures folder that
# user-dirs.dirs names, the same picture as the window's client area in a
# screenshot of weston's output; Ctrl+C puts the view's text on the
# Wayland selection (read back with wl-paste); a view put there by another
# program (wl-copy) and pasted with Ctrl+V shows the same picture as
# `--view TEXT --snapshot FILE` makes with no display at all.
#
# The client area is found in weston's output by the scene's background,
# which fills the window's edges and nothing else there; which window has
# the keyboard is read from the protocol log (WAYLAND_DEBUG=client).
#
#   test_wayland_view_snapshots.sh PATH-TO-ostrel-demo
source "$(dirname "${BASH_SOURCE[0]}")/e2e-lib.sh"

readonly DEMO=${1:?usage: test_wayland_view_snapshots.sh PATH-TO-ostrel-demo}

readonly TITLE_START='Ostrel, OpenGL '
readonly TITLE_END=',   F1 - Pomoc'
readonly SIZE=320x240
readonly START_VIEW='ostrel-view/1 r=9 phi=25 theta=15 x=0 y=0'
readonly PASTED_VIEW='ostrel-view/1 r=7.5 phi=300 theta=-20 x=0.5 y=-0.25'
readonly BACKGROUND='rgb(0,0,35)'  # the demo's KolorTla
readonly OUTPUT_WIDTH=1024
readonly OUTPUT_HEIGHT=768
# Generous limits: the machine may be slow and run other tests meanwhile.
readonly START_SECONDS=30
readonly CHANGE_SECONDS=10
readonly EXIT_SECONDS=10

home="$E2E_TMP/home"
pictures="$home/Obrazy"
mkdir -p "$home/.config"
# shellcheck disable=SC2016  # $HOME is for the program to expand
printf '%s\n' 'XDG_PICTURES_DIR="$HOME/Obrazy"' >"$home/.config/user-dirs.dirs"

# The headless picture of the view pasted below, as a script would make it.
headless="$E2E_TMP/headless.png"
e2e_start_program headless env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=offscreen HOME="$home" \
  "$DEMO" --size "$SIZE" --view "$PASTED_VIEW" --snapshot "$headless"
e2e_wait_exit "$E2E_PID" "$EXIT_SECONDS"
(( E2E_STATUS == 0 )) || e2e_fail "--snapshot exited with code $E2E_STATUS"

e2e_require_tools weston xdotool xwininfo wl-copy wl-paste import compare
e2e_start_xvfb

e2e_start_weston "$OUTPUT_WIDTH" "$OUTPUT_HEIGHT" "$START_SECONDS"
readonly SOCKET=$WESTON_SOCKET weston_window=$WESTON_WINDOW weston_x=$WESTON_X weston_y=$WESTON_Y

# The demo: Wayland only, a HOME of the test's own, the protocol log.
e2e_start_program demo env -u DISPLAY -u SDL_VIDEODRIVER -u XDG_CONFIG_HOME WAYLAND_DISPLAY="$SOCKET" \
  SDL_VIDEODRIVER=wayland WAYLAND_DEBUG=client HOME="$home" "$DEMO" --size "$SIZE" --view "$START_VIEW"
demo_pid=$E2E_PID
readonly PROTOCOL_LOG=$E2E_TMP/demo.stderr.log

# What the protocol log says now (e2e_wayland_state).
wayland_state() { e2e_wayland_state "$PROTOCOL_LOG"; }



demo_alive() { e2e_is_running "$demo_pid" || { e2e_wait_exit "$demo_pid" 1; e2e_fail "the demo ended with code $E2E_STATUS"; }; }

main_window_focused() {
  demo_alive
  wayland_state | grep -q -x -E -- "keyboard $TITLE_START.*$TITLE_END"
}
pointer_on_main() { demo_alive; wayland_state | grep -q -x -E -- "pointer $TITLE_START.*$TITLE_END"; }

press() { xdotool key --clearmodifiers "$1"; }

# A click on the demo's window, found by its picture; gives it the keyboard
# back after another client (wl-copy, wl-paste) took it.
click_main() {
  e2e_wait_until "$CHANGE_SECONDS" "the demo's window in weston's output" client_area
  local x=$(( weston_x + E2E_AREA_X + 10 )) y=$(( weston_y + E2E_AREA_Y + 10 ))
  xdotool mousemove $(( weston_x + OUTPUT_WIDTH + 50 )) $(( weston_y + OUTPUT_HEIGHT + 50 ))
  sleep "$E2E_POLL_SECONDS"
  xdotool mousemove "$x" "$y"
  e2e_wait_until "$CHANGE_SECONDS" "the pointer to be on the demo's window" pointer_on_main
  xdotool click 1
  e2e_wait_until "$CHANGE_SECONDS" "the click to give the demo's window the keyboard" main_window_focused
  # Away from the window, over weston's desktop, which draws the cursor
  # into its output: in the opposite half each way.
  xdotool mousemove $(( weston_x + (E2E_AREA_X > OUTPUT_WIDTH / 2 ? 40 : OUTPUT_WIDTH - 40) )) \
    $(( weston_y + (E2E_AREA_Y > OUTPUT_HEIGHT / 2 ? 80 : OUTPUT_HEIGHT - 40) ))
}

# client_area: the demo's client area in weston's output (E2E_AREA_*).
client_area() { e2e_weston_client_area "$BACKGROUND" "$SIZE"; }

# area_same_as WHAT FILE: the client area, once it is still, is FILE's picture.
area_same_as() {
  local deadline=$(( SECONDS + CHANGE_SECONDS )) differing=unknown
  while :; do
    if client_area; then
      differing=$(e2e_differing_pixels "$E2E_AREA_SHOT" "$2" 0)
      (( differing == 0 )) && break
    fi
    (( SECONDS < deadline )) ||
      e2e_fail "$1: the client area (${E2E_AREA_BOX:-not found} in ${E2E_SHOT##*/}) and ${2##*/} differ in $differing pixels"
    sleep "$E2E_POLL_SECONDS"
  done
  e2e_log "$1: ${E2E_AREA_SHOT##*/} and ${2##*/} are the same picture"
}

xdotool windowfocus "$weston_window" 2>/dev/null || true
e2e_wait_until "$START_SECONDS" "the demo's window to get the keyboard" main_window_focused

press ctrl+s
snapshot_written() { demo_alive; compgen -G "$pictures/ostrel-demo-*.png" >/dev/null; }
e2e_wait_until "$CHANGE_SECONDS" "a snapshot in $pictures" snapshot_written
snapshots=("$pictures"/ostrel-demo-*.png)
(( ${#snapshots[@]} == 1 )) || e2e_fail "Ctrl+S wrote ${#snapshots[@]} files: ${snapshots[*]}"
area_same_as "Ctrl+S" "${snapshots[0]}"

# SDL takes the Wayland selection with the serial of the window's last
# pointer button: a click in the window first, as a user's drag would be.
click_main
press ctrl+c
selection_is() { [[ $(WAYLAND_DISPLAY=$SOCKET timeout 5 wl-paste -n 2>/dev/null) == "$1" ]]; }
e2e_wait_until "$CHANGE_SECONDS" "the view's text in the selection" selection_is "$START_VIEW"
e2e_log "Ctrl+C: the selection holds '$START_VIEW'"

e2e_start_program wl-copy env WAYLAND_DISPLAY="$SOCKET" wl-copy --foreground -- "$PASTED_VIEW"
wl_copy_pid=$E2E_PID
e2e_wait_until "$CHANGE_SECONDS" "wl-copy to own the selection" selection_is "$PASTED_VIEW"
click_main
press ctrl+v
area_same_as "Ctrl+V of wl-copy's view" "$headless"
e2e_stop_process "$wl_copy_pid"

press Escape
e2e_wait_exit "$demo_pid" "$EXIT_SECONDS"
(( E2E_STATUS == 0 )) || e2e_fail "Escape ended the demo with exit code $E2E_STATUS, expected 0"
e2e_log "pass"
