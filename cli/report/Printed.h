// SPDX-License-Identifier: MIT
// printf into a std::string, for the report's many small numbers: C99's formats on every system
// (%zu, %lld), mingw-w64's own printf on Windows.
#ifndef KORVANE_CLI_REPORT_PRINTED_H
#define KORVANE_CLI_REPORT_PRINTED_H

#include <string>

namespace cli {

std::string Printed(const char* format, ...) __attribute__((format(gnu_printf, 1, 2)));

}  // namespace cli

#endif
