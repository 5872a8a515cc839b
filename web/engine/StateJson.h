// SPDX-License-Identifier: MIT
// A run's state as the page reads it: its phase, its outcome and the tool's words for both,
// the blocks, and what went wrong as a name the page's languages look up.
#ifndef KORVANE_WEB_ENGINE_STATEJSON_H
#define KORVANE_WEB_ENGINE_STATEJSON_H

#include <string>

#include "cli/run/PortReport.h"

namespace web {

// {"phase":"transfer","outcome":"running","text":"block 12/40","blocksSent":13,...}
std::string RunStateJson(const cli::PortReport& report);

// The name of a failure in the page's texts: "refused", "silent", "hung-up", ...
const char* FailureId(cli::RunFailure failure);

}  // namespace web

#endif
