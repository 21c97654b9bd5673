#!/usr/bin/env bash
# The testing kit on a real display: with OSTREL_TEST_DISPLAY=1 the twin
# viewers' tests run on an X server (Xvfb) instead of the offscreen driver
# the test command asks for, and match the same baselines.
#
#   kit_on_display.sh PATH-TO-twin-viewers-tests BASELINE-DIR
set -euo pipefail
readonly TESTS=${1:?usage: kit_on_display.sh PATH-TO-twin-viewers-tests BASELINE-DIR}
readonly BASELINES=${2:?usage: kit_on_display.sh PATH-TO-twin-viewers-tests BASELINE-DIR}
command -v xvfb-run >/dev/null || exit 77
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
log=$out/log
if ! OSTREL_TEST_DISPLAY=1 SDL_VIDEODRIVER=offscreen LIBGL_ALWAYS_SOFTWARE=1 GALLIUM_DRIVER=llvmpipe \
    OSTREL_BASELINE_DIR="$BASELINES" OSTREL_TEST_OUTPUT_DIR="$out/frames" \
    xvfb-run -a -s "-screen 0 1280x1024x24" "$TESTS" >"$log" 2>&1; then
  cat "$log" >&2
  echo "kit_on_display: the tests failed on the X display" >&2
  exit 1
fi
grep -q "viewers on the x11 display" "$log" || { cat "$log" >&2; echo "kit_on_display: not on X11" >&2; exit 1; }
echo "kit_on_display: the twin viewers' tests pass on the X display"
