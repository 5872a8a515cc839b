// SPDX-License-Identifier: MIT
// The firmware image a flash run writes: read from a raw binary or an Intel HEX file, chosen by
// the file's content, and checked whole before any port is touched.
//
// The image rules are the window's (protocol/ImageRules.h): 1 to IMAGE_MAX_BYTES bytes starting
// at address 0; every run sends all IMAGE_MAX_BYTES, the bytes past the image's end as zeros.
#ifndef KORVANE_CLI_IMAGE_FIRMWAREIMAGE_H
#define KORVANE_CLI_IMAGE_FIRMWAREIMAGE_H

#include <cstdint>
#include <string>
#include <vector>

#include "protocol/ImageRules.h"

namespace cli {

enum class ImageFormat { kBinary, kIntelHex };

struct FirmwareImage {
    ImageFormat format = ImageFormat::kBinary;
    // 1 to IMAGE_MAX_BYTES, from address 0; gaps of a HEX file are 0x00
    std::vector<uint8_t> bytes;
};

// Why a file was refused: the file as the user named it, the line (0 when the whole file is
// concerned, as for a binary) and the reason in words.
struct ImageError {
    std::string file;
    int line = 0;
    std::string reason;

    // "image.hex:12: checksum ..." or "image.bin: the file is empty".
    std::string Describe() const;
};

// The IMAGE argument that names standard input, as in `objcopy ... | korvane-cli flash - ...`,
// and the name such an image goes by in messages and records.
constexpr char kStandardInputArg[] = "-";
constexpr char kStandardInputName[] = "<stdin>";

// The name an image goes by: the path as given, or "<stdin>".
std::string ImageName(const std::string& path);

// Reads and checks `path`, or standard input for "-" (read to its end, in binary, with the
// same limit as a file). True with `image` filled; false with `error` saying why.
bool ReadFirmwareImage(const std::string& path, FirmwareImage* image, ImageError* error);

// The same for bytes already read, as they came from the file `name`.
bool ParseFirmwareImage(const std::string& name, const std::vector<uint8_t>& content,
                        FirmwareImage* image, ImageError* error);

}  // namespace cli

#endif
