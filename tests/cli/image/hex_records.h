// SPDX-License-Identifier: MIT
// Intel HEX text for tests, written record by record with the checksums worked out, in the
// layouts real toolchains use (record length, letter case, line ends).
#ifndef KORVANE_TESTS_CLI_IMAGE_HEX_RECORDS_H
#define KORVANE_TESTS_CLI_IMAGE_HEX_RECORDS_H

#include <cstdint>
#include <string>
#include <vector>

namespace hextest {

using Bytes = std::vector<uint8_t>;

struct HexStyle {
    bool lowerCase = false;
    std::string lineEnd = "\n";
};

// One record: count, address, type, data, checksum; `damage` is added to the checksum.
std::string Record(unsigned address, unsigned type, const Bytes& data, const HexStyle& style = {},
                   int damage = 0);

// Data records for `bytes` placed at `origin`, `perRecord` bytes to a record.
std::string DataRecords(const Bytes& bytes, unsigned origin, size_t perRecord,
                        const HexStyle& style = {});

// The end-of-file record, :00000001FF.
std::string EndRecord(const HexStyle& style = {});

// `count` bytes counting up from `first`, so that a misplaced byte shows.
Bytes Run(size_t count, uint8_t first);

Bytes Text(const std::string& text);

}  // namespace hextest

#endif
