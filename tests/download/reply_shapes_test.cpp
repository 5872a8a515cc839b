// SPDX-License-Identifier: MIT
// Device replies as a real line delivers them: in pieces, twice over, behind noise, and a
// greeting sent again in the middle of the handshake. Every such run still completes.
#include <functional>

#include "tests/download/download_fixture.h"
#include "tests/download/host_frames.h"

using namespace hostframes;
using testsupport::RunModal;

namespace {

Frames StandardHandshake() {
    return {kSetup1, kSetup2, kRepeat, kRepeat, kRepeat, kRepeat, kRepeat, kPrepare};
}

// The greeting in place of the answer to the second repeat starts the handshake over; the
// repeat count goes on where it was, so only the three repeats still missing follow.
Frames HandshakeWithGreetingAfterTwoRepeats() {
    return {kSetup1, kSetup2, kRepeat, kRepeat, kSetup1,
            kSetup2, kRepeat, kRepeat, kRepeat, kPrepare};
}

struct ReplyShape {
    const char* name;
    std::function<void(devsim::Options&)> shape;
    Frames handshake;
};

// Named in test listings by its name alone.
inline void PrintTo(const ReplyShape& c, std::ostream* out) {
    *out << c.name;
}

}  // namespace

class ShapedReplies : public DownloadTest, public testing::WithParamInterface<ReplyShape> {};

TEST_P(ShapedReplies, StillCompleteTheDownload) {
    devsim::Options options;
    GetParam().shape(options);
    StartDevice(options);
    std::vector<uint8_t> image = Pattern(4000);
    DownloadDialog dlg;
    RunModal(dlg, [&] {
        StartRun(dlg, image);
        ASSERT_TRUE(WaitForBox(1, 20000));
        EXPECT_EQ(StatusText(dlg), "下载完成！校验无误！");
    });
    ASSERT_TRUE(WaitForTheDeviceToSeeTheEnd());
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"下载完成！校验无误！"});
    Frames frames = HostFrames();
    const Frames& handshake = GetParam().handshake;
    ASSERT_EQ(frames.size(), handshake.size() + 41);
    EXPECT_EQ(Frames(frames.begin(), frames.begin() + handshake.size()), handshake);
    Frames data = DataFramesOf(frames);
    ASSERT_EQ(data.size(), 40u);
    for (size_t k = 0; k < data.size(); ++k)
        EXPECT_EQ(DataAddress(data[k]), k * 128);
    ExpectPayloadsFromImage(frames, image);
    EXPECT_EQ(frames.back(), kFinish);
    devsim::Download d = LastDownload();
    EXPECT_TRUE(d.completed);
    EXPECT_EQ(d.image, Padded(image));
    EXPECT_TRUE(d.violations.empty())
        << d.violations.size() << " violations, first: " << d.violations[0].detail;
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, ShapedReplies,
    testing::Values(
        // Each reply in pieces of 3 bytes: every piece but the last is kept for the next.
        ReplyShape{"SplitOverChunks",
                   [](devsim::Options& o) {
                       o.split.all = true;
                       o.split_bytes = 3;
                   },
                   StandardHandshake()},
        // Two copies in one write: only the first is answered, the second is dropped.
        ReplyShape{"TwoInOneChunk", [](devsim::Options& o) { o.doubled.all = true; },
                   StandardHandshake()},
        // Bytes before the frame in the same chunk are passed over.
        ReplyShape{"NoiseBeforeTheReply", [](devsim::Options& o) { o.noisy.all = true; },
                   StandardHandshake()},
        ReplyShape{"GreetingSentAgain", [](devsim::Options& o) { o.greet_again.numbers = {4}; },
                   HandshakeWithGreetingAfterTwoRepeats()}),
    [](const testing::TestParamInfo<ReplyShape>& info) { return info.param.name; });
