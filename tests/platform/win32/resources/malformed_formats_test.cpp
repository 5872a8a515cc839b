// SPDX-License-Identifier: MIT
// Damaged records: each format's parser refuses a cut or broken record, and damage to the
// record list makes the whole file unreadable.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/win32/resources/resources.h"
#include "platform/win32/resources/src/resfile_dialog.h"
#include "platform/win32/resources/src/resfile_icons.h"
#include "platform/win32/resources/src/resfile_records.h"
#include "platform/win32/resources/src/resfile_tables.h"
#include "platform/win32/resources/src/resfile_version.h"
#include "res/module.h"
#include "tests/platform/win32/resources/res_fixture.h"

namespace {

using restest::Bytes;
using win32::ResourceModule;
using Parse = std::function<bool(const Bytes&)>;

Bytes RecordBytes(WORD type, int name) {
    win32::ResourceRecord record;
    EXPECT_TRUE(restest::FindKorvaneRecord(type, name, record));
    return Bytes(record.data, record.data + record.size);
}

struct FormatCase {
    const char* name;
    WORD type;
    int record;
    Parse parse;
    std::size_t wholeAt;  // 0: the record's full size; no shorter cut parses
};

bool ParseDialog(const Bytes& b) {
    win32::DialogTemplate d;
    return win32::ParseDialogTemplate(b.data(), b.size(), d);
}
bool ParseString101(const Bytes& b) {
    std::u16string text;
    return win32::ParseStringBundleEntry(b.data(), b.size(), 101 % 16, text);
}
bool ParseAccelerators(const Bytes& b) {
    std::vector<win32::AcceleratorEntry> t;
    return win32::ParseAcceleratorTable(b.data(), b.size(), t);
}
bool ParseGroup(const Bytes& b) {
    std::vector<win32::GroupIconEntry> g;
    return win32::ParseIconGroup(b.data(), b.size(), g);
}
bool ParseVersion(const Bytes& b) {
    win32::VersionInfo v;
    return win32::ParseVersionInfo(b.data(), b.size(), v);
}

// Entries 96 to 100 of the bundle are empty: five lengths, then 101's length and its text.
const std::size_t kString101End = 2 * (6 + std::u16string(u"关于 Korvane(&A)...").size());

TEST(MalformedFormats, EveryCutOfACompiledRecordIsRefused) {
    const FormatCase cases[] = {
        {"main dialog", win32::RES_TYPE_DIALOG, 102, ParseDialog, 0},
        {"about box", win32::RES_TYPE_DIALOG, 100, ParseDialog, 0},
        {"string 101", win32::RES_TYPE_STRING, 7, ParseString101, kString101End},
        {"accelerators", win32::RES_TYPE_ACCELERATOR, 102, ParseAccelerators, 0},
        {"icon group", win32::RES_TYPE_GROUP_ICON, 128, ParseGroup, 0},
        {"version", win32::RES_TYPE_VERSION, 1, ParseVersion, 0},
    };
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes whole = RecordBytes(c.type, c.record);
        std::size_t wholeAt = c.wholeAt ? c.wholeAt : whole.size();
        for (std::size_t length = 0; length <= whole.size(); ++length) {
            Bytes cut(whole.begin(), whole.begin() + length);
            EXPECT_EQ(c.parse(cut), length >= wholeAt) << "length " << length;
        }
    }
}

TEST(MalformedFormats, BrokenVersionFieldsAreRefused) {
    const Bytes whole = RecordBytes(win32::RES_TYPE_VERSION, 1);
    ASSERT_TRUE(ParseVersion(whole));
    // Root: wLength, wValueLength, wType, "VS_VERSION_INFO" (32 bytes), padding to 40, then the
    // fixed part (signature first) up to 92, where the first child begins with its wLength.
    const struct {
        const char* name;
        std::size_t at;
        unsigned value;
    } cases[] = {
        {"root longer than the record", 0, unsigned(whole.size() + 4)},
        {"fixed part shorter than 52 bytes", 2, 48},
        {"root key", 6, 'X'},
        {"fixed part signature", 40, 0},
        {"child longer than its parent", 92, 0xFFF0},
        {"child shorter than its header", 92, 4},
    };
    for (const auto& c : cases) {
        Bytes damaged = whole;
        restest::Poke16(damaged, c.at, c.value);
        EXPECT_FALSE(ParseVersion(damaged)) << c.name;
    }
}

}  // namespace
