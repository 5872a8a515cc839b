// SPDX-License-Identifier: MIT
// The text layer of an Intel HEX file: what marks a file as HEX, and its lines as editors and
// toolchains leave them (a byte order mark, CR LF or CR line ends, blanks around a record,
// NUL or Ctrl+Z padding after the last line).
#ifndef KORVANE_CLI_IMAGE_INTELHEXTEXT_H
#define KORVANE_CLI_IMAGE_INTELHEXTEXT_H

#include <cstdint>
#include <string>
#include <vector>

namespace cli {

enum class HexText {
    kNone,   // the first character that is not blank is no record mark
    kAscii,  // ASCII or UTF-8 (with or without its byte order mark) that begins with ':'
    kUtf16,  // UTF-16 text that begins with ':', as some Windows editors save it: with its byte
             // order mark, or without one when a whole record follows
};

// What the start of `content` says: after an optional byte order mark, the first character
// that is not a blank or a line end decides.
HexText HexTextOf(const std::vector<uint8_t>& content);

struct HexLine {
    int number = 0;    // 1-based, as an editor counts lines
    std::string text;  // without its line end and without blanks at either end
};

// The lines of an ASCII HEX file that hold anything, with their numbers. The byte order mark
// and the NUL and Ctrl+Z bytes that pad the end of some files are not part of any line.
std::vector<HexLine> HexLines(const std::vector<uint8_t>& content);

}  // namespace cli

#endif
