// SPDX-License-Identifier: MIT
// Data frames built in place over the block just read, and the cases BuildDataFrame refuses.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "protocol/LoaderProtocol.h"
#include "tests/protocol/protocol_fixtures.h"

namespace {

using namespace protocol_fixtures;

// Checks that BuildDataFrame turns a block lying at the start of the buffer into a 142-byte frame
// in that same buffer, and that a refusal returns 0 and changes nothing. Each engine is first
// driven to the state under test, since a frame is built only in PS_DATA. Results are compared
// with frames and sums computed by the fixtures, and a few bytes are also given literally.
constexpr BYTE kStale = 0xAB;  // what the transmit buffer held before the block was read

// Both odd steps used for blocks give 128 different values, so a byte that lands in the wrong
// place shows.
Bytes Pattern(int nCount, int nStep) {
    Bytes bytes;
    for (int i = 0; i < nCount; ++i) {
        bytes.push_back(static_cast<BYTE>(i * nStep + 5));
    }
    return bytes;
}

struct BuildCase {
    std::string name;
    Bytes block;
    DWORD nAddress;
    int nChecksum;  // -1 where only the layout is checked
};

TEST(BuildDataFrame, BuildsTheFrameInPlace) {
    const BuildCase cases[] = {
        {"all zero at 0", Bytes(128, 0x00), 0, 0x76},
        {"all zero at 4992", Bytes(128, 0x00), 4992, 0x09},
        {"no bytes: all padding", {}, 0, 0x76},
        {"44 bytes, padded", Bytes(44, 0x11), 128, -1},
        {"full block", Pattern(128, 37), 256, -1},
        {"last address", Pattern(128, 3), 5119, -1},
    };
    for (const BuildCase& c : cases) {
        CLoaderProtocol engine;
        DriveTo(engine, PS_DATA);
        // Sized exactly, as the fuzzer and ASan would have it: the frame fills it to the end.
        Bytes buffer(DATA_FRAME_BYTES, kStale);
        // The block starts where the frame's header will go, so its bytes have to move up by 12
        // before the header is written. After a short block the stale bytes remain, and they would
        // show up in the frame if the padding were not written.
        std::copy(c.block.begin(), c.block.end(), buffer.begin());
        const int nBlockLen = static_cast<int>(c.block.size());
        ASSERT_EQ(engine.BuildDataFrame(buffer.data(), nBlockLen, c.nAddress), 142) << c.name;
        EXPECT_EQ(buffer, ExpectedDataFrame(c.nAddress, c.block)) << c.name;
        EXPECT_EQ(engine.GetBlockSum(), SumOf(c.block.data(), c.block.size())) << c.name;
        EXPECT_EQ(engine.GetState(), PS_DATA);
        if (c.nChecksum >= 0) {
            EXPECT_EQ(buffer[140], c.nChecksum) << c.name;
        }
    }
}

TEST(BuildDataFrame, AddressGoesOutBigEndian) {
    CLoaderProtocol engine;
    DriveTo(engine, PS_DATA);
    Bytes buffer(DATA_FRAME_BYTES, 0x00);
    ASSERT_EQ(engine.BuildDataFrame(buffer.data(), 0, 5119), 142);
    // 5119 is 0x13FF. The two bytes after the address hold 0x0080, which is 128, although the
    // block passed in is empty: the length counts the padding.
    EXPECT_EQ(Bytes(buffer.begin() + 6, buffer.begin() + 12),
              Bytes({0x00, 0x00, 0x13, 0xFF, 0x00, 0x80}));
    ASSERT_EQ(engine.BuildDataFrame(buffer.data(), 0, 4992), 142);
    EXPECT_EQ(Bytes(buffer.begin() + 6, buffer.begin() + 10), Bytes({0x00, 0x00, 0x13, 0x80}));
}

struct RefusalCase {
    int nState;
    int nBlockLen;
    DWORD nAddress;
};

TEST(BuildDataFrame, RefusalsLeaveBufferAndBlockSumAlone) {
    // In PS_DATA each case breaks one limit: 129 is one byte over a block, and 5120 is one past
    // the last address. The other states get a length and address that PS_DATA would accept, so
    // the state alone causes the refusal.
    const RefusalCase cases[] = {
        {PS_DATA, 129, 0},     {PS_DATA, -1, 0},        {PS_DATA, INT_MIN, 0},
        {PS_DATA, INT_MAX, 0}, {PS_DATA, 128, 5120},    {PS_DATA, 0, 0xFFFFFFFF},
        {PS_INFO, 128, 0},     {PS_SETUP1, 128, 0},     {PS_SETUP2, 128, 0},
        {PS_PREPARE, 128, 0},  {PS_WAIT_READY, 128, 0}, {PS_FINISH, 128, 0},
        {PS_DONE, 128, 0},
    };
    for (const RefusalCase& c : cases) {
        CLoaderProtocol engine;
        if (c.nState == PS_DATA) {
            // A known block sum is set first, so a refusal that cleared or recomputed it would be
            // noticed.
            DriveToDataWithBlockSum(engine, 0x5A);
        } else {
            DriveTo(engine, c.nState);
        }
        const BYTE byBlockSum = engine.GetBlockSum();
        const Bytes block = Pattern(DATA_FRAME_BYTES, 1);  // any build would change the sum
        Bytes buffer = block;
        EXPECT_EQ(engine.BuildDataFrame(buffer.data(), c.nBlockLen, c.nAddress), 0)
            << "state " << c.nState << ", " << c.nBlockLen << " bytes at " << c.nAddress;
        EXPECT_EQ(buffer, block);
        EXPECT_EQ(engine.GetBlockSum(), byBlockSum);
        EXPECT_EQ(engine.GetState(), c.nState);
    }
    CLoaderProtocol engine;
    DriveTo(engine, PS_DATA);
    // A null buffer is refused even when there are no bytes to read from it.
    EXPECT_EQ(engine.BuildDataFrame(nullptr, 0, 0), 0);
}

}  // namespace
