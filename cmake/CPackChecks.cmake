# Read by cpack before each generator runs (CPACK_PROJECT_CONFIG_FILE).
if(CPACK_GENERATOR STREQUAL "DEB" AND NOT CPACK_OSTREL_CONFIGURED_PREFIX STREQUAL "/usr")
  message(FATAL_ERROR "Debian packages are made from a tree configured with "
                      "-DCMAKE_INSTALL_PREFIX=/usr (this one has ${CPACK_OSTREL_CONFIGURED_PREFIX}); "
                      "scripts/package makes such a tree")
endif()
