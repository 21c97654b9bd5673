#!/usr/bin/env bash
# Pictures beyond the window on Wayland: weston (its X11 backend inside
# Xvfb, as the other Wayland tests run it) with the demo given only
# WAYLAND_DISPLAY and a temporary HOME with no pictures folder. Ctrl+Shift+S
# writes a picture of four times the window's size into the home folder;
# Ctrl+R, the start-up spin, Ctrl+R gives as many files as the caption
# counted. The caption and the keyboard's window are read from the protocol
# log (WAYLAND_DEBUG=client).
#
#   test_wayland_pictures.sh PATH-TO-ostrel-demo
source "$(dirname "${BASH_SOURCE[0]}")/e2e-lib.sh"

readonly DEMO=${1:?usage: test_wayland_pictures.sh PATH-TO-ostrel-demo}

readonly SIZE=320x240
readonly OUTPUT_WIDTH=1024
readonly OUTPUT_HEIGHT=768
readonly RECORDED_AT_LEAST=20
# Generous limits: the machine may be slow and run other tests meanwhile.
readonly START_SECONDS=30
readonly CHANGE_SECONDS=20
readonly EXIT_SECONDS=30

home="$E2E_TMP/home"
mkdir -p "$home"

e2e_require_tools weston xdotool convert
e2e_start_xvfb
e2e_start_weston "$OUTPUT_WIDTH" "$OUTPUT_HEIGHT" "$START_SECONDS"
readonly SOCKET=$WESTON_SOCKET weston_window=$WESTON_WINDOW

# The demo: Wayland only, its start-up spin running, the protocol log.
e2e_start_program demo env -u DISPLAY -u SDL_VIDEODRIVER -u XDG_CONFIG_HOME WAYLAND_DISPLAY="$SOCKET" \
  SDL_VIDEODRIVER=wayland WAYLAND_DEBUG=client HOME="$home" "$DEMO" --size "$SIZE"
demo_pid=$E2E_PID
readonly PROTOCOL_LOG=$E2E_TMP/demo.stderr.log

demo_alive() { e2e_is_running "$demo_pid" || { e2e_wait_exit "$demo_pid" 1; e2e_fail "the demo ended with code $E2E_STATUS"; }; }
# The caption the demo gave its window last.
title() { e2e_wayland_state "$PROTOCOL_LOG" | sed -n 's/^toplevel //p' | head -n 1; }
focused() { demo_alive; e2e_wayland_state "$PROTOCOL_LOG" | grep -q '^keyboard '; }
press() { xdotool key --clearmodifiers "$1"; }

xdotool windowfocus "$weston_window" 2>/dev/null || true
e2e_wait_until "$START_SECONDS" "the demo's window to get the keyboard" focused

press ctrl+shift+s
snapshot_written() { demo_alive; compgen -G "$home/ostrel-demo-*.png" >/dev/null; }
e2e_wait_until "$CHANGE_SECONDS" "a snapshot in the home folder" snapshot_written
snapshots=("$home"/ostrel-demo-*.png)
(( ${#snapshots[@]} == 1 )) || e2e_fail "Ctrl+Shift+S wrote ${#snapshots[@]} files: ${snapshots[*]}"
[[ $(e2e_image_size "${snapshots[0]}") == "1280 960" ]] ||
  e2e_fail "Ctrl+Shift+S wrote a picture of $(e2e_image_size "${snapshots[0]}")"
e2e_log "Ctrl+Shift+S: ${snapshots[0]##*/}, 1280x960"

press ctrl+r
recording_counts() {
  demo_alive
  [[ $(title) =~ ^Nagrywanie:\ ([0-9]+)\ klat ]] && (( BASH_REMATCH[1] >= RECORDED_AT_LEAST ))
}
e2e_wait_until "$CHANGE_SECONDS" "the caption to count $RECORDED_AT_LEAST frames recorded" recording_counts
press ctrl+r
recording_saved() { demo_alive; [[ $(title) =~ ^Nagranie\ zapisane:\ ([0-9]+)\ klat[a-z]*\ w\ (.*)$ ]]; }
e2e_wait_until "$CHANGE_SECONDS" "the caption to say where the frames are" recording_saved
count=${BASH_REMATCH[1]}
folder=${BASH_REMATCH[2]}
[[ ${folder%/*} == "$home" && ${folder##*/} =~ ^ostrel-demo-[0-9]{4}-[0-9]{2}-[0-9]{2}-[0-9]{6}$ ]] ||
  e2e_fail "the recording went to $folder"
files=$(find "$folder" -type f | wc -l)
(( files == count )) || e2e_fail "the caption counted $count frames, the folder holds $files files"
e2e_log "Ctrl+R, the spin, Ctrl+R: $count frames in ${folder##*/}"

press Escape
e2e_wait_exit "$demo_pid" "$EXIT_SECONDS"
(( E2E_STATUS == 0 )) || e2e_fail "Escape ended the demo with exit code $E2E_STATUS, expected 0"
e2e_log "pass"
