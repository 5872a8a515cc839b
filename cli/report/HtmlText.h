// SPDX-License-Identifier: MIT
// Text as it goes into the report's page: escaped for HTML and SVG alike.
#ifndef KORVANE_CLI_REPORT_HTMLTEXT_H
#define KORVANE_CLI_REPORT_HTMLTEXT_H

#include <string>

namespace cli {

// &, <, >, " and ' as entities; bytes that are no UTF-8 as U+FFFD.
std::string HtmlEscape(const std::string& text);

}  // namespace cli

#endif
