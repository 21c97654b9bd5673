#!/usr/bin/env bash
# Views and snapshots on X11 with openbox, in a temporary HOME whose
# user-dirs.dirs names a pictures folder that does not exist yet: Ctrl+S
# makes it and writes the frame there, the same picture as a screenshot of
# the window's client area, and the caption says where it went; Ctrl+C puts
# the view's text on the desktop's clipboard (read back with xclip), and
# Ctrl+V after a drag brings that view back; a view put on the clipboard by
# another program (xclip) and pasted shows the same picture as
# `--view TEXT --snapshot FILE` makes with no display at all; Home returns
# to the --view the program was started with.
#
#   test_view_snapshots.sh PATH-TO-ostrel-demo
source "$(dirname "${BASH_SOURCE[0]}")/e2e-lib.sh"

readonly DEMO=${1:?usage: test_view_snapshots.sh PATH-TO-ostrel-demo}

readonly SIZE=320x240
readonly START_VIEW='ostrel-view/1 r=9 phi=25 theta=15 x=0 y=0'
readonly PASTED_VIEW='ostrel-view/1 r=7.5 phi=300 theta=-20 x=0.5 y=-0.25'
# Generous limits: the machine may be slow and run other tests meanwhile.
readonly WINDOW_SECONDS=30
readonly CHANGE_SECONDS=10
readonly EXIT_SECONDS=10

e2e_require_tools xclip xdotool import compare
e2e_start_desktop

home="$E2E_TMP/home"
pictures="$home/Obrazy/ostrel"
mkdir -p "$home/.config"
# shellcheck disable=SC2016  # $HOME is for the program to expand
printf '%s\n' '# written by the test' 'XDG_PICTURES_DIR="$HOME/Obrazy/ostrel"' >"$home/.config/user-dirs.dirs"

# same_picture WHAT FILE FILE: the pixels are the same.
same_picture() {
  local differing
  differing=$(e2e_differing_pixels "$2" "$3" 0)
  (( differing == 0 )) || e2e_fail "$1: ${2##*/} and ${3##*/} differ in $differing pixels"
  e2e_log "$1: ${2##*/} and ${3##*/} are the same picture"
}

# The headless picture of a view, as a script would make it.
headless="$E2E_TMP/headless.png"
e2e_start_program headless env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=offscreen HOME="$home" \
  "$DEMO" --size "$SIZE" --view "$PASTED_VIEW" --snapshot "$headless"
e2e_wait_exit "$E2E_PID" "$EXIT_SECONDS"
(( E2E_STATUS == 0 )) || e2e_fail "--snapshot exited with code $E2E_STATUS"
[[ $(e2e_image_size "$headless") == "320 240" ]] || e2e_fail "the headless snapshot is $(e2e_image_size "$headless")"
[[ ! -e $home/Obrazy ]] || e2e_fail "--snapshot wrote to the pictures folder"

e2e_start_app demo env -u XDG_CONFIG_HOME HOME="$home" "$DEMO" --size "$SIZE" --view "$START_VIEW"
demo_pid=$E2E_PID
e2e_wait_window "$demo_pid" "$WINDOW_SECONDS"
window=$E2E_WINDOW
read -r _ _ width height <<<"$(e2e_client_geometry "$window")"
[[ "$width x $height" == "320 x 240" ]] || e2e_fail "--size $SIZE gave a client area of $width x $height"
# No start-up spin with --view: the picture stands still at once.
e2e_wait_picture_still "$window" "$CHANGE_SECONDS"
start_shot=$E2E_SHOT

# Ctrl+S: the pictures folder made, one file in it, the window's picture.
e2e_key "$window" ctrl+s
snapshot_written() { compgen -G "$pictures/ostrel-demo-*.png" >/dev/null; }
e2e_wait_until "$CHANGE_SECONDS" "a snapshot in $pictures" snapshot_written
snapshots=("$pictures"/ostrel-demo-*.png)
(( ${#snapshots[@]} == 1 )) || e2e_fail "Ctrl+S wrote ${#snapshots[@]} files: ${snapshots[*]}"
[[ ${snapshots[0]##*/} =~ ^ostrel-demo-[0-9]{4}-[0-9]{2}-[0-9]{2}-[0-9]{6}\.png$ ]] ||
  e2e_fail "the snapshot is named ${snapshots[0]##*/}"
same_picture "Ctrl+S" "$start_shot" "${snapshots[0]}"
notice_shown() { [[ $(e2e_read_title "$window") == "Zdjęcie zapisane: ${snapshots[0]}" ]]; }
e2e_wait_until "$CHANGE_SECONDS" "the caption to name the snapshot" notice_shown
# The notice goes after about three seconds.
notice_gone() { [[ $(e2e_read_title "$window") == 'Ostrel, OpenGL '*',   F1 - Pomoc' ]]; }
e2e_wait_until "$CHANGE_SECONDS" "the caption to come back" notice_gone
e2e_log "Ctrl+S: ${snapshots[0]#"$home"/}, the caption named it and came back"

# Ctrl+C: the view's text on the clipboard, for any program to read.
e2e_key "$window" ctrl+c
clipboard_has_view() { [[ $(timeout 5 xclip -selection clipboard -o 2>/dev/null) == "$START_VIEW" ]]; }
e2e_wait_until "$CHANGE_SECONDS" "the view's text on the clipboard" clipboard_has_view
e2e_log "Ctrl+C: the clipboard holds '$START_VIEW'"

# A drag changes the picture; Ctrl+V brings the copied view back.
e2e_drag "$window" 1 100 120 180 150
e2e_drag "$window" 3 100 120 130 100
e2e_wait_picture_still "$window" "$CHANGE_SECONDS"
e2e_images_differ "$start_shot" "$E2E_SHOT" || e2e_fail "the drags changed nothing"
e2e_key "$window" ctrl+v
e2e_wait_picture_still "$window" "$CHANGE_SECONDS"
same_picture "Ctrl+V of the copied view" "$start_shot" "$E2E_SHOT"

# Another program's view on the clipboard, pasted: the headless picture.
printf '%s' "$PASTED_VIEW" >"$E2E_TMP/pasted-view.txt"
e2e_start_program xclip xclip -quiet -selection clipboard -i "$E2E_TMP/pasted-view.txt"
xclip_pid=$E2E_PID
clipboard_has_pasted() { [[ $(timeout 5 xclip -selection clipboard -o 2>/dev/null) == "$PASTED_VIEW" ]]; }
e2e_wait_until "$CHANGE_SECONDS" "xclip to own the clipboard" clipboard_has_pasted
e2e_key "$window" ctrl+v
e2e_wait_picture_still "$window" "$CHANGE_SECONDS"
same_picture "Ctrl+V of xclip's view" "$headless" "$E2E_SHOT"
e2e_stop_process "$xclip_pid"

# Home: the view of --view.
e2e_key "$window" Home
e2e_wait_picture_still "$window" "$CHANGE_SECONDS"
same_picture "Home" "$start_shot" "$E2E_SHOT"

e2e_key "$window" Escape
e2e_wait_exit "$demo_pid" "$EXIT_SECONDS"
(( E2E_STATUS == 0 )) || e2e_fail "Escape ended the demo with exit code $E2E_STATUS"
e2e_log "pass"
