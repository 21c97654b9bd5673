# One program of the guide (RunGuideExamples.cmake): configured against the
# prefix, built with the warnings as errors, and run headless. Included for
# run_headless, or run with -P for the example DIR.
include(${CMAKE_CURRENT_LIST_DIR}/../ScriptSteps.cmake)

# run_headless(PROGRAM): runs PROGRAM until its loop runs, then asks it to end.
function(run_headless program)
  execute_process(COMMAND ${RUN_UNTIL_QUIT} ${program}
                  RESULT_VARIABLE rc ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${program} ended with ${rc} after SIGTERM, expected 0:\n${err}")
  endif()
endfunction()

if(DEFINED DIR)
  require(SOURCE WORK_DIR PREFIX WARNING_FLAGS)
  set(ENV{SDL_VIDEODRIVER} offscreen)
  file(STRINGS ${SOURCE}/${DIR}/CMakeLists.txt executable REGEX "^add_executable\\(")
  string(REGEX REPLACE "^add_executable\\(([^ )]+).*" "\\1" executable "${executable}")
  # The output of the steps goes to a log of the example's own, shown when
  # a step fails (the examples run side by side).
  set(log ${WORK_DIR}/${DIR}.log)
  foreach(step configure build)
    if(step STREQUAL "configure")
      set(command ${CMAKE_COMMAND} -S ${SOURCE}/${DIR} -B ${WORK_DIR}/build/${DIR} -DCMAKE_PREFIX_PATH=${PREFIX}
          "-DCMAKE_CXX_FLAGS=${WARNING_FLAGS}" "-DCMAKE_EXE_LINKER_FLAGS=${LINK_FLAGS}")
    else()
      set(command ${CMAKE_COMMAND} --build ${WORK_DIR}/build/${DIR})
    endif()
    execute_process(COMMAND ${command} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
    file(APPEND ${log} "${out}")
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "the guide's example ${DIR}: ${step} failed (${rc}):\n${out}")
    endif()
  endforeach()
  run_headless(${WORK_DIR}/build/${DIR}/${executable})
endif()
