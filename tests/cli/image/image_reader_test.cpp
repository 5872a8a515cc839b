// SPDX-License-Identifier: MIT
// The image reader on tables of good and bad files: raw binaries and Intel HEX, told apart by
// content, every refusal with its file, line and reason.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "cli/image/FirmwareImage.h"
#include "tests/cli/image/hex_records.h"

namespace {

using hextest::Bytes;

// One record with its checksum worked out; `damage` is added to the checksum.
std::string Rec(unsigned address, unsigned type, const Bytes& data, int damage = 0) {
    // The `{}` takes the default style, upper-case digits and LF, so that rows can give `damage`
    // without naming a style.
    return hextest::Record(address, type, data, {}, damage);
}

// Spelled out rather than built by EndRecord, so these tables do not depend on the writer for it.
const std::string kEof = ":00000001FF\n";

using hextest::Run;
using hextest::Text;

struct GoodCase {
    const char* what;
    std::string name;
    // Bytes and not text, since the same table holds raw binaries; HEX rows convert with Text().
    Bytes content;
    cli::ImageFormat format;
    Bytes expected;
};

// Each byte holds the low 8 bits of its own address, except for zeros from gapStart up to but not
// including gapEnd. WithGap(4, 8, 12) gives 0 1 2 3, four zeros, then 8 9 10 11, which matches
// Run(4, 0) at 0 and Run(4, 8) at 8.
Bytes WithGap(size_t gapStart, size_t gapEnd, size_t total) {
    Bytes bytes(total, 0);
    for (size_t i = 0; i < total; ++i) {
        if (i < gapStart || i >= gapEnd)
            bytes[i] = static_cast<uint8_t>(i);
    }
    return bytes;
}

std::vector<GoodCase> GoodCases() {
    // 5120 bytes fill the chip exactly, the largest image that must be accepted; BadCases() has
    // the one of 5121.
    Bytes full = Run(5120, 3);
    std::string fullHex;
    // 5120 is 320 * 16, so `at + 16` never passes the end of `full`; another size would need the
    // last piece cut short.
    for (size_t at = 0; at < full.size(); at += 16)
        fullHex +=
            Rec(static_cast<unsigned>(at), 0, Bytes(full.begin() + at, full.begin() + at + 16));
    // The segment row puts its byte at 0x013F * 16 = 0x13F0, so the image is 0x13F1 bytes long,
    // all zero but the last. The record with no bytes shares address 0 with the one after it and
    // must not count as an overlap.
    return {
        {"one raw byte", "a.bin", {0x42}, cli::ImageFormat::kBinary, {0x42}},
        {"a raw image of the whole chip", "a.bin", full, cli::ImageFormat::kBinary, full},
        {"HEX of the whole chip", "fw.hex", Text(fullHex + kEof), cli::ImageFormat::kIntelHex,
         full},
        {"HEX under a name of its own",
         "firmware.img",
         Text(Rec(0, 0, {1, 2, 3}) + kEof),
         cli::ImageFormat::kIntelHex,
         {1, 2, 3}},
        {"lower-case digits and CR LF",
         "fw.ihx",
         Text(":0300000001020feb\r\n:00000001ff\r\n"),
         cli::ImageFormat::kIntelHex,
         {1, 2, 0x0F}},
        {"records out of order, a gap filled with zeros", "fw.hex",
         Text(Rec(8, 0, Run(4, 8)) + Rec(0, 0, Run(4, 0)) + kEof), cli::ImageFormat::kIntelHex,
         WithGap(4, 8, 12)},
        {"blank lines and trailing blanks",
         "fw.hex",
         Text("\n" + Rec(0, 0, {7}) + "\n  \n" + kEof + "\n\n"),
         cli::ImageFormat::kIntelHex,
         {7}},
        {"extended linear address 0",
         "fw.hex",
         Text(Rec(0, 4, {0, 0}) + Rec(0, 0, {9}) + kEof),
         cli::ImageFormat::kIntelHex,
         {9}},
        {"extended segment address inside the chip", "fw.hex",
         Text(Rec(0, 2, {0x01, 0x3F}) + Rec(0, 0, {5}) + kEof), cli::ImageFormat::kIntelHex,
         [] {
             Bytes b(0x13F1, 0);
             b[0x13F0] = 5;
             return b;
         }()},
        {"a data record with no bytes",
         "fw.hex",
         Text(Rec(0, 0, {}) + Rec(0, 0, {1}) + kEof),
         cli::ImageFormat::kIntelHex,
         {1}},
    };
}

// Must stay in GoodCase's namespace for GoogleTest to find it; failures then name the row by its
// description.
void PrintTo(const GoodCase& c, std::ostream* out) {
    *out << c.what;
}

class GoodImage : public testing::TestWithParam<GoodCase> {};

TEST_P(GoodImage, IsReadWithItsBytesFromAddressZero) {
    const GoodCase& c = GetParam();
    cli::FirmwareImage image;
    cli::ImageError error;
    // Stops the test on a refusal, so that the checks below never look at an image that was not
    // read.
    ASSERT_TRUE(cli::ParseFirmwareImage(c.name, c.content, &image, &error))
        << c.what << ": " << error.Describe();
    EXPECT_EQ(image.format, c.format);
    EXPECT_EQ(image.bytes, c.expected);
}

INSTANTIATE_TEST_SUITE_P(Table, GoodImage, testing::ValuesIn(GoodCases()),
                         [](const testing::TestParamInfo<GoodCase>& info) {
                             // The descriptions hold blanks and commas, which test names may not,
                             // so the index stands in: case0, case1 and so on in table order.
                             return "case" + std::to_string(info.index);
                         });

struct BadCase {
    const char* what;
    std::string name;
    Bytes content;
    // The line the reader must blame, counted from 1, or 0 where no single line is at fault, as
    // with an empty file or a missing end-of-file record.
    int line;
    std::string reason;  // a part of the reason
};

std::vector<BadCase> BadCases() {
    // The valid line :0100000001FE. Put in front of a faulty line it moves the expected line to 2,
    // which shows that the reader counts lines.
    const std::string one = Rec(0, 0, {1});
    return {
        {"an empty binary", "a.bin", {}, 0, "empty"},
        {"a binary longer than the chip", "a.bin", Bytes(5121, 1), 0, "5121 bytes"},
        {"a checksum off by one", "a.hex", Text(one + Rec(1, 0, {2}, 1) + kEof), 2, "checksum"},
        {"a record shorter than its count", "a.hex", Text(":0300000001FB\n" + kEof), 1,
         "says 3 data bytes but holds 1"},
        {"an odd number of digits", "a.hex", Text(":0100000001F\n" + kEof), 1, "odd number"},
        {"a character that is no hex digit", "a.hex", Text(one + ":01000G0001FE\n" + kEof), 2,
         "'G' is not a hex digit"},
        {"a line without the record mark", "a.hex", Text(one + "0100000001FE\n" + kEof), 2,
         "record mark"},
        {"a record too short to be one", "a.hex", Text(":0000\n" + kEof), 1, "too short"},
        {"no end-of-file record", "a.hex", Text(one), 0, "no end-of-file record"},
        {"a record after the end", "a.hex", Text(one + kEof + Rec(1, 0, {2})), 3,
         "after the end-of-file"},
        {"no data at all", "a.hex", Text(kEof), 0, "no data records"},
        {"data past the chip's end", "a.hex", Text(Rec(0x13FF, 0, {1, 2}) + kEof), 1,
         "0x13FF to 0x1400 reach past"},
        {"an extended linear address outside", "a.hex",
         Text(Rec(0, 4, {0x00, 0x01}) + Rec(0, 0, {1}) + kEof), 2, "0x10000"},
        {"an extended segment address outside", "a.hex",
         Text(Rec(0, 2, {0x01, 0x40}) + Rec(0, 0, {1}) + kEof), 2, "0x1400"},
        {"an extended address of the wrong size", "a.hex", Text(Rec(0, 4, {0}) + one + kEof), 1,
         "carries 2 data bytes"},
        {"overlapping records", "a.hex", Text(Rec(0, 0, {1, 2, 3}) + Rec(2, 0, {9}) + kEof), 2,
         "byte 0x0002 overlaps the record on line 1"},
        {"the same byte twice with the same value", "a.hex", Text(one + one + kEof), 2, "overlaps"},
        {"an unknown record type", "a.hex", Text(one + Rec(0, 7, {}) + kEof), 2,
         "unknown record type 0x07"},
        {"an end-of-file record with data", "a.hex", Text(one + Rec(0, 1, {1})), 2, "carries data"},
        {"binary bytes under a HEX name", "a.hex", Bytes{0x02, 0x00, 0x10, 0xFF}, 1, "record mark"},
        {"HEX with a binary byte inside", "a.hex",
         Text(one +
              ":01000\x01"
              "0001FE\n" +
              kEof),
         2, "byte 0x01 is not a hex digit"},
    };
}

void PrintTo(const BadCase& c, std::ostream* out) {
    *out << c.what;
}

class BadImage : public testing::TestWithParam<BadCase> {};

TEST_P(BadImage, IsRefusedNamingFileLineAndReason) {
    const BadCase& c = GetParam();
    cli::FirmwareImage image;
    cli::ImageError error;
    ASSERT_FALSE(cli::ParseFirmwareImage(c.name, c.content, &image, &error)) << c.what;
    EXPECT_EQ(error.file, c.name) << c.what;
    EXPECT_EQ(error.line, c.line) << c.what << ": " << error.reason;
    // A search for a part, so the table can leave out the rest of the wording.
    EXPECT_NE(error.reason.find(c.reason), std::string::npos) << c.what << ": " << error.reason;
    const std::string where = c.line ? c.name + ":" + std::to_string(c.line) + ": " : c.name + ": ";
    // rfind with position 0 can match only at the very start, so this checks that the description
    // begins with `where`.
    EXPECT_EQ(error.Describe().rfind(where, 0), 0u) << error.Describe();
}

INSTANTIATE_TEST_SUITE_P(Table, BadImage, testing::ValuesIn(BadCases()),
                         [](const testing::TestParamInfo<BadCase>& info) {
                             return "case" + std::to_string(info.index);
                         });

TEST(ImageFile, MissingFileAndFolderAreRefusedWithTheirPath) {
    cli::FirmwareImage image;
    cli::ImageError error;
    EXPECT_FALSE(cli::ReadFirmwareImage("/nonexistent/fw.bin", &image, &error));
    EXPECT_EQ(error.Describe(), "/nonexistent/fw.bin: No such file or directory");
    // The folder exists, so it has to be refused for its kind and not as missing. `error` is used
    // again, so the second call must replace the first reason.
    EXPECT_FALSE(cli::ReadFirmwareImage("/", &image, &error));
    EXPECT_EQ(error.reason, "not a regular file");
}

TEST(ImageFile, ReadsTheFileFromDisk) {
    // A writable array, because mkstemp replaces the X's in place. The name gets no .hex ending,
    // so the content has to tell the format.
    char path[] = "/tmp/korvane-cli-image-XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    // Only the unique name is wanted; the stream below opens the file again by its path.
    close(fd);
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before it is read.
    std::ofstream(path) << Rec(0, 0, {0xAA, 0xBB}) << kEof;
    cli::FirmwareImage image;
    cli::ImageError error;
    // EXPECT and not ASSERT, so that a failure still reaches the unlink below.
    EXPECT_TRUE(cli::ReadFirmwareImage(path, &image, &error)) << error.Describe();
    EXPECT_EQ(image.bytes, (Bytes{0xAA, 0xBB}));
    unlink(path);
}

}  // namespace

// The samples to try the examples with: the HEX image holds the raw one's bytes, so either
// flashes the same 5120 bytes.
TEST(Samples, TheHexSampleHoldsTheRawSamplesBytes) {
    cli::FirmwareImage raw;
    cli::FirmwareImage hex;
    cli::ImageError error;
    // KORVANE_SAMPLES_DIR has to be a string literal, since it is joined to the file name at
    // compile time.
    ASSERT_TRUE(cli::ReadFirmwareImage(KORVANE_SAMPLES_DIR "/demo.bin", &raw, &error))
        << error.Describe();
    ASSERT_TRUE(cli::ReadFirmwareImage(KORVANE_SAMPLES_DIR "/demo.hex", &hex, &error))
        << error.Describe();
    // The formats are checked so that equal bytes prove something: one file must come through as
    // raw, the other as HEX.
    EXPECT_EQ(raw.format, cli::ImageFormat::kBinary);
    EXPECT_EQ(hex.format, cli::ImageFormat::kIntelHex);
    EXPECT_EQ(hex.bytes, raw.bytes);
}
