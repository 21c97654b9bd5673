#!/usr/bin/env bash
# The about box on Wayland: weston (its X11 backend, an X window inside
# Xvfb, so xdotool's input reaches it and weston passes it on) with the demo
# given only WAYLAND_DISPLAY, and no zenity (nothing) on its PATH. The
# window appears with its title; F1 shows our own box titled "TOstrel",
# which gets the keyboard; Escape closes it and leaves no toplevel behind;
# that several times, with clicks on the demo's window between; then,
# after the box, the keyboard comes back to the demo's window with no click
# and Escape ends the program with exit code 0.
#
# What the demo's windows are, their titles and which has the keyboard are
# read from the client side of the Wayland protocol, which the demo logs
# on standard error with WAYLAND_DEBUG=client.
#
#   test_wayland_about_box.sh PATH-TO-ostrel-demo
source "$(dirname "${BASH_SOURCE[0]}")/e2e-lib.sh"

readonly DEMO=${1:?usage: test_wayland_about_box.sh PATH-TO-ostrel-demo}

readonly ABOUT_TITLE='TOstrel'
readonly TITLE_START='Ostrel, OpenGL '
readonly TITLE_END=',   F1 - Pomoc'
readonly OUTPUT_WIDTH=1024   # inside Xvfb's 1280 x 1024, with room beside it
readonly OUTPUT_HEIGHT=768
readonly CYCLES=5
# Generous limits: the machine may be slow and run other tests meanwhile.
readonly START_SECONDS=30
readonly CHANGE_SECONDS=10
readonly EXIT_SECONDS=10

e2e_require_tools weston xdotool xwininfo
e2e_start_xvfb

# A runtime directory of our own for weston's socket.
export XDG_RUNTIME_DIR="$E2E_TMP/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
readonly SOCKET=ostrel-e2e
e2e_start_program weston weston --backend=x11-backend.so --socket="$SOCKET" --no-config --idle-time=0 \
  --use-pixman --width="$OUTPUT_WIDTH" --height="$OUTPUT_HEIGHT"
weston_pid=$E2E_PID

weston_ready() {
  e2e_is_running "$weston_pid" || e2e_fail "weston exited at start-up"
  [[ -S $XDG_RUNTIME_DIR/$SOCKET ]] && find_weston_window
}

# find_weston_window: sets weston_window to weston's output window, a child
# of the root (xdotool cannot read its UTF-8 name).
find_weston_window() {
  weston_window=$(xwininfo -root -children 2>/dev/null |
    awk '/"Weston Compositor/ { print $1; exit }') || true
  [[ -n $weston_window ]]
}
e2e_wait_until "$START_SECONDS" "weston to start" weston_ready
read -r weston_x weston_y _ _ <<<"$(e2e_client_geometry "$weston_window")"
e2e_log "weston runs on $DISPLAY, socket $SOCKET, X window $weston_window at $weston_x,$weston_y"

# The demo: Wayland only, an empty PATH (so no zenity), the protocol log.
mkdir "$E2E_TMP/empty-path"
e2e_start_program demo env -u DISPLAY -u SDL_VIDEODRIVER WAYLAND_DISPLAY="$SOCKET" \
  SDL_VIDEODRIVER=wayland WAYLAND_DEBUG=client PATH="$E2E_TMP/empty-path" "$DEMO"
demo_pid=$E2E_PID
readonly PROTOCOL_LOG=$E2E_TMP/demo.stderr.log

# wayland_state: prints what the protocol log says now, one fact a line:
#   toplevel TITLE      for each toplevel that exists
#   keyboard TITLE      the toplevel whose surface has the keyboard
#   pointer TITLE       the toplevel whose surface has the pointer
# Object ids are reused once destroyed, so the log is read in order.
wayland_state() {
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
    }' "$PROTOCOL_LOG"
}

# has_fact "FACT": true when wayland_state prints exactly FACT.
has_fact() { wayland_state | grep -qxF -- "$1"; }


