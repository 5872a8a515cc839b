// SPDX-License-Identifier: MIT
// libFuzzer target for the loader protocol. Every byte run handed to the library is copied into
// a heap block of exactly its size, so AddressSanitizer reports any read past the count; every
// result is held against the plain rules of protocol_oracle.h.
//
// Input: byte 0 picks the start state (mod 8), byte 1 the block sum when that state is PS_DATA.
// Then operations, each an opcode byte (mod 7) with its arguments:
//   0 n <n bytes>          ParseReply on the n bytes (fewer when the input ends)
//   1                      BuildCommandFrame
//   2 <len:2 LE> <addr:4 LE> <block bytes>
//                          BuildDataFrame; the block bytes (up to 128) are read into the buffer
//   3 MarkFinished   4 TakeDone   5 Reset
//   6 <rest>               ParseReply on all remaining bytes, and stop
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "protocol/LoaderProtocol.h"
#include "tests/fuzz/protocol_oracle.h"
#include "tests/protocol/protocol_fixtures.h"

namespace {

using protocol_fixtures::Bytes;
using protocol_oracle::EngineView;
using protocol_oracle::ViewOf;

// Aborts instead of returning, because libFuzzer records an input as failing when the process
// crashes. Unlike assert, the check stays in builds that define NDEBUG.
void Require(bool bHolds, const char* pszWhat) {
    if (!bHolds) {
        std::fprintf(stderr, "protocol fuzzer: %s\n", pszWhat);
        std::abort();
    }
}

// Cursor over the fuzzer's bytes, which it borrows and does not own. Running out of input is not
// an error: reads give zeros or short blocks, so every input decodes to some sequence of
// operations.
class Input {
public:
    Input(const uint8_t* pData, size_t nSize) : m_pData(pData), m_nSize(nSize) {}
    bool Empty() const { return m_nPos >= m_nSize; }
    // Cannot wrap, since Byte and Take never move m_nPos past m_nSize.
    size_t Left() const { return m_nSize - m_nPos; }
    BYTE Byte() { return Empty() ? 0 : m_pData[m_nPos++]; }
    // The bytes 34 12 give 0x1234, and bytes missing at the end count as zero. nBytes must not
    // exceed 4, or the shift would reach the width of a DWORD.
    DWORD LittleEndian(int nBytes) {
        DWORD nValue = 0;
        for (int i = 0; i < nBytes; ++i) {
            nValue |= static_cast<DWORD>(Byte()) << (8 * i);
        }
        return nValue;
    }
    // Up to nWanted bytes, as a heap block of exactly the size taken.
    std::unique_ptr<BYTE[]> Take(size_t nWanted, int* pnTaken) {
        // When nothing is left the block has zero bytes, so even a single read from it is
        // reported.
        const size_t nTaken = nWanted < Left() ? nWanted : Left();
        std::unique_ptr<BYTE[]> block(new BYTE[nTaken]);
        std::memcpy(block.get(), m_pData + m_nPos, nTaken);
        m_nPos += nTaken;
        *pnTaken = static_cast<int>(nTaken);
        return block;
    }

private:
    const uint8_t* m_pData = nullptr;
    size_t m_nSize = 0;
    size_t m_nPos = 0;
};

// The second check does not lean on the oracle: a frame found at 3 with length byte 6 takes 8
// bytes, so nLen must be at least 11.
void CheckFind(const BYTE* pData, int nLen) {
    const int nFound = FindDeviceFrame(pData, nLen);
    Require(nFound == protocol_oracle::AcceptedFrameAt(pData, nLen), "FindDeviceFrame offset");
    Require(nFound < 0 || nFound + pData[nFound + 4] + 2 <= nLen, "frame runs past the count");
}

// The view is copied before the call and ExpectedParse moves that copy, so the engine's own state
// after ParseReply can be held against it. Result and transition are checked separately, as either
// may be wrong alone.
void CheckParse(CLoaderProtocol& engine, const BYTE* pData, int nLen) {
    CheckFind(pData, nLen);
    EngineView expected = ViewOf(engine);
    const int nExpected = protocol_oracle::ExpectedParse(&expected, pData, nLen);
    Require(engine.ParseReply(pData, nLen) == nExpected, "ParseReply result");
    Require(ViewOf(engine) == expected, "ParseReply transition");
}

void CheckBuildCommand(CLoaderProtocol& engine) {
    const EngineView before = ViewOf(engine);
    int nNextState = PS_INFO;
    const Bytes expected = protocol_oracle::ExpectedCommandFrame(before.nState, &nNextState);
    std::unique_ptr<BYTE[]> frame(new BYTE[COMMAND_FRAME_MAX_BYTES]);
    // Marks the whole buffer, so a byte written beyond the returned length shows up in the loop
    // below.
    std::memset(frame.get(), 0xEE, COMMAND_FRAME_MAX_BYTES);
    const int nBuilt = engine.BuildCommandFrame(frame.get());
    // Comes before the frame is compared, because nBuilt sets the range copied there and a wrong
    // count could run outside the buffer.
    Require(nBuilt == static_cast<int>(expected.size()), "command frame length");
    Require(Bytes(frame.get(), frame.get() + nBuilt) == expected, "command frame");
    for (int i = nBuilt; i < COMMAND_FRAME_MAX_BYTES; ++i) {
        Require(frame[i] == 0xEE, "command frame wrote past its end");
    }
    // Only the state may move; the repeat count and block sum must come through unchanged.
    EngineView after = before;
    after.nState = nNextState;
    Require(ViewOf(engine) == after, "command frame transition");
}

void CheckBuildData(CLoaderProtocol& engine, Input& input) {
    // The cast through int16_t makes negative lengths reachable: the bytes FF FF give -1.
    const int nBlockLen = static_cast<int16_t>(input.LittleEndian(2));
    const DWORD nAddress = input.LittleEndian(4);
    const EngineView before = ViewOf(engine);
    int nTaken = 0;
    const std::unique_ptr<BYTE[]> block = input.Take(BLOCK_BYTES, &nTaken);
    // The filler stands in for block bytes the input did not supply. With a length of 10 and 4
    // bytes left, the payload is those 4 followed by six 0xCD.
    Bytes original(DATA_FRAME_BYTES, 0xCD);
    std::memcpy(original.data(), block.get(), static_cast<size_t>(nTaken));
    std::unique_ptr<BYTE[]> frame(new BYTE[DATA_FRAME_BYTES]);
    // BuildDataFrame works in place: the block goes in at the start of the buffer and the frame
    // comes out in the same buffer. The untouched copy in original supplies both the expected
    // payload and the comparison after a refusal.
    std::memcpy(frame.get(), original.data(), DATA_FRAME_BYTES);
    const int nBuilt = engine.BuildDataFrame(frame.get(), nBlockLen, nAddress);
    const Bytes built(frame.get(), frame.get() + DATA_FRAME_BYTES);
    // Address 5119 and lengths 0 and 128 are still accepted; 5120, -1 and 129 are not. A refusal
    // must return 0 and leave both the buffer and the engine as they were.
    if (before.nState != PS_DATA || nAddress >= 5120 || nBlockLen < 0 || nBlockLen > 128) {
        Require(nBuilt == 0 && built == original && ViewOf(engine) == before, "data refusal");
        return;
    }
    const Bytes payload(original.begin(), original.begin() + nBlockLen);
    Require(nBuilt == DATA_FRAME_BYTES, "data frame length");
    Require(built == protocol_fixtures::ExpectedDataFrame(nAddress, payload), "data frame");
    // The state stays PS_DATA; only the block sum changes, and ExpectedParse later requires the
    // device's reply to carry that same sum.
    EngineView after = before;
    after.byBlockSum = protocol_fixtures::SumOf(payload.data(), payload.size());
    Require(ViewOf(engine) == after, "data frame block sum");
}

// Expects 3, 4 or 5; anything other than 3 or 4 runs Reset.
void CheckSmallOperation(CLoaderProtocol& engine, int nOperation) {
    EngineView expected = ViewOf(engine);
    if (nOperation == 3) {
        engine.MarkFinished();
        expected.nState = PS_FINISH;
    } else if (nOperation == 4) {
        // TakeDone reports completion once: in PS_DONE it gives TRUE and returns to PS_INFO, so a
        // second call gives FALSE. In other states nothing moves.
        const bool bDone = expected.nState == PS_DONE;
        Require(engine.TakeDone() == (bDone ? TRUE : FALSE), "TakeDone result");
        expected.nState = bDone ? PS_INFO : expected.nState;
    } else {
        engine.Reset();
        // The defaults of EngineView are the state of a reset engine: PS_INFO, repeat 5, block sum
        // 0.
        expected = EngineView{};
    }
    Require(ViewOf(engine) == expected, "MarkFinished, TakeDone or Reset");
}

void StartEngine(CLoaderProtocol& engine, Input& input) {
    const int nState = input.Byte() % 8;
    // Read even when the state does not use it, so operations start at the third byte of every
    // input.
    const BYTE byBlockSum = input.Byte();
    if (nState == PS_DATA) {
        protocol_fixtures::DriveToDataWithBlockSum(engine, byBlockSum);
    } else {
        protocol_fixtures::DriveTo(engine, nState);
    }
}

void RunOperations(CLoaderProtocol& engine, Input& input) {
    // Each pass takes at least the opcode byte, so the loop ends.
    while (!input.Empty()) {
        const int nOperation = input.Byte() % 7;
        int nTaken = 0;
        if (nOperation == 0 || nOperation == 6) {
            // Opcode 0 can ask for at most 255 bytes; opcode 6 is the way to longer runs, and it
            // empties the input, which ends the loop.
            const size_t nWanted = nOperation == 0 ? input.Byte() : input.Left();
            const std::unique_ptr<BYTE[]> bytes = input.Take(nWanted, &nTaken);
            CheckParse(engine, bytes.get(), nTaken);
        } else if (nOperation == 1) {
            CheckBuildCommand(engine);
        } else if (nOperation == 2) {
            CheckBuildData(engine, input);
        } else {
            CheckSmallOperation(engine, nOperation);
        }
        Require(engine.GetState() >= PS_INFO && engine.GetState() <= PS_DONE, "state range");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
    Input whole(pData, nSize);
    int nTaken = 0;
    // The frame search needs no engine, so the raw input is tried on it first, as one block. The
    // same bytes are then read again from the start as a program of operations.
    const std::unique_ptr<BYTE[]> copy = whole.Take(nSize, &nTaken);
    CheckFind(copy.get(), nTaken);

    Input input(pData, nSize);
    // A new engine for each call, so a failure depends on this input alone and can be replayed.
    CLoaderProtocol engine;
    StartEngine(engine, input);
    RunOperations(engine, input);
    return 0;
}
