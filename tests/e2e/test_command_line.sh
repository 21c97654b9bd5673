#!/usr/bin/env bash
# --help and --version answer on standard output and exit 0 (--version with
# the program's version and the framework's); any other
# argument, and a bad value of --view, --size or --snapshot, prints the
# reason (in the demo's Polish) and a line that points at --help on
# standard error, exits 2 and writes nothing. None
# of them opens a display: each case runs with no display at all (where
# opening one would fail with exit code 1) and with SDL's offscreen driver
# asked for (where a window, once open, would keep the program running).
# On the offscreen driver --snapshot writes the first frame at --size and
# exits 0 with no input.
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
  for word in --help --version --view --size --snapshot 'left drag' 'right drag' wheel 0-7 Enter F1 Esc \
              Ctrl+S Ctrl+C Ctrl+V Home DISPLAY WAYLAND_DISPLAY SDL_VIDEODRIVER XDG_CONFIG_HOME; do
    [[ $text == *"$word"* ]] || e2e_fail "$what: the usage does not mention '$word'"
  done
}

# A refusal: the reason on one line, then the one that points at --help
# (in the demo's Polish), not the whole usage.
expect_hint() {
  local what=$1 text=$2
  [[ $text == *$'\n''ostrel-demo --help wymienia opcje.' ]] || e2e_fail "$what: no pointer at --help: '${text:0:300}'"
  local first=${text%%$'\n'*}
  [[ ${text#"$first"$'\n'} == 'ostrel-demo --help wymienia opcje.' ]] ||
    e2e_fail "$what: more than the reason and the pointer at --help: '${text:0:300}'"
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

# A pipe with nothing behind it: refused at once, never waited on.
fifo="$E2E_TMP/pipe.png"
mkfifo "$fifo"

# Bad option values (arguments separated by |) and how the reason starts.
bad_values=(
  '--view'
  '--view|nonsense'
  '--view|ostrel-view/2 r=10 phi=0 theta=0 x=0 y=0'
  '--view|ostrel-view/1 r=10 phi=0 theta=0 x=0'
  '--view|ostrel-view/1 r=nan phi=0 theta=0 x=0 y=0'
  '--view|/nonexistent/view.png'
  '--view|/etc/hostname'
  "--view|$fifo"
  '--view|ostrel-view/1 r=0 phi=0 theta=0 x=0 y=0'
  '--size'
  '--size|10'
  '--size|0x10'
  '--size|10x'
  '--size|99999x10'
  '--size|-5x5'
  '--size|10x10|--size|20x20'
  '--view|ostrel-view/1 r=1 phi=0 theta=0 x=0 y=0|--view|ostrel-view/1 r=1 phi=0 theta=0 x=0 y=0'
  '--snapshot|b.png'
  '--size|10x10|extra'
)
bad_value_errors=(
  '--view wymaga wartości'
  'zła wartość --view „nonsense”: '
  'zła wartość --view „ostrel-view/2 r=10 phi=0 theta=0 x=0 y=0”: Nieobsługiwana wersja widoku'
  'zła wartość --view „ostrel-view/1 r=10 phi=0 theta=0 x=0”: W widoku brak pola y='
  'zła wartość --view „ostrel-view/1 r=nan phi=0 theta=0 x=0 y=0”: Wartość pola r= nie jest liczbą skończoną'
  'zła wartość --view „/nonexistent/view.png”: Nie można otworzyć pliku'
  'zła wartość --view „/etc/hostname”: To nie jest plik PNG'
  'zła wartość --view „'"$fifo"'”: Nie można otworzyć pliku (not a regular file)'
  'zła wartość --view „ostrel-view/1 r=0 phi=0 theta=0 x=0 y=0”: Wartość pola r= nie jest dodatnia'
  '--size wymaga wartości'
  'zła wartość --size „10”'
  'zła wartość --size „0x10”'
  'zła wartość --size „10x”'
  'zła wartość --size „99999x10”'
  'zła wartość --size „-5x5”'
  '--size podano dwa razy'
  '--view podano dwa razy'
  '--snapshot podano dwa razy'
  'nieznany argument „extra”'
)

for environment in "${environments[@]}"; do
  run_case "help-$environment" "$environment" --help
  expect_status "--help ($environment)" 0
  expect_usage "--help ($environment)" "$out"
  [[ -z $err ]] || e2e_fail "--help ($environment) wrote on standard error: $err"

  run_case "version-$environment" "$environment" --version
  expect_status "--version ($environment)" 0
  # The program's name and version, then the framework's.
  [[ $out == "ostrel-demo $VERSION"$'\n'"Ostrel $VERSION" ]] ||
    e2e_fail "--version ($environment) printed '$out', expected 'ostrel-demo $VERSION' and 'Ostrel $VERSION'"
  [[ -z $err ]] || e2e_fail "--version ($environment) wrote on standard error: $err"

  for i in "${!bad_cases[@]}"; do
    read -ra args <<<"${bad_cases[i]}"
    (( ${#args[@]} > 0 )) || args=('')
    what="'${bad_cases[i]}' ($environment)"
    run_case "bad-$i-$environment" "$environment" "${args[@]}"
    expect_status "$what" 2
    [[ -z $out ]] || e2e_fail "$what wrote on standard output: ${out:0:200}"
    [[ $err == "ostrel-demo: nieznany argument „"* ]] ||
      e2e_fail "$what: standard error does not start by naming the argument: '${err:0:200}'"
    expect_hint "$what" "$err"
  done
  e2e_log "$environment: --help, --version and ${#bad_cases[@]} bad arguments as expected"

  for i in "${!bad_values[@]}"; do
    IFS='|' read -ra args <<<"${bad_values[i]}"
    expected=${bad_value_errors[i]}
    shot="$E2E_TMP/bad-value-$i-$environment.png"
    what="'${bad_values[i]}' ($environment)"
    run_case "bad-value-$i-$environment" "$environment" --snapshot "$shot" "${args[@]}"
    expect_status "$what" 2
    [[ -z $out ]] || e2e_fail "$what wrote on standard output: ${out:0:200}"
    [[ $err == "ostrel-demo: $expected"* ]] ||
      e2e_fail "$what: standard error does not start with 'ostrel-demo: $expected': '${err:0:200}'"
    expect_hint "$what" "$err"
    [[ ! -e $shot ]] || e2e_fail "$what wrote $shot"
  done
  e2e_log "$environment: ${#bad_values[@]} bad option values refused, nothing written"
done

# --snapshot on the offscreen driver: the picture at --size, at once.
for view in '' 'ostrel-view/1 r=6 phi=45 theta=30 x=0 y=0.5'; do
  shot="$E2E_TMP/snapshot${view:+-view}.png"
  args=(--size 64x48 --snapshot "$shot")
  [[ -z $view ]] || args+=(--view "$view")
  run_case "snapshot${view:+-view}" offscreen "${args[@]}"
  expect_status "--snapshot ${view:+with --view }on the offscreen driver" 0
  [[ -z $out && -z $err ]] || e2e_fail "--snapshot printed '${out:0:200}' '${err:0:200}'"
  [[ $(identify -format '%m %w %h' "$shot") == "PNG 64 48" ]] || e2e_fail "--snapshot wrote $(identify "$shot")"
  stored=$(identify -format '%[ostrel-view]' "$shot")
  [[ -z $view || $stored == "$view" ]] || e2e_fail "the snapshot keeps the view '$stored', not '$view'"
done
# A snapshot names its view for --view.
run_case snapshot-of-snapshot offscreen --view "$E2E_TMP/snapshot-view.png" --size 64x48 \
  --snapshot "$E2E_TMP/again.png"
expect_status "--view FILE.png" 0
e2e_images_differ "$E2E_TMP/snapshot-view.png" "$E2E_TMP/again.png" && e2e_fail "--view FILE.png gave another picture"
e2e_images_differ "$E2E_TMP/snapshot.png" "$E2E_TMP/again.png" || e2e_fail "--view changed nothing"
e2e_log "--snapshot wrote the frame at --size, with and without --view, and --view read a snapshot's view"
e2e_log "pass"
