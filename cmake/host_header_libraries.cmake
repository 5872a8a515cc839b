# SPDX-License-Identifier: MIT
# The header-only libraries korvane-cli uses, CLI11 and nlohmann-json, for the Windows build,
# taken from the build machine (Debian's libcli11-dev and nlohmann-json3-dev): their headers are
# plain C++, but their CMake packages point at /usr/include, which would put Linux's C library
# before mingw-w64's. Each gets an include root that holds a link to its own folder and no more.
function(korvane_host_header_library target folder)
  find_path(KORVANE_HOST_${folder} ${folder} PATHS /usr/include NO_DEFAULT_PATH
            NO_CMAKE_FIND_ROOT_PATH)
  if(NOT KORVANE_HOST_${folder})
    message(FATAL_ERROR "${folder}/ not found in /usr/include: install ${ARGN}")
  endif()
  set(root ${KORVANE_INCLUDE_ROOTS}/host_${folder})
  if(NOT IS_SYMLINK ${root}/${folder})
    file(MAKE_DIRECTORY ${root})
    file(CREATE_LINK ${KORVANE_HOST_${folder}}/${folder} ${root}/${folder} SYMBOLIC)
  endif()
  add_library(${target} INTERFACE IMPORTED GLOBAL)
  set_target_properties(${target} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${root})
endfunction()

korvane_host_header_library(CLI11::CLI11 CLI libcli11-dev)
korvane_host_header_library(nlohmann_json::nlohmann_json nlohmann nlohmann-json3-dev)
