# The public headers: what a viewer includes, installed in include/ostrel/.
# Every header installed through ostrel_install_headers is also an input of
# the reference documentation (docs/), which reads the list back from the
# global property OSTREL_PUBLIC_HEADERS (absolute paths, in call order).
function(ostrel_install_headers)
  install(FILES ${ARGN} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/ostrel)
  foreach(header ${ARGN})
    get_filename_component(path ${header} ABSOLUTE)
    set_property(GLOBAL APPEND PROPERTY OSTREL_PUBLIC_HEADERS ${path})
  endforeach()
endfunction()
