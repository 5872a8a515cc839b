# SPDX-License-Identifier: MIT
# Installing Korvane like any Linux desktop program: the programs in bin/, a menu entry with
# its icon, manual pages, shell completion, the copyright file and changelog, and a Debian
# package of all that built by CPack.
include(GNUInstallDirs)
set(KORVANE_CONTACT "Korvane developers <korvane@example.com>")
include(${CMAKE_CURRENT_LIST_DIR}/desktop_files.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/doc_files.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/completion_files.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/debian_package.cmake)
