# SPDX-License-Identifier: MIT
# Draws the icon afresh and compares it with the checked-in res/korvane.ico, so that the icon
# and its generator cannot drift apart.
# cmake -DPYTHON=<python3> -DGENERATOR=<mkicon.py> -DICON=<korvane.ico> -DWORK_DIR=<dir> -P ...
file(MAKE_DIRECTORY "${WORK_DIR}")
execute_process(COMMAND "${PYTHON}" "${GENERATOR}" "${WORK_DIR}/korvane.ico"
                RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "mkicon.py failed: ${result}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${WORK_DIR}/korvane.ico" "${ICON}"
                RESULT_VARIABLE different)
if(NOT different EQUAL 0)
  message(FATAL_ERROR "res/korvane.ico is not what tools/mkicon/mkicon.py draws: run it again")
endif()
