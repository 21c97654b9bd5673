# Debian packages, built by CPack from two install components:
#
#   program  ->  ostrel         the demo, its desktop entry, icon, AppStream
#                               metadata and manual page
#   dev      ->  libostrel-dev  headers, static libraries, CMake package and
#                               pkg-config file
#
# Each package carries the copyright file and the changelog in
# /usr/share/doc/<package>/. Packages come from a tree configured for them:
# prefix /usr at configure time (so GNUInstallDirs gives the multiarch
# libdir) and the distribution's hardening flags; scripts/package makes one
# and runs cpack in it.

set(OSTREL_PACKAGE_MAINTAINER "Ostrel packager <packager@localhost>" CACHE STRING
    "Maintainer of the Debian packages, as \"Name <address>\"")

# The pkg-config file finds the prefix from its own place, however deep the
# libdir is (lib/ or the multiarch lib/<triplet>/).
file(RELATIVE_PATH OSTREL_PC_PREFIX_FROM_PCFILEDIR ${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig
     ${CMAKE_INSTALL_PREFIX})
string(REGEX REPLACE "/$" "" OSTREL_PC_PREFIX_FROM_PCFILEDIR "${OSTREL_PC_PREFIX_FROM_PCFILEDIR}")

# Install rules that name no component belong to the development package.
set(CMAKE_INSTALL_DEFAULT_COMPONENT_NAME dev)

find_program(OSTREL_GZIP gzip REQUIRED)
# ostrel_gzip(IN OUT): builds OUT, IN compressed the way Debian wants its
# documentation: maximum compression, no file name or time stamp inside.
function(ostrel_gzip in out)
  get_filename_component(name ${out} NAME)
  add_custom_command(OUTPUT ${out}
                     COMMAND ${CMAKE_COMMAND} -E copy ${in} ${out}.tmp
                     COMMAND ${OSTREL_GZIP} -9nf ${out}.tmp
                     COMMAND ${CMAKE_COMMAND} -E rename ${out}.tmp.gz ${out}
                     DEPENDS ${in} VERBATIM)
  string(MAKE_C_IDENTIFIER "ostrel_gzip_${name}" target)
  add_custom_target(${target} ALL DEPENDS ${out})
endfunction()

# The copyright file and the changelog, in each package's doc directory.
ostrel_gzip(${PROJECT_SOURCE_DIR}/share/debian/changelog ${PROJECT_BINARY_DIR}/changelog.gz)
set(OSTREL_PACKAGE_program ostrel)
set(OSTREL_PACKAGE_dev libostrel-dev)
foreach(component program dev)
  install(FILES ${PROJECT_SOURCE_DIR}/share/debian/copyright ${PROJECT_BINARY_DIR}/changelog.gz
          DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${OSTREL_PACKAGE_${component}} COMPONENT ${component})
endforeach()

set(CPACK_PACKAGE_NAME ostrel)
set(CPACK_PACKAGE_VENDOR "the Ostrel developers")
set(CPACK_PACKAGE_CONTACT "${OSTREL_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_COMPONENTS_ALL program dev)
set(CPACK_DEB_COMPONENT_INSTALL ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${OSTREL_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)

# ostrel: the library dependencies of the binary are computed by
# dpkg-shlibdeps; what is loaded at run time is named here: the GL libraries
# SDL opens for X11 (GLX) and Wayland (EGL), and the message boxes' font.
set(CPACK_DEBIAN_PROGRAM_PACKAGE_NAME ostrel)
set(CPACK_DEBIAN_PROGRAM_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PROGRAM_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PROGRAM_PACKAGE_DEPENDS "libgl1, libegl1, fonts-dejavu-core")
set(CPACK_COMPONENT_PROGRAM_DESCRIPTION
    "OpenGL viewer of Bezier curves above a lit Bezier surface
ostrel-demo opens a window with a 3-D scene drawn with OpenGL: two Bezier
curves with their stippled control polygons above a lit Bezier surface,
turning on its own from the start. The mouse turns, pans and zooms the
scene, and a released turn keeps spinning; keys switch the lights,
antialiasing, blending, fog, a stationary room around the view and
texturing, and set the ambient light. The window texts are in Polish.
.
It is the demo of Ostrel, a small framework for OpenGL viewers over SDL2;
the framework itself is in the libostrel-dev package.")

# libostrel-dev: what a program built against the CMake package or the
# pkg-config file needs: the libraries' headers and the -dev packages they
# link against.
set(CPACK_DEBIAN_DEV_PACKAGE_NAME libostrel-dev)
set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEV_PACKAGE_DEPENDS "libsdl2-dev, libsdl2-ttf-dev, libfontconfig-dev, libpng-dev, zlib1g-dev, libgl-dev, libglu1-mesa-dev")
if(OSTREL_WITH_FFMPEG)
  string(APPEND CPACK_DEBIAN_DEV_PACKAGE_DEPENDS ", libavformat-dev, libavcodec-dev, libswscale-dev, libavutil-dev")
endif()
# Only a viewer with ImGui panels (Ostrel::imgui) needs ImGui.
set(CPACK_DEBIAN_DEV_PACKAGE_RECOMMENDS "libimgui-dev")
set(CPACK_COMPONENT_DEV_DESCRIPTION
    "framework for OpenGL viewers over SDL2 - development files
TOstrel is a form class that owns an OpenGL window and turns any form
derived from it into a 3-D viewer: perspective projection, lighting and fog,
a mouse camera with inertial spin, window-level keys and an about box. A
derived form only draws its scene. Bezier curves and surfaces are drawn by
a small companion library.
.
This package holds the headers, the static libraries, a CMake package
(find_package(Ostrel): Ostrel::framework, Ostrel::bezier) and a pkg-config
file (ostrel). It also holds a testing kit for viewers (Ostrel::testing,
pkg-config module ostrel-testing): a viewer hosted with no display, driven
by real input and a test clock, its frames compared with PNG baselines;
the CMake function ostrel_add_viewer_test registers such a test
(documented in testing-kit.md.gz), and Dear ImGui panels over a viewer
(Ostrel::imgui, pkg-config module ostrel-imgui; needs libimgui-dev).")

# Packages only from a tree configured with the /usr prefix: anywhere else
# the libdir would not be the multiarch one.
set(CPACK_OSTREL_CONFIGURED_PREFIX "${CMAKE_INSTALL_PREFIX}")
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/CPackChecks.cmake)
# The stripping finished as Debian does it (cmake/CPackStrip.cmake).
set(CPACK_OSTREL_STRIP "${CMAKE_STRIP}")
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/CPackStrip.cmake)

include(CPack)
