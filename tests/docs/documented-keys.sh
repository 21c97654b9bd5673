#!/usr/bin/env bash
# The keys the docs' programs document, pressed on a real X server (Xvfb,
# openbox) with real input, each seen doing what the page says:
#   overlay-viewer   P pauses the turning wheel (the picture stands still),
#                    ? shows the key help that describes it, P again sets
#                    the wheel turning
#   mol-viewer       B turns the background light, B again dark; Shift+Home
#                    frames the atoms again
#   poster           P writes poster.png and says so in the title
#   picking-viewer   Shift + click on a box names it in the title; Home
#                    comes back to the framed view after a turn
#   two-windows      Escape in the second window ends it, the main one
#                    stays; Escape there ends the program with 0
#   section-viewer   C opens the cut and fills it again, Alt+5 and Home
#                    switch the projection and come back, a Ctrl + drag
#                    moves the cut
#   tour-viewer      T plays the tour in a loop (the picture goes on
#                    changing), a key ends it; headless, its turntable
#                    film and its path film have the frames the page says
# The programs are those docs_guide_examples built from the pages.
#
#   documented-keys.sh BUILD-DIR   (the guide's build folder: BUILD-DIR/DIR/PROGRAM)
source "$(dirname "${BASH_SOURCE[0]}")/../e2e/e2e-lib.sh"

BUILD=${1:?usage: documented-keys.sh BUILD-DIR}
[[ -d $BUILD ]] || e2e_fail "no folder $BUILD: docs_guide_examples makes it"
BUILD=$(cd "$BUILD" && pwd)  # the programs run in folders of their own
readonly BUILD
# Generous limits: the machine may be slow and run other tests meanwhile.
readonly WINDOW_SECONDS=30
readonly CHANGE_SECONDS=10
readonly POSTER_SECONDS=60
readonly EXIT_SECONDS=10

program() {
  [[ -x $BUILD/$1 ]] || e2e_fail "no program $BUILD/$1: docs_guide_examples builds it"
  echo "$BUILD/$1"
}

# start NAME PROGRAM [ARG...]: starts it in a folder of its own (what it
# writes goes there) and waits for its window, focused; sets window and pid.
start() {
  local name=$1 path=$2
  shift 2
  mkdir -p "$E2E_TMP/$name"
  e2e_start_app "$name" env -C "$E2E_TMP/$name" "$path" --size 480x360 "$@"
  pid=$E2E_PID
  e2e_wait_window "$pid" "$WINDOW_SECONDS"
  window=$E2E_WINDOW
  e2e_focus "$window"
}

# stop: Escape ends the program with 0.
stop() {
  e2e_key "$window" Escape
  e2e_wait_exit "$pid" "$EXIT_SECONDS"
  (( E2E_STATUS == 0 )) || e2e_fail "Escape ended $1 with exit code $E2E_STATUS, expected 0"
}

title_matches() { [[ $(e2e_window_title "$window") =~ $1 ]]; }
# shot_is FILE: a screenshot now is the picture FILE holds.
shot_is() {
  e2e_shoot "$window" again
  ! e2e_images_differ "$1" "$E2E_SHOT"
}

e2e_start_desktop

# overlay-viewer: the wheel turns on a timer; P pauses it, P again goes on.
start overlay-viewer "$(program overlay-viewer/wheel-viewer)"
e2e_shoot "$window" turning
e2e_wait_picture_change "$window" "$E2E_SHOT" "$CHANGE_SECONDS"
e2e_key "$window" p
# The notice shows for 2 s and goes; then nothing changes.
e2e_wait_picture_still "$window" "$CHANGE_SECONDS"
sleep 1
paused=$E2E_SHOT
e2e_shoot "$window" paused
e2e_images_differ "$paused" "$E2E_SHOT" && e2e_fail "the wheel still turns after P (${E2E_SHOT##*/})"
# ? shows the key help, which describes P.
e2e_key "$window" question
e2e_wait_picture_change "$window" "$paused" "$CHANGE_SECONDS"
e2e_key "$window" question
e2e_key "$window" p
e2e_wait_picture_change "$window" "$paused" "$CHANGE_SECONDS"
e2e_log "overlay-viewer: P pauses the wheel, ? shows the key help, P again sets the wheel turning"
stop overlay-viewer

