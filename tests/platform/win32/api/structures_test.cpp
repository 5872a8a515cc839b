// SPDX-License-Identifier: MIT
// The records of the Win32 face are plain as Windows' are: a record the program declares
// without zeroing holds whatever was in its memory, and the calls that check a record's size
// refuse one that does not carry it, so a program that forgets either fails here as it would on
// Windows.
#include <gtest/gtest.h>

#include <QTemporaryFile>
#include <cstring>
#include <new>
#include <type_traits>

#include "platform/win32/api/commctrl.h"
#include "platform/win32/api/setupapi.h"
#include "platform/win32/api/windows.h"
#include "tests/support/modal_driver.h"

namespace {

template <class Record>
class Win32Record : public testing::Test {};

using Records =
    testing::Types<OPENFILENAMEA, OVERLAPPED, COMSTAT, DCB, COMMTIMEOUTS, MSG, RECT, POINT,
                   PAINTSTRUCT, ACCEL, SP_DEVINFO_DATA, TTTOOLINFOA, COMBOBOXINFO, GUID>;

// Failures name the record ("where TypeParam = OVERLAPPED").
TYPED_TEST_SUITE(Win32Record, Records);

// A default member initialiser would zero the record for the program; Windows' do not.
TYPED_TEST(Win32Record, StartsAsWhateverItsMemoryHeld) {
    EXPECT_TRUE(std::is_trivially_default_constructible_v<TypeParam>);
    EXPECT_TRUE(std::is_trivially_copyable_v<TypeParam>);
    alignas(TypeParam) unsigned char memory[sizeof(TypeParam)];
    std::memset(memory, 0xA5, sizeof memory);
    auto* record = new (memory) TypeParam;
    const auto* bytes = reinterpret_cast<const unsigned char*>(record);
    EXPECT_EQ(bytes[0], 0xA5) << "the record was initialised behind the program's back";
    record->~TypeParam();
}

// The file dialog never opens for a record whose size is not its own: CDERR_STRUCTSIZE.
TEST(GetOpenFileName, RefusesARecordThatDoesNotCarryItsSize) {
    testsupport::FileDialogAnswerer answerer("/dev/null");
    char path[260] = "";
    for (DWORD size : {DWORD{0}, DWORD{sizeof(OPENFILENAMEA) - 4}, DWORD{sizeof(OPENFILENAMEA) + 4},
                       DWORD{0xA5A5A5A5}}) {
        OPENFILENAMEA ofn;
        std::memset(&ofn, 0, sizeof ofn);
        ofn.lStructSize = size;
        ofn.lpstrFile = path;
        ofn.nMaxFile = sizeof path;
        EXPECT_FALSE(::GetOpenFileNameA(&ofn)) << "size " << size;
        EXPECT_EQ(::CommDlgExtendedError(), static_cast<DWORD>(CDERR_STRUCTSIZE)) << size;
    }
    testsupport::Pump(30);
    EXPECT_EQ(answerer.Answered(), 0) << "a file dialog opened for a record without its size";
}

TEST(GetOpenFileName, ChoosesAFileForAZeroedRecordThatCarriesItsSize) {
    QTemporaryFile image(QStringLiteral("/tmp/korvane-XXXXXX.bin"));
    ASSERT_TRUE(image.open());
    const std::string chosen = image.fileName().toStdString();
    testsupport::FileDialogAnswerer answerer(chosen);
    char path[260] = "";
    OPENFILENAMEA ofn;
    std::memset(&ofn, 0, sizeof ofn);
    ofn.lStructSize = sizeof ofn;
    ofn.lpstrFile = path;
    ofn.nMaxFile = sizeof path;
    ASSERT_TRUE(::GetOpenFileNameA(&ofn));
    EXPECT_EQ(path, chosen);
    EXPECT_EQ(ofn.nFileOffset, 5);
    EXPECT_EQ(ofn.nFileExtension, chosen.size() - 3);
    EXPECT_EQ(::CommDlgExtendedError(), 0u);
}

}  // namespace
