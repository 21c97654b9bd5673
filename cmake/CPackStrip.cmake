# Run by cpack on the staged files before packaging (CPACK_PRE_BUILD_SCRIPTS),
# after CPACK_STRIP_FILES has stripped the programs: finishes the stripping
# the way Debian does. Programs lose the compiler's .comment and .note
# sections; static libraries lose their debug information (their symbol
# tables stay, programs link against them).
function(strip_file file)
  execute_process(COMMAND ${CPACK_OSTREL_STRIP} ${ARGN} ${file} RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "cannot strip ${file}")
  endif()
endfunction()

file(GLOB_RECURSE programs "${CPACK_TEMPORARY_DIRECTORY}/*/usr/bin/*")
foreach(program ${programs})
  strip_file(${program} --remove-section=.comment --remove-section=.note)
endforeach()
file(GLOB_RECURSE archives "${CPACK_TEMPORARY_DIRECTORY}/*.a")
foreach(archive ${archives})
  strip_file(${archive} --strip-debug --remove-section=.comment --remove-section=.note
             --enable-deterministic-archives)
endforeach()
