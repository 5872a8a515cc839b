// SPDX-License-Identifier: MIT
// libFuzzer target for the image reader: any file content, under a HEX name and under a binary
// name. A crash or a hang is a fault; so is an accepted image outside the chip's 0..5119, a
// file that begins with a record mark flashed as a binary, or a refusal that does not say why
// or names a line the file does not have.
//
// Input: the file's content, as it is.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "cli/image/FirmwareImage.h"

namespace {

void Require(bool holds, const char* what) {
    if (!holds) {
        std::fprintf(stderr, "hex fuzzer: %s\n", what);
        std::abort();
    }
}

// Lines as the reader counts them: CR LF, LF and CR each end one.
int LineCount(const std::vector<uint8_t>& content) {
    int lines = 1;
    for (size_t i = 0; i < content.size(); ++i) {
        const bool crLf = content[i] == '\r' && i + 1 < content.size() && content[i + 1] == '\n';
        if ((content[i] == '\n' || content[i] == '\r') && !crLf)
            ++lines;
    }
    return lines;
}

// The rule, written out apart from the reader: after an optional UTF-8 byte order mark, a file
// whose first character that is not blank is ':' is HEX.
bool BeginsWithRecordMark(const std::vector<uint8_t>& content) {
    size_t i = 0;
    if (content.size() >= 3 && content[0] == 0xEF && content[1] == 0xBB && content[2] == 0xBF)
        i = 3;
    while (i < content.size() &&
           (content[i] == ' ' || content[i] == '\t' || content[i] == '\r' || content[i] == '\n'))
        ++i;
    return i < content.size() && content[i] == ':';
}

void CheckOne(const std::string& name, const std::vector<uint8_t>& content) {
    cli::FirmwareImage image;
    cli::ImageError error;
    if (!cli::ParseFirmwareImage(name, content, &image, &error)) {
        Require(!error.reason.empty(), "a refusal without a reason");
        Require(error.line >= 0 && error.line <= LineCount(content),
                "a refusal names a line the file does not have");
        Require(error.file == name, "a refusal names another file");
        return;
    }
    Require(!image.bytes.empty(), "an empty image accepted");
    Require(image.bytes.size() <= size_t{IMAGE_MAX_BYTES}, "an image past address 5119 accepted");
    if (image.format == cli::ImageFormat::kBinary) {
        Require(!BeginsWithRecordMark(content), "HEX text taken as a binary");
        Require(image.bytes == content, "a binary not taken byte for byte");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> content(data, data + size);
    CheckOne("fuzz.hex", content);
    CheckOne("fuzz.bin", content);
    return 0;
}
