# Installing Korvane like any Linux desktop program: the two programs in bin/, a menu entry with
# its icon, manual pages, and a Debian package of all that built by CPack.
include(GNUInstallDirs)
include(${CMAKE_CURRENT_LIST_DIR}/desktop_files.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/debian_package.cmake)
