# Builds the README's own example as it stands: every fenced block after a
# "<!-- readme-example: FILE -->" line is written to FILE, the project is
# installed from BUILD_DIR into a fresh prefix, the example is configured
# with CMAKE_PREFIX_PATH set to it, built, and run headless for a moment.
# The program blocks in its message loop; SIGTERM is the session's quit
# request, so it must then end by itself with exit code 0.
cmake_minimum_required(VERSION 3.20)
include(${CMAKE_CURRENT_LIST_DIR}/../ScriptSteps.cmake)
require(README BUILD_DIR WORK_DIR)

file(REMOVE_RECURSE ${WORK_DIR})
set(source ${WORK_DIR}/src)
file(MAKE_DIRECTORY ${source})

extract_blocks(${README} readme-example ${source} files main.cpp CMakeLists.txt)

set(prefix ${WORK_DIR}/prefix)
install_to(${BUILD_DIR} ${prefix})
run(${CMAKE_COMMAND} -S ${source} -B ${WORK_DIR}/build -DCMAKE_PREFIX_PATH=${prefix}
    "-DCMAKE_EXE_LINKER_FLAGS=${LINK_FLAGS}")
run(${CMAKE_COMMAND} --build ${WORK_DIR}/build)

set(ENV{SDL_VIDEODRIVER} offscreen)
execute_process(COMMAND ${RUN_UNTIL_QUIT} ${WORK_DIR}/build/my-viewer
                RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "my-viewer ended with ${rc} after SIGTERM, expected 0")
endif()

# Without a display it says so and fails, as the demo does.
unset(ENV{SDL_VIDEODRIVER})
unset(ENV{DISPLAY})
unset(ENV{WAYLAND_DISPLAY})
execute_process(COMMAND ${WORK_DIR}/build/my-viewer RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 1 OR NOT err MATCHES "^my-viewer: no display")
  message(FATAL_ERROR "without a display my-viewer ended with ${rc} and said '${err}'")
endif()
