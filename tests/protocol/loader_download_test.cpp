// SPDX-License-Identifier: MIT
// Whole downloads walked through the engine, with the host side played as the reply handler
// plays it: parse, mark finished once the whole image is out, build, send, take the end.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "protocol/LoaderProtocol.h"
#include "tests/protocol/protocol_fixtures.h"

namespace {

using namespace protocol_fixtures;

// Walks the engine through downloads by feeding it device frames and recording what it sends back.
// HostSide holds the image, the engine and one transmit buffer: each batch is parsed, answered
// with at most one frame, and then checked for the end of the download. RunHandshake leads up to
// the first data block, and echoes of each block then draw the next one. The restart test works on
// a bare engine instead, to follow the repeat counter.
class HostSide {
public:
    explicit HostSide(Bytes image) : m_image(std::move(image)) { m_engine.Reset(); }

    // One batch: the bytes accumulated since the last frame was handled.
    void OnReceived(const Bytes& accumulated) {
        const int nResult = Parse(m_engine, accumulated);
        // Reached after 40 blocks of 128 bytes, which is 5120. The mark comes after parsing and
        // before building, so the echo of the last block leaves the engine in PS_FINISH without a
        // further block.
        if (m_nSent == IMAGE_MAX_BYTES) {
            m_engine.MarkFinished();
        }
        if (nResult == PR_SEND_COMMAND) {
            Send(m_engine.BuildCommandFrame(m_abyTx));
        } else if (nResult == PR_SEND_BLOCK) {
            // ReadBlock puts the block into m_abyTx before the call frames it there. It leaves
            // m_nSent alone, so the order in which the arguments are evaluated does not matter.
            const int nFrame = m_engine.BuildDataFrame(m_abyTx, ReadBlock(), m_nSent);
            Send(nFrame);
            // Moves on by a full block even when the image gave fewer bytes, so a 300-byte image
            // also fills all 40 blocks. A refused build leaves the offset where it was.
            m_nSent += nFrame != 0 ? BLOCK_BYTES : 0;
        }
        m_nDone += m_engine.TakeDone() ? 1 : 0;
    }

    const std::vector<Bytes>& Sent() const { return m_sent; }
    const CLoaderProtocol& Engine() const { return m_engine; }
    int Done() const { return m_nDone; }

private:
    int ReadBlock() {
        // Past the end of the image nothing is left to read. With 300 bytes the third block reads
        // 44, and at offset 384 the difference of -84 becomes 0; the copy's start is likewise held
        // at the end of the image.
        const int nLeft = std::max(0, static_cast<int>(m_image.size()) - m_nSent);
        const int nRead = std::min(nLeft, BLOCK_BYTES);
        std::copy_n(m_image.begin() + std::min<size_t>(m_nSent, m_image.size()), nRead, m_abyTx);
        return nRead;
    }

    void Send(int nFrame) {
        if (nFrame > 0) {
            m_sent.emplace_back(m_abyTx, m_abyTx + nFrame);
        }
    }

