# SPDX-License-Identifier: MIT
# korvane_browser_check(NAME SCRIPT [ARG...]): a check of the browser tier, run as
# `node SCRIPT ARG...` on tests/browser/harness.js (Debian's chromium through playwright-core),
# with the label browser. Its screenshots land in the check's build folder. Without node the
# check is skipped with that reason, as the harness skips without chromium or playwright-core.
find_program(KORVANE_NODE node)

function(korvane_browser_check name script)
  if(KORVANE_NODE)
    set(command ${KORVANE_NODE} ${script} ${ARGN})
  else()
    set(command sh -c "echo '${name}: SKIPPED: node is not installed (Debian nodejs)'; exit 77")
  endif()
  add_test(NAME ${name} COMMAND ${command})
  set_tests_properties(${name} PROPERTIES ${KORVANE_TRACE_CHECK}
    LABELS browser SKIP_RETURN_CODE 77 TIMEOUT 120
    ENVIRONMENT "KORVANE_BROWSER_OUT=${CMAKE_CURRENT_BINARY_DIR}")
endfunction()
