// SPDX-License-Identifier: MIT
// Where and how a unit serial goes into the chip's bytes: every format's bytes, the options'
// words refused, and the places an image does not leave free.
#include <gtest/gtest.h>

#include "cli/serials/UnitSerialFormat.h"
#include "cli/serials/UnitSerialState.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A name that does not parse fails the test here with the parser's error, but the check does not
// abort, so the caller still receives the format object and carries on.
cli::UnitSerialFormat Format(const std::string& name) {
    cli::UnitSerialFormat format;
    std::string error;
    EXPECT_TRUE(cli::ParseUnitSerialFormat(name, &format, &error)) << name << ": " << error;
    return format;
}

TEST(UnitSerialFormatTest, EachFormatWritesItsBytes) {
    const struct {
        const char* format;
        uint64_t number;
        Bytes bytes;
        // Two bytes reach 2^16 - 1 and N digits reach 10^N - 1, so ascii:1 ends at 9 and ascii:6
        // at 999999.
        uint64_t largest;
    } cases[] = {
        {"u16le", 0x1234, {0x34, 0x12}, 65535},
        {"u16be", 0x1234, {0x12, 0x34}, 65535},
        {"u32le", 0xA1B2C3D4, {0xD4, 0xC3, 0xB2, 0xA1}, 4294967295u},
        {"u32be", 1017, {0x00, 0x00, 0x03, 0xF9}, 4294967295u},
        {"ascii:6", 1017, {'0', '0', '1', '0', '1', '7'}, 999999},
        {"ascii:1", 9, {'9'}, 9},
        {"ascii:19",
         1234567890123456789u,
         {'1', '2', '3', '4', '5', '6', '7', '8', '9', '0', '1', '2', '3', '4', '5', '6', '7', '8',
          '9'},
         9999999999999999999u},
    };
    for (const auto& c : cases) {
        const cli::UnitSerialFormat format = Format(c.format);
        // The buffer is exactly the format's width, so comparing it whole checks the width too,
        // and a byte Encode leaves unwritten shows up as EE, which no expected value contains.
        Bytes bytes(format.width, 0xEE);
        format.Encode(c.number, bytes.data());
        EXPECT_EQ(bytes, c.bytes) << c.format;
        EXPECT_EQ(format.Largest(), c.largest) << c.format;
    }
}

TEST(UnitSerialFormatTest, WordsThatNameNoFormatOrNumberAreRefused) {
    // Nineteen digits is the widest accepted: 19 nines fit in 64 bits, while 20 nines exceed
    // 18446744073709551615. Case matters, and a sign or trailing letter after the colon is
    // refused.
    for (const char* word : {"u8", "U16LE", "u64le", "ascii", "ascii:", "ascii:0", "ascii:20",
                             "ascii:+5", "ascii:5x", "ascii:-1", ""}) {
        cli::UnitSerialFormat format;
        std::string error;
        EXPECT_FALSE(cli::ParseUnitSerialFormat(word, &format, &error)) << word;
        EXPECT_NE(error.find("u16le, u16be, u32le, u32be or ascii:N"), std::string::npos);
    }
    // Plain decimal or hex after 0x or 0X is accepted, and the whole text has to be the number:
    // 1e3 does not stop at 1. Signs and leading blanks, which strtoull would take, are refused,
    // and 20 nines are refused as too large instead of wrapping.
    const struct {
        const char* text;
        bool ok;
        uint64_t number;
    } numbers[] = {{"0", true, 0},         {"4096", true, 4096},
                   {"0x1000", true, 4096}, {"0X1f", true, 31},
                   {"0x", false, 0},       {"-1", false, 0},
                   {"+1", false, 0},       {"1e3", false, 0},
                   {" 1", false, 0},       {"99999999999999999999", false, 0}};
    for (const auto& n : numbers) {
        uint64_t number = 0;
        EXPECT_EQ(cli::ParseUnitSerialNumber(n.text, &number), n.ok) << n.text;
        // The output is compared only after success; a refused text makes no promise about it
        // here.
        if (n.ok) {
            EXPECT_EQ(number, n.number) << n.text;
        }
    }
}

