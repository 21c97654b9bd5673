#!/usr/bin/env bash
# --help and --version answer on standard output and exit 0; any other
# argument prints the usage on standard error and exits 2. None of them
# opens a display: each case runs with no display at all (where opening one
# would fail with exit code 1) and with SDL's offscreen driver asked for
# (where a window, once open, would keep the program running).
#
#   test_command_line.sh PATH-TO-ostrel-demo
# OSTREL_EXPECTED_VERSION: the project's version, as CMake has it.
source "$(dirname "${BASH_SOURCE[0]}")/e2e-lib.sh"

readonly DEMO=${1:?usage: test_command_line.sh PATH-TO-ostrel-demo}
readonly VERSION=${OSTREL_EXPECTED_VERSION:?OSTREL_EXPECTED_VERSION not set}
readonly EXIT_SECONDS=10
readonly USAGE_START='Usage: ostrel-demo [--help | --version]'

runtime_dir="$E2E_TMP/runtime"
mkdir -m 700 "$runtime_dir"

# The environments: what the program may open.
environments=(no-display offscreen)
run_in() {
  case $1 in
    no-display) env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER XDG_RUNTIME_DIR="$runtime_dir" "${@:2}" ;;
    offscreen) env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=offscreen XDG_RUNTIME_DIR="$runtime_dir" "${@:2}" ;;
  esac
}

# run_case NAME ENVIRONMENT ARGUMENT...: runs the program; sets out, err and
# E2E_STATUS.
run_case() {
  local name=$1 environment=$2
  shift 2
  e2e_start_program "$name" run_in "$environment" "$DEMO" "$@"
  e2e_wait_exit "$E2E_PID" "$EXIT_SECONDS"
  out=$(<"$E2E_TMP/$name.stdout.log")
  err=$(<"$E2E_TMP/$name.stderr.log")
}

expect_status() {
  (( E2E_STATUS == $2 )) || e2e_fail "$1: exit code $E2E_STATUS, expected $2 (stderr: ${err:0:200})"
}

# The usage names the options, the controls and the environment read.
expect_usage() {
  local what=$1 text=$2 word
  [[ $text == "$USAGE_START"* ]] || e2e_fail "$what: does not start with the usage: '${text:0:200}'"
  for word in --help --version 'left drag' 'right drag' wheel 0-7 Enter F1 Esc \
              DISPLAY WAYLAND_DISPLAY SDL_VIDEODRIVER; do
    [[ $text == *"$word"* ]] || e2e_fail "$what: the usage does not mention '$word'"
  done
}

# Arguments that are not understood, one case a line.
bad_cases=(
  '--bogus'
  '-h'
  '-v'
  'help'
  ''
  '--help --version'
  '--version extra'
  '--HELP'
)

for environment in "${environments[@]}"; do
  run_case "help-$environment" "$environment" --help
  expect_status "--help ($environment)" 0
  expect_usage "--help ($environment)" "$out"
  [[ -z $err ]] || e2e_fail "--help ($environment) wrote on standard error: $err"

  run_case "version-$environment" "$environment" --version
  expect_status "--version ($environment)" 0
  [[ $out == "ostrel-demo $VERSION" ]] ||
    e2e_fail "--version ($environment) printed '$out', expected 'ostrel-demo $VERSION'"
  [[ -z $err ]] || e2e_fail "--version ($environment) wrote on standard error: $err"

  for i in "${!bad_cases[@]}"; do
    read -ra args <<<"${bad_cases[i]}"
    (( ${#args[@]} > 0 )) || args=('')
    what="'${bad_cases[i]}' ($environment)"
    run_case "bad-$i-$environment" "$environment" "${args[@]}"
    expect_status "$what" 2
    [[ -z $out ]] || e2e_fail "$what wrote on standard output: ${out:0:200}"
    [[ $err == "ostrel-demo: unrecognised argument '"* ]] ||
      e2e_fail "$what: standard error does not start by naming the argument: '${err:0:200}'"
    expect_usage "$what" "${err#*$'\n'}"
  done
  e2e_log "$environment: --help, --version and ${#bad_cases[@]} bad arguments as expected"
done
e2e_log "pass"
