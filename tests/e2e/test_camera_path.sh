#!/usr/bin/env bash
# Camera paths and films of the real demo. Headless: a turntable written to
# a lossless film and to PNG frames (the film's frames are the PNG files'
# pixels), an H.264 film probed for its frames, size and rate, and two runs
# of a path film that are the same bytes. On X11 with openbox, through the
# keys a user presses: Ctrl+K adds views to the path (one pasted with
# Ctrl+V between), Ctrl+Shift+C puts the path's text on the desktop's
# clipboard, Ctrl+P plays it to its last view (the same picture as that
# view when it was pasted), Ctrl+Shift+P plays it in a loop until a key
# ends it, and a path's text pasted with Ctrl+V replaces the path.
#
#   test_camera_path.sh PATH-TO-ostrel-demo
source "$(dirname "${BASH_SOURCE[0]}")/e2e-lib.sh"

readonly DEMO=${1:?usage: test_camera_path.sh PATH-TO-ostrel-demo}

readonly SIZE=320x240
readonly START_VIEW='ostrel-view/1 r=9 phi=25 theta=15 x=0 y=0'
readonly OTHER_VIEW='ostrel-view/1 r=7.5 phi=120 theta=-20 x=0.5 y=-0.25'
readonly WINDOW_SECONDS=30
readonly CHANGE_SECONDS=10
readonly EXIT_SECONDS=60

e2e_require_tools xclip xdotool import compare ffprobe ffmpeg

home="$E2E_TMP/home"
mkdir -p "$home"

# headless NAME ARGS...: the demo run with no display; E2E_STATUS its exit.
headless() {
  local name=$1
  shift
  e2e_start_program "$name" env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=offscreen HOME="$home" "$DEMO" "$@"
  e2e_wait_exit "$E2E_PID" "$EXIT_SECONDS"
}

# probe FILM: codec, width, height, rate and frames of its video stream.
probe() {
  ffprobe -v error -count_frames -select_streams v:0 \
    -show_entries stream=codec_name,width,height,r_frame_rate,nb_read_frames -of csv=p=0 "$1"
}

# A turntable of 24 frames, as PNG frames and as a lossless film.
headless frames --size 96x72 --view "$START_VIEW" --record "$E2E_TMP/frames" --turntable 24
(( E2E_STATUS == 0 )) || e2e_fail "--record DIR --turntable 24 exited with code $E2E_STATUS"
headless lossless --size 96x72 --view "$START_VIEW" --record "$E2E_TMP/turntable.mkv" --turntable 24
(( E2E_STATUS == 0 )) || e2e_fail "--record FILM.mkv --turntable 24 exited with code $E2E_STATUS"
[[ $(probe "$E2E_TMP/turntable.mkv") == "ffv1,96,72,100/1,24" ]] ||
  e2e_fail "the lossless film is $(probe "$E2E_TMP/turntable.mkv")"
mkdir "$E2E_TMP/decoded"
ffmpeg -v error -i "$E2E_TMP/turntable.mkv" "$E2E_TMP/decoded/%06d.png"
for frame in 000001 000012 000024; do
  differing=$(e2e_differing_pixels "$E2E_TMP/frames/$frame.png" "$E2E_TMP/decoded/$frame.png" 0)
  (( differing == 0 )) || e2e_fail "the film's frame $frame differs from the PNG frame in $differing pixels"
done
e2e_log "--turntable 24: the lossless film's frames are the PNG frames"

headless h264 --size 161x121 --view "$START_VIEW" --record "$E2E_TMP/turntable.mp4" --turntable 30 --fps 30
(( E2E_STATUS == 0 )) || e2e_fail "--record FILM.mp4 exited with code $E2E_STATUS"
[[ $(probe "$E2E_TMP/turntable.mp4") == "h264,162,122,30/1,30" ]] ||
  e2e_fail "the H.264 film is $(probe "$E2E_TMP/turntable.mp4")"
e2e_log "--record FILM.mp4 --fps 30: H.264, 161x121 padded to 162x122, 30 frames at 30/s"

printf '%s\n' 'ostrel-path/1 seconds=2' "$START_VIEW" "$OTHER_VIEW" >"$E2E_TMP/tour.path"
for run in first second; do
  headless "path-$run" --size 96x72 --path "$E2E_TMP/tour.path" --loop --record "$E2E_TMP/$run.mkv" --frames 20
  (( E2E_STATUS == 0 )) || e2e_fail "--path --record ($run) exited with code $E2E_STATUS"
