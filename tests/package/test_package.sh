#!/usr/bin/env bash
# The Debian packages as a packager and a user meet them: scripts/package
# builds both; lintian finds no error or warning in either except the
# placeholder maintainer's address (bogus-mail-host); each holds what it
# should, depends on what it needs and carries the copyright and changelog;
# the program is stripped and hardened; the desktop entry and AppStream
# metadata validate; the program, unpacked into a scratch root, answers
# --version and opens its window under Xvfb with the desktop's class; and a
# viewer builds against the unpacked development package, with CMake and
# with pkg-config, and runs headless. A maintainer given to scripts/package
# ends up in both packages.
#
#   test_package.sh SOURCE-DIR WORK-DIR VERSION
source "$(dirname "${BASH_SOURCE[0]}")/../e2e/e2e-lib.sh"

readonly SOURCE_DIR=${1:?usage: test_package.sh SOURCE-DIR WORK-DIR VERSION}
readonly WORK_DIR=${2:?usage: test_package.sh SOURCE-DIR WORK-DIR VERSION}
readonly VERSION=${3:?usage: test_package.sh SOURCE-DIR WORK-DIR VERSION}
readonly APP_ID=org.ostrel.Demo
readonly ACCEPTED_TAGS=bogus-mail-host

e2e_require_tools dpkg-deb dpkg-architecture dpkg-parsechangelog lintian readelf \
  desktop-file-validate appstreamcli pkg-config g++ cmake
arch=$(dpkg-architecture -qDEB_HOST_ARCH)
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
build_dir="$WORK_DIR/build"
program_deb="$build_dir/ostrel_${VERSION}_${arch}.deb"
dev_deb="$build_dir/libostrel-dev_${VERSION}_${arch}.deb"
root="$WORK_DIR/root"

