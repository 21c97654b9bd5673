#!/usr/bin/env bash
# Losing the display is a failure, on X11 and on Wayland alike: the demo
# runs on Xvfb (with openbox), then on weston, and the X server or the
# compositor is killed under it. Each time the demo exits with code 1 and
# says on standard error which display it lost. A recording (Ctrl+R) the
# X server's loss cuts short keeps every frame queued, numbered from 1
# with no gap, and leaves no temporary file; a snapshot (Ctrl+S) removes
# the temporary file a killed writer left in its folder.
#
#   test_display_lost.sh PATH-TO-ostrel-demo
source "$(dirname "${BASH_SOURCE[0]}")/e2e-lib.sh"

readonly DEMO=${1:?usage: test_display_lost.sh PATH-TO-ostrel-demo}
readonly START_SECONDS=30
readonly EXIT_SECONDS=20

# expect_lost PID LOG DISPLAY: PID exits 1, and LOG names DISPLAY as lost.
expect_lost() {
  local pid=$1 log=$2 display=$3
  e2e_wait_exit "$pid" "$EXIT_SECONDS"
  (( E2E_STATUS == 1 )) || e2e_fail "the demo exited with $E2E_STATUS, not 1, when $display went away"
  grep -qF "ostrel-demo: lost the display $display" "$log" ||
    e2e_fail "the demo did not say that it lost $display: $(grep -v '^\[' "$log" | tail -n 3)"
  e2e_log "lost $display: exit 1, $(grep -F 'lost the display' "$log")"
}

# X11: the X server goes away.
e2e_start_desktop
x_server=${E2E_PIDS[0]}
e2e_start_app demo-x11 "$DEMO"
demo_pid=$E2E_PID
e2e_wait_window "$demo_pid" "$START_SECONDS"
kill "$x_server"
expect_lost "$demo_pid" "$E2E_TMP/demo-x11.stderr.log" "$DISPLAY"

# X11, recording: the server goes away while frames are being written.
home=$E2E_TMP/home
mkdir -p "$home"
touch -d '1 hour ago' "$home/.ostrel-Stale9"
started=${#E2E_PIDS[@]}
e2e_start_desktop
x_server=${E2E_PIDS[started]}
e2e_start_app demo-recording env -u XDG_CONFIG_HOME HOME="$home" "$DEMO" --size 1200x900
demo_pid=$E2E_PID
e2e_wait_window "$demo_pid" "$START_SECONDS"
window=$E2E_WINDOW
e2e_key "$window" ctrl+s
snapshot_written() { compgen -G "$home/ostrel-demo-*.png" >/dev/null; }
e2e_wait_until "$EXIT_SECONDS" "the snapshot" snapshot_written
[[ ! -e $home/.ostrel-Stale9 ]] || e2e_fail "a snapshot left the stale temporary file in its folder"
e2e_key "$window" ctrl+r
recording_counts() { [[ $(e2e_read_title "$window") =~ ^Nagrywanie:\ ([0-9]+)\ klat ]] && (( BASH_REMATCH[1] >= 20 )); }
e2e_wait_until "$EXIT_SECONDS" "the caption to count 20 frames recorded" recording_counts
kill "$x_server"
expect_lost "$demo_pid" "$E2E_TMP/demo-recording.stderr.log" "$DISPLAY"
folders=("$home"/ostrel-demo-*/)
(( ${#folders[@]} == 1 )) || e2e_fail "the recording left ${#folders[@]} folders"
leftovers=$(find "$home" -name '.ostrel-*' | wc -l)
(( leftovers == 0 )) || e2e_fail "the lost display left $leftovers temporary files: $(find "$home" -name '.ostrel-*')"
count=$(find "${folders[0]}" -type f | wc -l)
(( count >= 20 )) || e2e_fail "the recording kept $count frames, fewer than the caption counted"
last=$(printf '%06d.png' "$count")
[[ -f ${folders[0]}/000001.png && -f ${folders[0]}/$last ]] ||
  e2e_fail "the $count frames kept are not 000001.png to $last: $(find "${folders[0]}" -type f | sort | head -n 3) ..."
e2e_log "lost $DISPLAY while recording: $count frames kept, 000001.png to $last, no temporary file"

# Wayland: the compositor goes away (inside an X server of its own).
e2e_require_tools weston
e2e_start_xvfb
e2e_start_weston 800 600 "$START_SECONDS"
e2e_start_program demo-wayland env -u DISPLAY -u SDL_VIDEODRIVER WAYLAND_DISPLAY="$WESTON_SOCKET" \
  SDL_VIDEODRIVER=wayland WAYLAND_DEBUG=client "$DEMO"
demo_pid=$E2E_PID
readonly protocol_log=$E2E_TMP/demo-wayland.stderr.log
has_toplevel() {
  e2e_is_running "$demo_pid" || e2e_fail "the demo exited before its window came"
  e2e_wayland_state "$protocol_log" | grep -q '^toplevel Ostrel'
}
e2e_wait_until "$START_SECONDS" "the demo's window on weston" has_toplevel
kill "$WESTON_PID"
expect_lost "$demo_pid" "$protocol_log" "$WESTON_SOCKET"

e2e_log "pass"
