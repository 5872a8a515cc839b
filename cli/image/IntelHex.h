// SPDX-License-Identifier: MIT
// Intel HEX as the usual microcontroller compilers write it, read into the chip's 5120 bytes.
//
// Accepted: data records (00), one end-of-file record (01) as the last record, and extended
// segment (02) and linear (04) address records, as long as every data byte lands inside
// 0..5119. Start address records (03, 05), which linkers write for an entry point, are checked
// and passed over: the boot loader always starts the image at 0. Every record's checksum is
// verified; a byte given twice is refused, even with the same value; bytes no record gives stay
// 0x00. The text around the records is taken as editors and toolchains leave it (see
// IntelHexText.h): a byte order mark, CR LF or CR line ends, blanks, padding at the end.
#ifndef KORVANE_CLI_IMAGE_INTELHEX_H
#define KORVANE_CLI_IMAGE_INTELHEX_H

#include <cstdint>
#include <string>
#include <vector>

namespace cli {

struct HexRefusal {
    int line = 0;  // 1-based; 0 when the file as a whole is concerned
    std::string reason;
};

// Whether `content` begins with a record mark, after an optional byte order mark and blanks:
// the test by which a file is taken for Intel HEX whatever its name.
bool LooksLikeIntelHex(const std::vector<uint8_t>& content);

// The image from address 0 to the highest byte given; false with `refusal` set otherwise.
bool ParseIntelHex(const std::vector<uint8_t>& content, size_t capacity,
                   std::vector<uint8_t>* image, HexRefusal* refusal);

}  // namespace cli

#endif
