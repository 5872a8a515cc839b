# SPDX-License-Identifier: MIT
# The Windows installer, made by NSIS (Debian's nsis package) from korvane.exe and korvane-cli.exe:
# bin/korvane-<version>-setup.exe. Without makensis the build makes the program alone.
find_program(KORVANE_MAKENSIS makensis)
if(NOT KORVANE_MAKENSIS)
  message(STATUS "makensis not found: no installer (install the nsis package)")
  return()
endif()

set(KORVANE_INSTALLER ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/korvane-${PROJECT_VERSION}-setup.exe)
set(KORVANE_NSIS_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/korvane.nsi)
add_custom_command(
  OUTPUT ${KORVANE_INSTALLER}
  COMMAND ${KORVANE_MAKENSIS} -V2 -DEXE=$<TARGET_FILE:korvane> -DCLI=$<TARGET_FILE:korvane-cli>
          -DOUT=${KORVANE_INSTALLER} ${KORVANE_NSIS_SCRIPT}
  DEPENDS korvane korvane-cli ${KORVANE_NSIS_SCRIPT}
  COMMENT "Making the installer korvane-${PROJECT_VERSION}-setup.exe"
  VERBATIM)
add_custom_target(korvane_installer ALL DEPENDS ${KORVANE_INSTALLER})