build_packages() {
  rm -f "$build_dir"/*.deb
  "$SOURCE_DIR/scripts/package" "$build_dir" >"$E2E_TMP/package.log" 2>&1 ||
    e2e_fail "scripts/package failed: $(tail -n 30 "$E2E_TMP/package.log")"
  [[ -f $program_deb && -f $dev_deb ]] ||
    e2e_fail "expected $program_deb and $dev_deb, found: $(ls "$build_dir"/*.deb 2>&1)"
}

check_lintian() {
  local output status=0
  output=$(lintian --no-cfg --info --fail-on error,warning --suppress-tags "$ACCEPTED_TAGS" \
    "$program_deb" "$dev_deb" 2>&1) || status=$?
  printf '%s\n' "$output" >&2
  (( status == 0 )) || e2e_fail "lintian reports errors or warnings (exit code $status)"
  e2e_log "lintian: no errors or warnings besides $ACCEPTED_TAGS"
}

# Prints the package's files (not directories), one path a line, sorted,
# after checking that root owns everything.
package_files() {
  local listing
  listing=$(dpkg-deb -c "$1") || e2e_fail "dpkg-deb -c $1 failed"
  awk '$2 != "root/root" { print "not owned by root: " $6; bad = 1 } END { exit bad }' \
    <<<"$listing" >&2 || e2e_fail "$1 holds files not owned by root"
  awk '$6 !~ /\/$/ { sub(/^\.\//, "", $6); print $6 }' <<<"$listing" | sort
}

check_program_contents() {
  local expected got
  expected=$(sort <<EOF_LIST
usr/bin/ostrel-demo
usr/share/applications/$APP_ID.desktop
usr/share/doc/ostrel/changelog.gz
usr/share/doc/ostrel/copyright
usr/share/icons/hicolor/scalable/apps/$APP_ID.svg
usr/share/man/man1/ostrel-demo.1.gz
usr/share/metainfo/$APP_ID.metainfo.xml
EOF_LIST
)
  got=$(package_files "$program_deb")
  [[ $got == "$expected" ]] ||
    e2e_fail "ostrel holds other files than expected:$(diff <(echo "$expected") <(echo "$got"))"
  e2e_log "ostrel: $(wc -l <<<"$got") files as expected"
}

# The development package holds the headers, the libraries, the CMake
# package and the .pc file in the multiarch directory, its documentation
# (with the HTML reference and guide, and their diagrams), and nothing
# outside those places.
check_dev_contents() {
  local got header required missing=() stray
  got=$(package_files "$dev_deb")
  required=(
    "usr/lib/$multiarch/libostrel_platform.a"
    "usr/lib/$multiarch/libostrel_framework.a"
    "usr/lib/$multiarch/libostrel_bezier.a"
    "usr/lib/$multiarch/cmake/Ostrel/OstrelConfig.cmake"
    "usr/lib/$multiarch/cmake/Ostrel/OstrelConfigVersion.cmake"
    "usr/lib/$multiarch/cmake/Ostrel/OstrelTargets.cmake"
    "usr/lib/$multiarch/pkgconfig/ostrel.pc"
    "usr/lib/$multiarch/libostrel_testing.a"
    "usr/lib/$multiarch/cmake/Ostrel/OstrelTesting.cmake"
    "usr/lib/$multiarch/pkgconfig/ostrel-testing.pc"
    usr/share/doc/libostrel-dev/testing-kit.md.gz
    "usr/lib/$multiarch/libostrel_imgui.a"
    "usr/lib/$multiarch/pkgconfig/ostrel-imgui.pc"
    usr/include/ostrel/OstrelImGui.h
    usr/include/ostrel/OstrelOverlay.h
    usr/share/doc/libostrel-dev/examples/panel-viewer/test_panel_viewer.cpp
    usr/share/doc/libostrel-dev/examples/twin-viewers/test_twin_viewers.cpp
    usr/share/doc/libostrel-dev/examples/twin-viewers/baselines/wire-axes.png
    usr/share/doc/libostrel-dev/changelog.gz
    usr/share/doc/libostrel-dev/copyright
    usr/share/doc/libostrel-dev/html/index.html
    usr/share/doc/libostrel-dev/html/classTOstrel.html
    usr/share/doc/libostrel-dev/html/frame-order.svg
    usr/share/doc/libostrel-dev/html/input-path.svg
  )
  # The framework's installed headers, from its folders, flat beside the
  # others, as a viewer includes them.
  for header in "$SOURCE_DIR"/platform/include/*.h "$SOURCE_DIR/framework/form/Ostrel.h" \
                "$SOURCE_DIR/framework/pictures/OstrelImage.h" "$SOURCE_DIR/framework/overlay/OstrelOverlay.h" \
                "$SOURCE_DIR/framework/program/OstrelOptions.h" "$SOURCE_DIR/framework/program/OstrelRun.h" \
                "$SOURCE_DIR/bezier/Bezier.h" "$SOURCE_DIR"/testing/OstrelTesting*.h; do
    required+=("usr/include/ostrel/${header##*/}")
  done
  for file in "${required[@]}"; do
    grep -qxF "$file" <<<"$got" || missing+=("$file")
  done
  (( ${#missing[@]} == 0 )) || e2e_fail "libostrel-dev lacks: ${missing[*]}"
  stray=$(grep -vE "^(usr/include/ostrel/[^/]+\.h|usr/lib/$multiarch/|usr/share/doc/libostrel-dev/)" <<<"$got" || true)
  [[ -z $stray ]] || e2e_fail "libostrel-dev holds files outside its places: $stray"
  e2e_log "libostrel-dev: $(wc -l <<<"$got") files, the ${#required[@]} required ones among them"
}

# depends_on DEB PACKAGE...: each PACKAGE is named in DEB's Depends (as a
# package or as one of alternatives).
depends_on() {
  local deb=$1 depends names pkg
  shift
  depends=$(dpkg-deb -f "$deb" Depends)
  names=$(tr ',|' '\n' <<<"$depends" | awk '{ print $1 }')
  for pkg in "$@"; do
    grep -qxF "$pkg" <<<"$names" || e2e_fail "${deb##*/} does not depend on $pkg (Depends: $depends)"
  done
  e2e_log "${deb##*/} Depends: $depends"
}

check_fields() {
  # Computed by dpkg-shlibdeps, and loaded at run time (GL for X11 and
  # Wayland, the message boxes' font).
  depends_on "$program_deb" libc6 libstdc++6 libgcc-s1 libsdl2-2.0-0 libsdl2-ttf-2.0-0 libfontconfig1 libpng16-16 \
    libopengl0 libglu1-mesa libgl1 libegl1 fonts-dejavu-core
  depends_on "$dev_deb" libsdl2-dev libsdl2-ttf-dev libfontconfig-dev libpng-dev zlib1g-dev libgl-dev libglu1-mesa-dev
  # ImGui only for the viewers that link Ostrel::imgui.
  [[ $(dpkg-deb -f "$dev_deb" Recommends) == *libimgui-dev* ]] ||
    e2e_fail "libostrel-dev does not recommend libimgui-dev"
  local deb
  for deb in "$program_deb" "$dev_deb"; do
    [[ $(dpkg-deb -f "$deb" Version) == "$VERSION" ]] || e2e_fail "${deb##*/}: version is not $VERSION"
    (( $(dpkg-deb -f "$deb" Description | wc -l) > 3 )) ||
      e2e_fail "${deb##*/} has no long description"
  done
}

check_changelog() {
  local pkg version
  for pkg in ostrel libostrel-dev; do
    version=$(gzip -dc "$root/usr/share/doc/$pkg/changelog.gz" | dpkg-parsechangelog -l - -S Version) ||
      e2e_fail "the changelog of $pkg does not parse"
    [[ $version == "$VERSION" ]] || e2e_fail "the changelog of $pkg is for $version, not $VERSION"
    cmp -s "$root/usr/share/doc/$pkg/copyright" "$SOURCE_DIR/share/debian/copyright" ||
      e2e_fail "the copyright file of $pkg is not share/debian/copyright"
  done
}

# The program is stripped and built with the distribution's hardening:
# PIE, full RELRO (relro and now), the stack protector and fortified calls.
check_binary() {
  local binary="$root/usr/bin/ostrel-demo" sections dynamic headers symbols archive
  sections=$(LC_ALL=C readelf -SW "$binary")
  dynamic=$(LC_ALL=C readelf -dW "$binary")
  headers=$(LC_ALL=C readelf -lW "$binary")
  symbols=$(LC_ALL=C readelf --dyn-syms -W "$binary")
  ! grep -qE '\.symtab|\.debug_' <<<"$sections" || e2e_fail "ostrel-demo is not stripped"
  grep -q 'Position-Independent Executable' <<<"$headers" || e2e_fail "ostrel-demo is not PIE"
  grep -q GNU_RELRO <<<"$headers" || e2e_fail "ostrel-demo has no RELRO segment"
  grep -qE 'FLAGS.*\bNOW\b|BIND_NOW' <<<"$dynamic" || e2e_fail "ostrel-demo is not linked with -z now"
  grep -q __stack_chk_fail <<<"$symbols" || e2e_fail "ostrel-demo is built without the stack protector"
  grep -qE '__[a-z]+_chk\b' <<<"$(grep -v __stack_chk_fail <<<"$symbols")" ||
    e2e_fail "ostrel-demo calls no fortified function (_FORTIFY_SOURCE)"
  for archive in "$root/usr/lib/$multiarch"/*.a; do
    ! LC_ALL=C readelf -SW "$archive" | grep -q '\.debug_' ||
      e2e_fail "${archive##*/} keeps its debug information"
  done
  e2e_log "ostrel-demo: stripped, PIE, relro, now, stack protector, fortified"
}

check_desktop_files() {
  desktop-file-validate "$root/usr/share/applications/$APP_ID.desktop" ||
    e2e_fail "desktop-file-validate rejects $APP_ID.desktop"
  appstreamcli validate --no-net "$root/usr/share/metainfo/$APP_ID.metainfo.xml" >&2 ||
    e2e_fail "appstreamcli rejects $APP_ID.metainfo.xml"
  # The metadata, the desktop entry and its icon, as installed together.
  appstreamcli validate-tree --no-net "$root" >&2 || e2e_fail "appstreamcli rejects the installed tree"
}

check_version() {
  local out
  out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "$root/usr/bin/ostrel-demo" --version) ||
    e2e_fail "the packaged ostrel-demo --version failed"
  [[ $out == "ostrel-demo $VERSION"$'\n'"Ostrel $VERSION" ]] ||
    e2e_fail "the packaged ostrel-demo --version printed '$out'"
}