    Bytes m_image;
    CLoaderProtocol m_engine;
    BYTE m_abyTx[1025] = {};
    int m_nSent = 0;
    int m_nDone = 0;
    std::vector<Bytes> m_sent;
};

Bytes Image(int nSize) {
    Bytes image;
    for (int i = 0; i < nSize; ++i) {
        // i * 7 alone repeats every 256 bytes as a BYTE. Adding i / 256 makes blocks that lie 256
        // bytes apart differ, so sending the wrong one shows.
        image.push_back(static_cast<BYTE>(i * 7 + i / 256 + 1));
    }
    return image;
}

Bytes EchoOf(const Bytes& dataFrame) {
    // The sum is taken over the 128 data bytes of the frame as sent, padding included.
    return MakeDeviceFrame(7, 0x00, SumOf(dataFrame.data() + 12, 128));
}

// Greeting in three batches, then the handshake answered frame by frame.
void RunHandshake(HostSide& host) {
    const Bytes greeting = Greeting();
    host.OnReceived(Bytes(greeting.begin(), greeting.begin() + 5));
    // Batches are cumulative, so this one holds the first 5 bytes again. An incomplete greeting
    // must not draw an answer.
    host.OnReceived(Bytes(greeting.begin(), greeting.begin() + 20));
    EXPECT_TRUE(host.Sent().empty());
    host.OnReceived(greeting);
    // The greeting itself drew the first setup frame. These answers draw the second, five repeats,
    // CMD_PREPARE and the first data block, nine frames in all.
    for (int i = 0; i < 1 + 5 + 1 + 1; ++i) {
        host.OnReceived(Ack());
    }
}

TEST(Download, CompleteRunFromResetToTakeDone) {
    for (int nImage : {5120, 300, 1}) {
        SCOPED_TRACE("image of " + std::to_string(nImage) + " bytes");
        const Bytes image = Image(nImage);
        HostSide host(image);
        RunHandshake(host);
        // Five repeats bring the counter to 0, and the answer that draws CMD_PREPARE takes it to
        // -1.
        EXPECT_EQ(host.Engine().GetRepeat(), -1);
        for (int nBlock = 1; nBlock <= 40; ++nBlock) {
            host.OnReceived(EchoOf(host.Sent().back()));
        }
        // A reference to the live list, so the closing frame sent further down appears in it too.
        const std::vector<Bytes>& sent = host.Sent();
        ASSERT_EQ(sent.size(), 8u + 40u);
        EXPECT_EQ(sent[0], kSetup1Frame);
        EXPECT_EQ(sent[1], kSetup2Frame);
        for (int i = 2; i < 7; ++i) {
            EXPECT_EQ(sent[i], kRepeatFrame);
        }
        EXPECT_EQ(sent[7], kPrepareFrame);
        for (int nBlock = 0; nBlock < 40; ++nBlock) {
            // Both ends are held within the image: for 300 bytes the third block runs from 256 to
            // 300, and later ones are empty and go out as padding.
            const size_t nFrom = std::min<size_t>(nBlock * 128, image.size());
            const size_t nTo = std::min<size_t>(nFrom + 128, image.size());
            const Bytes block(image.begin() + nFrom, image.begin() + nTo);
            EXPECT_EQ(sent[8 + nBlock], ExpectedDataFrame(nBlock * 128, block)) << nBlock;
        }
        // The last echo leads to nothing; one more frame is answered with the closing frame.
        EXPECT_EQ(host.Engine().GetState(), PS_FINISH);
        EXPECT_EQ(host.Done(), 0);
        host.OnReceived(Ack());
        ASSERT_EQ(sent.size(), 49u);
        EXPECT_EQ(sent.back(), kFinishFrame);
        EXPECT_EQ(host.Done(), 1);
        EXPECT_EQ(host.Engine().GetState(), PS_INFO);
    }
}

TEST(Download, RefusedBlockIsNeverSentAgain) {
    HostSide host(Image(5120));
    RunHandshake(host);
    const Bytes firstBlock = host.Sent().back();
    for (int i = 0; i < 3; ++i) {
        // The sum is right and only the status byte differs from a good echo. The count stays at
        // the nine frames of the handshake.
        host.OnReceived(MakeDeviceFrame(7, 0x81, SumOf(firstBlock.data() + 12, 128)));
    }
    EXPECT_EQ(host.Sent().size(), 9u);
    EXPECT_EQ(host.Engine().GetState(), PS_DATA);
}

// Answers every frame with Ack() from PS_INFO and counts the CMD_REPEAT frames built before the
// CMD_PREPARE frame; -1 when no CMD_PREPARE frame comes within nLimit answers.
int CountRepeatsBeforePrepare(CLoaderProtocol& engine, int nLimit) {
    int nRepeats = 0;
    for (int i = 0; i < nLimit; ++i) {
        BYTE abyFrame[COMMAND_FRAME_MAX_BYTES] = {};
        EXPECT_EQ(Parse(engine, Ack()), PR_SEND_COMMAND);
        const int nFrame = engine.BuildCommandFrame(abyFrame);
        const Bytes built(abyFrame, abyFrame + nFrame);
        if (built == kPrepareFrame) {
            return nRepeats;
        }
        nRepeats += built == kRepeatFrame ? 1 : 0;
    }
    return -1;
}

struct RestartCase {
    std::string name;
    std::function<void(CLoaderProtocol&)> reachGreeting;
    int nRepeatKept;
    int nRepeatsAfter;  // -1: the handshake never reaches CMD_PREPARE again
};

TEST(Download, GreetingRestartsTheHandshakeWithTheCounterKept) {
    const RestartCase cases[] = {
        {"in setup2 with 3 repeats left",
         [](CLoaderProtocol& engine) {
             // Two answers in setup2 use up two of the five repeats, leaving 3.
             DriveTo(engine, PS_SETUP2);
             BYTE abyFrame[COMMAND_FRAME_MAX_BYTES] = {};
             for (int i = 0; i < 2; ++i) {
                 Parse(engine, Ack());
                 engine.BuildCommandFrame(abyFrame);
             }
         },
         3, 3},
        {"in wait ready", [](CLoaderProtocol& engine) { DriveTo(engine, PS_WAIT_READY); }, -1, -1},
        {"in data, echoing the block",
         [](CLoaderProtocol& engine) { DriveToDataWithBlockSum(engine, 0x21); }, -1, -1},
    };
    for (const RestartCase& c : cases) {
        CLoaderProtocol engine;
        c.reachGreeting(engine);
        // In PS_DATA the greeting has to carry the sum of the last block, as an echo would.
        ASSERT_EQ(Parse(engine, Greeting(engine.GetBlockSum())), PR_SEND_COMMAND) << c.name;
        EXPECT_EQ(engine.GetState(), PS_INFO) << c.name;
        EXPECT_EQ(engine.GetRepeat(), c.nRepeatKept) << c.name;
        EXPECT_EQ(CountRepeatsBeforePrepare(engine, 40), c.nRepeatsAfter) << c.name;
    }
    // Below zero the counter keeps falling with every answer in setup2.
    CLoaderProtocol engine;
    DriveTo(engine, PS_WAIT_READY);
    Parse(engine, Greeting());
    CountRepeatsBeforePrepare(engine, 40);
    // Of the 40 answers the first two draw the setup frames. The other 38 each lower the counter
    // by one from -1, so it never meets the value that leads to CMD_PREPARE.
    EXPECT_EQ(engine.GetRepeat(), -1 - 38);
    EXPECT_EQ(engine.GetState(), PS_SETUP2);
}

}  // namespace
