#!/usr/bin/env bash
# A late wake-up from SDL to a window the platform destroyed is no fatal X
# error (see late_wakeup.cpp), under Xvfb and openbox.
#
#   late_wakeup.sh PATH-TO-ostrel-late-wakeup
source "$(dirname "${BASH_SOURCE[0]}")/e2e-lib.sh"

readonly PROGRAM=${1:?usage: late_wakeup.sh PATH-TO-ostrel-late-wakeup}

e2e_start_desktop
e2e_start_app late-wakeup "$PROGRAM"
pid=$E2E_PID
e2e_wait_exit "$pid" 60
(( E2E_STATUS == 0 )) || e2e_fail "the late wake-up check ended with exit code $E2E_STATUS"
cat "$E2E_TMP/late-wakeup.stderr.log" >&2
e2e_log "pass"
