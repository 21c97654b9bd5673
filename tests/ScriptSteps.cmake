# What the test scripts run with `cmake -P` share.

# Runs a program until its message loop is ready, then sends it the
# session's quit request (SIGTERM) and gives its exit status.
set(RUN_UNTIL_QUIT ${CMAKE_CURRENT_LIST_DIR}/run-until-quit.sh)

# require(VAR...): ends the script when a variable was not given with -D.
function(require)
  foreach(var ${ARGN})
    if(NOT DEFINED ${var})
      message(FATAL_ERROR "${var} not given")
    endif()
  endforeach()
endfunction()

# run(COMMAND...): runs a command and ends the script when it fails.
function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "failed (${rc}): ${ARGN}")
  endif()
endfunction()

# extract_blocks(DOCUMENT MARKER DESTINATION NAMES_VAR [REQUIRED...]):
# writes every fenced block that follows a "<!-- MARKER: NAME -->" line of
# DOCUMENT to DESTINATION/NAME, verbatim, and sets NAMES_VAR to the names in
# their order. A block without its closing fence, a name given twice, or a
# REQUIRED name with no block ends the script.
function(extract_blocks document marker destination names_var)
  file(READ ${document} text)
  set(marker "<!-- ${marker}: ")
  string(LENGTH "${marker}" marker_length)
  set(names "")
  while(TRUE)
    string(FIND "${text}" "${marker}" at)
    if(at EQUAL -1)
      break()
    endif()
    math(EXPR at "${at} + ${marker_length}")
    string(SUBSTRING "${text}" ${at} -1 text)
    string(FIND "${text}" " -->" end)
    string(SUBSTRING "${text}" 0 ${end} name)
    if(name STREQUAL "" OR IS_ABSOLUTE "${name}" OR name MATCHES "(^|/)\\.\\.(/|$)")
      message(FATAL_ERROR "${document}: '${name}' is no name for a file of its own")
    endif()
    # The block starts on the line after the opening fence ...
    string(FIND "${text}" "```" fence)
    string(SUBSTRING "${text}" ${fence} -1 text)
    string(FIND "${text}" "\n" eol)
    math(EXPR eol "${eol} + 1")
    string(SUBSTRING "${text}" ${eol} -1 text)
    # ... and ends before the closing one.
    string(FIND "${text}" "\n```" close)
    if(close EQUAL -1)
      message(FATAL_ERROR "${document}: the block ${name} has no closing fence")
    endif()
    if(name IN_LIST names)
      message(FATAL_ERROR "${document}: two blocks are marked ${name}")
    endif()
    math(EXPR close "${close} + 1")
    string(SUBSTRING "${text}" 0 ${close} block)
    string(SUBSTRING "${text}" ${close} -1 text)
    file(WRITE ${destination}/${name} "${block}")
    list(APPEND names ${name})
  endwhile()
  message(STATUS "${document}: ${marker} blocks: ${names}")
  foreach(required ${ARGN})
    if(NOT required IN_LIST names)
      message(FATAL_ERROR "${document}: no block marked ${marker}: ${required}")
    endif()
  endforeach()
  set(${names_var} ${names} PARENT_SCOPE)
endfunction()

# install_to(BUILD_DIR PREFIX): installs the build tree into PREFIX, quietly.
# Each test installs into a prefix of its own, so they run side by side (the
# build tree's install manifest, the one file they share, is never read).
function(install_to build_dir prefix)
  execute_process(COMMAND ${CMAKE_COMMAND} --install ${build_dir} --prefix ${prefix}
                  RESULT_VARIABLE rc OUTPUT_QUIET)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "installing ${build_dir} failed (${rc})")
  endif()
endfunction()

# pkg_config_flags(PREFIX LIBDIR FLAGS_VAR MODULE...): the compile and link
# flags of the modules installed in PREFIX, as a list.
function(pkg_config_flags prefix libdir flags_var)
  find_program(PKG_CONFIG pkg-config REQUIRED)
  set(ENV{PKG_CONFIG_PATH} ${prefix}/${libdir}/pkgconfig)
  execute_process(COMMAND ${PKG_CONFIG} --cflags --libs ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE flags
                  OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "pkg-config does not find ${ARGN} in ${prefix}")
  endif()
  separate_arguments(flags UNIX_COMMAND "${flags}")
  set(${flags_var} ${flags} PARENT_SCOPE)
endfunction()
