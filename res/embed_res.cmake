# SPDX-License-Identifier: MIT
# Turns a compiled .res into a C++ source holding its bytes.
# cmake -DRES_FILE=<in.res> -DTEMPLATE=<module_data.cpp.in> -DOUTPUT=<out.cpp> -P embed_res.cmake
file(READ "${RES_FILE}" hex HEX)
string(LENGTH "${hex}" hex_length)
if(hex_length EQUAL 0)
  message(FATAL_ERROR "${RES_FILE} is empty")
endif()
# Each pair of hex digits becomes 0xNN, sixteen to a line (CMake's regex has no {n}).
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," hex "${hex}")
string(REPEAT "0x[0-9a-f][0-9a-f]," 16 line_pattern)
string(REGEX REPLACE "(${line_pattern})" "    \\1\n" RES_BYTES "${hex}")
configure_file("${TEMPLATE}" "${OUTPUT}" @ONLY)
# configure_file keeps an unchanged file's time; the build compares times, so mark it as new.
file(TOUCH "${OUTPUT}")
