// SPDX-License-Identifier: MIT
// A device that keeps sending bytes that never make a frame: the gathered bytes stay within
// their buffer, and a frame that comes later in a fresh gathering is still answered.
#include <vector>

#include "tests/download/download_fixture.h"
#include "tests/download/host_frames.h"
#include "tools/devsim/wire.h"

using testsupport::PumpUntil;
using testsupport::RunModal;

namespace {

// 0x46 first, then nothing that completes it: every parse asks for more.
std::vector<uint8_t> Garbage(size_t size) {
    std::vector<uint8_t> bytes(size, 0x00);
    bytes[0] = 0x46;
    return bytes;
}

std::vector<uint8_t> ReadAnswer(devsim::Line& line, size_t count) {
    std::vector<uint8_t> bytes;
    uint8_t buffer[64];
    PumpUntil([&] {
        devsim::ReadResult r = line.Read(buffer, sizeof buffer);
        if (r.status == devsim::ReadStatus::kData)
            bytes.insert(bytes.end(), buffer, buffer + r.count);
        return bytes.size() >= count;
    });
    return bytes;
}

struct ChunkRun {
    const char* name;
    std::vector<size_t> chunkSizes;
    std::vector<int> gatheredAfter;  // m_nRxFrameLen after each chunk
};

// Named in test listings by its name alone.
inline void PrintTo(const ChunkRun& c, std::ostream* out) {
    *out << c.name;
}

}  // namespace

class Accumulation : public DownloadTest, public testing::WithParamInterface<ChunkRun> {};

TEST_P(Accumulation, StaysWithinItsBufferAndAnswersALaterFrame) {
    std::unique_ptr<devsim::Line> line = OpenOwnLine();
    ASSERT_NE(line, nullptr);
    DownloadDialog dlg;
    RunModal(dlg, [&] {
        ASSERT_EQ(dlg.m_port.Open(LINE_SETTINGS, 1), 0);
        dlg.m_bRunning = TRUE;  // as a start marks it: only a running run's chunks are handled
        const ChunkRun& run = GetParam();
        for (size_t i = 0; i < run.chunkSizes.size(); ++i) {
            DeliverChunk(dlg, Garbage(run.chunkSizes[i]));
            EXPECT_EQ(dlg.m_nRxFrameLen, run.gatheredAfter[i]) << "after chunk " << i;
            EXPECT_EQ(dlg.m_nRxChunkLen, run.chunkSizes[i]) << "nothing written past the buffer";
            EXPECT_TRUE(dlg.m_bRxPartial);
        }
        // A whole frame no longer fits behind the garbage: it starts a gathering of its own.
        DeliverChunk(dlg, devsim::AnswerFrame(devsim::kStatusOk, 0, 0));
        EXPECT_FALSE(dlg.m_bRxPartial);
        EXPECT_EQ(ReadAnswer(*line, hostframes::kSetup1.size()), hostframes::kSetup1);
    });
}

INSTANTIATE_TEST_SUITE_P(
    Chunks, Accumulation,
    testing::Values(ChunkRun{"FullChunks", {1024, 1024, 1024, 1024}, {1024, 1024, 1024, 1024}},
                    // 1025 bytes fill the buffer exactly; one byte more starts afresh.
                    ChunkRun{"UpToTheLastByte", {600, 425, 1, 1024}, {600, 1025, 1, 1025}},
                    ChunkRun{"SmallAfterFull", {1024, 1, 2, 1023}, {1024, 1025, 2, 1025}}),
    [](const testing::TestParamInfo<ChunkRun>& info) { return info.param.name; });