// The bytes must lie inside the chip and be blank in the image, or past its end.
TEST(UnitSerialFormatTest, APlaceTheImageDoesNotLeaveFreeIsNamedWithItsBytes) {
    cli::FirmwareImage image;
    // Resulting layout: FF at 16 to 23, 00 at 24 to 31, a single 00 at 40, and 11 everywhere else
    // up to 299.
    image.bytes = Bytes(300, 0x11);
    std::fill(image.bytes.begin() + 16, image.bytes.begin() + 24, 0xFF);
    std::fill(image.bytes.begin() + 24, image.bytes.begin() + 32, 0x00);
    image.bytes[40] = 0x00;  // half blank: 11 11 00 11
    const struct {
        // Four bytes at 5116 end exactly at 5120, while 5117 needs one more. At 298 only the two
        // bytes inside the image are judged. At 22 the run FF FF 00 00 is refused although FF or
        // 00 alone counts as blank: the bytes must all be the same. Overwrite lifts the blank
        // check but not the chip's end, as 5120 shows.
        uint64_t address;
        const char* format;
        bool overwrite;
        const char* fault;  // empty: fits
    } cases[] = {
        {16, "u32le", false, ""},
        {24, "u32be", false, ""},
        {298, "u32le", false, "are not blank in the image: 11 11;"},  // two past the end
        {300, "ascii:19", false, ""},
        {5116, "u32le", false, ""},
        {5117, "u32le", false,
         "the unit serial's 4 bytes at 0x13FD reach past the chip's 5120 "
         "bytes (0x0000 to 0x13FF)"},
        {5120, "u16le", true, "reach past the chip's 5120 bytes"},
        {0, "u16le", false,
         "the unit serial's 2 bytes at 0x0000 are not blank in the image: "
         "11 11; give --unit-serial-overwrite to write over them"},
        {38, "u32le", false, "are not blank in the image: 11 11 00 11"},
        {22, "u32le", false, "are not blank in the image: FF FF 00 00"},
        {0, "u16le", true, ""},
    };
    for (const auto& c : cases) {
        const std::string fault =
            cli::UnitSerialPlacementFault(image, c.address, Format(c.format), c.overwrite);
        // Searching for an empty text would succeed in any message, so a place that fits needs its
        // own exact comparison.
        if (*c.fault == '\0') {
            EXPECT_EQ(fault, "") << c.address;
        } else {
            EXPECT_NE(fault.find(c.fault), std::string::npos) << c.address << ": " << fault;
        }
    }
    const Bytes chip = cli::ChipBytesWithSerial(image, 5116, Format("u32be"), 0x01020304);
    // A wrong size stops the test here, because the iterators below reach up to byte 5120.
    ASSERT_EQ(chip.size(), 5120u);
    EXPECT_EQ(Bytes(chip.begin(), chip.begin() + 300), image.bytes);
    EXPECT_EQ(Bytes(chip.begin() + 5116, chip.end()), (Bytes{1, 2, 3, 4}));
    // The gap between the image's end and the serial is filled with zeros.
    EXPECT_EQ(chip[4000], 0);
}

// The state's text reads back as written, a leased range from a pool the same as the local
// one; anything else is refused with its line.
TEST(UnitSerialStateTest, TheTextReadsBackAndALeaseFitsIn) {
    cli::UnitSerialState state;
    // Each range holds its source, first, last and next number. Next one past last, as 101 after
    // 100, is valid and means the range is used up.
    state.ranges = {{"local", 1, 100, 101}, {"pool:line-3", 5000, 5099, 5042}};
    state.reserved = {{5040, "{\"unit_serial\":5040}"}, {5041, "{\"unit_serial\":5041}"}};
    state.returned = {5007};
    const std::string text = cli::FormatUnitSerialState(state);
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test.
    EXPECT_EQ(text.rfind("# ", 0), 0u) << "a header comment first";
    cli::UnitSerialState back;
    std::string error;
    ASSERT_TRUE(cli::ParseUnitSerialState(text, &back, &error)) << error;
    ASSERT_EQ(back.ranges.size(), 2u);
    EXPECT_EQ(back.ranges[1].source, "pool:line-3");
    EXPECT_EQ(back.ranges[1].next, 5042u);
    ASSERT_EQ(back.reserved.size(), 2u);
    EXPECT_EQ(back.reserved[1].record, "{\"unit_serial\":5041}");
    EXPECT_EQ(back.returned, std::vector<uint64_t>{5007});
    // The local range has none left, the pool has 5042 to 5099, which is 58, and the returned 5007
    // adds one. Reserved numbers do not count.
    EXPECT_EQ(back.Remaining(), 0u + 58u + 1u);
    // Writing the parsed state again also covers the fields not compared one by one above.
    EXPECT_EQ(cli::FormatUnitSerialState(back), text);

    const std::string magic = "korvane-unit-serials 1\n";
    // The first two texts lack the opening line and the third has nothing after it. The others
    // hold a last below first, a next of 11 where 10 is the most for a last of 9, an unknown
    // source, a reservation without its record, a returned number that is no number, and an
    // unknown entry.
    for (const std::string& bad :
         {std::string(""), std::string("range local 1 9 1\n"), magic, magic + "range local 9 1 1\n",
          magic + "range local 1 9 11\n", magic + "range elsewhere 1 9 1\n",
          magic + "range local 1 9 1\nreserved 3\n", magic + "range local 1 9 1\nreturned x\n",
          magic + "range local 1 9 1\nnext 4\n"}) {
        cli::UnitSerialState parsed;
        EXPECT_FALSE(cli::ParseUnitSerialState(bad, &parsed, &error)) << bad;
    }
}

}  // namespace
