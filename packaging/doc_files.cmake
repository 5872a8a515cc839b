# SPDX-License-Identifier: MIT
# What Debian wants in /usr/share/doc/korvane (and python3-korvane): the licence as a machine-readable copyright file
# and the changelog. The copyright file takes its text from LICENSE, so the two cannot drift.
set(korvane_license_file ${PROJECT_SOURCE_DIR}/LICENSE)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${korvane_license_file})
file(READ ${korvane_license_file} korvane_license)

string(REGEX MATCH "Copyright \\(c\\) ([^\n]+)" korvane_copyright "${korvane_license}")
set(korvane_copyright ${CMAKE_MATCH_1})
string(FIND "${korvane_license}" "Permission is hereby granted" korvane_terms_start)
if(NOT korvane_copyright OR korvane_terms_start EQUAL -1)
  message(FATAL_ERROR "LICENSE lacks its copyright line or its terms")
endif()
# In the copyright file the text is indented by one blank, and an empty line is written " .".
string(SUBSTRING "${korvane_license}" ${korvane_terms_start} -1 korvane_license_text)
string(STRIP "${korvane_license_text}" korvane_license_text)
string(REPLACE "\n\n" "\n.\n" korvane_license_text "${korvane_license_text}")
string(REPLACE "\n" "\n " korvane_license_text " ${korvane_license_text}")

set(korvane_doc_dir ${korvane_packaging_dir}/doc)
configure_file(${CMAKE_CURRENT_LIST_DIR}/copyright.in ${korvane_doc_dir}/copyright @ONLY)
# Like the manual pages: gzipped without name or time stamp, so two builds give the same bytes.
configure_file(${CMAKE_CURRENT_LIST_DIR}/changelog ${korvane_doc_dir}/changelog COPYONLY)
add_custom_command(
  OUTPUT ${korvane_doc_dir}/changelog.gz
  COMMAND ${KORVANE_GZIP} -9 -n -k -f ${korvane_doc_dir}/changelog
  DEPENDS ${korvane_doc_dir}/changelog
  COMMENT "Compressing the changelog"
  VERBATIM)
add_custom_target(korvane_doc_files ALL DEPENDS ${korvane_doc_dir}/changelog.gz)

install(FILES ${korvane_doc_dir}/copyright ${korvane_doc_dir}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/korvane)
if(TARGET korvane_python)
  install(FILES ${korvane_doc_dir}/copyright ${korvane_doc_dir}/changelog.gz
          DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/python3-korvane COMPONENT python3-korvane)
endif()
