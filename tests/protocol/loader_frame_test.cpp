// SPDX-License-Identifier: MIT
// Checksum rule and the recognition of device frames in received bytes.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "protocol/LoaderFrame.h"
#include "tests/protocol/protocol_fixtures.h"

namespace {

using protocol_fixtures::Bytes;
using protocol_fixtures::Concat;
using protocol_fixtures::Greeting;
using protocol_fixtures::MakeDeviceFrame;

// Feeds fixed byte sequences to the checksum functions and the frame search and compares the
// results with literal values. The frame cases share one layout: 46 B9 68, a free byte, a length L
// at byte 4, the checksum of the first L bytes at byte L, and 0x16 behind it, so a frame takes L +
// 2 bytes. Find hands over a vector with its true size; tests that need another count call
// FindDeviceFrame directly.
int Find(const Bytes& bytes) {
    return FindDeviceFrame(bytes.data(), static_cast<int>(bytes.size()));
}

// Only the low byte of the sum plus one is kept: 0xFF + 1 = 0x100 gives 0x00, and 0xFF + 0xFF +
// 0x03 + 1 = 0x202 gives 0x02.
TEST(CalcChecksum, AddsOneToTheByteSumModulo256) {
    struct Case {
        Bytes bytes;
        BYTE byExpected;
    };
    const Case cases[] = {
        {{}, 0x01},
        {{0xFF}, 0x00},
        {{0xFF, 0xFF, 0x03}, 0x02},
        {{0x46, 0xB9, 0x68, 0x00, 0x06, 0x00}, 0x6E},
        // The host frames of the handshake, without checksum and end byte.
        {{0x46, 0xB9, 0x6A, 0x00, 0x0C, 0x8F, 0x80, 0xFD, 0x00, 0x00, 0x00, 0x83}, 0x05},
        {{0x46, 0xB9, 0x6A, 0x00, 0x08, 0x8E, 0x80, 0xFD}, 0x7D},
        {{0x46, 0xB9, 0x6A, 0x00, 0x06, 0x80}, 0xF0},
        {{0x46, 0xB9, 0x6A, 0x00, 0x06, 0x84}, 0xF4},
        {{0x46, 0xB9, 0x6A, 0x00, 0x06, 0x82}, 0xF2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CalcChecksum(c.bytes.data(), static_cast<int>(c.bytes.size())), c.byExpected);
    }
}

TEST(CalcChecksum, NoBytesOrANegativeCountGivesOne) {
    // Adding this byte would give 0x56, so a result of 0x01 shows that it stayed out of the sum.
    const BYTE abyUnread[] = {0x55};
    EXPECT_EQ(CalcChecksum(abyUnread, 0), 0x01);
    EXPECT_EQ(CalcChecksum(abyUnread, -5), 0x01);
    EXPECT_EQ(CalcChecksum(nullptr, 0), 0x01);
}

TEST(CalcByteSum, IsTheBlockSumWithoutTheAddedOne) {
    Bytes block(BLOCK_BYTES, 0x03);  // 128 * 3 = 384 = 0x180
    // CalcChecksum over the same block would give 0x81.
    EXPECT_EQ(CalcByteSum(block.data(), BLOCK_BYTES), 0x80);
    EXPECT_EQ(CalcByteSum(block.data(), 0), 0x00);
}

// nExpected is the index of the frame's 0x46 within bytes, or -1 where no frame is accepted.
struct RecognitionCase {
    std::string name;
    Bytes bytes;
    int nExpected;
};

// 0x46 + 0xB9 + 0x68 + 0x06 = 0x16D, and one more gives the 0x6E at byte L = 6.
const Bytes kAck = {0x46, 0xB9, 0x68, 0x00, 0x06, 0x00, 0x6E, 0x16};
const Bytes kShortFrame = {0x46, 0xB9, 0x68, 0x00, 0x05, 0x6D, 0x16};  // L = 5, seven bytes
// L = 4: the length byte doubles as the checksum and byte 5 is the end byte.
const Bytes kTinyFrame = {0x46, 0xB9, 0x68, 0x9C, 0x04, 0x16};

// The rows with a wrong header byte carry a checksum that fits their changed bytes, so the header
// alone decides: 0x46 + 0xBA + 0x68 + 0x06 + 1 = 0x16F, hence 0x6F where byte 1 is wrong. Keep to
// this in new rows, or they may be rejected for a reason other than the one they name.
std::vector<RecognitionCase> RecognitionCases() {
    const Bytes greeting = Greeting();
    // 255 is the largest value the length byte can hold, which makes a frame of 257 bytes.
    const Bytes longest = MakeDeviceFrame(255);
    return {
        {"nothing received", {}, -1},
        {"plain answer", kAck, 0},
        {"byte 3 is free", {0x46, 0xB9, 0x68, 0x01, 0x06, 0x00, 0x6F, 0x16}, 0},
        {"seven bytes never make a frame", kShortFrame, -1},
        {"an eighth byte completes the count", Concat(kShortFrame, {0x00}), 0},
        {"bytes in front are skipped", Concat({0x7F, 0x7F, 0x00}, kAck), 3},
        {"no 0x46 at all", {0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F}, -1},
        {"length byte not received", {0x7F, 0x7F, 0x7F, 0x7F, 0x46, 0xB9, 0x68, 0x00}, -1},
        {"end byte not received", {0x7F, 0x46, 0xB9, 0x68, 0x00, 0x06, 0x00, 0x6E}, -1},
        {"end byte arrived", {0x7F, 0x46, 0xB9, 0x68, 0x00, 0x06, 0x00, 0x6E, 0x16}, 1},
        {"stray 0x46 in front of a frame", Concat({0x46}, kAck), -1},
        {"only the first 0x46 is tried", Concat({0x46, 0, 0, 0, 0, 0, 0, 0}, kAck), -1},
        {"checksum off by one", {0x46, 0xB9, 0x68, 0x00, 0x06, 0x00, 0x6F, 0x16}, -1},
        {"end byte wrong", {0x46, 0xB9, 0x68, 0x00, 0x06, 0x00, 0x6E, 0x17}, -1},
        {"a host frame is not a device frame",
         {0x46, 0xB9, 0x6A, 0x00, 0x06, 0x80, 0xF0, 0x16},
         -1},
        {"byte 1 wrong", {0x46, 0xBA, 0x68, 0x00, 0x06, 0x00, 0x6F, 0x16}, -1},
        {"length value 0 cannot be a frame", {0x46, 0x16, 0x68, 0x00, 0x00, 0, 0, 0}, -1},
        {"a frame shorter than its header", Concat(kTinyFrame, {0x00, 0x00}), 0},
        {"greeting", greeting, 0},
        {"greeting one byte short", Bytes(greeting.begin(), greeting.end() - 1), -1},
        {"two frames: the first counts", Concat(kAck, greeting), 0},
        {"bytes after a frame are not looked at", Concat(kAck, {0x46, 0x00}), 0},
        {"longest frame", longest, 0},
        {"longest frame one byte short", Bytes(longest.begin(), longest.end() - 1), -1},
    };
}

TEST(FindDeviceFrame, RecognitionRule) {
    for (const RecognitionCase& c : RecognitionCases()) {
        EXPECT_EQ(Find(c.bytes), c.nExpected) << c.name;
    }
}

TEST(FindDeviceFrame, NullOrNegativeInputYieldsNoFrame) {
    EXPECT_EQ(FindDeviceFrame(nullptr, 8), -1);
    EXPECT_EQ(FindDeviceFrame(kAck.data(), -1), -1);
    EXPECT_EQ(FindDeviceFrame(kAck.data(), INT_MIN), -1);
}

// The rest of a complete frame lies in memory right behind the bytes handed over: a function
// that read at or beyond nLen would see a complete frame too early and accept it.
TEST(FindDeviceFrame, NeverReadsAtOrBeyondTheCount) {
    struct Case {
        Bytes bytes;
        int nOffset;
        int nCompleteAt;  // the count from which the frame is accepted
    };
    // Acceptance starts at the larger of 8 and offset + L + 2: the first row needs 2 + 6 + 2 = 10
    // bytes and the fourth 3 + 4 + 2 = 9, while the last row has its whole six-byte frame earlier
    // and still waits for 8.
    const Case cases[] = {
        {Concat({0x7F, 0x7F}, kAck), 2, 10},
        {Greeting(), 0, 35},
        {MakeDeviceFrame(255), 0, 257},
        {Concat({0x00, 0x00, 0x00}, Concat(kTinyFrame, {0x00, 0x00})), 3, 9},
        {Concat(kTinyFrame, {0x00, 0x00}), 0, 8},
    };
    for (const Case& c : cases) {
        for (int n = 0; n <= static_cast<int>(c.bytes.size()); ++n) {
            const int nExpected = n < c.nCompleteAt ? -1 : c.nOffset;
            EXPECT_EQ(FindDeviceFrame(c.bytes.data(), n), nExpected) << n << " bytes";
        }
    }
}

TEST(FindDeviceFrame, ChangesNothingInItsInput) {
    Bytes bytes = Concat({0x7F}, Greeting(0x42));
    const Bytes before = bytes;
    EXPECT_EQ(Find(bytes), 1);
    EXPECT_EQ(bytes, before);
}

}  // namespace
