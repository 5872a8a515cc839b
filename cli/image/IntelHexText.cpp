// SPDX-License-Identifier: MIT
#include "cli/image/IntelHexText.h"

namespace cli {
namespace {

constexpr uint8_t kUtf8Bom[] = {0xEF, 0xBB, 0xBF};

bool StartsWithUtf8Bom(const std::vector<uint8_t>& content) {
    return content.size() >= 3 && content[0] == kUtf8Bom[0] && content[1] == kUtf8Bom[1] &&
           content[2] == kUtf8Bom[2];
}

bool IsBlank(unsigned c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool IsHexDigit(unsigned c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// Little-endian UTF-16 without a byte order mark: the record mark, then as many hex digits as
// the shortest record has, each with a zero high byte. A raw image may well begin with the
// bytes 0x3A 0x00; one that goes on like a whole record in UTF-16 is no image.
bool LooksLikeBareUtf16Record(const std::vector<uint8_t>& content) {
    constexpr size_t kShortestRecordDigits = 10;  // ":00000001FF"
    if (content.size() < 2 * (1 + kShortestRecordDigits) || content[0] != ':' || content[1] != 0)
        return false;
    for (size_t i = 2; i < 2 * (1 + kShortestRecordDigits); i += 2) {
        if (!IsHexDigit(content[i]) || content[i + 1] != 0)
            return false;
    }
    return true;
}

// UTF-16 with its byte order mark, either byte order, whose first character that is not blank
// is the record mark; or such text without the mark, as above.
HexText Utf16TextOf(const std::vector<uint8_t>& content) {
    const bool little = content.size() >= 2 && content[0] == 0xFF && content[1] == 0xFE;
    const bool big = content.size() >= 2 && content[0] == 0xFE && content[1] == 0xFF;
    if (!little && !big)
        return LooksLikeBareUtf16Record(content) ? HexText::kUtf16 : HexText::kNone;
    for (size_t i = 2; i + 1 < content.size(); i += 2) {
        const unsigned unit =
            little ? content[i] | content[i + 1] << 8 : content[i] << 8 | content[i + 1];
        if (!IsBlank(unit))
            return unit == ':' ? HexText::kUtf16 : HexText::kNone;
    }
    return HexText::kNone;
}

// Where the text ends: tools that write fixed-size blocks pad them with NUL or Ctrl+Z.
size_t TextEnd(const std::vector<uint8_t>& content, size_t begin) {
    size_t end = content.size();
    while (end > begin && (content[end - 1] == 0x00 || content[end - 1] == 0x1A))
        --end;
    return end;
}

std::string Trimmed(const std::string& line) {
    const size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos)
        return "";
    return line.substr(first, line.find_last_not_of(" \t") - first + 1);
}

}  // namespace

HexText HexTextOf(const std::vector<uint8_t>& content) {
    const HexText utf16 = Utf16TextOf(content);
    if (utf16 != HexText::kNone)
        return utf16;
    size_t i = StartsWithUtf8Bom(content) ? sizeof kUtf8Bom : 0;
    while (i < content.size() && IsBlank(content[i]))
        ++i;
    return i < content.size() && content[i] == ':' ? HexText::kAscii : HexText::kNone;
}

std::vector<HexLine> HexLines(const std::vector<uint8_t>& content) {
    const size_t begin = StartsWithUtf8Bom(content) ? sizeof kUtf8Bom : 0;
    const size_t end = TextEnd(content, begin);
    std::vector<HexLine> lines;
    HexLine line{1, ""};
    auto finishLine = [&] {
        line.text = Trimmed(line.text);
        if (!line.text.empty())
            lines.push_back(line);
        line = {line.number + 1, ""};
    };
    for (size_t i = begin; i < end; ++i) {
        const char c = static_cast<char>(content[i]);
        if (c == '\r' && i + 1 < end && content[i + 1] == '\n')
            continue;  // CR LF ends the line at its LF
        if (c == '\n' || c == '\r')
            finishLine();
        else
            line.text.push_back(c);
    }
    finishLine();
    return lines;
}

}  // namespace cli
