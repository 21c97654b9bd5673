# Builds the guide's programs as they stand: every fenced block after a
# "<!-- guide-example: DIR/FILE -->" line of GUIDE (the guide and the
# other pages of docs/, a list) is written to DIR/FILE, the
# project is installed from BUILD_DIR into a fresh prefix, and each DIR is
# configured with CMAKE_PREFIX_PATH set to it, built, and its program (the
# add_executable of DIR/CMakeLists.txt) run headless for a moment: it
# blocks in its message loop, and SIGTERM, the session's quit request, must
# end it with exit code 0. They are built with the project's own warnings,
# as errors. PKG_CONFIG_DIR's main.cpp is built once more
# with pkg-config's flags, as the guide shows.
cmake_minimum_required(VERSION 3.20)
include(${CMAKE_CURRENT_LIST_DIR}/../ScriptSteps.cmake)
require(GUIDE BUILD_DIR WORK_DIR CXX LIBDIR PKG_CONFIG_DIR)

file(REMOVE_RECURSE ${WORK_DIR})
set(source ${WORK_DIR}/src)

file(MAKE_DIRECTORY ${source})
set(names "")
foreach(document ${GUIDE})
  extract_blocks(${document} guide-example ${source} page_names)
  list(APPEND names ${page_names})
endforeach()
set(dirs "")
foreach(name ${names})
  if(NOT name MATCHES "^[A-Za-z0-9_-]+/[A-Za-z0-9_.-]+$")
    message(FATAL_ERROR "the guide's block '${name}' is not named DIR/FILE")
  endif()
  get_filename_component(dir ${name} DIRECTORY)
  list(APPEND dirs ${dir})
endforeach()
list(REMOVE_DUPLICATES dirs)
if(NOT PKG_CONFIG_DIR IN_LIST dirs)
  message(FATAL_ERROR "the guide has no example ${PKG_CONFIG_DIR}")
endif()
message(STATUS "guide examples: ${dirs}")

set(prefix ${WORK_DIR}/prefix)
install_to(${BUILD_DIR} ${prefix})

set(warnings -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wno-sign-conversion -Werror)
string(REPLACE ";" " " warning_flags "${warnings}")

set(ENV{SDL_VIDEODRIVER} offscreen)
include(${CMAKE_CURRENT_LIST_DIR}/GuideExample.cmake)

# Each example is configured, built and run on its own, all at once (the
# commands of one execute_process run side by side); each one's failure is
# its own message.
set(commands "")
foreach(dir ${dirs})
  foreach(required main.cpp CMakeLists.txt)
    if(NOT EXISTS ${source}/${dir}/${required})
      message(FATAL_ERROR "the guide's example ${dir} has no block marked ${dir}/${required}")
    endif()
  endforeach()
  list(APPEND commands COMMAND ${CMAKE_COMMAND} -DDIR=${dir} -DSOURCE=${source} -DWORK_DIR=${WORK_DIR}
       -DPREFIX=${prefix} "-DWARNING_FLAGS=${warning_flags}" "-DLINK_FLAGS=${LINK_FLAGS}"
       -P ${CMAKE_CURRENT_LIST_DIR}/GuideExample.cmake)
endforeach()
execute_process(${commands} RESULTS_VARIABLE results)
list(LENGTH dirs count)
math(EXPR last "${count} - 1")
foreach(i RANGE ${last})
  list(GET dirs ${i} dir)
  list(GET results ${i} result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "the guide's example ${dir} failed (${result}); its reason is above")
  endif()
endforeach()

# The same first program with the flags pkg-config gives.
pkg_config_flags(${prefix} ${LIBDIR} flags ostrel)
separate_arguments(link_flags UNIX_COMMAND "${LINK_FLAGS}")
run(${CXX} -std=c++20 ${warnings} -o ${WORK_DIR}/pkg-config-program ${source}/${PKG_CONFIG_DIR}/main.cpp ${flags}
    ${link_flags})
run_headless(${WORK_DIR}/pkg-config-program)
