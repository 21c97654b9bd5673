#!/usr/bin/env bash
# With no display to open, the demo fails at once: a non-zero exit code (not
# a crash) and a message on standard error. Both when no display is named
# and when the one named has no server (so the start-up's OpenGL loading
# thread, which starts before SDL, finds none either).
#
#   test_no_display.sh PATH-TO-ostrel-demo
source "$(dirname "${BASH_SOURCE[0]}")/e2e-lib.sh"

readonly DEMO=${1:?usage: test_no_display.sh PATH-TO-ostrel-demo}
readonly FIRST_SIGNAL_STATUS=128

# An empty runtime directory of our own, so no Wayland compositor is found
# at its default socket either (and the Wayland client library has no cause
# to complain on standard error in the program's place).
runtime_dir="$E2E_TMP/runtime"
mkdir -m 700 "$runtime_dir"
# demo_fails NAME ENV...: runs the demo with those environment changes.
demo_fails() {
  local name=$1
  shift
  e2e_start_program "$name" env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER \
    XDG_RUNTIME_DIR="$runtime_dir" "$@" "$DEMO"
  e2e_wait_exit "$E2E_PID" 10

  (( E2E_STATUS != 0 )) || e2e_fail "$name: the program exited with code 0"
  (( E2E_STATUS < FIRST_SIGNAL_STATUS )) ||
    e2e_fail "$name: the program was killed by signal $(( E2E_STATUS - FIRST_SIGNAL_STATUS ))"
  [[ -s $E2E_TMP/$name.stderr.log ]] || e2e_fail "$name: the program printed nothing on standard error"
  e2e_log "$name: exit code $E2E_STATUS, standard error: $(head -n 3 "$E2E_TMP/$name.stderr.log")"
}

demo_fails no-display
# A display number that no server has taken.
dead=99
while [[ -e /tmp/.X11-unix/X$dead || -e /tmp/.X$dead-lock ]]; do dead=$(( dead + 1 )); done
demo_fails dead-display DISPLAY=":$dead"
e2e_log "pass"