# mol-viewer (one atom, still): B turns the background light and B again
# dark; Shift+Home frames the atoms again after the wheel moved away.
start mol-viewer "$(program mol-viewer/mol-viewer)" --still
e2e_wait_picture_still "$window" "$CHANGE_SECONDS"
dark=$E2E_SHOT
e2e_key "$window" b
e2e_wait_picture_change "$window" "$dark" "$CHANGE_SECONDS"
(( $(e2e_mean_brightness "$E2E_SHOT") > $(e2e_mean_brightness "$dark") + 300000 )) ||
  e2e_fail "B did not turn the background light (${E2E_SHOT##*/})"
e2e_key "$window" b
e2e_wait_picture_still "$window" "$CHANGE_SECONDS"
e2e_images_differ "$dark" "$E2E_SHOT" && e2e_fail "B again did not give the dark picture back (${E2E_SHOT##*/})"
e2e_click "$window" 240 180 5 3
e2e_wait_picture_change "$window" "$dark" "$CHANGE_SECONDS"
e2e_wait_picture_still "$window" "$CHANGE_SECONDS"
away=$E2E_SHOT
e2e_key "$window" shift+Home
e2e_wait_picture_change "$window" "$away" "$CHANGE_SECONDS"
e2e_wait_picture_still "$window" "$CHANGE_SECONDS"
e2e_images_differ "$dark" "$E2E_SHOT" && e2e_fail "Shift+Home did not frame the atoms as at the start (${E2E_SHOT##*/})"
e2e_log "mol-viewer: B turns the background light and dark; Shift+Home frames the atoms again"
stop mol-viewer

# poster: P writes the poster next to the program and says so.
start poster "$(program poster/poster-viewer)"
e2e_key "$window" p
e2e_poll "$POSTER_SECONDS" title_matches '^Plakat zapisany: poster\.png$' ||
  e2e_fail "the title is '$(e2e_window_title "$window")' after P, expected 'Plakat zapisany: poster.png'"
[[ $(e2e_image_size "$E2E_TMP/poster/poster.png") == '7680 4320' ]] || e2e_fail "poster.png is not 7680 x 4320"
rm -f "$E2E_TMP/poster/poster.png"
e2e_log "poster: P writes poster.png, 7680 x 4320"
stop poster

# picking-viewer: Shift + click on the middle box names it; Home after a
# turn gives back the framed view's picture.
start picking-viewer "$(program picking-viewer/boxes-viewer)"
e2e_wait_picture_still "$window" "$CHANGE_SECONDS"
framed=$E2E_SHOT
e2e_mouse_move "$window" 240 180
# Shift is let go once the pick shows: openbox holds a press until it has
# focused the window while keys pass it, so the release could come first.
xdotool keydown shift click 1
e2e_poll "$CHANGE_SECONDS" title_matches '^Pudełko 2 w x=' ||
  e2e_fail "the title is '$(e2e_window_title "$window")' after Shift + click on the middle box"
xdotool keyup shift
e2e_log "picking-viewer: Shift + click names $(e2e_window_title "$window")"
e2e_wait_picture_still "$window" "$CHANGE_SECONDS"
marked=$E2E_SHOT
e2e_drag "$window" 1 100 300 160 300
e2e_wait_picture_change "$window" "$marked" "$CHANGE_SECONDS"
e2e_wait_picture_still "$window" "$CHANGE_SECONDS"  # the drag is over
e2e_key "$window" Home
e2e_wait_picture_still "$window" "$CHANGE_SECONDS"
e2e_images_differ "$marked" "$E2E_SHOT" && e2e_fail "Home did not give back the framed view (${E2E_SHOT##*/})"
e2e_log "picking-viewer: Home comes back to the framed view"
e2e_images_differ "$framed" "$marked" || e2e_fail "the marked box did not change colour"
stop picking-viewer

# two-windows: Escape in the second window ends it, not the program.
e2e_start_app two-windows "$(program two-windows/two-windows)"
pid=$E2E_PID
e2e_wait_client_titled 'Drugi widok' "$WINDOW_SECONDS"
second=$E2E_WINDOW
e2e_wait_client_titled 'Główny widok' "$WINDOW_SECONDS"
window=$E2E_WINDOW
e2e_focus "$second"
e2e_key "$second" Escape
e2e_wait_window_gone "$second" "$CHANGE_SECONDS"
e2e_is_running "$pid" || e2e_fail "Escape in the second window ended the program"
e2e_is_viewable "$window" || e2e_fail "the main window went with the second"
e2e_log "two-windows: Escape in the second window ends it; the main one stays"
stop two-windows

