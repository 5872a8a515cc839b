// SPDX-License-Identifier: MIT
// One board's run on a port in memory, with a clock of the test's own: the device is played
// by the test, reply by reply (0 is the greeting, k answers the k-th host frame, 9 to 48 the
// data frames).
#include <gtest/gtest.h>

#include <functional>

#include "cli/run/FlashRun.h"
#include "tests/cli/link/memory_link.h"

namespace {

using namespace std::chrono_literals;
using clitest::BlockSum;
using clitest::Bytes;
using clitest::DeviceFrame;
using clitest::GoodAnswer;
using clitest::Greeting;
using clitest::HostFrames;
using clitest::IsDataFrame;

constexpr uint8_t kClosing[] = {0x46, 0xB9, 0x6A, 0x00, 0x06, 0x82, 0xF2, 0x16};

class FlashRunTest : public testing::Test {
protected:
    using Answer = std::function<Bytes(int reply, const Bytes& frame)>;

    void SetUp() override {
        image_.bytes.resize(300);
        for (size_t i = 0; i < image_.bytes.size(); ++i)
            image_.bytes[i] = static_cast<uint8_t>(i * 7 + 1);
        answer_ = [](int, const Bytes& frame) { return GoodAnswer(frame); };
    }

    cli::FlashRun& Run() {
        if (!run_)
            run_ = std::make_unique<cli::FlashRun>(image_, timing_, link_);
        return *run_;
    }

    // Plays the device until the run ends or `limit` has passed on the test's clock.
    void Play(std::chrono::milliseconds limit = 60s) {
        cli::FlashRun& run = Run();
        if (!started_) {
            run.Start(now_);
            started_ = true;
        }
        const cli::TimePoint end = now_ + limit;
        while (!run.Finished() && now_ < end) {
            if (!link_.incoming.empty()) {
                run.OnReadable(now_);
                continue;
            }
            if (AnswerNewFrames())
                continue;
            now_ = std::min(run.NextDeadline(), end);
            run.OnTime(now_);
        }
    }

    bool AnswerNewFrames() {
        if (!greeted_ && clitest::SyncBytes(link_.written) > 0) {
            greeted_ = true;
            return Send(answer_(0, {}));
        }
        const std::vector<Bytes> frames = HostFrames(link_.written);
        bool sent = false;
        while (answered_ < frames.size()) {
            const Bytes& frame = frames[answered_++];
            sent = Send(answer_(static_cast<int>(answered_), frame)) || sent;
        }
        return sent;
    }

    bool Send(const Bytes& bytes) {
        if (!bytes.empty())
            link_.Queue(bytes);
        return !bytes.empty();
    }

    cli::RunStatus Status() { return Run().Status(now_); }

