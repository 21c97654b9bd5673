#!/usr/bin/env bash
# run-until-quit.sh PROGRAM [ARG...]: runs PROGRAM until its message loop is
# ready for the session's quit request, then asks it to end with SIGTERM and
# exits with its status.
#
# Ready means the program has taken SIGTERM over (the platform does so as it
# starts): a fixed wait instead would send the signal too early on a busy
# machine, where the default action kills a program still starting up. The
# program runs half a second more, to reach its loop, before the signal. One
# that ends by itself gives its status at once; one that never takes the
# signal over within 60 s, or does not end within 10 s of it, is killed.
set -u

"$@" &
pid=$!

# Whether the process catches SIGTERM (signal 15: bit 14 of SigCgt).
catches_term() {
  local mask
  mask=$(awk '/^SigCgt:/ { print $2 }' "/proc/$pid/status" 2>/dev/null) || return 1
  [[ -n $mask ]] && (((16#$mask >> 14) & 1))
}

for ((i = 0; i < 600; i++)); do
  if ! kill -0 "$pid" 2>/dev/null; then
    wait "$pid"
    exit $?
  fi
  catches_term && break
  sleep 0.1
done
if ! catches_term; then
  echo "run-until-quit.sh: $1 did not take SIGTERM over within 60 s" >&2
  kill -KILL "$pid" 2>/dev/null
  wait "$pid"
  exit 124
fi
sleep 0.5
kill -TERM "$pid" 2>/dev/null
(sleep 10 && kill -KILL "$pid" 2>/dev/null) &
killer=$!
wait "$pid"
status=$?
kill "$killer" 2>/dev/null
wait "$killer" 2>/dev/null
exit "$status"
