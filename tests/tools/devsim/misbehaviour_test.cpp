// SPDX-License-Identifier: MIT
// Each way the simulator can be told to misbehave does what it says on the wire.

#include <gtest/gtest.h>

#include <thread>

#include "tests/tools/devsim/devsim_fixture.h"

namespace devsim_test {
namespace {

using devsim::Options;

const Bytes kImage = TestImage(700);

// Every host frame of a download in order: reply k answers frame k - 1 of this list.
std::vector<Bytes> DownloadFrames() {
    std::vector<Bytes> frames = HandshakeFrames();
    for (int block = 0; block < 40; ++block) {
        frames.push_back(DataFrame(kImage, block));
    }
    return frames;
}

class Misbehaviour : public DevsimTest {
protected:
    // The greeting and the answers up to reply `last`, as the host read them.
    std::vector<Bytes> RepliesUpTo(int last) {
        std::vector<Bytes> replies = {Greet()};
        const std::vector<Bytes> frames = DownloadFrames();
        for (int k = 1; k <= last; ++k) {
            replies.push_back(host().Exchange(frames[k - 1]));
        }
        return replies;
    }
};

TEST_F(Misbehaviour, RefusedBlockHasStatus0x81AndIsNotStoredButMayBeSentAgain) {
    Options options;
    options.refuse_blocks.numbers = {2};
    Start(options);
    const Bytes refusal = RepliesUpTo(11).back();  // reply 11 answers block 2
    ASSERT_TRUE(IsDeviceFrame(refusal));
    EXPECT_EQ(refusal[5], 0x81);
    EXPECT_EQ(refusal[6], PayloadSum(kImage, 2)) << "the sum is right; only the status refuses";
    EXPECT_EQ(host().Exchange(DataFrame(kImage, 2))[5], 0x81) << "a retry is refused again";

    const devsim::Download download = LastDownload();
    EXPECT_TRUE(download.violations.empty());
    EXPECT_FALSE(download.block_stored[2]);
    EXPECT_EQ(download.image[2 * 128], 0);
    EXPECT_TRUE(download.block_stored[1]);
}

TEST_F(Misbehaviour, WrongSumIsTheBlockSumPlusOne) {
    Options options;
    options.wrong_sum_blocks.numbers = {0};
    Start(options);
    const Bytes echo = RepliesUpTo(9).back();
    ASSERT_TRUE(IsDeviceFrame(echo));
    EXPECT_EQ(echo[6], static_cast<uint8_t>(PayloadSum(kImage, 0) + 1));
    EXPECT_NE(echo[5], 0x81);
    EXPECT_TRUE(LastDownload().block_stored[0]);
}

struct GoOnCase {
    const char* name;
    void (*configure)(Options*);
    int reply;  // the answer a good host must not go on from
};

std::ostream& operator<<(std::ostream& out, const GoOnCase& c) {
    return out << c.name;
}

class HostGoingOn : public Misbehaviour, public ::testing::WithParamInterface<GoOnCase> {};

// A host that sends its next frame as if the answer had been fine is caught out.
TEST_P(HostGoingOn, AfterAnAnswerItShouldNotAcceptIsReported) {
    Options options;
    GetParam().configure(&options);
    Start(options);
    const int reply = GetParam().reply;
    RepliesUpTo(reply - 1);
    host().Send(DownloadFrames()[reply - 1]);
    host().ReadFrame(kQuiet);  // the answer in question, if it comes at all
    host().Send(DownloadFrames()[reply]);
    const devsim::Download download = WaitForReport(reply + 1).downloads.back();
    EXPECT_EQ(ViolationIds(download), std::vector<std::string>{"went_on"});
}

INSTANTIATE_TEST_SUITE_P(
    Answers, HostGoingOn,
    ::testing::Values(
        GoOnCase{"refused_block", [](Options* o) { o->refuse_blocks.numbers = {1}; }, 10},
        GoOnCase{"wrong_sum", [](Options* o) { o->wrong_sum_blocks.numbers = {0}; }, 9},
        GoOnCase{"damaged_checksum", [](Options* o) { o->bad_checksum.numbers = {2}; }, 2},
        GoOnCase{"damaged_end_byte", [](Options* o) { o->bad_end.numbers = {8}; }, 8},
        GoOnCase{"no_answer", [](Options* o) { o->silent_after = 1; }, 2}),
    [](const ::testing::TestParamInfo<GoOnCase>& info) { return info.param.name; });

struct DamageCase {
    const char* name;
    bool checksum;  // else the end byte
    int reply;
};

std::ostream& operator<<(std::ostream& out, const DamageCase& c) {
    return out << c.name;
}

class DamagedReply : public Misbehaviour, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(DamagedReply, IsWrongInExactlyTheByteAskedFor) {
    const DamageCase& damage = GetParam();
    Options options;
    (damage.checksum ? options.bad_checksum : options.bad_end).numbers = {damage.reply};
    Start(options);
    const std::vector<Bytes> replies = RepliesUpTo(damage.reply);
    ASSERT_EQ(replies.size(), static_cast<size_t>(damage.reply) + 1);
    Bytes frame = replies.back();
    ASSERT_FALSE(frame.empty());
    EXPECT_FALSE(IsDeviceFrame(frame));
    const size_t length = frame[4];
    if (damage.checksum) {
        --frame[length];
    } else {
        frame[length + 1] = 0x16;
    }
    EXPECT_TRUE(IsDeviceFrame(frame)) << "nothing else was changed";
    EXPECT_TRUE(LastDownload().violations.empty());
}

INSTANTIATE_TEST_SUITE_P(Replies, DamagedReply,
                         ::testing::Values(DamageCase{"greeting_checksum", true, 0},
                                           DamageCase{"setup2_answer_end_byte", false, 2},
                                           DamageCase{"first_echo_checksum", true, 9},
                                           DamageCase{"last_repeat_end_byte", false, 7}),
                         [](const ::testing::TestParamInfo<DamageCase>& info) {
                             return info.param.name;
                         });

TEST_F(Misbehaviour, SplitRepliesGoOutInPiecesThatMakeTheSameFrame) {
    Options options;
    options.split.all = true;
    options.split_bytes = 4;
    options.split_gap = 2ms;
    Start(options);
    const std::vector<Bytes> replies = RepliesUpTo(1);
    EXPECT_TRUE(IsDeviceFrame(replies[0]));
    EXPECT_TRUE(IsDeviceFrame(replies[1]));
    const devsim::Download download = WaitForReplies(2);
    EXPECT_EQ(download.replies[0].writes, (std::vector<size_t>{4, 4, 4, 4, 4, 4, 4, 4, 3}));
    EXPECT_EQ(download.replies[1].writes, (std::vector<size_t>{4, 4, 2}));
}

TEST_F(Misbehaviour, SplitAtCutsEachReplyInTwoThere) {
    Options options;
    options.split.numbers = {0, 1};
    options.split_at = 7;
    options.split_gap = 2ms;
    Start(options);
    const std::vector<Bytes> replies = RepliesUpTo(1);
    EXPECT_TRUE(IsDeviceFrame(replies[0]));
    EXPECT_TRUE(IsDeviceFrame(replies[1]));
    const devsim::Download download = WaitForReplies(2);
    EXPECT_EQ(download.replies[0].writes, (std::vector<size_t>{7, 28}));
    EXPECT_EQ(download.replies[1].writes, (std::vector<size_t>{7, 3}));
}

TEST_F(Misbehaviour, DoubledReplyIsTwoFramesInOneWrite) {
    Options options;
    options.doubled.numbers = {1};
    Start(options);
    ASSERT_TRUE(IsDeviceFrame(Greet()));
    host().Send(kSetup1);
    const Bytes both = host().ReadUntilQuiet();
    ASSERT_EQ(both.size() % 2, 0u);
    const Bytes first(both.begin(), both.begin() + both.size() / 2);
    EXPECT_TRUE(IsDeviceFrame(first));
    EXPECT_EQ(Bytes(both.begin() + both.size() / 2, both.end()), first);
    EXPECT_EQ(WaitForReplies(2).replies[1].writes, std::vector<size_t>{both.size()});
}

TEST_F(Misbehaviour, NoiseComesRightBeforeTheReply) {
    Options options;
    options.noisy.numbers = {1};
    options.noise = {0x01, 0x7F, 0xFE};
    Start(options);
    ASSERT_TRUE(IsDeviceFrame(Greet()));
    EXPECT_TRUE(host().TakeSkipped().empty());
    EXPECT_TRUE(IsDeviceFrame(host().Exchange(kSetup1)));
    EXPECT_EQ(host().TakeSkipped(), options.noise);
}

// The host starts over after a greeting and sends only the repeats it has not sent yet; the
// simulator takes that as a good download.
TEST_F(Misbehaviour, GreetingAgainRestartsTheHandshakeWithTheRepeatsStillMissing) {
    Options options;
    options.greet_again.numbers = {5};  // in place of the answer to the third repeat
    Start(options);
    const Bytes greeting = RepliesUpTo(5).back();
    ASSERT_TRUE(IsDeviceFrame(greeting));
    ASSERT_EQ(greeting[4], 33);
    for (const Bytes& answer : ExchangeAll({kSetup1, kSetup2, kRepeat, kRepeat, kPrepare})) {
        ASSERT_TRUE(IsDeviceFrame(answer));
        EXPECT_NE(answer[4], 33);
    }
    for (const Bytes& answer : ExchangeAll(DataFrames(kImage))) {
        ASSERT_TRUE(IsDeviceFrame(answer));
    }
    ASSERT_TRUE(IsDeviceFrame(host().ReadFrame()));
    host().Send(kFinish);
    ASSERT_TRUE(sim().WaitForCompletion(kFrameTimeout));
    const devsim::Download download = LastDownload();
    EXPECT_TRUE(download.violations.empty()) << ViolationIds(download).front();
    EXPECT_EQ(download.replies[5].kind, "greeting");
}

TEST_F(Misbehaviour, SilentAfterNStopsAnsweringAfterReplyN) {
    Options options;
    options.silent_after = 2;
    Start(options);
    const std::vector<Bytes> replies = RepliesUpTo(2);
    EXPECT_TRUE(IsDeviceFrame(replies[2]));
    host().Send(kRepeat);
    EXPECT_TRUE(host().ReadUntilQuiet().empty());
    EXPECT_TRUE(WaitForReport(3).downloads.back().violations.empty());
}

TEST_F(Misbehaviour, WithoutTheFinalFrameTheDownloadEndsAtTheLastEcho) {
    Options options;
    options.final_frame = false;
    Start(options);
    const std::vector<Bytes> replies = RepliesUpTo(48);
    ASSERT_TRUE(IsDeviceFrame(replies[48]));
    EXPECT_TRUE(host().ReadUntilQuiet().empty());
    ASSERT_TRUE(sim().WaitForCompletion(kFrameTimeout));
    EXPECT_EQ(WaitForReplies(49).replies.size(), 49u);
}

// A host that takes a split last echo as its cue closes at once; the frame meant to prompt it
// must not follow, or it would land in the next run of that host.
TEST_F(Misbehaviour, NoFinalFrameOnceTheHostHasClosedByItself) {
    Options options;
    options.final_delay = 500ms;
    Start(options);
    ASSERT_TRUE(IsDeviceFrame(RepliesUpTo(48).back()));
    host().Send(kFinish);
    EXPECT_TRUE(host().ReadUntilQuiet(700ms).empty());
    ASSERT_TRUE(sim().WaitForCompletion(kFrameTimeout));
    const devsim::Download download = LastDownload();
    EXPECT_TRUE(download.violations.empty()) << ViolationIds(download).front();
    EXPECT_EQ(download.replies.size(), 49u);
}

// The greeting in place of the last echo carries the last block's sum: a host that takes it
// as the echo and closes makes a good download.
TEST_F(Misbehaviour, GreetingInPlaceOfTheLastEchoLetsTheHostClose) {
    Options options;
    options.greet_again.numbers = {48};
    Start(options);
    const Bytes greeting = RepliesUpTo(48).back();
    ASSERT_TRUE(IsDeviceFrame(greeting));
    EXPECT_EQ(greeting[4], 33);
    EXPECT_EQ(greeting[6], PayloadSum(kImage, 39));
    EXPECT_TRUE(host().ReadUntilQuiet(300ms).empty()) << "no frame after the last echo";
    host().Send(kFinish);
    ASSERT_TRUE(sim().WaitForCompletion(kFrameTimeout));
    const devsim::Download download = LastDownload();
    EXPECT_TRUE(download.violations.empty()) << ViolationIds(download).front();
}

// A stalled reply comes late but whole; the others are not held back.
TEST_F(Misbehaviour, StalledReplyGoesOutAfterTheStallTime) {
    Options options;
    options.stall.numbers = {2};
    // Long enough that a reply held back cannot pass for one slowed by a busy machine.
    options.stall_time = 1500ms;
    Start(options);
    ASSERT_TRUE(IsDeviceFrame(Greet()));
    auto sent = std::chrono::steady_clock::now();
    ASSERT_TRUE(IsDeviceFrame(host().Exchange(kSetup1)));
    EXPECT_LT(std::chrono::steady_clock::now() - sent, options.stall_time);
    host().Send(kSetup2);
    sent = std::chrono::steady_clock::now();
    EXPECT_TRUE(host().ReadUntilQuiet(200ms).empty());
    EXPECT_TRUE(IsDeviceFrame(host().ReadFrame(options.stall_time + kFrameTimeout)));
    EXPECT_GE(std::chrono::steady_clock::now() - sent, options.stall_time);
    EXPECT_TRUE(LastDownload().violations.empty());
}

TEST_F(Misbehaviour, ReplyDelayHoldsEveryAnswerBack) {
    Options options;
    options.reply_delay = 150ms;
    Start(options);
    ASSERT_TRUE(IsDeviceFrame(Greet()));
    const auto sent = std::chrono::steady_clock::now();
    ASSERT_TRUE(IsDeviceFrame(host().Exchange(kSetup1)));
    EXPECT_GE(std::chrono::steady_clock::now() - sent, 150ms);
}

TEST_F(Misbehaviour, GreetsOnlyAfterTheSyncBytesAskedFor) {
    Options options;
    options.syncs_before_greeting = 3;
    Start(options);
    host().SendSync(2);
    EXPECT_TRUE(host().ReadUntilQuiet().empty());
    host().SendSync(1);
    EXPECT_TRUE(IsDeviceFrame(host().ReadFrame()));
    EXPECT_EQ(LastDownload().sync_count, 3);
}

TEST_F(Misbehaviour, SyncBytesDuringTheBootDelayAreIgnored) {
    Options options;
    options.boot_delay = 300ms;
    Start(options);
    host().SendSync();
    EXPECT_TRUE(host().ReadUntilQuiet().empty());
    std::this_thread::sleep_for(300ms);  // well past the delay, counted from the first sync
    host().SendSync();
    EXPECT_TRUE(IsDeviceFrame(host().ReadFrame()));
    const devsim::Download download = LastDownload();
    EXPECT_EQ(download.ignored_syncs, 1);
    EXPECT_EQ(download.sync_count, 2);
}

}  // namespace
}  // namespace devsim_test