done
cmp -s "$E2E_TMP/first.mkv" "$E2E_TMP/second.mkv" || e2e_fail "two films of the same path differ"
e2e_log "--path --loop --record FILM.mkv --frames 20: the same bytes twice"

e2e_start_desktop
e2e_start_app demo env -u XDG_CONFIG_HOME HOME="$home" "$DEMO" --size "$SIZE" --view "$START_VIEW"
demo_pid=$E2E_PID
e2e_wait_window "$demo_pid" "$WINDOW_SECONDS"
window=$E2E_WINDOW
e2e_wait_picture_still "$window" "$CHANGE_SECONDS"

# title_is TEXT: the caption reads TEXT.
title_is() { [[ $(e2e_read_title "$window") == "$1" ]]; }

e2e_key "$window" ctrl+k
e2e_wait_until "$CHANGE_SECONDS" "the first view added" title_is 'Widok dodany do ścieżki kamery: 1 widok'
printf '%s' "$OTHER_VIEW" | xclip -selection clipboard
before=$E2E_SHOT
e2e_key "$window" ctrl+v
e2e_wait_picture_change "$window" "$before" "$CHANGE_SECONDS"
e2e_wait_picture_still "$window" "$CHANGE_SECONDS"
# The other view's picture, as the path's end must show it.
cp "$E2E_SHOT" "$E2E_TMP/last.png"
e2e_key "$window" ctrl+k
e2e_wait_until "$CHANGE_SECONDS" "the second view added" title_is 'Widok dodany do ścieżki kamery: 2 widoki'

e2e_key "$window" ctrl+shift+c
path_on_clipboard() {
  [[ $(timeout 5 xclip -selection clipboard -o 2>/dev/null) == $'ostrel-path/1 seconds=10\n'"$START_VIEW"$'\n'"$OTHER_VIEW" ]]
}
e2e_wait_until "$CHANGE_SECONDS" "the path's text on the clipboard" path_on_clipboard
e2e_log "Ctrl+K, Ctrl+V, Ctrl+K, Ctrl+Shift+C: a path of two views on the clipboard"

# A shorter path of the same views, pasted: it replaces the path.
printf '%s\n' 'ostrel-path/1 seconds=1.5' "$OTHER_VIEW" "$START_VIEW" "$OTHER_VIEW" | xclip -selection clipboard
e2e_key "$window" ctrl+v
e2e_wait_until "$CHANGE_SECONDS" "the pasted path loaded" title_is 'Ścieżka kamery wczytana: 3 widoki'

# Ctrl+P: played to the last view, where it stops.
e2e_key "$window" ctrl+p
e2e_wait_until "$CHANGE_SECONDS" "the path playing" title_is 'Ścieżka kamery odtwarzana'
e2e_wait_picture_still "$window" "$CHANGE_SECONDS"
differing=$(e2e_differing_pixels "$E2E_SHOT" "$E2E_TMP/last.png" 0)
(( differing == 0 )) || e2e_fail "the path ended $differing pixels away from its last view"
e2e_log "Ctrl+P: the path played to its last view and stopped there"

# Ctrl+Shift+P: a loop, on until a key ends it where it is.
e2e_key "$window" ctrl+shift+p
e2e_wait_until "$CHANGE_SECONDS" "the path looping" title_is 'Ścieżka kamery w pętli'
e2e_wait_picture_change "$window" "$E2E_TMP/last.png" "$CHANGE_SECONDS"
e2e_key "$window" space
e2e_wait_picture_still "$window" "$CHANGE_SECONDS"
stopped=$E2E_SHOT
sleep 1
e2e_shoot "$window" after-key
differing=$(e2e_differing_pixels "$E2E_SHOT" "$stopped" 0)
(( differing == 0 )) || e2e_fail "the loop went on after a key ($differing pixels moved)"
e2e_log "Ctrl+Shift+P: looped until a key ended it"

e2e_key "$window" Escape
e2e_wait_exit "$demo_pid" "$EXIT_SECONDS"
(( E2E_STATUS == 0 )) || e2e_fail "the demo exited with code $E2E_STATUS"
e2e_log "camera paths: keys, clipboard, playback and films"
