#!/usr/bin/env bash
# Use on Wayland leaves nothing behind, and every box is drawn as it appears:
# weston (its X11 backend inside Xvfb, as in the about box's test) with the
# demo given only WAYLAND_DISPLAY, and a counter of its live protocol
# objects preloaded (OSTREL_PROXY_COUNTER).
#
# F1 opens the about box again and again; each time, as soon as the box has
# the keyboard (weston gives it only to a surface it shows), weston's output
# holds the box's light grey face at the box's size, not a black or empty
# rectangle. Then drags on the demo's window. The number of live Wayland
# objects after a few boxes (and drags) is the number after many more: what
# a box or a drag makes, it ends. Escape then ends the demo with exit code 0.
#
#   test_wayland_use.sh PATH-TO-ostrel-demo
source "$(dirname "${BASH_SOURCE[0]}")/e2e-lib.sh"

readonly DEMO=${1:?usage: test_wayland_use.sh PATH-TO-ostrel-demo}
readonly PROXY_COUNTER=${OSTREL_PROXY_COUNTER:?the path of the proxy counter is not set}

readonly ABOUT_TITLE='TOstrel'
readonly TITLE_START='Ostrel, OpenGL '
readonly TITLE_END=',   F1 - Pomoc'
readonly BOX_FACE='rgb(242,242,242)'  # the box's background (BoxWindow.cpp)
readonly OUTPUT_WIDTH=1024
readonly OUTPUT_HEIGHT=768
readonly WARM_UP_BOXES=2
readonly MORE_BOXES=6
readonly WARM_UP_DRAGS=3
readonly MORE_DRAGS=12
# Objects alive for a moment (a frame callback in flight, a round trip) may
# differ between two readings; what a box or a drag leaked would add up.
readonly SLACK=2
# Generous limits: the machine may be slow and run other tests meanwhile.
readonly START_SECONDS=60
readonly CHANGE_SECONDS=20
# Weston fades a new window in over a fraction of a second.
readonly FACE_SECONDS=3
readonly EXIT_SECONDS=30

e2e_require_tools weston xdotool xwininfo import convert
[[ -f $PROXY_COUNTER ]] || e2e_fail "no proxy counter at $PROXY_COUNTER"
e2e_start_xvfb
e2e_start_weston "$OUTPUT_WIDTH" "$OUTPUT_HEIGHT" 30
readonly SOCKET=$WESTON_SOCKET weston_window=$WESTON_WINDOW weston_x=$WESTON_X weston_y=$WESTON_Y

readonly PROXIES=$E2E_TMP/proxies.txt
mkdir "$E2E_TMP/empty-path"
e2e_start_program demo env -u DISPLAY -u SDL_VIDEODRIVER WAYLAND_DISPLAY="$SOCKET" \
  SDL_VIDEODRIVER=wayland WAYLAND_DEBUG=client PATH="$E2E_TMP/empty-path" \
  LD_PRELOAD="$PROXY_COUNTER" OSTREL_PROXY_LOG="$PROXIES" \
  ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0" "$DEMO"
demo_pid=$E2E_PID
readonly PROTOCOL_LOG=$E2E_TMP/demo.stderr.log

demo_alive() { e2e_is_running "$demo_pid" || { e2e_wait_exit "$demo_pid" 1; e2e_fail "the demo ended with code $E2E_STATUS"; }; }
has_fact() { demo_alive; e2e_wayland_state "$PROTOCOL_LOG" | grep -qxF -- "$1"; }
main_window_shown() {
  demo_alive
  main=$(e2e_wayland_state "$PROTOCOL_LOG" | sed -n 's/^toplevel //p' | grep -m 1 -- "^$TITLE_START.*$TITLE_END\$")
}
main_window_focused() { has_fact "keyboard $main"; }
box_focused() { has_fact "keyboard $ABOUT_TITLE"; }
box_gone() { ! has_fact "toplevel $ABOUT_TITLE"; }

# live_proxies: the counter's next reading (it writes one five times a
# second; the file is taken away and waited for again).
live_proxies() {
  sleep 1
  rm -f "$PROXIES"
  e2e_wait_until "$CHANGE_SECONDS" "the proxy counter's reading" test -s "$PROXIES"
  demo_alive
  sed -n 's/^live //p' "$PROXIES"
}

