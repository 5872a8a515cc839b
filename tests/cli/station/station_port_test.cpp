// SPDX-License-Identifier: MIT
// One station port with a reset pulse, on a port in memory and a clock of the test's own: a
// pseudo-terminal has no modem lines to pulse or to read. The fixture's DSR line says whether a
// board is in; a board greets once after each pulse it sees.
#include <gtest/gtest.h>

#include "cli/station/StationPort.h"
#include "tests/cli/link/memory_link.h"

namespace {

using namespace std::chrono_literals;
using clitest::Bytes;
using clitest::HostFrames;

class Grant : public cli::BoardGate {
public:
    bool MayStartBoard() override { return true; }
};

class StationPortTest : public testing::Test {
protected:
    void SetUp() override {
        image_.bytes.assign(500, 0x3C);
        cli::RunTiming timing;
        timing.reset = cli::ResetPulse{};
        port_ = std::make_unique<cli::StationPort>(
            "fixture", image_, timing, cli::StationTiming{}, gate_,
            [](const std::string&) { return cli::OpenedPort{}; });
        auto link = std::make_unique<clitest::MemoryLink>();
        link_ = link.get();
        link_->modemInputs.dsr = true;  // a board is in from the start
        cli::OpenedPort opened;
        opened.link = std::move(link);
        port_->Attach(std::move(opened), now_);
    }

    // A board goes in (it has seen no pulse yet) or comes out.
    void Board(bool in) {
        link_->modemInputs.dsr = in;
        greetedPulses_ = static_cast<size_t>(Pulses());
    }

    // The pulses that have ended: the line lowered again after it was raised.
    int Pulses() const {
        int pulses = 0;
        for (const auto& change : link_->modemChanges)
            pulses += change.second ? 0 : 1;
        return pulses;
    }

    // Runs the port for `time` on the test's clock as the station's loop would, the board in
    // the fixture answering; returns the boards that ended.
    std::vector<cli::BoardEnd> Run(std::chrono::milliseconds time) {
        std::vector<cli::BoardEnd> ended;
        const cli::TimePoint end = now_ + time;
        while (now_ < end) {
            if (cli::FlashRun* run = port_->Session().run.get()) {
                if (!link_->incoming.empty())
                    run->OnReadable(now_);
                else if (!Answer())
                    run->OnTime(now_);
            }
            if (std::optional<cli::BoardEnd> board = port_->AfterTurn(now_))
                ended.push_back(std::move(*board));
            if (link_->incoming.empty() && !Answer())
                now_ = std::min(end, Next());
        }
        return ended;
    }

    cli::TimePoint Next() const {
        cli::TimePoint next = port_->NextDeadline();
        if (const cli::FlashRun* run = port_->Session().run.get())
            next = std::min(next, run->NextDeadline());
        return next;
    }

    // A board greets on the first sync byte after a pulse, then answers every frame.
    bool Answer() {
        const size_t pulses = static_cast<size_t>(Pulses());
        if (link_->modemInputs.dsr && pulses > greetedPulses_ &&
            clitest::SyncBytes(link_->written) > syncsAtPulse_) {
            greetedPulses_ = pulses;
            answered_ = HostFrames(link_->written).size();
            link_->Queue(clitest::Greeting());
            return true;
        }
        if (pulses != pulsesSeen_) {
            pulsesSeen_ = pulses;
            syncsAtPulse_ = clitest::SyncBytes(link_->written);
        }
        const std::vector<Bytes> frames = HostFrames(link_->written);
        bool sent = false;
        for (; answered_ < frames.size(); ++answered_) {
            const Bytes answer = clitest::GoodAnswer(frames[answered_]);
            if (!answer.empty() && greetedPulses_ > 0) {
                link_->Queue(answer);
                sent = true;
            }
        }
        return sent;
    }

    cli::FirmwareImage image_;
    Grant gate_;
    std::unique_ptr<cli::StationPort> port_;
    clitest::MemoryLink* link_ = nullptr;
    cli::TimePoint now_{};
    size_t greetedPulses_ = 0;
    size_t pulsesSeen_ = 0;
    int syncsAtPulse_ = 0;
    size_t answered_ = 0;
};

TEST_F(StationPortTest, EachBoardIsStartedByThePulseOnceTheLinesSayItWasSwapped) {
    std::vector<cli::BoardEnd> boards = Run(20s);
    ASSERT_EQ(boards.size(), 1u) << "the board that was in at the start";
    EXPECT_EQ(boards[0].status.phase, cli::Phase::kConfirmed) << boards[0].status.reason;
    EXPECT_EQ(Pulses(), 1) << "a flashed board that stays in gets no second pulse";
    EXPECT_EQ(port_->State(), cli::PortState::kSwapping);
    const size_t written = link_->written.size();

    Board(false);  // taken out: once the lines are still, the empty fixture gets its pulse
    Run(2s);       // and sync bytes, and nobody answers
    EXPECT_EQ(Pulses(), 2);
    EXPECT_GT(link_->written.size(), written);
    EXPECT_EQ(port_->State(), cli::PortState::kSyncing);

    for (int i = 0; i < 6; ++i) {  // the next board goes in, its contact bouncing
        Board(i % 2 == 1);
        EXPECT_TRUE(Run(100ms).empty());
    }
    EXPECT_EQ(Pulses(), 2) << "no pulse while the lines move";
    boards = Run(20s);
    ASSERT_EQ(boards.size(), 1u);
    EXPECT_EQ(boards[0].status.phase, cli::Phase::kConfirmed) << boards[0].status.reason;
    EXPECT_EQ(Pulses(), 3);
}

}  // namespace
