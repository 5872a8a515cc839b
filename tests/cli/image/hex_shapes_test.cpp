// SPDX-License-Identifier: MIT
// Intel HEX as real toolchains and editors leave it, in one table: SDCC's linker output and its
// packed form, objcopy's with extended and start address records, CR LF, CR, lower case,
// 255-byte records, a byte order mark, padding at the end. Each file is read by its content,
// whatever its name, into the bytes it gives; the bad ones are refused with a reason that says
// what is wrong where it is.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "cli/image/FirmwareImage.h"
#include "tests/cli/image/hex_records.h"

namespace {

using hextest::Bytes;
using hextest::DataRecords;
using hextest::EndRecord;
using hextest::HexStyle;
using hextest::Record;
using hextest::Run;
using hextest::Text;

// Feeds tables of Intel HEX files, good and bad, to cli::ParseFirmwareImage and compares what
// comes back. Shapes() pairs each text with an image that Placed() lays out directly, so the
// expected bytes never pass through the HEX writer; BadShapes() pairs each text with the line and
// reason of its refusal. Two value-parameterized suites, HexShape and BadHexShape, run one test
// per row. The rows assume a chip of 5120 bytes, 0x0000 to 0x13FF.
const HexStyle kCrLf{false, "\r\n"};

// The image the chip gets: bytes at their addresses, zeros between, up to the last byte given.
Bytes Placed(const std::map<unsigned, Bytes>& pieces) {
    Bytes image;
    // The map hands out its pieces by rising address and the size only grows, so 3 bytes at 0 and
    // 2 at 0x13F0 give 0x13F2 = 5106 bytes. Where pieces overlap, the one that starts higher wins.
    for (const auto& [address, bytes] : pieces) {
        image.resize(std::max<size_t>(image.size(), address + bytes.size()), 0x00);
        std::copy(bytes.begin(), bytes.end(), image.begin() + address);
    }
    return image;
}

const Bytes kVectors = Run(3, 0x02);   // LJMP at the reset vector
const Bytes kCode = Run(300, 0x10);    // the code area, after the interrupt vectors
// 4600 is no multiple of 16, 32 or 255, so at each record length used below the table ends in a
// short record: 8, 24 or 10 bytes.
const Bytes kTable = Run(4600, 0x40);  // a constant table that fills most of the chip
const Bytes kAbsolute = {0xA5, 0x5A};  // an __at() variable near the end

struct Shape {
    const char* what;
    std::string name;
    // A std::string rather than a C string, because a row may hold NUL bytes.
    std::string text;
    Bytes expected;
};

std::vector<Shape> Shapes() {
    const Bytes sdcc = Placed({{0, kVectors}, {0x0100, kCode}, {0x13F0, kAbsolute}});
    // The vectors come last though they belong at address 0, so a reader that took the order of
    // the records for the order of the bytes would fail.
    const std::string sdccAreas = DataRecords(kCode, 0x0100, 16) +
                                  DataRecords(kAbsolute, 0x13F0, 2) + DataRecords(kVectors, 0, 3);
    const Bytes big = Placed({{0, kTable}});
    const Bytes small = Placed({{0, kVectors}});
    // Three bytes at 16 to a record make a single line, which rows below surround with a mark,
    // padding or blanks.
    const std::string vectors = DataRecords(kVectors, 0, 16);
    // In the row with extended segment addresses, 0x0100 * 16 + 0x03F0 = 0x13F0 is where kAbsolute
    // must land. The start address records, types 3 and 5, must add nothing to the image.
    return {
        {"SDCC linker output: areas out of address order", "fw.ihx", sdccAreas + EndRecord(), sdcc},
        {"SDCC on Windows: CR LF", "fw.ihx",
         DataRecords(kCode, 0x0100, 16, kCrLf) + DataRecords(kAbsolute, 0x13F0, 2, kCrLf) +
             DataRecords(kVectors, 0, 3, kCrLf) + EndRecord(kCrLf),
         sdcc},
        {"packed SDCC output of a 4600-byte table", "fw.hex",
         DataRecords(kTable, 0, 16) + EndRecord(), big},
        {"objcopy: linear address 0 first, the entry point before the end", "fw.hex",
         Record(0, 0x04, {0, 0}) + DataRecords(kCode, 0x0100, 16) + Record(0, 0x05, {0, 0, 1, 0}) +
             EndRecord(),
         Placed({{0x0100, kCode}})},
        {"a segment start address (CS:IP)", "fw.hex",
         vectors + Record(0, 0x03, {0x00, 0x00, 0x00, 0x00}) + EndRecord(), small},
        {"extended segment addresses, 0 and inside the chip", "fw.hex",
         Record(0, 0x02, {0, 0}) + vectors + Record(0, 0x02, {0x01, 0x00}) +
             DataRecords(kAbsolute, 0x03F0, 16) + EndRecord(),
         Placed({{0, kVectors}, {0x13F0, kAbsolute}})},
        {"255-byte records", "fw.hex", DataRecords(kTable, 0, 255) + EndRecord(), big},
        {"lower-case digits", "fw.hex",
         DataRecords(kTable, 0, 32, {true, "\n"}) + EndRecord({true, "\n"}), big},
        {"CR line ends", "fw.hex",
         DataRecords(kVectors, 0, 1, {false, "\r"}) + EndRecord({false, "\r"}), small},
        {"a byte order mark, under a .bin name", "fw.bin", "\xEF\xBB\xBF" + vectors + EndRecord(),
         small},
        {"NUL padding after the last line, under a .bin name", "fw.bin",
         vectors + EndRecord() + std::string(3, '\0'), small},
        {"Ctrl+Z at the end", "fw.hex", vectors + EndRecord(kCrLf) + "\x1A", small},
        {"no line end after the end-of-file record", "fw.hex", vectors + ":00000001FF", small},
        {"blank lines, indentation and trailing blanks", "fw.hex",
         "\r\n\t" + vectors + "   \n\n  " + ":00000001FF \t\n\n", small},
    };
}

// GoogleTest finds this by argument-dependent lookup, so it has to stay in Shape's namespace; a
// failure then shows the row's description instead of a dump of the struct.
void PrintTo(const Shape& shape, std::ostream* out) {
    *out << shape.what;
}

class HexShape : public testing::TestWithParam<Shape> {};

TEST_P(HexShape, GivesTheBytesOfItsRecords) {
    const Shape& shape = GetParam();
    cli::FirmwareImage image;
    cli::ImageError error;
    // ASSERT ends the test here on a refusal, since the image is worth comparing only after a
    // successful parse.
    ASSERT_TRUE(cli::ParseFirmwareImage(shape.name, Text(shape.text), &image, &error))
        << error.Describe();
    // Holds for the rows named fw.bin too: the content decides the format, not the name.
    EXPECT_EQ(image.format, cli::ImageFormat::kIntelHex);
    EXPECT_EQ(image.bytes, shape.expected);
}

INSTANTIATE_TEST_SUITE_P(Toolchains, HexShape, testing::ValuesIn(Shapes()),
                         [](const testing::TestParamInfo<Shape>& info) {
                             // Test names may hold only letters, digits and underscores, which the
                             // descriptions do not keep to, so rows go by index from shape0. A row
                             // put in the middle renumbers those after it.
                             return "shape" + std::to_string(info.index);
                         });

struct BadShape {
    const char* what;
    std::string name;
    std::string text;
    // Counted from 1; 0 goes with a reason about the whole file, as in the UTF-16 rows.
    int line;
    std::string reason;  // the whole reason the user reads
};

// ASCII text as little-endian UTF-16 without a byte order mark.
std::string Utf16(const std::string& text) {
    // ":0" becomes 3A 00 30 00. The zero is added as a char, since as a string literal it would
    // count as empty and add nothing.
    std::string units;
    for (char c : text)
        units += std::string(1, c) + '\0';
    return units;
}

std::vector<BadShape> BadShapes() {
    const std::string good = Record(0, 0x00, {1, 2});
    // 02 00 00 00 01 02 sums to 5, so the right checksum is 0xFB; damage of 1 makes it 0xFC, and
    // the first row expects both numbers.
    const std::string bad = Record(0, 0x00, {1, 2}, {}, 1);
    // Goes with the rows under a .bin name, where the reason must also tell why the file was read
    // as HEX at all.
    const std::string viaContent =
        " (the file begins with the record mark ':', so it is read "
        "as Intel HEX)";
    // Literals with NUL inside are given an explicit length, or std::string would stop at the
    // first zero, and are split where a digit follows the NUL, or it would join the octal escape.
    // At the top of the address space 0xFFFF0000 + 0xFFFF is 0xFFFFFFFF, so the second byte lies
    // at 0x100000000, more than 32 bits can hold.
    return {
        {"a damaged record after a byte order mark, under a .bin name", "fw.bin",
         "\xEF\xBB\xBF" + bad + EndRecord(), 1,
         "checksum is 0xFC, the record's bytes call for 0xFB" + viaContent},
        {"a damaged record before NUL padding, under a .bin name", "fw.bin",
         good + Record(2, 0, {3}, {}, 1) + EndRecord() + std::string(1, '\0'), 2,
         "checksum is 0xFB, the record's bytes call for 0xFA" + viaContent},
        {"a comment after the checksum", "fw.hex", ":0200000001 02FB xyz\n" + EndRecord(), 1,
         "a blank inside the record (column 12)"},
        {"words after a whole record", "fw.hex", ":020000000102FB  xyz\n" + EndRecord(), 1,
         "'xyz' follows the record's checksum"},
        {"a letter that is no digit", "fw.hex", ":0200000001O2FB\n" + EndRecord(), 1,
         "'O' is not a hex digit (column 12)"},
        {"text after the end", "fw.hex", good + EndRecord() + "; built by make\n", 3,
         "'; built by make' after the end-of-file record"},
        {"a record after the end", "fw.hex", good + EndRecord() + Record(2, 0, {3}), 3,
         "a record after the end-of-file record"},
        {"NUL inside the text", "fw.hex", good + EndRecord() + std::string(1, '\0') + "\n", 3,
         "'\\x00' after the end-of-file record"},
        {"UTF-16 with its byte order mark", "fw.hex",
         std::string("\xFF\xFE:\0"
                     "0\0",
                     6),
         0, "the file is UTF-16 text; save it as ASCII (or UTF-8) to flash it"},
        {"a start address of the wrong size", "fw.hex",
         good + Record(0, 0x05, {0, 1}) + EndRecord(), 2,
         "a start address record carries 4 data bytes, this one 2"},
        {"data at the top of the 32-bit address space, running past it", "fw.hex",
         Record(0, 0x04, {0xFF, 0xFF}) + Record(0xFFFF, 0x00, {1, 2}) + EndRecord(), 2,
         "bytes 0xFFFFFFFF to 0x100000000 reach past the chip's 5120 bytes (0x0000 to 0x13FF)"},
        {"a raw image whose first byte is ':'", "fw.bin", std::string(":\x02\x00\x10", 4), 1,
         "byte 0x02 is not a hex digit (column 2)" + viaContent},
        // 0x3A 0x00 is how UTF-16 begins a record, and how many a raw image begins too: only a
        // whole record in UTF-16 makes it text.
        {"a raw image that begins with ':' and a zero byte", "fw.bin",
         std::string(":\0\x10\x20\x30\0", 6), 1,
         "byte 0x00 is not a hex digit (column 2)" + viaContent},
        {"a raw image that begins with ':', a zero byte and a few digits", "fw.bin",
         std::string(":\0"
                     "0\0"
                     "1\0"
                     "\xFF\xFF",
                     8),
         1, "byte 0x00 is not a hex digit (column 2)" + viaContent},
        {"UTF-16 without its byte order mark", "fw.hex", Utf16(EndRecord()), 0,
         "the file is UTF-16 text; save it as ASCII (or UTF-8) to flash it"},
    };
}

void PrintTo(const BadShape& shape, std::ostream* out) {
    *out << shape.what;
}

class BadHexShape : public testing::TestWithParam<BadShape> {};

TEST_P(BadHexShape, IsRefusedSayingWhatIsWrongWhere) {
    const BadShape& shape = GetParam();
    cli::FirmwareImage image;
    cli::ImageError error;
    // Should a bad file get through, the message tells which format it was taken for.
    ASSERT_FALSE(cli::ParseFirmwareImage(shape.name, Text(shape.text), &image, &error))
        << "accepted as " << (image.format == cli::ImageFormat::kBinary ? "binary" : "HEX");
    EXPECT_EQ(error.line, shape.line) << error.Describe();
    // Compared whole, so a new wording, address or column in a message has to be entered in the
    // table too.
    EXPECT_EQ(error.reason, shape.reason);
}

INSTANTIATE_TEST_SUITE_P(Toolchains, BadHexShape, testing::ValuesIn(BadShapes()),
                         [](const testing::TestParamInfo<BadShape>& info) {
                             return "shape" + std::to_string(info.index);
                         });

}  // namespace