# section-viewer: C opens the cut and fills it again; Alt+5 shows it in
# perspective, Home comes back to the orthographic isometric view it
# started with; a Ctrl + drag on the cut moves the plane.
start section-viewer "$(program section-viewer/section-viewer)"
e2e_wait_picture_still "$window" "$CHANGE_SECONDS"
capped=$E2E_SHOT
e2e_key "$window" c
e2e_wait_picture_change "$window" "$capped" "$CHANGE_SECONDS"
e2e_wait_picture_still "$window" "$CHANGE_SECONDS"
open=$E2E_SHOT
e2e_key "$window" c
e2e_wait_picture_change "$window" "$open" "$CHANGE_SECONDS"
e2e_wait_picture_still "$window" "$CHANGE_SECONDS"
e2e_images_differ "$capped" "$E2E_SHOT" && e2e_fail "C twice did not fill the cut again (${E2E_SHOT##*/})"
e2e_log "section-viewer: C opens the cut and fills it again"
e2e_key "$window" alt+5
e2e_wait_picture_change "$window" "$capped" "$CHANGE_SECONDS"
e2e_key "$window" Home
e2e_poll "$CHANGE_SECONDS" shot_is "$capped" || e2e_fail "Home did not come back to the start view (${E2E_SHOT##*/})"
e2e_log "section-viewer: Alt+5 shows the perspective, Home the orthographic start view"
e2e_mouse_move "$window" 240 180
xdotool keydown Control_L
e2e_mouse_down 1
for y in 190 200 210 220 230; do
  e2e_mouse_move "$window" 240 "$y"
  sleep 0.05
done
e2e_mouse_up 1
xdotool keyup Control_L
e2e_wait_picture_change "$window" "$capped" "$CHANGE_SECONDS"
e2e_log "section-viewer: Ctrl + drag moves the cut"
stop section-viewer

# tour-viewer: T plays its tour in a loop until a key ends it.
start tour-viewer "$(program tour/tour-viewer)"
e2e_wait_picture_still "$window" "$CHANGE_SECONDS"
e2e_key "$window" t
e2e_wait_picture_change "$window" "$E2E_SHOT" "$CHANGE_SECONDS"
e2e_shoot "$window" touring
e2e_wait_picture_change "$window" "$E2E_SHOT" "$CHANGE_SECONDS"
e2e_key "$window" space
e2e_wait_picture_still "$window" "$CHANGE_SECONDS"
stopped=$E2E_SHOT
sleep 1
e2e_shoot "$window" stopped
e2e_images_differ "$stopped" "$E2E_SHOT" && e2e_fail "the tour went on after a key (${E2E_SHOT##*/})"
e2e_log "tour-viewer: T plays the tour, a key ends it"
stop tour-viewer
# The page's films, headless: a turntable and the tour as a path file.
if command -v ffprobe >/dev/null; then
  tour=$(program tour/tour-viewer)
  printf '%s\n' 'ostrel-path/1 seconds=6' 'ostrel-view/1 r=6 phi=0 theta=20 x=0 y=0' \
    'ostrel-view/1 r=4 phi=120 theta=-10 x=0 y=0' >"$E2E_TMP/tour.path"
  env -u DISPLAY SDL_VIDEODRIVER=offscreen "$tour" --size 64x36 --turntable 12 --record "$E2E_TMP/turntable.mkv" ||
    e2e_fail "tour-viewer --turntable 12 --record turntable.mkv failed"
  env -u DISPLAY SDL_VIDEODRIVER=offscreen "$tour" --size 64x36 --path "$E2E_TMP/tour.path" --loop --frames 30 \
    --record "$E2E_TMP/tour.mp4" || e2e_fail "tour-viewer --path tour.path --record tour.mp4 failed"
  for film in turntable.mkv:12 tour.mp4:30; do
    frames=$(ffprobe -v error -count_frames -select_streams v:0 -show_entries stream=nb_read_frames -of csv=p=0 \
      "$E2E_TMP/${film%:*}")
    [[ $frames == "${film#*:}" ]] || e2e_fail "${film%:*} holds $frames frames, expected ${film#*:}"
  done
  e2e_log "tour-viewer: the turntable and tour films hold 12 and 30 frames"
fi
e2e_log "pass"
