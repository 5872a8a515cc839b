// SPDX-License-Identifier: MIT
// The engine's transitions: the frames it builds in each state, how it judges each device frame,
// and what it refuses.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "protocol/LoaderProtocol.h"
#include "tests/protocol/protocol_fixtures.h"

namespace {

using namespace protocol_fixtures;

// Drives CLoaderProtocol with no port or clock: Parse takes an answer in, its result says what to
// send next, and building that frame carries the run further, so the tests alternate the two
// calls. DriveTo and StartIn bring a new engine to the state under test by the same route. Result,
// state and repeat count are checked together, because a refused frame has to leave state and
// count as they were.
constexpr BYTE kUntouched = 0xEE;
constexpr int kAllStates[] = {PS_INFO,       PS_SETUP1, PS_SETUP2, PS_PREPARE,
                              PS_WAIT_READY, PS_DATA,   PS_FINISH, PS_DONE};

// Builds a command frame into a buffer larger than any, so that stray writes show.
Bytes BuildCommand(CLoaderProtocol& engine, int* pnResult) {
    Bytes buffer(32, kUntouched);
    *pnResult = engine.BuildCommandFrame(buffer.data());
    return buffer;
}

TEST(LoaderProtocol, FreshAndResetEngineStartOver) {
    CLoaderProtocol engine;
    EXPECT_EQ(engine.GetState(), PS_INFO);
    EXPECT_EQ(engine.GetRepeat(), HANDSHAKE_REPEATS);
    EXPECT_EQ(engine.GetBlockSum(), 0x00);

    // After this drive the state, the repeat count (-1 by then) and the block sum all differ from
    // a fresh engine's, so the checks after Reset cannot pass on values that never moved.
    DriveToDataWithBlockSum(engine, 0x5A);
    ASSERT_EQ(engine.GetBlockSum(), 0x5A);
    engine.Reset();
    EXPECT_EQ(engine.GetState(), PS_INFO);
    EXPECT_EQ(engine.GetRepeat(), 5);
    EXPECT_EQ(engine.GetBlockSum(), 0x00);
    // The setup parameters survive a reset.
    int nResult = 0;
    const Bytes built = BuildCommand(engine, &nResult);
    ASSERT_EQ(nResult, 14);
    EXPECT_EQ(Bytes(built.begin(), built.begin() + 14), kSetup1Frame);
}

// A run answered by the device at every turn: each command frame it builds is the wire's bytes,
// in the wire's order (setup1, setup2, five repeats, prepare, and after the blocks the closing
// frame), built in place with nothing written past its end.
TEST(LoaderProtocol, BuildsARunsCommandFramesAsTheWireHasThem) {
    CLoaderProtocol engine;
    const Bytes ack = Ack();
    hostframes::Frames built;
    // A normal run takes about eleven turns: nine frames, the answer that opens the data phase,
    // and the turn in PS_DATA. The limit ends the loop if the engine stops advancing, and the
    // final state check then fails.
    for (int nTurn = 0; nTurn < 100 && engine.GetState() != PS_DONE; ++nTurn) {
        if (engine.GetState() == PS_DATA) {
            engine.MarkFinished();  // the blocks are the data frame tests' to check
        } else if (Parse(engine, ack) == PR_SEND_COMMAND) {
            int nResult = 0;
            const Bytes frame = BuildCommand(engine, &nResult);
            ASSERT_GT(nResult, 0) << "after " << built.size() << " frames";
            EXPECT_EQ(Bytes(frame.begin() + nResult, frame.end()), Bytes(32 - nResult, kUntouched));
            built.emplace_back(frame.begin(), frame.begin() + nResult);
        }
    }
    hostframes::Frames expected = hostframes::HandshakeFrames();
    expected.push_back(hostframes::kFinish);
    EXPECT_EQ(built, expected);
    EXPECT_EQ(engine.GetState(), PS_DONE);
}

TEST(LoaderProtocol, BuildsNoCommandFrameWhereNoneIsDue) {
    // In PS_DONE an answer still gives PR_SEND_COMMAND (the "done" row of ParseCases), so a caller
    // has to take a length of 0 as nothing to send.
    for (int nState : {PS_WAIT_READY, PS_DATA, PS_DONE}) {
        CLoaderProtocol engine;
        DriveTo(engine, nState);
        int nResult = -1;
        EXPECT_EQ(BuildCommand(engine, &nResult), Bytes(32, kUntouched)) << "state " << nState;
        EXPECT_EQ(nResult, 0);
        EXPECT_EQ(engine.GetState(), nState);
    }
}

// One ParseReply call: StartIn puts the engine in nState, bytes goes in whole, and the last three
// fields are what must come out.
struct ParseCase {
    std::string name;
    int nState;
    Bytes bytes;
    int nResult;
    int nStateAfter;
    // It is -1 in rows that start past the repeats, where the countdown has run out. A greeting
    // does not refill it: from PS_WAIT_READY the engine is back in PS_INFO with -1, not 5.
    int nRepeatAfter;
};

// Data-phase rows run with block sum 0x3C.
std::vector<ParseCase> ParseCases() {
    const Bytes ack = Ack();
    // The frame starts at index 2, and its 0x04 is both low length byte and checksum: 0x46 + 0xB9
    // + 0x68 + 0x9C = 0x203, and 1 more ends in 0x04. The echo, byte 6 of a frame, would be at
    // index 8, one past the 8 bytes received.
    const Bytes tiny = {0x7F, 0x7F, 0x46, 0xB9, 0x68, 0x9C, 0x04, 0x16};  // L = 4 at the end
    // The last two rows fix how far one call looks. Of two joined frames the first decides; the
    // greeting behind it would have led to PS_INFO. A 0x46 directly before the header hides the
    // good frame that follows.
    return {
        {"info, plain answer", PS_INFO, ack, PR_SEND_COMMAND, PS_INFO, 5},
        {"info, any length", PS_INFO, MakeDeviceFrame(20), PR_SEND_COMMAND, PS_INFO, 5},
        {"setup1", PS_SETUP1, ack, PR_SEND_COMMAND, PS_SETUP1, 5},
        {"setup2 counts down", PS_SETUP2, ack, PR_SEND_COMMAND, PS_SETUP2, 4},
        {"setup2, greeting", PS_SETUP2, Greeting(), PR_SEND_COMMAND, PS_INFO, 5},
        {"prepare", PS_PREPARE, ack, PR_SEND_COMMAND, PS_PREPARE, -1},
        {"wait ready opens the data", PS_WAIT_READY, ack, PR_SEND_BLOCK, PS_DATA, -1},
        {"wait ready, greeting", PS_WAIT_READY, Greeting(), PR_SEND_COMMAND, PS_INFO, -1},
        {"data, echo", PS_DATA, MakeDeviceFrame(7, 0x00, 0x3C), PR_SEND_BLOCK, PS_DATA, -1},
        {"data, wrong echo", PS_DATA, MakeDeviceFrame(7, 0x00, 0x3D), PR_NEED_MORE, PS_DATA, -1},
        {"data, refused", PS_DATA, MakeDeviceFrame(7, 0x81, 0x3C), PR_NEED_MORE, PS_DATA, -1},
        {"data, echoing greeting", PS_DATA, Greeting(0x3C), PR_SEND_COMMAND, PS_INFO, -1},
        {"data, greeting without echo", PS_DATA, Greeting(0x00), PR_NEED_MORE, PS_DATA, -1},
        {"data, echo not received", PS_DATA, tiny, PR_NEED_MORE, PS_DATA, -1},
        {"finish", PS_FINISH, ack, PR_SEND_COMMAND, PS_FINISH, -1},
        {"finish, greeting", PS_FINISH, Greeting(), PR_SEND_COMMAND, PS_INFO, -1},
        {"done", PS_DONE, ack, PR_SEND_COMMAND, PS_DONE, -1},
        {"first of two frames only", PS_WAIT_READY, Concat(ack, Greeting()), PR_SEND_BLOCK, PS_DATA,
         -1},
        {"stray 0x46 in front", PS_WAIT_READY, Concat({0x46}, ack), PR_NEED_MORE, PS_WAIT_READY,
         -1},
    };
}

// The data phase gets a block sum other than 0 because MakeDeviceFrame sets the echo to 0 by
// default, which would match a sum of 0.
void StartIn(CLoaderProtocol& engine, int nState) {
    if (nState == PS_DATA) {
        DriveToDataWithBlockSum(engine, 0x3C);
    } else {
        DriveTo(engine, nState);
    }
}

TEST(LoaderProtocol, ParseReplyTransitions) {
    for (const ParseCase& c : ParseCases()) {
        CLoaderProtocol engine;
        StartIn(engine, c.nState);
        const BYTE byBlockSum = engine.GetBlockSum();
        const Bytes before = c.bytes;
        EXPECT_EQ(Parse(engine, c.bytes), c.nResult) << c.name;
        EXPECT_EQ(engine.GetState(), c.nStateAfter) << c.name;
        EXPECT_EQ(engine.GetRepeat(), c.nRepeatAfter) << c.name;
        EXPECT_EQ(engine.GetBlockSum(), byBlockSum) << c.name;
        EXPECT_EQ(c.bytes, before) << c.name;
    }
}

TEST(LoaderProtocol, NoAcceptedFrameChangesNothingInAnyState) {
    // In turn: a frame one byte short; L = 5 with a matching checksum (0x16C + 1 ends in 0x6D) but
    // 7 bytes in all; a checksum one too high (0x6F for 0x6E); and a complete frame of the host's
    // own, which is no device answer.
    const Bytes runs[] = {Bytes(kRepeatFrame.begin(), kRepeatFrame.end() - 1),  // 7 bytes
                          {0x46, 0xB9, 0x68, 0x00, 0x05, 0x6D, 0x16},
                          {0x46, 0xB9, 0x68, 0x00, 0x06, 0x00, 0x6F, 0x16},
                          kRepeatFrame};
    for (int nState : kAllStates) {
        for (const Bytes& run : runs) {
            CLoaderProtocol engine;
            StartIn(engine, nState);
            const int nRepeat = engine.GetRepeat();
            EXPECT_EQ(Parse(engine, run), PR_NEED_MORE) << "state " << nState;
            EXPECT_EQ(engine.GetState(), nState);
            EXPECT_EQ(engine.GetRepeat(), nRepeat);
        }
    }
}

TEST(LoaderProtocol, GreetingRestartsTheHandshakeFromEveryStateButData) {
    for (int nState : kAllStates) {
        if (nState == PS_DATA) {
            continue;  // judged by the echo first, in ParseReplyTransitions
        }
        CLoaderProtocol engine;
        DriveTo(engine, nState);
        const int nRepeat = engine.GetRepeat();
        EXPECT_EQ(Parse(engine, Greeting()), PR_SEND_COMMAND) << "state " << nState;
        EXPECT_EQ(engine.GetState(), PS_INFO);
        EXPECT_EQ(engine.GetRepeat(), nRepeat);
    }
}

// In the data phase the echo byte must have been received; the byte behind the count matches the
// block sum, so an engine that read it would take the frame as an answer.
TEST(LoaderProtocol, EchoTestReadsNothingBehindTheCount) {
    CLoaderProtocol engine;
    DriveToDataWithBlockSum(engine, 0x3C);
    const Bytes memory = {0x7F, 0x7F, 0x46, 0xB9, 0x68, 0x9C, 0x04, 0x16, 0x3C};
    // The refusal leaves the engine in PS_DATA with its sum, so the second call can use the same
    // engine, and the count alone makes the difference.
    EXPECT_EQ(engine.ParseReply(memory.data(), 8), PR_NEED_MORE);
    EXPECT_EQ(engine.ParseReply(memory.data(), 9), PR_SEND_BLOCK);
}

TEST(LoaderProtocol, ParseReplyOnNullInputNeedsMore) {
    CLoaderProtocol engine;
    // A count of 64 is long enough for a frame, so the refusal has to come from the pointer.
    EXPECT_EQ(engine.ParseReply(nullptr, 64), PR_NEED_MORE);
    EXPECT_EQ(engine.GetState(), PS_INFO);
}

TEST(LoaderProtocol, MarkFinishedFromAnyStateLeadsToOneDone) {
    for (int nState : kAllStates) {
        CLoaderProtocol engine;
        DriveTo(engine, nState);
        engine.MarkFinished();
        EXPECT_EQ(engine.GetState(), PS_FINISH);
        // The answer leaves the engine in PS_FINISH; building the closing frame is what leads to
        // PS_DONE.
        EXPECT_EQ(Parse(engine, Ack()), PR_SEND_COMMAND);
        int nResult = 0;
        const Bytes built = BuildCommand(engine, &nResult);
        ASSERT_EQ(nResult, 8) << "state " << nState;
        EXPECT_EQ(Bytes(built.begin(), built.begin() + 8), kFinishFrame);
        EXPECT_TRUE(engine.TakeDone());
        EXPECT_EQ(engine.GetState(), PS_INFO);
        // The first TakeDone put the engine back in PS_INFO, so the end of a run is reported once.
        EXPECT_FALSE(engine.TakeDone());
    }
}

TEST(LoaderProtocol, TakeDoneOutsideDoneChangesNothing) {
    for (int nState : kAllStates) {
        if (nState == PS_DONE) {
            continue;
        }
        CLoaderProtocol engine;
        DriveTo(engine, nState);
        const int nRepeat = engine.GetRepeat();
        // A caller may ask in mid-run: the return to PS_INFO must happen from PS_DONE alone, or
        // asking would restart the handshake.
        EXPECT_FALSE(engine.TakeDone()) << "state " << nState;
        EXPECT_EQ(engine.GetState(), nState);
        EXPECT_EQ(engine.GetRepeat(), nRepeat);
    }
}

}  // namespace
