# SPDX-License-Identifier: MIT
# The Debian packages: `cpack -G DEB` (or the `package` target) in the build tree writes
# korvane_<version>_<arch>.deb and, beside it, python3-korvane_<version>_<arch>.deb (the Python
# package, for the release's own python3), installable with `apt-get install ./korvane_*.deb`.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME korvane)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Korvane developers")
set(CPACK_PACKAGE_CONTACT "${KORVANE_CONTACT}")
# Each package's description starts with its summary line (CPACK_PACKAGE_DESCRIPTION_SUMMARY,
# left to CPack, would be put before every package's).
set(korvane_package_summary "firmware downloader for microcontrollers with a serial boot loader")
# Debian wants the long description in lines of under 80 characters.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "Korvane writes a firmware image, a raw .bin file of 1 to 5120 bytes, into a"
  "microcontroller through the chip's serial boot loader at 19200 baud 8N1, from"
  "a small window with Chinese texts."
  "korvane-cli does the same from a terminal, a Makefile or a production line:"
  "raw or Intel HEX images, many boards at once, exit codes and JSON for scripts."
  "The package also holds korvane-devsim, a simulator of the boot loader on a"
  "pseudo-terminal, for trying the programs without hardware.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES TRUE)
# Stripping as dh_strip does: plain strip keeps the compiler's .comment and the .note section,
# which a Debian package leaves out. Runs after the programs are installed, on a stripping
# install only (the package's, or cmake --install --strip).
function(korvane_strip_as_debian component)
  install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
      foreach(file ${ARGN})
        execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment
                                --remove-section=.note
                                \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/\${file}\"
                        COMMAND_ERROR_IS_FATAL ANY)
      endforeach()
    endif()" COMPONENT ${component})
endfunction()
korvane_strip_as_debian(korvane ${CMAKE_INSTALL_BINDIR}/$<TARGET_FILE_NAME:korvane>
  ${CMAKE_INSTALL_BINDIR}/$<TARGET_FILE_NAME:korvane-cli>
  ${CMAKE_INSTALL_BINDIR}/$<TARGET_FILE_NAME:korvane-devsim>)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION TRUE)

# What the programs load at run time without linking it: Qt's display plugins (X11), its
# Chinese texts for the framework's buttons and dialogs, and a font with the CJK glyphs.
set(korvane_runtime_depends qt6-qpa-plugins qt6-translations-l10n fonts-wqy-microhei)
# The linked libraries and their lowest versions come from dpkg-shlibdeps (package dpkg-dev);
# without it they are named by hand.
find_program(KORVANE_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(KORVANE_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  message(STATUS "dpkg-shlibdeps not found: the Debian package names its libraries by hand")
  list(PREPEND korvane_runtime_depends libqt6widgets6 libqt6gui6 libqt6core6 libstdc++6 libc6)
endif()
list(JOIN korvane_runtime_depends ", " CPACK_DEBIAN_KORVANE_PACKAGE_DEPENDS)

# One package a component: korvane, and python3-korvane when the Python package is built.
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL korvane)
set(CPACK_DEBIAN_KORVANE_PACKAGE_NAME korvane)
set(CPACK_DEBIAN_KORVANE_DESCRIPTION
    "${korvane_package_summary}\n${CPACK_PACKAGE_DESCRIPTION}")
if(TARGET korvane_python)
  include(${CMAKE_CURRENT_LIST_DIR}/python_package.cmake)
endif()

# A source package of the tree would sweep up every build directory.
set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git/" "/build[^/]*/" "/out/")

include(CPack)
