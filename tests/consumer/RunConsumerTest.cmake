# Builds the consumer three ways and runs each headless, then builds the
# installed example sources. The consumer is built against the project
# installed from BUILD_DIR into a fresh prefix (find_package with
# CMAKE_PREFIX_PATH), against the build tree itself (find_package with
# Ostrel_DIR), and with the installed pkg-config file. LINK_FLAGS (may be
# empty) go to the consumer's link.
include(${CMAKE_CURRENT_LIST_DIR}/../ScriptSteps.cmake)
require(BUILD_DIR SOURCE_DIR WORK_DIR CXX LIBDIR EXAMPLES_DIR)

# build_with_cmake NAME CMAKE-ARGS...: configures, builds and runs the
# consumer in WORK_DIR/NAME.
function(build_with_cmake name)
  run(${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${WORK_DIR}/${name} ${ARGN} "-DCMAKE_EXE_LINKER_FLAGS=${LINK_FLAGS}")
  run(${CMAKE_COMMAND} --build ${WORK_DIR}/${name})
  run(${WORK_DIR}/${name}/consumer)
endfunction()

file(REMOVE_RECURSE ${WORK_DIR})
set(prefix ${WORK_DIR}/prefix)
set(ENV{SDL_VIDEODRIVER} offscreen)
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
run(${WORK_DIR}/pkg-config/consumer)

message(STATUS "the installed example sources build against the installed prefix")
set(example ${prefix}/${EXAMPLES_DIR}/twin-viewers)
run(${CMAKE_COMMAND} -S ${example} -B ${WORK_DIR}/twin-viewers -DCMAKE_PREFIX_PATH=${prefix}
    "-DCMAKE_EXE_LINKER_FLAGS=${LINK_FLAGS}")
run(${CMAKE_COMMAND} --build ${WORK_DIR}/twin-viewers)
