# Builds the consumer three ways and runs each headless, then builds the
# installed example sources. The consumer is built against the project
# installed from BUILD_DIR into a fresh prefix (find_package with
# CMAKE_PREFIX_PATH), against the build tree itself (find_package with
# Ostrel_DIR), and with the installed pkg-config file. LINK_FLAGS (may be
# empty) go to the consumer's link. Each build writes its first frame with
# --snapshot and the red square must be at its centre; the installed one
# then answers every option RunViewer gives a viewer.
cmake_minimum_required(VERSION 3.20)
include(${CMAKE_CURRENT_LIST_DIR}/../ScriptSteps.cmake)
require(BUILD_DIR SOURCE_DIR WORK_DIR CXX LIBDIR EXAMPLES_DIR VERSION)

find_program(CONVERT convert REQUIRED)
find_program(IDENTIFY identify REQUIRED)

# consumer(PROGRAM ENV-ARGS... -- ARGS...): runs PROGRAM with cmake -E env's
# ENV-ARGS and the program's ARGS; sets rc, out and err.
function(consumer program)
  set(env "")
  set(args "")
  set(target env)
  foreach(arg ${ARGN})
    if(arg STREQUAL "--" AND target STREQUAL "env")
      set(target args)
    else()
      list(APPEND ${target} "${arg}")
    endif()
  endforeach()
  execute_process(COMMAND ${CMAKE_COMMAND} -E env ${env} ${program} ${args}
                  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE error TIMEOUT 60)
  set(rc "${result}" PARENT_SCOPE)
  set(out "${output}" PARENT_SCOPE)
  set(err "${error}" PARENT_SCOPE)
endfunction()

set(offscreen SDL_VIDEODRIVER=offscreen)
set(no_display --unset=SDL_VIDEODRIVER --unset=DISPLAY --unset=WAYLAND_DISPLAY)

# fail(WHAT): ends the script with WHAT and the last run's results.
function(fail what)
  message(FATAL_ERROR "${what}: exit code ${rc}\nstdout: ${out}\nstderr: ${err}")
endfunction()

# check_square(PROGRAM): its snapshot at 200x200 has the red square at the
# centre.
function(check_square program)
  set(shot ${WORK_DIR}/square.png)
  file(REMOVE ${shot})
  consumer(${program} ${offscreen} -- --size 200x200 --snapshot ${shot})
  if(NOT (rc EQUAL 0 AND EXISTS ${shot}))
    fail("--snapshot of ${program}")
  endif()
  execute_process(COMMAND ${CONVERT} ${shot} -format "%[fx:int(255*p{100,100}.r+0.5)] %[fx:int(255*p{100,100}.g+0.5)] %[fx:int(255*p{100,100}.b+0.5)]" info:
                  OUTPUT_VARIABLE pixel RESULT_VARIABLE result)
  message(STATUS "centre pixel of ${program}: ${pixel}")
  separate_arguments(pixel)
  list(GET pixel 0 red)
  list(GET pixel 1 green)
  list(GET pixel 2 blue)
  if(NOT result EQUAL 0 OR red LESS 200 OR green GREATER 50 OR blue GREATER 50)
    message(FATAL_ERROR "the centre of ${program}'s frame is not red: '${pixel}'")
  endif()
endfunction()

