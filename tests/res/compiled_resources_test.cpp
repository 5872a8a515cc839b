// SPDX-License-Identifier: MIT
// The compiled string, accelerator table, icon group and version record.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/win32/resources/resources.h"
#include "res/module.h"

namespace {

using win32::IconImageInfo;

// Loads string, accelerator, icon and version resources by number and checks them down to single
// fields. Word and Dword read little-endian values from the icon file; the image checks take
// offsets and sizes from its directory and compare them with sizes worked out by RowBytes,
// PaletteBytes and ExpectedImageBytes. Both icon tests walk kSizes and kBitCounts in the same
// nested order, so these arrays decide which image is expected at which place.
WORD Word(const std::vector<BYTE>& b, std::size_t at) {
    return WORD(b[at] | (b[at + 1] << 8));
}

// The low word comes first: 28 00 00 00 gives 0x28 = 40. The high word is made a DWORD before the
// shift, because as a promoted int a value from 0x8000 up would reach the sign bit. All four bytes
// must lie inside b.
DWORD Dword(const std::vector<BYTE>& b, std::size_t at) {
    return DWORD(Word(b, at)) | (DWORD(Word(b, at + 2)) << 16);
}

// String resources are stored in bundles of 16: 101 is 6 * 16 + 5 and 100 is 6 * 16 + 4, while
// 4000 is 250 * 16.
TEST(CompiledStrings, AboutItemTextAndAbsentStrings) {
    std::string text = "untouched";
    ASSERT_TRUE(win32::ProgramResources().LoadString(101, text));
    EXPECT_EQ(text, u8"关于 Korvane(&A)...");
    // 100 shares 101's bundle but is empty; 4000 has no bundle at all.
    text = "untouched";
    EXPECT_FALSE(win32::ProgramResources().LoadString(100, text));
    EXPECT_FALSE(win32::ProgramResources().LoadString(4000, text));
    EXPECT_FALSE(win32::ProgramResources().LoadString(0x10065, text));  // 101 plus 65536: no alias
    EXPECT_EQ(text, "untouched");
}

TEST(CompiledAccelerators, EnterMovesToTheNextField) {
    std::vector<win32::AcceleratorEntry> table;
    ASSERT_TRUE(win32::ProgramResources().LoadAccelerators(102, table));
    ASSERT_EQ(table.size(), 1u);
    // The two flags make 3; with the end mark 0x80 of the last stored entry the value would be
    // 0x83.
    EXPECT_EQ(table[0].fVirt, FVIRTKEY | FNOINVERT);  // no Shift, Ctrl or Alt; end mark removed
    EXPECT_EQ(table[0].key, VK_RETURN);
    EXPECT_EQ(table[0].cmd, 32771);
    // 100 and 102 are dialog numbers as well; the resource type keeps equal numbers apart.
    EXPECT_FALSE(win32::ProgramResources().LoadAccelerators(100, table));
}

// Sizes form the outer loop and depths the inner one, so image 4 is 32 pixels at 8 bits.
const int kSizes[] = {48, 32, 16};
const int kBitCounts[] = {4, 8, 24};

TEST(CompiledIcon, GroupHoldsNineImages) {
    std::vector<IconImageInfo> images;
    ASSERT_TRUE(win32::ProgramResources().LoadIconGroup(128, images));
    ASSERT_EQ(images.size(), 9u);
    std::size_t i = 0;
    for (int size : kSizes) {
        for (int bits : kBitCounts) {
            SCOPED_TRACE("image " + std::to_string(i));
            EXPECT_EQ(images[i].width, size);
            EXPECT_EQ(images[i].height, size);
            EXPECT_EQ(images[i].bitCount, bits);
            for (std::size_t j = 0; j < i; ++j)
                EXPECT_NE(images[j].iconId, images[i].iconId);
            ++i;
        }
    }
    EXPECT_FALSE(win32::ProgramResources().LoadIconGroup(1, images));  // an image, not a group
}

// BMP-style icon image: BITMAPINFOHEADER with twice the height, palette, XOR rows, AND rows.
std::size_t RowBytes(int size, int bits) {
    // Rounds up to whole 32-bit units: 48 pixels at 4 bits are 192 bits or 24 bytes, while 16
    // pixels at 1 bit would fit in 2 bytes but take 4.
    return std::size_t((size * bits + 31) / 32 * 4);
}
// Four bytes for each of 2^bits colours: 64 at 4 bits, 1024 at 8. Pixels of 24 bits hold their
// colour themselves.
std::size_t PaletteBytes(int bits) {
    return bits <= 8 ? 4u << bits : 0;
}

// For 16 pixels at 4 bits this is 40 + 64 + (8 + 4) * 16 = 296.
std::size_t ExpectedImageBytes(int size, int bits) {
    return 40 + PaletteBytes(bits) + (RowBytes(size, bits) + RowBytes(size, 1)) * size;
}

// The AND mask's bit for pixel (x, y), y counted from the top; its rows are stored bottom-up.
bool MaskBit(const std::vector<BYTE>& file, std::size_t image, int size, int bits, int x, int y) {
    std::size_t mask = image + 40 + PaletteBytes(bits) + RowBytes(size, bits) * size;
    std::size_t row = mask + RowBytes(size, 1) * std::size_t(size - 1 - y);
    // The leftmost pixel is the highest bit: x = 10 reads byte 1 and shifts by 7 - 2 = 5. A
    // position outside the file makes at() throw, which fails the test.
    return (file.at(row + std::size_t(x) / 8) >> (7 - x % 8)) & 1;
}

void ExpectImage(const std::vector<BYTE>& file, std::size_t entry, int size, int bits) {
    EXPECT_EQ(file[entry], size);
    EXPECT_EQ(file[entry + 1], size);
    EXPECT_EQ(Word(file, entry + 4), 1);  // planes
    EXPECT_EQ(Word(file, entry + 6), bits);
    DWORD bytes = Dword(file, entry + 8), offset = Dword(file, entry + 12);
    // Word and Dword do not check their index, so the image must be known to lie inside the file
    // before its header is read.
    ASSERT_LE(std::size_t(offset) + bytes, file.size());
    EXPECT_EQ(bytes, ExpectedImageBytes(size, bits));
    EXPECT_EQ(Dword(file, offset), 40u);  // biSize
    EXPECT_EQ(Dword(file, offset + 4), DWORD(size));
    EXPECT_EQ(Dword(file, offset + 8), DWORD(2 * size));  // XOR bitmap and AND mask
    EXPECT_EQ(Word(file, offset + 12), 1);
    EXPECT_EQ(Word(file, offset + 14), bits);
    EXPECT_EQ(Dword(file, offset + 16), 0u);  // BI_RGB
    // Transparent corners around the pins, an opaque chip in the middle.
    for (int corner : {0, size - 1}) {
        // A set mask bit lets the background show. The two passes cover top left twice, then top
        // right and bottom left.
        EXPECT_TRUE(MaskBit(file, offset, size, bits, corner, 0));
        EXPECT_TRUE(MaskBit(file, offset, size, bits, 0, corner));
    }
    EXPECT_FALSE(MaskBit(file, offset, size, bits, size / 2, size / 2));
}

TEST(CompiledIcon, IconFileHasDirectoryAndWholeImages) {
    std::vector<BYTE> file;
    ASSERT_TRUE(win32::ProgramResources().LoadIconFile(128, file));
    ASSERT_GE(file.size(), 6u + 9 * 16);
    EXPECT_EQ(Word(file, 0), 0);
    EXPECT_EQ(Word(file, 2), 1);  // an icon, not a cursor
    ASSERT_EQ(Word(file, 4), 9);
    // next is where the coming image must start: 6 + 144 = 150 at first, then 150 + 1640 = 1790
    // behind the image of 48 pixels at 4 bits. Ending exactly at the file size rules out trailing
    // bytes.
    std::size_t entry = 6, next = 6 + 9 * 16;
    for (int size : kSizes) {
        for (int bits : kBitCounts) {
            SCOPED_TRACE(std::to_string(size) + " px, " + std::to_string(bits) + " bpp");
            ExpectImage(file, entry, size, bits);
            EXPECT_EQ(Dword(file, entry + 12), next);  // images follow each other, no gaps
            next += Dword(file, entry + 8);
            entry += 16;
        }
    }
    EXPECT_EQ(next, file.size());
}

TEST(CompiledVersion, NumbersLanguageAndStrings) {
    win32::VersionInfo version;
    ASSERT_TRUE(win32::ProgramResources().LoadVersion(version));
    const WORD expected[4] = {1, 0, 0, 1};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(version.fileVersion[i], expected[i]) << i;
        EXPECT_EQ(version.productVersion[i], expected[i]) << i;
    }
    EXPECT_EQ(version.language, 0x0804);  // Chinese (PRC)
    EXPECT_EQ(version.codePage, 936);
    ASSERT_EQ(version.translations.size(), 1u);
    EXPECT_EQ(version.translations[0], std::make_pair(WORD(0x0804), WORD(936)));

    std::vector<std::string> names;
    // A name that is absent matches no branch here, and FileDescription, InternalName and
    // LegalCopyright are only checked for being filled. The list comparison at the end catches
    // missing or extra names and also fixes their order.
    for (const auto& [name, value] : version.strings) {
        names.push_back(name);
        EXPECT_FALSE(value.empty()) << name;
        if (name == "FileVersion" || name == "ProductVersion") {
            EXPECT_EQ(value, "1.0.0.1");
        } else if (name == "OriginalFilename") {
            EXPECT_EQ(value, "korvane");
        } else if (name == "ProductName") {
            EXPECT_EQ(value, "Korvane");
        } else if (name == "CompanyName") {
            EXPECT_EQ(value, u8"Korvane 开发组");
        }
    }
    const std::vector<std::string> kNames = {"CompanyName",  "FileDescription", "FileVersion",
                                             "InternalName", "LegalCopyright",  "OriginalFilename",
                                             "ProductName",  "ProductVersion"};
    EXPECT_EQ(names, kNames);
}

}  // namespace
