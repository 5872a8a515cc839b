# SPDX-License-Identifier: MIT
# Every header is included by its path from the top of the tree ("platform/afx/afxwin.h"), yet a
# target sees only the folders it links to. Each folder (or single header) gets an include root
# of its own in the build tree that holds nothing but a link to it; the target that owns the
# folder puts that root on its include path, PUBLIC for the headers it offers, PRIVATE for its
# own use. A header of a folder the target does not link is not found: the compiler keeps the
# layers, not a grep.
set(KORVANE_INCLUDE_ROOTS ${CMAKE_BINARY_DIR}/include_roots)

function(korvane_link_header root path)
  set(link ${root}/${path})
  if(NOT IS_SYMLINK ${link})
    get_filename_component(parent ${link} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${path} ${link} SYMBOLIC)
  endif()
endfunction()

function(korvane_folder_headers target scope)
  foreach(path ${ARGN})
    string(MAKE_C_IDENTIFIER ${path} root_name)
    set(root ${KORVANE_INCLUDE_ROOTS}/${root_name})
    korvane_link_header(${root} ${path})
    target_include_directories(${target} ${scope} ${root})
  endforeach()
endfunction()

# A platform layer: its public headers lie at the top of its folder, its sources and private
# headers under src/ ("platform/win32/user/src/window_table.h"). The headers listed here, and
# only they, reach the layer's clients, through one root that links each of them; the whole
# folder, src/ included, is on the layer's own PRIVATE path. A test that looks inside a layer
# says so: korvane_folder_headers(<test> PRIVATE <folder>).
function(korvane_layer_headers target folder)
  string(MAKE_C_IDENTIFIER ${folder} root_name)
  set(root ${KORVANE_INCLUDE_ROOTS}/${root_name}_public)
  file(REMOVE_RECURSE ${root})  # a header taken off the list is gone from the root as well
  foreach(header ${ARGN})
    korvane_link_header(${root} ${folder}/${header})
  endforeach()
  if(ARGN)
    target_include_directories(${target} PUBLIC ${root})
  endif()
  korvane_folder_headers(${target} PRIVATE ${folder})
endfunction()

# The Win32 face's headers under the names a Windows program includes them by (<windows.h>), as
# the real platform's are: an include root that holds a link to each named header of `folder`.
function(korvane_system_headers target scope folder)
  string(MAKE_C_IDENTIFIER "${target}_system" root_name)
  set(root ${KORVANE_INCLUDE_ROOTS}/${root_name})
  foreach(header ${ARGN})
    if(NOT IS_SYMLINK ${root}/${header})
      file(MAKE_DIRECTORY ${root})
      file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder}/${header} ${root}/${header} SYMBOLIC)
    endif()
  endforeach()
  target_include_directories(${target} ${scope} ${root})
endfunction()
