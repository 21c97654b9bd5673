#!/usr/bin/env bash
# A viewer program of its own on RunViewer (mol_viewer.cpp): an English
# program that takes an XYZ file and options of its own. With no display,
# --help shows its argument, its options and the key it describes, and a
# command line it does not take exits 2 with one line of reason and one
# that points at --help. On the offscreen driver, a --view of five fields
# keeps the pivot the viewer set at the atoms' centre. On X11 with openbox,
# real pointer and key events give English captions (the camera, a notice),
# and F1 shows an about box titled with the program's name that names it
# above the framework (two lines more than the demo's Polish box, whose
# caption stays "TOstrel").
#
#   mol_viewer.sh PATH-TO-ostrel-mol-viewer PATH-TO-ostrel-demo
source "$(dirname "${BASH_SOURCE[0]}")/e2e-lib.sh"

readonly VIEWER=${1:?usage: mol_viewer.sh PATH-TO-ostrel-mol-viewer PATH-TO-ostrel-demo}
readonly DEMO=${2:?usage: mol_viewer.sh PATH-TO-ostrel-mol-viewer PATH-TO-ostrel-demo}
readonly WINDOW_SECONDS=30
readonly CHANGE_SECONDS=10
readonly EXIT_SECONDS=10
readonly HINT='mol-viewer --help lists the options.'

molecule="$E2E_TMP/water.xyz"
printf '3\nwater\nO 3.70 -1.30 2.90\nH 4.46 -0.71 2.90\nH 2.94 -0.71 2.90\n' >"$molecule"

# run_headless NAME ARGUMENT...: runs the viewer with no display; sets out,
# err and E2E_STATUS.
run_headless() {
  local name=$1
  shift
  e2e_start_program "$name" env -u DISPLAY -u WAYLAND_DISPLAY "$@"
  e2e_wait_exit "$E2E_PID" "$EXIT_SECONDS"
  out=$(<"$E2E_TMP/$name.stdout.log")
  err=$(<"$E2E_TMP/$name.stderr.log")
}

check_help() {
  run_headless help "$VIEWER" --help
  (( E2E_STATUS == 0 )) || e2e_fail "--help: exit code $E2E_STATUS"
  local word
  for word in 'Usage: mol-viewer [--help | --version]' ' [--scale K] [--still] [FILE.xyz]' \
              'Shows the atoms of an XYZ file.' 'Options of mol-viewer:' '  --scale K            atoms drawn' \
              'Keys of mol-viewer, as the key help (?) shows them:' '  L        element labels on and off'; do
    [[ $out == *"$word"* ]] || e2e_fail "--help does not show '$word': ${out:0:300}"
  done
  e2e_log "--help shows the argument, the options and the described key"
}

# Refused lines: ARGUMENTS (separated by |) and the reason.
refused=(
  "--size|640x480|$molecule|more.xyz:unexpected argument 'more.xyz'"
  "--bogus|$molecule:unrecognised argument '--bogus'"
  "--scale|99:bad --scale '99': expected a number from 0.1 to 10"
  "--still=yes:--still takes no value"
)
check_refused() {
  local i args reason
  for i in "${!refused[@]}"; do
    IFS='|' read -ra args <<<"${refused[i]%%:*}"
    reason=${refused[i]#*:}
    run_headless "refused-$i" "$VIEWER" "${args[@]}"
    (( E2E_STATUS == 2 )) || e2e_fail "'${args[*]}': exit code $E2E_STATUS, expected 2"
    [[ -z $out ]] || e2e_fail "'${args[*]}' wrote on standard output: $out"
    [[ $err == "mol-viewer: $reason"$'\n'"$HINT" ]] || e2e_fail "'${args[*]}' said '$err'"
  done
  e2e_log "${#refused[@]} command lines refused in one line and a pointer at --help"
}

# A view's five fields keep the pivot at the atoms' centre: the same
# picture as the view with the pivot written out.
check_view_keeps_pivot() {
  local five='ostrel-view/1 r=5 phi=30 theta=20 x=0 y=0' stored
  run_headless snapshot-five env SDL_VIDEODRIVER=offscreen "$VIEWER" --size 160x120 --view "$five" \
    --snapshot "$E2E_TMP/five.png" "$molecule"
  (( E2E_STATUS == 0 )) || e2e_fail "--view '$five' --snapshot: exit code $E2E_STATUS ($err)"
  stored=$(identify -format '%[ostrel-view]' "$E2E_TMP/five.png")
  [[ $stored == "$five px=3.7 py=-0.9066667 pz=2.9" ]] || e2e_fail "the five fields gave the view '$stored'"
  run_headless snapshot-eight env SDL_VIDEODRIVER=offscreen "$VIEWER" --size 160x120 --view "$stored" \
    --snapshot "$E2E_TMP/eight.png" "$molecule"
  e2e_images_differ "$E2E_TMP/five.png" "$E2E_TMP/eight.png" && e2e_fail "five fields and eight give other pictures"
  e2e_log "--view of five fields keeps the viewer's pivot: $stored"
}

# start NAME ARGUMENT...: starts a program on the display and waits for its
# window; sets pid and window.
start() {
  local name=$1
  shift
  e2e_start_app "$name" "$@"
  pid=$E2E_PID
  e2e_wait_window "$pid" "$WINDOW_SECONDS"
  window=$E2E_WINDOW
}

title_is() { [[ $(e2e_read_title "$1") == "$2" ]]; }
title_starts() { [[ $(e2e_read_title "$1") == "$2"* ]]; }

# about_box_height TITLE: F1 in the window, the box titled TITLE; prints
# nothing, sets box_height; Escape closes the box.
about_box() {
  e2e_key "$window" F1
  e2e_wait_client_titled "$1" "$WINDOW_SECONDS"
  local box=$E2E_WINDOW x y w
  read -r x y w box_height <<<"$(e2e_client_geometry "$box")"
  e2e_key "$box" Escape
  e2e_wait_window_gone "$box" "$CHANGE_SECONDS"
}

close_with_escape() {
  e2e_key "$window" Escape
  e2e_wait_exit "$pid" "$EXIT_SECONDS"
  (( E2E_STATUS == 0 )) || e2e_fail "$1 ended with exit code $E2E_STATUS"
}

check_english_on_display() {
  start viewer "$VIEWER" --still "$molecule"
  e2e_wait_until "$CHANGE_SECONDS" "the viewer's own caption" title_is "$window" "mol-viewer: $molecule, 3 atoms"
  e2e_drag "$window" 3 200 150 260 150
  e2e_wait_until "$CHANGE_SECONDS" "the camera caption in English" title_starts "$window" "Camera: R="
  e2e_log "a right drag: $(e2e_window_title "$window")"
  about_box mol-viewer
  local viewer_box=$box_height
  close_with_escape "the viewer"

  start bare "$VIEWER"
  e2e_key "$window" shift+Home
  e2e_wait_until "$CHANGE_SECONDS" "the notice in English" title_is "$window" \
    'The scene has given no bounds: there is nothing to frame'
  close_with_escape "the viewer without a file"

  start demo "$DEMO"
  about_box TOstrel
  local demo_box=$box_height
  close_with_escape "the demo"
  # The program's name and a blank line over the framework's five lines.
  (( viewer_box > demo_box + 20 )) ||
    e2e_fail "the viewer's about box is $viewer_box pixels high, the demo's $demo_box: no program named"
  e2e_log "the about box is titled mol-viewer and names it ($viewer_box px high, the demo's $demo_box)"
}

check_help
check_refused
check_view_keeps_pivot
e2e_start_desktop
check_english_on_display
e2e_log "pass"
