# shellcheck shell=bash
# Sourced by scripts/test and scripts/fuzz: the settings of the sanitizers for
# every sanitized program those scripts run.
#
# Leaks are reported for our code only: the driver's, SDL's and D-Bus's own
# are suppressed (tests/lsan.supp).
#
# intercept_tls_get_addr=0: the sanitizer runtimes of g++ 12 and clang 14
# take a thread's dynamic TLS block that malloc happened to place 16 bytes
# past a page boundary for one with a pre-2.25 glibc header, and read its
# range from the two words before it. The leak check at exit then scans that
# bogus range and dies ("Tracer caught signal 11: ... LeakSanitizer has
# encountered a fatal error") after the program itself succeeded. The GL
# driver allocates such a block on the main thread, so any test could fail by
# the chance of how the allocations before it fell (one in 256 layouts of
# that block). Not intercepting drops only those blocks as separate roots;
# they are heap blocks themselves, checked like the rest.
sanitizer_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:strict_string_checks=1:intercept_tls_get_addr=0"
export LSAN_OPTIONS="suppressions=$sanitizer_root/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
unset sanitizer_root
