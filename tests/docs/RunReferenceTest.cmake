# The reference as a user's install has it: the project is installed from
# BUILD_DIR into a fresh prefix, the headers there are exactly the public
# headers the docs target reads (HEADERS), and doxygen, with DOXYFILE's
# settings over the installed headers, the guide and the other pages of
# docs/ (PAGES, a list; may be empty), finishes without a single warning
# (an undocumented name or parameter, a broken reference).
cmake_minimum_required(VERSION 3.20)
include(${CMAKE_CURRENT_LIST_DIR}/../ScriptSteps.cmake)
require(BUILD_DIR DOXYFILE DOXYGEN INCLUDEDIR HEADERS GUIDE WORK_DIR)

file(REMOVE_RECURSE ${WORK_DIR})
set(prefix ${WORK_DIR}/prefix)
install_to(${BUILD_DIR} ${prefix})

file(GLOB installed RELATIVE ${prefix}/${INCLUDEDIR} ${prefix}/${INCLUDEDIR}/*.h)
set(documented "")
foreach(header ${HEADERS})
  get_filename_component(name ${header} NAME)
  list(APPEND documented ${name})
endforeach()
list(SORT installed)
list(SORT documented)
if(NOT installed STREQUAL documented)
  message(FATAL_ERROR "the installed headers (${installed}) are not the reference's (${documented}): "
                      "install public headers with ostrel_install_headers")
endif()

set(inputs "\"${GUIDE}\"")
foreach(page ${PAGES})
  string(APPEND inputs " \"${page}\"")
endforeach()
foreach(name ${installed})
  string(APPEND inputs " \"${prefix}/${INCLUDEDIR}/${name}\"")
endforeach()
file(WRITE ${WORK_DIR}/Doxyfile "@INCLUDE = \"${DOXYFILE}\"\nINPUT = ${inputs}\n"
           "OUTPUT_DIRECTORY = \"${WORK_DIR}/out\"\nWARN_AS_ERROR = FAIL_ON_WARNINGS\n")
execute_process(COMMAND ${DOXYGEN} ${WORK_DIR}/Doxyfile WORKING_DIRECTORY ${WORK_DIR}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR NOT err STREQUAL "")
  message(FATAL_ERROR "doxygen ended with ${rc}:\n${err}")
endif()
if(NOT EXISTS ${WORK_DIR}/out/html/index.html)
  message(FATAL_ERROR "doxygen wrote no ${WORK_DIR}/out/html/index.html")
endif()
message(STATUS "the reference of ${installed} builds without a warning")
