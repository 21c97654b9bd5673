#!/usr/bin/env bash
# A flood of pointer motion on a real window: a fast right drag (thousands of
# motion events, sent through XTEST by xtest_drag) pans the scene to exactly
# where the drag ended, although the program draws far fewer frames than it
# is sent events. A slow drag back by the same offset then gives the very
# picture from before the flood: the pan is dx/75 and then -dx/75, summed in
# single precision, which is exactly 0, so a final position of the flood
# that was lost or replaced by a stale one shows as a different picture.
#
#   test_pointer_flood.sh PATH-TO-ostrel-demo
#
# The environment names the tools: OSTREL_XTEST_DRAG (xtest_drag) and
# OSTREL_SWAP_COUNTER (the frame counter preloaded into the demo).
source "$(dirname "${BASH_SOURCE[0]}")/e2e-lib.sh"

readonly DEMO=${1:?usage: test_pointer_flood.sh PATH-TO-ostrel-demo}
readonly XTEST_DRAG=${OSTREL_XTEST_DRAG:?the path of xtest_drag is not set}
readonly SWAP_COUNTER=${OSTREL_SWAP_COUNTER:?the path of the swap counter is not set}

readonly FRAME='193 169 870 500'   # x y width height, frame included
readonly FRAME_TOLERANCE=4
readonly SWAP_RECORD_BYTES=20      # one frame's record in the counter's log
# Generous limits: the machine may be slow and run other tests meanwhile.
readonly WINDOW_SECONDS=30
readonly CHANGE_SECONDS=10
readonly STILL_SECONDS=30          # a slow build may take a while to drain

# Client-area points: the drag starts in the middle and goes right and up.
readonly CENTRE_X=430 CENTRE_Y=240
readonly PAN_RIGHT=150 PAN_UP=60   # 2 and 0.8 scene units
# The flood: one second of a 8000 Hz pointer.
readonly FLOOD_EVENTS=8000 FLOOD_RATE=8000
# The frames drawn during the flood must be at most a quarter of the events
# (frames * 4 <= events). Drawing a frame per event gives as many frames as
# events. With moves collapsed the demo draws one frame for all the moves
# that came while it drew the one before: a frame of this window on
# llvmpipe, put through Xvfb, takes over a millisecond on a fast machine
# (8 or more events at this rate, about 1 frame in 10) and longer on a slow
# or loaded one or in the sanitizer build (fewer frames still); a machine
# twice as fast would still draw well under the bound.
readonly FRAMES_PER_EVENT_DIVISOR=4

frames_drawn() { echo $(( $(stat -c %s "$swaps") / SWAP_RECORD_BYTES )); }

picture_has_content() {
  e2e_shoot "$window" first
  (( $(e2e_colour_count "$E2E_SHOT") > 1 ))
}

e2e_require_tools "$XTEST_DRAG"
[[ -f $SWAP_COUNTER ]] || e2e_fail "no swap counter at $SWAP_COUNTER"
e2e_start_desktop

swaps="$E2E_TMP/demo.swaps"
: >"$swaps"
# The counter is loaded before the sanitizer runtime in a sanitizer build,
# which that runtime would otherwise refuse.
e2e_start_app demo LD_PRELOAD="$SWAP_COUNTER" OSTREL_SWAP_LOG="$swaps" \
  ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0" "$DEMO"
e2e_wait_window "$E2E_PID" "$WINDOW_SECONDS"
window=$E2E_WINDOW
e2e_wait_frame "$window" "$FRAME" "$FRAME_TOLERANCE" "$CHANGE_SECONDS"
e2e_poll "$CHANGE_SECONDS" picture_has_content || e2e_fail "the window shows a single colour ($E2E_SHOT)"
(( $(frames_drawn) > 0 )) || e2e_fail "the swap counter recorded no frame of the demo"

# A click stops the start-up spin.
e2e_click "$window" "$CENTRE_X" "$CENTRE_Y" 1
e2e_wait_picture_still "$window" "$CHANGE_SECONDS"
s0=$E2E_SHOT
e2e_log "a click stops the spin"

read -r client_x client_y _ _ <<<"$(e2e_client_geometry "$window")"
from="$(( client_x + CENTRE_X )),$(( client_y + CENTRE_Y ))"
to="$(( client_x + CENTRE_X + PAN_RIGHT )),$(( client_y + CENTRE_Y - PAN_UP ))"
before=$(frames_drawn)
"$XTEST_DRAG" --button 3 --from "$from" --to "$to" --rate "$FLOOD_RATE" --count "$FLOOD_EVENTS" --release \
  >"$E2E_TMP/xtest_drag.stdout.log" 2>"$E2E_TMP/xtest_drag.stderr.log" ||
  e2e_fail "xtest_drag failed"
e2e_wait_picture_still "$window" "$STILL_SECONDS"
a=$E2E_SHOT
frames=$(( $(frames_drawn) - before ))
e2e_images_differ "$s0" "$a" || e2e_fail "the fast right drag did not pan the scene ($a)"
e2e_log "fast right drag from $from to $to: $FLOOD_EVENTS motion events, $frames frames drawn"
(( frames > 0 )) || e2e_fail "no frame was drawn for the fast right drag"
(( frames * FRAMES_PER_EVENT_DIVISOR <= FLOOD_EVENTS )) ||
  e2e_fail "$frames frames were drawn for $FLOOD_EVENTS motion events: the moves were not collapsed"

# The slow drag back, through xdotool, by exactly the opposite offset.
e2e_drag "$window" 3 $(( CENTRE_X + PAN_RIGHT )) $(( CENTRE_Y - PAN_UP )) "$CENTRE_X" "$CENTRE_Y"
e2e_wait_picture_change "$window" "$a" "$CHANGE_SECONDS"
e2e_wait_picture_still "$window" "$CHANGE_SECONDS"
b=$E2E_SHOT
if e2e_images_differ "$s0" "$b"; then
  e2e_fail "after the drag back the picture differs from the one before the flood" \
    "($(e2e_differing_pixels "$s0" "$b" 0) pixels; $s0, $b): the flood's last position was not the one drawn"
fi
e2e_log "the slow drag back gives the picture from before the flood"
e2e_log "pass"
