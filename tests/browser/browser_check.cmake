# SPDX-License-Identifier: MIT
# korvane_browser_check(NAME SCRIPT [ARG...]): a check of the browser tier, run as
# `node SCRIPT ARG...` on tests/browser/harness.js (Debian's chromium through playwright-core),
# with the label browser. Its screenshots land in the check's build folder. Without node the
# check is skipped with that reason, as the harness skips without chromium or playwright-core.
#
# korvane_browser_serial_check(NAME SCRIPT [DEVSIM_ARGS ARG...] [ARGS ARG...]): the same on a
# real Web Serial port that reaches korvane-devsim (run with DEVSIM_ARGS) and no port of the
# machine (tests/browser/web_serial_port.py).
find_program(KORVANE_NODE node)
find_program(KORVANE_BROWSER_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH)
set(KORVANE_BROWSER_FOLDER ${CMAKE_CURRENT_LIST_DIR})

function(korvane_add_browser_test name)
  if(KORVANE_NODE)
    set(command ${ARGN})
  else()
    set(command sh -c "echo '${name}: SKIPPED: node is not installed (Debian nodejs)'; exit 77")
  endif()
  add_test(NAME ${name} COMMAND ${command})
  set_tests_properties(${name} PROPERTIES ${KORVANE_TRACE_CHECK}
    LABELS browser SKIP_RETURN_CODE 77 TIMEOUT 120
    ENVIRONMENT "KORVANE_BROWSER_OUT=${CMAKE_CURRENT_BINARY_DIR}")
endfunction()

function(korvane_browser_check name script)
  korvane_add_browser_test(${name} ${KORVANE_NODE} ${script} ${ARGN})
endfunction()

function(korvane_browser_serial_check name script)
  cmake_parse_arguments(PARSE_ARGV 2 check "" "" "DEVSIM_ARGS;ARGS")
  set(devsim_args)
  foreach(arg ${check_DEVSIM_ARGS})
    list(APPEND devsim_args --devsim-arg=${arg})
  endforeach()
  korvane_add_browser_test(${name} ${KORVANE_BROWSER_PYTHON}
    ${KORVANE_BROWSER_FOLDER}/web_serial_port.py --devsim $<TARGET_FILE:korvane-devsim>
    ${devsim_args} -- ${KORVANE_NODE} ${script} ${check_ARGS})
endfunction()
