# Runs PROGRAM (teardown.cpp) headless and checks that it exits 0 and that
# its three boxes reached stderr in order: the form's during Finalize, the
# one after it, the global's after main.
include(${CMAKE_CURRENT_LIST_DIR}/../ScriptSteps.cmake)
require(PROGRAM)

execute_process(COMMAND ${CMAKE_COMMAND} -E env SDL_VIDEODRIVER=offscreen ${PROGRAM}
                RESULT_VARIABLE rc ERROR_VARIABLE err TIMEOUT 60)
message(STATUS "stderr: ${err}")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the program exited with '${rc}'")
endif()
set(from 0)
foreach(box "box from a form's destructor" "box after Finalize" "box from a global's destructor")
  string(FIND "${err}" ": ${box}\n" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "no '${box}' on stderr")
  endif()
  if(at LESS from)
    message(FATAL_ERROR "'${box}' came out of order")
  endif()
  set(from ${at})
endforeach()