demo_alive() { e2e_is_running "$demo_pid" || { e2e_wait_exit "$demo_pid" 1; e2e_fail "the demo ended with code $E2E_STATUS"; }; }

# True once the demo has a toplevel with its title and the keyboard on it.
main_window_focused() {
  demo_alive
  wayland_state | grep -q -x -F -- "keyboard $main" 
}

# count_toplevels: how many toplevels the demo has.
count_toplevels() { wayland_state | grep -c '^toplevel ' || true; }

# Waits for the demo's window; sets main to its title.
wait_main_window() {
  local deadline=$(( SECONDS + START_SECONDS ))
  until main=$(wayland_state | sed -n 's/^toplevel //p' | grep -m 1 -- "^$TITLE_START.*$TITLE_END\$"); do
    demo_alive
    (( SECONDS < deadline )) || e2e_fail "no toplevel titled '$TITLE_START...$TITLE_END' after ${START_SECONDS}s"
    sleep "$E2E_POLL_SECONDS"
  done
  e2e_log "the demo's window is titled '$main'"
}

box_focused() { demo_alive; has_fact "keyboard $ABOUT_TITLE"; }
box_gone() { demo_alive; ! has_fact "toplevel $ABOUT_TITLE"; }
pointer_on_main() { demo_alive; has_fact "pointer $main"; }

# The keyboard goes to weston's X window, and on to the focused client.
press() {
  xdotool key --clearmodifiers "$1"
}

open_box() {
  press F1
  e2e_wait_until "$CHANGE_SECONDS" "the about box '$ABOUT_TITLE' to get the keyboard ($1)" box_focused
  (( $(count_toplevels) == 2 )) || e2e_fail "$1: $(count_toplevels) toplevels, expected the demo's and the box"
}

close_box_with_escape() {
  press Escape
  e2e_wait_until "$CHANGE_SECONDS" "Escape to close the about box ($1)" box_gone
  (( $(count_toplevels) == 1 )) || e2e_fail "$1: $(count_toplevels) toplevels after the box closed, expected 1"
}

# A click in the middle of weston's output: always on the demo's window,
# wherever weston has put it (the output is only a little larger).
click_main() {
  # Out of weston's window and back in: weston tells a client of the
  # pointer only once it has crossed into its window.
  xdotool mousemove $(( weston_x + OUTPUT_WIDTH + 50 )) $(( weston_y + OUTPUT_HEIGHT + 50 ))
  sleep "$E2E_POLL_SECONDS"
  xdotool mousemove $(( weston_x + OUTPUT_WIDTH / 2 )) $(( weston_y + OUTPUT_HEIGHT / 2 ))
  e2e_wait_until "$CHANGE_SECONDS" "the pointer to be on the demo's window" pointer_on_main
  xdotool click 1
  e2e_wait_until "$CHANGE_SECONDS" "the click to give the demo's window the keyboard" main_window_focused
}

xdotool windowfocus "$weston_window" 2>/dev/null || true
wait_main_window
e2e_wait_until "$CHANGE_SECONDS" "the demo's window to get the keyboard" main_window_focused

for (( cycle = 1; cycle <= CYCLES; cycle++ )); do
  open_box "cycle $cycle"
  close_box_with_escape "cycle $cycle"
  click_main
done
e2e_log "the box opened and closed $CYCLES times, with a click on the demo's window after each"

open_box "last"
close_box_with_escape "last"
e2e_wait_until "$CHANGE_SECONDS" "the keyboard to come back to the demo's window with no click" main_window_focused
e2e_log "the keyboard is back on the demo's window"
press Escape
e2e_wait_exit "$demo_pid" "$EXIT_SECONDS"
(( E2E_STATUS == 0 )) || e2e_fail "Escape ended the demo with exit code $E2E_STATUS, expected 0"
e2e_log "Escape ended the demo with exit code 0"
e2e_log "pass"
