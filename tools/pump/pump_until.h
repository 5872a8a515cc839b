// SPDX-License-Identifier: MIT
// Waiting for a condition inside whatever Qt loop runs (a dialog's modal loop, a box's): the
// loop goes on handling events meanwhile. For the tests and the benchmark, which drive the
// program's dialogs in-process.
#ifndef KORVANE_TOOLS_PUMP_PUMP_UNTIL_H
#define KORVANE_TOOLS_PUMP_PUMP_UNTIL_H

#include <functional>

namespace pump {

// Processes events until `done` holds or `timeoutMs` pass; returns done().
bool PumpUntil(const std::function<bool()>& done, int timeoutMs = 5000);

}  // namespace pump

#endif