# build_with_cmake NAME CMAKE-ARGS...: configures and builds the consumer in
# WORK_DIR/NAME, and checks its frame.
function(build_with_cmake name)
  run(${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${WORK_DIR}/${name} ${ARGN} "-DCMAKE_EXE_LINKER_FLAGS=${LINK_FLAGS}")
  run(${CMAKE_COMMAND} --build ${WORK_DIR}/${name})
  check_square(${WORK_DIR}/${name}/consumer)
endfunction()

file(REMOVE_RECURSE ${WORK_DIR})
set(prefix ${WORK_DIR}/prefix)
install_to(${BUILD_DIR} ${prefix})

message(STATUS "find_package from the installed prefix")
build_with_cmake(installed -DCMAKE_PREFIX_PATH=${prefix})

message(STATUS "find_package from the build tree")
build_with_cmake(build-tree -DOstrel_DIR=${BUILD_DIR})

message(STATUS "pkg-config from the installed prefix")
pkg_config_flags(${prefix} ${LIBDIR} flags ostrel)
separate_arguments(link_flags UNIX_COMMAND "${LINK_FLAGS}")
file(MAKE_DIRECTORY ${WORK_DIR}/pkg-config)
run(${CXX} -std=c++20 ${SOURCE_DIR}/main.cpp -o ${WORK_DIR}/pkg-config/consumer ${flags} ${link_flags})
check_square(${WORK_DIR}/pkg-config/consumer)

message(STATUS "RunViewer's options, in the installed build")
set(program ${WORK_DIR}/installed/consumer)

consumer(${program} ${no_display} -- --help)
if(NOT (rc EQUAL 0 AND err STREQUAL "" AND out MATCHES "^Usage: consumer \\[--help \\| --version\\]\n"))
  fail("--help")
endif()
foreach(word "Shows a red square." "Square keys: none of its own." "left drag" "Enter" "F1" "Esc" "Ctrl+S" "Home"
             "--view TEXT" "--size WxH" "--snapshot FILE.png" "SDL_VIDEODRIVER" " [--dim] [red|green|blue]\n"
             "Options of consumer:\n  --dim                the square at half its brightness\n"
             "\n  Q        nothing at all\n")
  string(FIND "${out}" "${word}" at)
  if(NOT (NOT at EQUAL -1))
    fail("--help names '${word}'")
  endif()
endforeach()

consumer(${program} ${no_display} -- --version)
if(NOT (rc EQUAL 0 AND err STREQUAL "" AND out STREQUAL "consumer 2.5\nOstrel ${VERSION}\n"))
  fail("--version")
endif()

# Refused command lines, on no display and on the offscreen driver (where a
# window, once open, would keep the program running): exit 2, the reason
# and a line that points at --help on stderr (in English, the program's
# language), nothing on stdout, no file written.
set(shot ${WORK_DIR}/refused.png)
foreach(case "--bogus:unrecognised argument '--bogus'" "--help|--version:unrecognised argument '--version'"
             "green|blue:unexpected argument 'blue'" "--dim=1:--dim takes no value"
             "--size|0x10:bad --size '0x10'" "--view|nonsense:bad --view 'nonsense'"
             "--size:--size needs a value" "--size|8x8|--size|9x9:--size given twice"
             "--supersample|5:bad --supersample '5'" "--frames|3:--frames needs --record"
             "--spin|1:bad --spin '1'" "--record|${WORK_DIR}/frames-refused:--record and --snapshot cannot go together")
  string(FIND "${case}" ":" colon)
  string(SUBSTRING "${case}" 0 ${colon} args)
  math(EXPR colon "${colon} + 1")
  string(SUBSTRING "${case}" ${colon} -1 reason)
  string(REPLACE "|" ";" args "${args}")
  foreach(env offscreen no_display)
    if(args MATCHES "^--help")
      consumer(${program} ${${env}} -- ${args})
    else()
      consumer(${program} ${${env}} -- --snapshot ${shot} ${args})
    endif()
    string(FIND "${err}" "consumer: ${reason}" at)
    string(FIND "${err}" "\n" first_line_end)
    string(SUBSTRING "${err}" ${first_line_end} -1 hint)
    if(NOT (rc EQUAL 2 AND out STREQUAL "" AND at EQUAL 0 AND hint STREQUAL "\nconsumer --help lists the options.\n"
            AND NOT EXISTS ${shot}))
      fail("'${args}' (${env})")
    endif()
  endforeach()
endforeach()

# Its argument and its own option reach the viewer's constructor: a
# green square, and one at half the brightness.
foreach(case "green:0 255 0" "blue|--dim:0 0 128")
  string(REPLACE ":" ";" case "${case}")
  list(GET case 0 args)
  list(GET case 1 expected)
  string(REPLACE "|" ";" args "${args}")
  consumer(${program} ${offscreen} -- --size 200x200 --snapshot ${WORK_DIR}/own.png ${args})
  execute_process(COMMAND ${CONVERT} ${WORK_DIR}/own.png -format "%[fx:int(255*p{100,100}.r+0.5)] %[fx:int(255*p{100,100}.g+0.5)] %[fx:int(255*p{100,100}.b+0.5)]" info:
                  OUTPUT_VARIABLE pixel)
  if(NOT (rc EQUAL 0 AND pixel STREQUAL expected))
    fail("'${args}' drew the centre '${pixel}', expected '${expected}'")
  endif()
endforeach()

# No display: exit 1 with the reason, and no file.
consumer(${program} ${no_display} -- --snapshot ${shot})
if(NOT (rc EQUAL 1 AND err MATCHES "^consumer: no display" AND NOT EXISTS ${shot}))
  fail("no display")
endif()

# An exception from the viewer's Create: shown in the box (its text goes to
# stderr after the program's title where no box can be shown), exit 1.
consumer(${program} ${offscreen} CONSUMER_THROW=usterka -- --snapshot ${shot})
string(FIND "${err}" "consumer: usterka\n" at)
if(NOT (rc EQUAL 1 AND NOT at EQUAL -1 AND NOT EXISTS ${shot}))
  fail("an exception from Create")
endif()

# --snapshot headless, at --size and with --view, keeping that view; and
# --view of that snapshot gives the same picture.
set(view "ostrel-view/1 r=6 phi=45 theta=30 x=0 y=0.5")
consumer(${program} ${offscreen} -- --size 64x48 --view ${view} --snapshot ${WORK_DIR}/view.png)
if(NOT (rc EQUAL 0 AND out STREQUAL "" AND err STREQUAL ""))
  fail("--snapshot with --view")
endif()
execute_process(COMMAND ${IDENTIFY} -format "%m %w %h|%[ostrel-view]" ${WORK_DIR}/view.png OUTPUT_VARIABLE shape)
if(NOT (shape STREQUAL "PNG 64 48|${view}"))
  fail("the snapshot is a 64x48 PNG with the view (${shape})")
endif()
consumer(${program} ${offscreen} -- --view ${WORK_DIR}/view.png --size 64x48 --snapshot ${WORK_DIR}/again.png)
if(NOT (rc EQUAL 0))
  fail("--view FILE.png")
endif()
execute_process(COMMAND ${CONVERT} ${WORK_DIR}/view.png ${WORK_DIR}/again.png -metric AE -compare -format "%[distortion]" info:
                OUTPUT_VARIABLE differing)
if(NOT (differing STREQUAL "0"))
  fail("--view FILE.png gives the same picture (${differing} pixels differ)")
endif()

# --supersample: the same size, drawn larger and averaged.
consumer(${program} ${offscreen} -- --size 64x48 --supersample 2 --snapshot ${WORK_DIR}/supersampled.png)
execute_process(COMMAND ${IDENTIFY} -format "%m %w %h" ${WORK_DIR}/supersampled.png OUTPUT_VARIABLE shape)
if(NOT (rc EQUAL 0 AND shape STREQUAL "PNG 64 48"))
  fail("--supersample 2 (${shape})")
endif()

# --record with --frames and --spin: the frames of the spin, each another
# picture; a folder that is not empty is refused with nothing written.
set(frames ${WORK_DIR}/frames)
consumer(${program} ${offscreen} -- --size 32x24 --spin 300,200 --record ${frames} --frames 3)
file(GLOB written RELATIVE ${frames} ${frames}/*)
if(NOT (rc EQUAL 0 AND written STREQUAL "000001.png;000002.png;000003.png"))
  fail("--record ${frames} --frames 3 wrote '${written}'")
endif()
execute_process(COMMAND ${CONVERT} ${frames}/000001.png ${frames}/000002.png -metric AE -compare -format "%[distortion]" info:
                OUTPUT_VARIABLE differing)
if(differing STREQUAL "0")
  fail("--spin 300,200: the second frame of the recording is the first")
endif()
consumer(${program} ${offscreen} -- --size 32x24 --record ${frames} --frames 1)
file(GLOB again RELATIVE ${frames} ${frames}/*)
if(NOT (rc EQUAL 2 AND again STREQUAL written))
  fail("--record into a folder that is not empty")
endif()

# A snapshot that cannot be written: exit 1 with the path and the reason.
consumer(${program} ${offscreen} -- --snapshot ${WORK_DIR}/no/such/folder/x.png)
string(FIND "${err}" "consumer: ${WORK_DIR}/no/such/folder/x.png: " at)
if(NOT (rc EQUAL 1 AND at EQUAL 0))
  fail("an unwritable snapshot")
endif()

# With no option it runs its message loop until the session's quit request.
execute_process(COMMAND ${CMAKE_COMMAND} -E env ${offscreen} ${RUN_UNTIL_QUIT} ${program}
                RESULT_VARIABLE rc)
if(NOT (rc EQUAL 0))
  fail("the loop after SIGTERM")
endif()

message(STATUS "the installed example sources build against the installed prefix")
set(example ${prefix}/${EXAMPLES_DIR}/twin-viewers)
run(${CMAKE_COMMAND} -S ${example} -B ${WORK_DIR}/twin-viewers -DCMAKE_PREFIX_PATH=${prefix}
    "-DCMAKE_EXE_LINKER_FLAGS=${LINK_FLAGS}")
run(${CMAKE_COMMAND} --build ${WORK_DIR}/twin-viewers)
# The ImGui panel example, through Ostrel::imgui.
set(example ${prefix}/${EXAMPLES_DIR}/panel-viewer)
run(${CMAKE_COMMAND} -S ${example} -B ${WORK_DIR}/panel-viewer -DCMAKE_PREFIX_PATH=${prefix}
    "-DCMAKE_EXE_LINKER_FLAGS=${LINK_FLAGS}")
run(${CMAKE_COMMAND} --build ${WORK_DIR}/panel-viewer)
