# Installs the project from BUILD_DIR into a fresh prefix in WORK_DIR and
# configures the header checks of SOURCE_DIR against it; HEADERS (comma
# separated) are the installed headers the test suite has a test for.
include(${CMAKE_CURRENT_LIST_DIR}/../ScriptSteps.cmake)
require(BUILD_DIR SOURCE_DIR WORK_DIR HEADERS)

file(REMOVE_RECURSE ${WORK_DIR})
set(prefix ${WORK_DIR}/prefix)
install_to(${BUILD_DIR} ${prefix})
run(${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${WORK_DIR}/build -DCMAKE_PREFIX_PATH=${prefix} -DHEADERS=${HEADERS})
