# Runs PROGRAM headless with PRELOAD (throw_in_loop) making an exception of
# kind KIND escape its message loop, and checks that the program shows it
# (without a display the box's text goes to stderr, after the program's
# title) and exits 1. EXPECTED is the text the box must show.
include(${CMAKE_CURRENT_LIST_DIR}/../ScriptSteps.cmake)
require(PROGRAM PRELOAD KIND EXPECTED)

set(asan "$ENV{ASAN_OPTIONS}")
if(asan)
  string(APPEND asan ":")
endif()
# The sanitizers' runtime must come first in the library list; the preload
# comes before it.
string(APPEND asan "verify_asan_link_order=0")
execute_process(COMMAND ${CMAKE_COMMAND} -E env SDL_VIDEODRIVER=offscreen LD_PRELOAD=${PRELOAD}
                        OSTREL_THROW=${KIND} ASAN_OPTIONS=${asan} ${PROGRAM}
                RESULT_VARIABLE rc ERROR_VARIABLE err TIMEOUT 60)
message(STATUS "stderr: ${err}")
if(NOT rc EQUAL 1)
  message(FATAL_ERROR "the program exited with '${rc}' after an exception (${KIND}), expected 1")
endif()
get_filename_component(name ${PROGRAM} NAME)
string(FIND "${err}" "${name}: ${EXPECTED}\n" at)
if(at EQUAL -1)
  message(FATAL_ERROR "the box did not show '${EXPECTED}'")
endif()
