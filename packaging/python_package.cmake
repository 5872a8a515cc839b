# SPDX-License-Identifier: MIT
# python3-korvane: the korvane Python package in Debian's dist-packages, for the one python3 it
# was built for (the extension carries that version's ABI tag).
list(APPEND CPACK_COMPONENTS_ALL python3-korvane)
set(CPACK_DEBIAN_PYTHON3-KORVANE_PACKAGE_NAME python3-korvane)
set(CPACK_DEBIAN_PYTHON3-KORVANE_PACKAGE_SECTION python)
string(JOIN "\n" CPACK_DEBIAN_PYTHON3-KORVANE_DESCRIPTION
  "firmware downloader for serial boot loaders (Python 3)"
  "The korvane Python package flashes a firmware image into microcontrollers"
  "through the chip's serial boot loader from Python scripts, such as"
  "hardware-in-the-loop tests and factory test stations built on pytest: the"
  "engine of korvane-cli in-process, with a callback for each state change,"
  "one result per board and exceptions for what ends a whole call.")
math(EXPR korvane_python_next "${KORVANE_PYTHON_MINOR} + 1")
set(CPACK_DEBIAN_PYTHON3-KORVANE_PACKAGE_DEPENDS
    "python3 (>= ${KORVANE_PYTHON_MAJOR}.${KORVANE_PYTHON_MINOR}~), python3 (<< ${KORVANE_PYTHON_MAJOR}.${korvane_python_next})")
korvane_strip_as_debian(python3-korvane
  ${KORVANE_PYTHON_INSTALL_DIR}/$<TARGET_FILE_NAME:korvane_python>)