# box_face_shown N: a screenshot of weston's output holds the box's light
# grey face, as large as a box (sets face to its bounding box) and mostly
# of that grey (text, icon and button lie on it).
box_face_shown() {
  local share
  e2e_shoot "$weston_window" "box-$1"
  face=$(convert "$E2E_SHOT" -alpha off -fill black +opaque "$BOX_FACE" -fill white -opaque "$BOX_FACE" \
    -format '%@' info:)
  [[ $face =~ ^([0-9]+)x([0-9]+)\+ ]] && (( BASH_REMATCH[1] >= 200 && BASH_REMATCH[2] >= 80 )) || return 1
  share=$(convert "$E2E_SHOT" -crop "$face" +repage -alpha off -fill white -opaque "$BOX_FACE" \
    -fill black +opaque white -format '%[fx:mean]' info:)
  awk -v s="$share" 'BEGIN { exit !(s >= 0.6) }'
}

# The box is drawn as it appears: weston gives the keyboard only to a
# surface it shows, and from then on only its fade-in stands between the
# box and its face on the screen.
check_box_drawn() {
  e2e_poll "$FACE_SECONDS" box_face_shown "$1" ||
    e2e_fail "box $1: its face is not on the screen ${FACE_SECONDS}s after it took the keyboard ($E2E_SHOT)"
}

open_and_close_box() {
  xdotool key --clearmodifiers F1
  e2e_wait_until "$CHANGE_SECONDS" "the about box to get the keyboard (box $1)" box_focused
  check_box_drawn "$1"
  xdotool key --clearmodifiers Escape
  e2e_wait_until "$CHANGE_SECONDS" "Escape to close the about box (box $1)" box_gone
  e2e_wait_until "$CHANGE_SECONDS" "the keyboard back on the demo's window (box $1)" main_window_focused
}

pointer_on_main() { has_fact "pointer $main"; }

# A left drag from the middle of weston's output, always on the demo's
# window wherever weston has put it (the output is only a little larger).
drag() {
  local x=$(( weston_x + OUTPUT_WIDTH / 2 )) y=$(( weston_y + OUTPUT_HEIGHT / 2 )) step
  # Out of weston's window and back in: weston tells a client of the
  # pointer only once it has crossed into its window.
  xdotool mousemove $(( weston_x + OUTPUT_WIDTH + 50 )) $(( weston_y + OUTPUT_HEIGHT + 50 ))
  sleep "$E2E_POLL_SECONDS"
  xdotool mousemove "$x" "$y"
  e2e_wait_until "$CHANGE_SECONDS" "the pointer to be on the demo's window" pointer_on_main
  xdotool mousedown 1
  for (( step = 1; step <= 8; step++ )); do
    xdotool mousemove $(( x - 100 + step * 25 )) $(( y - 50 + step * 10 ))
  done
  xdotool mouseup 1
}

xdotool windowfocus "$weston_window" 2>/dev/null || true
e2e_wait_until "$START_SECONDS" "the demo's window" main_window_shown
e2e_wait_until "$CHANGE_SECONDS" "the demo's window to get the keyboard" main_window_focused

box=0
for (( i = 0; i < WARM_UP_BOXES; i++ )); do open_and_close_box $(( ++box )); done
after_few=$(live_proxies)
for (( i = 0; i < MORE_BOXES; i++ )); do open_and_close_box $(( ++box )); done
after_many=$(live_proxies)
e2e_log "live Wayland objects after $WARM_UP_BOXES boxes: $after_few, after $box: $after_many"
(( after_many <= after_few + SLACK )) ||
  e2e_fail "$MORE_BOXES boxes more left $(( after_many - after_few )) Wayland objects more: $(grep '^#' "$PROXIES")"

for (( i = 0; i < WARM_UP_DRAGS; i++ )); do drag; done
after_few=$(live_proxies)
for (( i = 0; i < MORE_DRAGS; i++ )); do drag; done
after_many=$(live_proxies)
e2e_log "live Wayland objects after $WARM_UP_DRAGS drags: $after_few, after $(( WARM_UP_DRAGS + MORE_DRAGS )): $after_many"
(( after_many <= after_few + SLACK )) ||
  e2e_fail "$MORE_DRAGS drags more left $(( after_many - after_few )) Wayland objects more: $(grep '^#' "$PROXIES")"

xdotool key --clearmodifiers Escape
e2e_wait_exit "$demo_pid" "$EXIT_SECONDS"
(( E2E_STATUS == 0 )) || e2e_fail "Escape ended the demo with exit code $E2E_STATUS, expected 0"
e2e_log "pass"
