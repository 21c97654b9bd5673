#!/usr/bin/env bash
# An event pushed from another thread wakes the message loop's wait on the
# X connection (see pushed_wakeup.cpp), under Xvfb and openbox.
#
#   pushed_wakeup.sh PATH-TO-ostrel-pushed-wakeup
source "$(dirname "${BASH_SOURCE[0]}")/e2e-lib.sh"

readonly PROGRAM=${1:?usage: pushed_wakeup.sh PATH-TO-ostrel-pushed-wakeup}

e2e_start_desktop
e2e_start_app pushed-wakeup "$PROGRAM"
pid=$E2E_PID
e2e_wait_exit "$pid" 60
cat "$E2E_TMP/pushed-wakeup.stderr.log" >&2
(( E2E_STATUS == 0 )) || e2e_fail "the pushed wake-up check ended with exit code $E2E_STATUS"
e2e_log "pass"
