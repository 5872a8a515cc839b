// SPDX-License-Identifier: MIT
// printf into a std::string, for the report's many small numbers.
#ifndef KORVANE_CLI_REPORT_PRINTED_H
#define KORVANE_CLI_REPORT_PRINTED_H

#include <string>

namespace cli {

std::string Printed(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace cli

#endif
