# SPDX-License-Identifier: MIT
# The files a desktop looks for beside the programs: the menu entry, the icon in the hicolor
# theme and the manual pages. Whatever is generated goes into the build tree, never the source.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
find_program(KORVANE_GZIP gzip REQUIRED)

set(korvane_packaging_dir ${CMAKE_BINARY_DIR}/packaging)

# The menu shows the same picture as the window: the PNGs are taken from the program's own .ico.
set(korvane_icon_sizes 16 32 48)
set(korvane_icon_pngs)
foreach(size IN LISTS korvane_icon_sizes)
  list(APPEND korvane_icon_pngs ${korvane_packaging_dir}/icons/korvane-${size}.png)
endforeach()
add_custom_command(
  OUTPUT ${korvane_icon_pngs}
  COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/tools/mkicon/mkicon.py
          --from ${PROJECT_SOURCE_DIR}/res/korvane.ico
          --preview-dir ${korvane_packaging_dir}/icons
  DEPENDS ${PROJECT_SOURCE_DIR}/res/korvane.ico ${PROJECT_SOURCE_DIR}/tools/mkicon/mkicon.py
  COMMENT "Taking the menu icons out of korvane.ico"
  VERBATIM)

# Manual pages carry the project's version and are gzipped without name or time stamp, as
# Debian wants them, so that two builds give the same bytes.
set(korvane_man_pages)
foreach(page IN ITEMS korvane korvane-cli korvane-devsim)
  set(page_file ${korvane_packaging_dir}/man/${page}.1)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/${page}.1 ${page_file} @ONLY)
  add_custom_command(
    OUTPUT ${page_file}.gz
    COMMAND ${KORVANE_GZIP} -9 -n -k -f ${page_file}
    DEPENDS ${page_file}
    COMMENT "Compressing the manual page ${page}.1"
    VERBATIM)
  list(APPEND korvane_man_pages ${page_file}.gz)
endforeach()

add_custom_target(korvane_desktop_files ALL DEPENDS ${korvane_icon_pngs} ${korvane_man_pages})

install(FILES ${CMAKE_CURRENT_LIST_DIR}/korvane.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
foreach(size IN LISTS korvane_icon_sizes)
  install(FILES ${korvane_packaging_dir}/icons/korvane-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME korvane.png)
endforeach()
install(FILES ${korvane_man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
