// SPDX-License-Identifier: MIT
// Several boards at once in one loop, each a simulated device on a pty of its own: the ones
// that behave finish while one refuses a block, one falls silent, one is unplugged mid-run
// and one never answers.
#include <gtest/gtest.h>

#include <cstdio>
#include <thread>

#include "cli/output/Display.h"
#include "cli/output/ExitCodes.h"
#include "cli/run/FlashLoop.h"
#include "tests/cli/link/pty_link.h"
#include "tools/devsim/simulator.h"

namespace {

using namespace std::chrono_literals;

cli::FirmwareImage Pattern(size_t size) {
    cli::FirmwareImage image;
    for (size_t i = 0; i < size; ++i)
        image.bytes.push_back(static_cast<uint8_t>(i * 13 + i / 128));
    return image;
}

class ManyPortsTest : public testing::Test {
protected:
    void TearDown() override {
        sessions_.clear();
        for (auto& sim : sims_)
            sim->Stop();
        if (log_)
            std::fclose(log_);
    }

    devsim::Simulator& AddDevice(devsim::Options options) {
        sims_.push_back(std::make_unique<devsim::Simulator>(std::move(options)));
        std::string error;
        EXPECT_TRUE(sims_.back()->Start(&error)) << error;
        AddPort(sims_.back()->PortPath());
        return *sims_.back();
    }

    void AddPort(const std::string& path) {
        cli::PortSession session;
        session.report.port = session.report.device = path;
        std::string error;
        std::unique_ptr<clitest::PtyLink> link = clitest::PtyLink::Open(path, &error);
        EXPECT_TRUE(link) << error;
        session.link = std::move(link);
        session.run = std::make_unique<cli::FlashRun>(image_, timing_, *session.link);
        sessions_.push_back(std::move(session));
    }

    std::vector<cli::PortReport> RunAll() {
        log_ = std::tmpfile();
        std::unique_ptr<cli::Display> display = cli::MakeDisplay(cli::DisplayKind::kPlain, log_);
        std::string error;
        const auto show = [&display](const std::vector<cli::PortReport>& ports) {
            display->Update(ports);
        };
        EXPECT_EQ(cli::RunAll(sessions_, nullptr, show, &error), 0) << error;
        std::vector<cli::PortReport> reports = cli::Reports(sessions_, cli::Clock::now());
        display->Finish(reports);
        return reports;
    }

    std::string Log() const {
        std::rewind(log_);
        std::string text;
        char buffer[4096];
        while (size_t n = std::fread(buffer, 1, sizeof buffer, log_))
            text.append(buffer, n);
        return text;
    }

    cli::FirmwareImage image_ = Pattern(4000);
    cli::RunTiming timing_;
    std::vector<std::unique_ptr<devsim::Simulator>> sims_;
    std::vector<cli::PortSession> sessions_;
    FILE* log_ = nullptr;
};

TEST_F(ManyPortsTest, EachBoardEndsOnItsOwn) {
    timing_.silenceLimit = 1500ms;  // the window's 10 s would only slow the test down
    timing_.greetingWait = 3s;
    devsim::Options good;
    good.final_frame = false;  // nothing after the last echo: the run must end by itself
    devsim::Options shaped = good;
    shaped.split.all = true;
    shaped.split_bytes = 3;
    shaped.noisy.all = true;
    shaped.noise = {0x46, 0x00, 0x46, 0xB9};
    devsim::Options refusing = good;
    refusing.refuse_blocks.numbers = {7};
    devsim::Options silent = good;
    silent.silent_after = 20;
    devsim::Options unplugged = good;
    unplugged.reply_delay = 20ms;

    AddDevice(good);
    AddDevice(shaped);
    AddDevice(refusing);
    AddDevice(silent);
    devsim::Simulator& pulled = AddDevice(unplugged);
    std::string error;
    std::unique_ptr<devsim::Line> mute = devsim::Line::OpenPty(&error);
    ASSERT_TRUE(mute) << error;
    AddPort(mute->path());

    std::thread unplug([&pulled] {
        pulled.WaitForFrames(20, 10s);
        pulled.Stop();
    });
    const std::vector<cli::PortReport> reports = RunAll();
    unplug.join();

    ASSERT_EQ(reports.size(), 6u);
    EXPECT_EQ(cli::OutcomeOf(reports[0]), cli::Outcome::kConfirmed) << reports[0].status.reason;
    EXPECT_EQ(cli::OutcomeOf(reports[1]), cli::Outcome::kConfirmed) << reports[1].status.reason;
    EXPECT_EQ(reports[2].status.reason, "the device refused the block: at block 8 of 40");
    EXPECT_EQ(reports[2].status.blocksConfirmed, 7);
    EXPECT_EQ(reports[3].status.reason.rfind("the device fell silent", 0), 0u)
        << reports[3].status.reason;
    EXPECT_EQ(reports[4].status.reason.rfind("the port hung up", 0), 0u)
        << reports[4].status.reason;
    EXPECT_EQ(cli::OutcomeOf(reports[5]), cli::Outcome::kNoGreeting);
    EXPECT_EQ(cli::ExitCodeOf(reports), 6);

    // The two that behaved received the whole image, zero-padded, and the closing frame.
    devsim::Bytes expected(5120, 0);
    std::copy(image_.bytes.begin(), image_.bytes.end(), expected.begin());
    for (int i : {0, 1}) {
        EXPECT_TRUE(sims_[static_cast<size_t>(i)]->WaitForCompletion(5s)) << i;
        const devsim::Report report = sims_[static_cast<size_t>(i)]->Snapshot();
        ASSERT_EQ(report.downloads.size(), 1u);
        EXPECT_TRUE(report.downloads[0].completed) << i;
        EXPECT_EQ(report.downloads[0].image, expected) << i;
        EXPECT_EQ(report.ViolationCount(), 0u) << i;
    }
    // A confirmed board did not wait for the slow ones: it finished in about a download's time.
    EXPECT_LT(reports[0].status.seconds, reports[5].status.seconds);

    const std::string log = Log();
    for (const char* line : {": waiting for the chip\n", ": handshake\n",
                             ": sending the 40 blocks\n", ": confirmed 40/40 blocks in "}) {
        EXPECT_NE(log.find(sims_[0]->PortPath() + line), std::string::npos) << line << log;
    }
    EXPECT_NE(log.find(mute->path() + ": no greeting within "), std::string::npos) << log;
}

TEST_F(ManyPortsTest, NoiseThatHidesTheGreetingFromTheWindowDoesNotHideItHere) {
    devsim::Options noisy;
    noisy.noisy.numbers = {0, 9, 30};  // the greeting, the echo of block 0, one of block 21
    noisy.noise = {0x46};
    AddDevice(noisy);
    const std::vector<cli::PortReport> reports = RunAll();
    EXPECT_EQ(cli::OutcomeOf(reports[0]), cli::Outcome::kConfirmed) << reports[0].status.reason;
    EXPECT_TRUE(sims_[0]->WaitForCompletion(5s));
}

}  // namespace
