# The testing kit's CMake side (find_package(Ostrel) includes it).
#
# ostrel_add_viewer_test(NAME name COMMAND target [args...] BASELINES dir
#                        [OUTPUT dir] [ENVIRONMENT VAR=value...])
#   Registers a test run by CTest with what a viewer test built on
#   Ostrel::testing needs: SDL's offscreen driver and Mesa's software
#   rasteriser (the same pixels on every machine and with no display), the
#   baseline folder (relative to the current source folder) and an output
#   folder for a failed comparison's files (default:
#   <current binary folder>/ostrel-test-output/<name>).
#   OSTREL_UPDATE_BASELINES=1 and OSTREL_TEST_DISPLAY=1 pass through from the
#   environment ctest runs in.
#
# ostrel_viewer_test_environment(VAR BASELINES dir [OUTPUT dir] [NAME name])
#   Sets VAR to that environment as a list, for tests registered otherwise
#   (set_tests_properties(... PROPERTIES ENVIRONMENT "${VAR}")).
#   gtest_discover_tests takes one variable in a property, not a list: give
#   it ENVIRONMENT OSTREL_BASELINE_DIR=dir alone. The kit's host then sets
#   the driver variables itself when it starts the application, and a
#   failed comparison writes to ostrel-test-output/ in the test's folder.

function(ostrel_viewer_test_environment var)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "BASELINES;OUTPUT;NAME" "")
  if(NOT arg_BASELINES)
    message(FATAL_ERROR "ostrel_viewer_test_environment: BASELINES dir is required")
  endif()
  if(NOT arg_NAME)
    set(arg_NAME tests)
  endif()
  get_filename_component(baselines "${arg_BASELINES}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
  if(arg_OUTPUT)
    get_filename_component(output "${arg_OUTPUT}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_BINARY_DIR}")
  else()
    set(output "${CMAKE_CURRENT_BINARY_DIR}/ostrel-test-output/${arg_NAME}")
  endif()
  # The offscreen driver gives a GL context with no display; Mesa's llvmpipe
  # draws it, whatever GPU the machine has (LIBGL_ALWAYS_SOFTWARE picks the
  # software path, GALLIUM_DRIVER the same rasteriser where softpipe would
  # be the other). No display variable reaches SDL, so a desktop's settings
  # change nothing.
  set(${var}
      "SDL_VIDEODRIVER=offscreen"
      "LIBGL_ALWAYS_SOFTWARE=1"
      "GALLIUM_DRIVER=llvmpipe"
      "OSTREL_BASELINE_DIR=${baselines}"
      "OSTREL_TEST_OUTPUT_DIR=${output}"
      PARENT_SCOPE)
endfunction()

function(ostrel_add_viewer_test)
  cmake_parse_arguments(PARSE_ARGV 0 arg "" "NAME;BASELINES;OUTPUT" "COMMAND;ENVIRONMENT")
  if(NOT arg_NAME OR NOT arg_COMMAND OR NOT arg_BASELINES)
    message(FATAL_ERROR "ostrel_add_viewer_test(NAME name COMMAND target [args...] BASELINES dir) needs all three")
  endif()
  set(output_args "")
  if(arg_OUTPUT)
    set(output_args OUTPUT "${arg_OUTPUT}")
  endif()
  ostrel_viewer_test_environment(environment BASELINES "${arg_BASELINES}" NAME "${arg_NAME}" ${output_args})
  list(APPEND environment ${arg_ENVIRONMENT})
  add_test(NAME ${arg_NAME} COMMAND ${arg_COMMAND})
  set_tests_properties(${arg_NAME} PROPERTIES ENVIRONMENT "${environment}")
endfunction()