    cli::FirmwareImage image_;
    cli::RunTiming timing_;
    clitest::MemoryLink link_;
    std::unique_ptr<cli::FlashRun> run_;
    cli::TimePoint now_{};
    Answer answer_;
    bool started_ = false;
    bool greeted_ = false;
    size_t answered_ = 0;
};

Bytes GreetingOr(int reply, const Bytes& frame) {
    return reply == 0 ? Greeting() : GoodAnswer(frame);
}

TEST_F(FlashRunTest, ConfirmedRunEndsWithTheClosingFrameRightAfterTheLastEcho) {
    answer_ = GreetingOr;
    Play();
    const cli::RunStatus status = Status();
    EXPECT_EQ(status.phase, cli::Phase::kConfirmed) << status.reason;
    EXPECT_EQ(status.blocksConfirmed, 40);
    EXPECT_EQ(status.reason, "");
    const std::vector<Bytes> frames = HostFrames(link_.written);
    ASSERT_EQ(frames.size(), 1u + 1 + 5 + 1 + 40 + 1);
    EXPECT_EQ(frames.back(), Bytes(std::begin(kClosing), std::end(kClosing)));
    // Three image blocks, then zeros; addresses 0, 128, ... 4992.
    for (int block = 0; block < 40; ++block) {
        const Bytes& data = frames[8 + block];
        ASSERT_TRUE(IsDataFrame(data));
        EXPECT_EQ(data[8] << 8 | data[9], block * 128);
        for (int i = 0; i < 128; ++i) {
            const size_t at = static_cast<size_t>(block * 128 + i);
            EXPECT_EQ(data[12 + i], at < image_.bytes.size() ? image_.bytes[at] : 0) << at;
        }
    }
    // The greeting came at once; no sync byte goes out once the handshake has begun.
    EXPECT_EQ(clitest::SyncBytes(link_.written), 1);
    EXPECT_LT(status.seconds, 0.001) << "nothing waits for a frame after the last echo";
}

TEST_F(FlashRunTest, SyncsEveryTenMillisecondsUntilTheChipAnswers) {
    answer_ = [](int reply, const Bytes& frame) {
        return reply == 0 ? Bytes{} : GoodAnswer(frame);
    };
    Play(1s);
    EXPECT_EQ(Status().phase, cli::Phase::kWaiting);
    EXPECT_EQ(clitest::SyncBytes(link_.written), 101);  // at 0, 10, ... 1000 ms
    link_.Queue(Greeting());
    Play(1s);
    EXPECT_EQ(Status().phase, cli::Phase::kConfirmed) << Status().reason;
    EXPECT_EQ(clitest::SyncBytes(link_.written), 101);
}

TEST_F(FlashRunTest, NoGreetingWithinTheWait) {
    timing_.greetingWait = 3s;
    answer_ = [](int, const Bytes&) { return Bytes{}; };
    Play();
    const cli::RunStatus status = Status();
    EXPECT_EQ(status.phase, cli::Phase::kNoGreeting);
    EXPECT_DOUBLE_EQ(status.seconds, 3.0);
    EXPECT_EQ(status.reason, "no answer from the chip");
    EXPECT_TRUE(HostFrames(link_.written).empty());
}

// Noise that holds 0x46 in front of the greeting and of replies: a frame follows it all the same.
TEST_F(FlashRunTest, NoiseNeverHidesAFrame) {
    const std::vector<Bytes> noises = {{0x46},
                                       {0x46, 0xB9, 0x68, 0x00, 0xF0},
                                       {0x46, 0x46, 0x00},
                                       {0x00, 0x46, 0xB9, 0x68, 0x00, 0x06, 0x00, 0x00, 0x16}};
    for (const Bytes& noise : noises) {
        SCOPED_TRACE(testing::PrintToString(noise));
        link_ = clitest::MemoryLink();
        run_.reset();
        started_ = greeted_ = false;
        answered_ = 0;
        answer_ = [&noise](int reply, const Bytes& frame) {
            Bytes bytes = reply % 3 == 0 ? noise : Bytes{};
            const Bytes real = reply == 0 ? Greeting() : GoodAnswer(frame);
            bytes.insert(bytes.end(), real.begin(), real.end());
            return real.empty() ? Bytes{} : bytes;
        };
        Play();
        EXPECT_EQ(Status().phase, cli::Phase::kConfirmed) << Status().reason;
        EXPECT_EQ(HostFrames(link_.written).size(), 49u);
    }
}

TEST_F(FlashRunTest, NoiseInAnEarlierReadBeforeAReplyInPieces) {
    answer_ = [](int reply, const Bytes& frame) {
        return reply == 0 ? Greeting() : GoodAnswer(frame);
    };
    // Every reply arrives one byte per read, behind a stray 0x46 of its own.
    link_ = clitest::MemoryLink();
    Run().Start(now_);
    started_ = true;
    auto split = [this](int reply, const Bytes& frame) {
        Bytes bytes = reply == 0 ? Greeting() : GoodAnswer(frame);
        if (bytes.empty())
            return false;
        link_.Queue({0x46});
        for (uint8_t byte : bytes)
            link_.Queue({byte});
        return true;
    };
    answer_ = [](int, const Bytes&) { return Bytes{}; };
    split(0, {});
    greeted_ = true;
    for (int guard = 0; guard < 1000 && !Run().Finished(); ++guard) {
        while (!link_.incoming.empty())
            Run().OnReadable(now_);
        const std::vector<Bytes> frames = HostFrames(link_.written);
        while (answered_ < frames.size()) {
            ++answered_;
            split(static_cast<int>(answered_), frames[answered_ - 1]);
        }
    }
    EXPECT_EQ(Status().phase, cli::Phase::kConfirmed) << Status().reason;
}

struct BadDevice {
    const char* what;
    std::function<Bytes(int reply, const Bytes& frame)> answer;
    cli::Phase phase;
    int blocksConfirmed;
    std::string reason;
};

using Answer = std::function<Bytes(int reply, const Bytes& frame)>;

// The well-behaved device, except that reply `target` is made by `make` from the host's frame.
Answer Replace(int target, std::function<Bytes(const Bytes& frame)> make) {
    return [target, make](int reply, const Bytes& frame) {
        return reply == target ? make(frame) : GreetingOr(reply, frame);
    };
}

Bytes Nothing(const Bytes&) {
    return {};
}

std::vector<BadDevice> BadDevices() {
    return {
        {"refuses block 5",
         Replace(14, [](const Bytes& f) { return DeviceFrame(0x81, BlockSum(f)); }),
         cli::Phase::kFailed, 5, "the device refused the block: at block 6 of 40"},
        {"echoes a wrong sum for block 0",
         Replace(9,
                 [](const Bytes& f) {
                     return DeviceFrame(0x00, static_cast<uint8_t>(BlockSum(f) + 1));
                 }),
         cli::Phase::kFailed, 0, "the device echoed a wrong block sum: at block 1 of 40, echo"},
        {"refuses the 40th block",
         Replace(48, [](const Bytes& f) { return DeviceFrame(0x81, BlockSum(f)); }),
         cli::Phase::kFailed, 39, "the device refused the block: at block 40 of 40"},
        {"falls silent after block 20", Replace(29, Nothing), cli::Phase::kFailed, 20,
         "the device fell silent: 10 s at block 21 of 40"},
        {"falls silent in the handshake", Replace(4, Nothing), cli::Phase::kFailed, 0,
         "the device fell silent: 10 s during the handshake"},
        {"damages the answer to the 40th block",
         Replace(48,
                 [](const Bytes& f) {
                     Bytes bad = DeviceFrame(0x00, BlockSum(f));
                     bad[8] ^= 1;
                     return bad;
                 }),
         cli::Phase::kFailed, 39, "the device fell silent: 10 s at block 40 of 40"},
        {"greets again in the middle of the data",
         Replace(20, [](const Bytes& f) { return Greeting(BlockSum(f)); }), cli::Phase::kFailed, 12,
         "the device started over after the handshake: at block 12 of 40"},
        {"greets instead of answering the last handshake frame",
         Replace(8, [](const Bytes&) { return Greeting(); }), cli::Phase::kFailed, 0,
         "the device started over after the handshake: during the handshake"},
        {"answers the 40th block with a greeting that carries its sum",
         Replace(48, [](const Bytes& f) { return Greeting(BlockSum(f)); }), cli::Phase::kConfirmed,
         40, ""},
        {"greets again during the handshake", Replace(5, [](const Bytes&) { return Greeting(); }),
         cli::Phase::kConfirmed, 40, ""},
    };
}

void PrintTo(const BadDevice& device, std::ostream* out) {
    *out << device.what;
}

class BadDeviceTest : public FlashRunTest, public testing::WithParamInterface<BadDevice> {};

TEST_P(BadDeviceTest, EndsAsTheDeviceDeserves) {
    const BadDevice& device = GetParam();
    answer_ = device.answer;
    Play();
    const cli::RunStatus status = Status();
    EXPECT_EQ(status.phase, device.phase) << status.reason;
    EXPECT_EQ(status.blocksConfirmed, device.blocksConfirmed);
    EXPECT_EQ(status.reason.rfind(device.reason, 0), 0u) << status.reason;
    const bool closed =
        HostFrames(link_.written).back() == Bytes(std::begin(kClosing), std::end(kClosing));
    EXPECT_EQ(closed, device.phase == cli::Phase::kConfirmed)
        << "the closing frame goes out exactly when the 40th block is confirmed";
}

INSTANTIATE_TEST_SUITE_P(Table, BadDeviceTest, testing::ValuesIn(BadDevices()),
                         [](const testing::TestParamInfo<BadDevice>& info) {
                             return "case" + std::to_string(info.index);
                         });

TEST_F(FlashRunTest, ResetPulseComesBeforeTheFirstSyncByte) {
    for (bool inverted : {false, true}) {
        link_ = clitest::MemoryLink();
        run_.reset();
        timing_.reset = cli::ResetPulse{cli::ModemLine::kRts, 250ms, inverted};
        Run().Start(now_);
        EXPECT_EQ(Status().phase, cli::Phase::kResetting);
        EXPECT_TRUE(link_.written.empty());
        now_ += 249ms;
        Run().OnTime(now_);
        EXPECT_TRUE(link_.written.empty());
        now_ = Run().NextDeadline();
        Run().OnTime(now_);
        EXPECT_EQ(Status().phase, cli::Phase::kWaiting);
        EXPECT_EQ(link_.written, Bytes{0x7F});
        using Change = std::pair<cli::ModemLine, bool>;
        EXPECT_EQ(link_.modemChanges, (std::vector<Change>{{cli::ModemLine::kRts, !inverted},
                                                           {cli::ModemLine::kRts, inverted}}));
    }
}

TEST_F(FlashRunTest, ResetLineTheDriverRefusesFailsTheRun) {
    timing_.reset = cli::ResetPulse{};
    link_.refuseModemLines = true;
    Run().Start(now_);
    EXPECT_EQ(Status().phase, cli::Phase::kFailed);
    EXPECT_EQ(Status().reason,
              "the reset line could not be switched: the device has no modem control lines");
    EXPECT_TRUE(link_.written.empty());
}

TEST_F(FlashRunTest, InterruptWritesNothingMore) {
    answer_ = [](int reply, const Bytes& frame) {
        return reply > 20 ? Bytes{} : GreetingOr(reply, frame);
    };
    Play(1s);
    ASSERT_EQ(Status().phase, cli::Phase::kTransfer);
    link_.room = 0;
    link_.Queue(GoodAnswer(HostFrames(link_.written).back()));
    Run().OnReadable(now_);
    ASSERT_TRUE(Run().WantsToWrite()) << "the next block waits for room on the line";
    const size_t before = link_.written.size();
    Run().Interrupt(now_);
    link_.room = SIZE_MAX;
    Run().OnWritable(now_);
    Run().OnTime(now_ + 20s);
    EXPECT_EQ(link_.written.size(), before);
    EXPECT_EQ(Status().phase, cli::Phase::kInterrupted);
    EXPECT_EQ(Run().NextDeadline(), cli::TimePoint::max());
}

TEST_F(FlashRunTest, AFullLineKeepsTheBytesUntilItHasRoom) {
    answer_ = GreetingOr;
    link_.room = 3;  // takes three bytes of the first command frame, then nothing
    Play(5ms);
    ASSERT_EQ(Status().phase, cli::Phase::kHandshake);
    ASSERT_TRUE(Run().WantsToWrite());
    link_.room = SIZE_MAX;
    Run().OnWritable(now_);
    EXPECT_FALSE(Run().WantsToWrite());
    Play();
    EXPECT_EQ(Status().phase, cli::Phase::kConfirmed) << Status().reason;
    EXPECT_EQ(HostFrames(link_.written).size(), 49u);
}

TEST_F(FlashRunTest, HangUpEndsTheRunAtOnce) {
    answer_ = [this](int reply, const Bytes& frame) {
        if (reply == 15)
            link_.hungUp = true;
        return GreetingOr(reply, frame);
    };
    Play();
    EXPECT_EQ(Status().phase, cli::Phase::kFailed);
    EXPECT_EQ(Status().reason, "the port hung up (adapter unplugged?): at block 7 of 40");
}

TEST_F(FlashRunTest, ClosingFrameThatCannotBeWrittenLeavesTheRunConfirmed) {
    answer_ = [this](int reply, const Bytes& frame) {
        if (reply == 48)
            link_.room = 0;
        return GreetingOr(reply, frame);
    };
    Play(100ms);
    ASSERT_EQ(Status().phase, cli::Phase::kClosing);
    Run().OnHangUp(now_);
    EXPECT_EQ(Status().phase, cli::Phase::kConfirmed);
    EXPECT_EQ(Status().blocksConfirmed, 40);
    EXPECT_NE(Status().reason.find("closing frame was not sent"), std::string::npos);
}

// A unit serial's stamp that writes four bytes at byte 300 (in block 3), counting the data
// frames on the line when it was asked; `refuse` names why it gives none.
class CountingStamp : public cli::BoardStamp {
public:
    explicit CountingStamp(const clitest::MemoryLink& link) : link_(link) {}
    unsigned FirstByte() const override { return 300; }
    bool Stamp(std::vector<uint8_t>* chip, std::string* why) override {
        ++asked;
        framesBefore = HostFrames(link_.written).size();
        if (!refuse.empty()) {
            *why = refuse;
            return false;
        }
        std::copy(std::begin(kBytes), std::end(kBytes), chip->begin() + 300);
        return true;
    }