# The packaged program on a desktop: its window, with the class the desktop
# entry names, and Escape ends it with exit code 0.
check_window() {
  local class
  e2e_start_desktop
  e2e_start_app demo "$root/usr/bin/ostrel-demo"
  local pid=$E2E_PID
  e2e_wait_window "$pid" 30
  class=$(xprop -id "$E2E_WINDOW" -notype WM_CLASS)
  [[ $class == "WM_CLASS = \"$APP_ID\", \"$APP_ID\"" ]] || e2e_fail "window class is '$class'"
  grep -qxF "StartupWMClass=$APP_ID" "$root/usr/share/applications/$APP_ID.desktop" ||
    e2e_fail "the desktop entry does not name the window class $APP_ID"
  e2e_key "$E2E_WINDOW" Escape
  e2e_wait_exit "$pid" 15
  (( E2E_STATUS == 0 )) || e2e_fail "the packaged program exited with code $E2E_STATUS after Escape"
  e2e_log "the packaged program showed its window ($class) and closed on Escape"
}

# A viewer of its own against the unpacked development package: with the
# CMake package, and with the pkg-config file.
check_consumer() {
  local consumer="$SOURCE_DIR/tests/consumer" pc_dir="$root/usr/lib/$multiarch/pkgconfig" flags
  if ! cmake -S "$consumer" -B "$WORK_DIR/consumer-cmake" -DCMAKE_PREFIX_PATH="$root/usr" \
    >"$E2E_TMP/consumer-cmake.log" 2>&1 ||
    ! cmake --build "$WORK_DIR/consumer-cmake" >>"$E2E_TMP/consumer-cmake.log" 2>&1; then
    e2e_fail "the consumer does not build with the packaged CMake package"
  fi
  if ! SDL_VIDEODRIVER=offscreen "$WORK_DIR/consumer-cmake/consumer" --snapshot "$WORK_DIR/consumer-cmake.png" >&2 ||
    [[ ! -s $WORK_DIR/consumer-cmake.png ]]; then
    e2e_fail "the consumer built with the CMake package fails"
  fi
  flags=$(PKG_CONFIG_PATH="$pc_dir" pkg-config --cflags --libs ostrel) ||
    e2e_fail "pkg-config does not find ostrel in the package"
  # shellcheck disable=SC2086  # the flags are words
  g++ -std=c++20 -o "$WORK_DIR/consumer-pc" "$consumer/main.cpp" $flags 2>"$E2E_TMP/consumer-pc.log" ||
    e2e_fail "the consumer does not build with pkg-config's flags ($flags)"
  if ! SDL_VIDEODRIVER=offscreen "$WORK_DIR/consumer-pc" --snapshot "$WORK_DIR/consumer-pc.png" >&2 ||
    [[ ! -s $WORK_DIR/consumer-pc.png ]]; then
    e2e_fail "the consumer built with pkg-config fails"
  fi
  # A viewer without the panels needs nothing of ImGui; one with them gets it
  # through ostrel-imgui.
  [[ $flags != *imgui* ]] || e2e_fail "ostrel's flags name ImGui: $flags"
  flags=$(PKG_CONFIG_PATH="$pc_dir" pkg-config --cflags --libs ostrel-imgui) ||
    e2e_fail "pkg-config does not find ostrel-imgui in the package"
  [[ $flags == *-lostrel_imgui*-limgui* ]] || e2e_fail "ostrel-imgui's flags lack the libraries: $flags"
  e2e_log "a viewer builds and runs against the package, with CMake and with pkg-config"
}

check_maintainer() {
  local maintainer='Test Packager <packager@ostrel.invalid>' deb
  OSTREL_PACKAGE_MAINTAINER=$maintainer build_packages
  for deb in "$program_deb" "$dev_deb"; do
    [[ $(dpkg-deb -f "$deb" Maintainer) == "$maintainer" ]] ||
      e2e_fail "${deb##*/}: Maintainer is '$(dpkg-deb -f "$deb" Maintainer)', expected '$maintainer'"
  done
  e2e_log "the maintainer given reaches both packages"
}

rm -rf "$WORK_DIR"
mkdir -p "$WORK_DIR"
build_packages
check_lintian
check_program_contents
check_dev_contents
check_fields
dpkg-deb -x "$program_deb" "$root"
dpkg-deb -x "$dev_deb" "$root"
check_changelog
check_binary
check_desktop_files
check_version
check_window
check_consumer
check_maintainer
e2e_log "pass"
