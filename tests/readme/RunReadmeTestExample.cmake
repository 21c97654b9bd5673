# Builds the README's viewer test ("Testing your viewer") as it stands and
# runs it the three ways a viewer's author does: every fenced block after a
# "<!-- readme-test-example: FILE -->" line is written to FILE, the project
# is installed from BUILD_DIR into a fresh prefix, the test is built against
# it and run by ctest
#   1. with OSTREL_UPDATE_BASELINES=1: passes and writes the baselines;
#   2. as it is: passes against them;
#   3. with one baseline replaced by another frame of the same size: fails,
#      naming the three files and leaving <name>.diff.png; with a baseline
#      that is not a PNG: fails with that reason, no crash.
# Then the same test built with the installed pkg-config modules passes,
# and the installed twin-viewers example's own tests pass against their
# installed baselines.
cmake_minimum_required(VERSION 3.20)
include(${CMAKE_CURRENT_LIST_DIR}/../ScriptSteps.cmake)
require(README BUILD_DIR WORK_DIR CXX LIBDIR EXAMPLES_DIR)

file(REMOVE_RECURSE ${WORK_DIR})
set(source ${WORK_DIR}/src)
file(MAKE_DIRECTORY ${source})

extract_blocks(${README} readme-test-example ${source} files CMakeLists.txt test_my_viewer.cpp)

set(prefix ${WORK_DIR}/prefix)
set(build ${WORK_DIR}/build)
install_to(${BUILD_DIR} ${prefix})
run(${CMAKE_COMMAND} -S ${source} -B ${build} -DCMAKE_PREFIX_PATH=${prefix} "-DCMAKE_EXE_LINKER_FLAGS=${LINK_FLAGS}")
run(${CMAKE_COMMAND} --build ${build})

# ctest_in(DIR OUT-VAR RC-VAR): runs the tests of DIR, their output into
# OUT-VAR (and the log), the exit code into RC-VAR.
function(ctest_in dir out rc)
  execute_process(COMMAND ${CMAKE_CTEST_COMMAND} --test-dir ${dir} --verbose
                  OUTPUT_VARIABLE output ERROR_VARIABLE output RESULT_VARIABLE result)
  message("${output}")
  set(${out} "${output}" PARENT_SCOPE)
  set(${rc} ${result} PARENT_SCOPE)
endfunction()

message(STATUS "1. OSTREL_UPDATE_BASELINES=1 writes the baselines")
set(ENV{OSTREL_UPDATE_BASELINES} 1)
ctest_in(${build} output rc)
unset(ENV{OSTREL_UPDATE_BASELINES})
if(NOT rc EQUAL 0 OR NOT output MATCHES "wrote the frame as the baseline")
  message(FATAL_ERROR "the run with OSTREL_UPDATE_BASELINES=1 ended with ${rc} or did not say it wrote baselines")
endif()
foreach(name start dragged spun)
  if(NOT EXISTS ${source}/baselines/${name}.png)
    message(FATAL_ERROR "no baseline ${source}/baselines/${name}.png was written")
  endif()
endforeach()

message(STATUS "2. the test passes against its baselines")
ctest_in(${build} output rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the test failed against the baselines it wrote (${rc})")
endif()

message(STATUS "3. a baseline altered on purpose fails the test and leaves its files")
set(out ${build}/ostrel-test-output/my-viewer)
file(COPY_FILE ${source}/baselines/start.png ${WORK_DIR}/start.png)
file(COPY_FILE ${source}/baselines/spun.png ${source}/baselines/start.png)
ctest_in(${build} output rc)
if(rc EQUAL 0)
  message(FATAL_ERROR "the test passed against a baseline of another frame")
endif()
foreach(suffix actual.png baseline.png diff.png)
  if(NOT EXISTS ${out}/start.${suffix} OR NOT output MATCHES "wrote ${out}/start.${suffix}")
    message(FATAL_ERROR "the failure did not write or name ${out}/start.${suffix}")
  endif()
endforeach()
file(WRITE ${source}/baselines/start.png "not a picture\n")
ctest_in(${build} output rc)
if(rc EQUAL 0 OR NOT output MATCHES "start.png is not a PNG file" OR output MATCHES "SEGFAULT|Child aborted|Exception")
  message(FATAL_ERROR "a baseline that is not a PNG did not fail with that reason")
endif()
file(COPY_FILE ${WORK_DIR}/start.png ${source}/baselines/start.png)
ctest_in(${build} output rc)
if(NOT rc EQUAL 0 OR EXISTS ${out}/start.diff.png)
  message(FATAL_ERROR "with its baseline back the test did not pass and clear its files (${rc})")
endif()

message(STATUS "the same test built with pkg-config (ostrel-testing, gtest_main)")
pkg_config_flags(${prefix} ${LIBDIR} flags ostrel-testing gtest_main)
separate_arguments(link_flags UNIX_COMMAND "${LINK_FLAGS}")
run(${CXX} -std=c++20 ${source}/test_my_viewer.cpp -o ${WORK_DIR}/pkg-config-tests ${flags} ${link_flags})
set(ENV{SDL_VIDEODRIVER} offscreen)
set(ENV{LIBGL_ALWAYS_SOFTWARE} 1)
set(ENV{GALLIUM_DRIVER} llvmpipe)
set(ENV{OSTREL_BASELINE_DIR} ${source}/baselines)
set(ENV{OSTREL_TEST_OUTPUT_DIR} ${WORK_DIR}/pkg-config-out)
run(${WORK_DIR}/pkg-config-tests)

message(STATUS "the installed twin-viewers example passes its own tests")
set(example ${prefix}/${EXAMPLES_DIR}/twin-viewers)
run(${CMAKE_COMMAND} -S ${example} -B ${WORK_DIR}/twin-viewers -DCMAKE_PREFIX_PATH=${prefix}
    "-DCMAKE_EXE_LINKER_FLAGS=${LINK_FLAGS}")
run(${CMAKE_COMMAND} --build ${WORK_DIR}/twin-viewers)
ctest_in(${WORK_DIR}/twin-viewers output rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the installed twin-viewers example failed its tests (${rc})")
endif()