    static constexpr uint8_t kBytes[] = {0xC1, 0xC2, 0xC3, 0xC4};
    const clitest::MemoryLink& link_;
    int asked = 0;
    size_t framesBefore = 0;
    std::string refuse;
};

// The board's own bytes are made right before the first block that carries them, once: the
// blocks before it are the image's, it and those after it the board's.
TEST_F(FlashRunTest, TheStampIsAskedRightBeforeTheBlockThatCarriesIt) {
    answer_ = GreetingOr;
    CountingStamp stamp(link_);
    run_ = std::make_unique<cli::FlashRun>(image_, timing_, link_, nullptr, &stamp);
    Play();
    ASSERT_EQ(Status().phase, cli::Phase::kConfirmed) << Status().reason;
    EXPECT_EQ(stamp.asked, 1);
    EXPECT_EQ(stamp.framesBefore, 8u + 2u) << "the handshake and blocks 1 and 2 were out";
    const std::vector<Bytes> frames = HostFrames(link_.written);
    ASSERT_EQ(frames.size(), 49u);
    constexpr size_t kPayload = DATA_OFS_PAYLOAD;  // the block, behind the frame's header
    const Bytes third(frames[10].begin() + kPayload, frames[10].begin() + kPayload + 128);
    EXPECT_EQ(Bytes(third.begin() + 300 - 256, third.begin() + 304 - 256),
              (Bytes{0xC1, 0xC2, 0xC3, 0xC4}));
    EXPECT_EQ(third[0], image_.bytes[256]);
    EXPECT_EQ(Bytes(frames[9].begin() + kPayload, frames[9].begin() + kPayload + 128),
              Bytes(image_.bytes.begin() + 128, image_.bytes.begin() + 256));
    EXPECT_TRUE(Status().stamped);
    EXPECT_TRUE(Status().stampSent);
}

// A board that may not have its bytes fails before the block goes out; one whose block never
// reached the line tells so, for its number to be given back.
TEST_F(FlashRunTest, ABlockThatCouldNotCarryItsStampNeverGoesOut) {
    answer_ = GreetingOr;
    CountingStamp refusing(link_);
    refusing.refuse = "the unit serials are used up";
    run_ = std::make_unique<cli::FlashRun>(image_, timing_, link_, nullptr, &refusing);
    Play();
    EXPECT_EQ(Status().phase, cli::Phase::kFailed);
    EXPECT_EQ(Status().reason, "no unit serial for this board: the unit serials are used up");
    EXPECT_EQ(HostFrames(link_.written).size(), 10u) << "no third block";
    EXPECT_FALSE(Status().stamped);

    // Stamped, but the line took none of the block before it hung up.
    FlashRunTest::TearDown();
    link_ = clitest::MemoryLink();
    greeted_ = started_ = false;
    answered_ = 0;
    CountingStamp stamp(link_);
    answer_ = [this](int reply, const Bytes& frame) {
        if (reply == 10)
            link_.room = 0;  // the answer to block 2: the line is full when block 3 goes out
        return GreetingOr(reply, frame);
    };
    run_ = std::make_unique<cli::FlashRun>(image_, timing_, link_, nullptr, &stamp);
    Play(100ms);
    ASSERT_EQ(stamp.asked, 1);
    Run().OnHangUp(now_);
    EXPECT_EQ(Status().phase, cli::Phase::kFailed);
    EXPECT_TRUE(Status().stamped);
    EXPECT_FALSE(Status().stampSent);
}

}  // namespace
