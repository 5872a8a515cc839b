// SPDX-License-Identifier: MIT
// A well-behaved host against the simulator: what crosses the wire and what the report keeps.

#include <algorithm>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <nlohmann/json.hpp>
#include <thread>

#include "tests/tools/devsim/devsim_fixture.h"
#include "tools/devsim/hex.h"

namespace devsim_test {
namespace {

using devsim::Download;
using devsim::EndReason;

TEST(DataFrameHelper, MatchesTheKnownChecksums) {
    const Bytes zeros;
    EXPECT_EQ(DataFrame(zeros, 39)[140], 0x09);  // address 4992, all zero
    EXPECT_EQ(DataFrame(zeros, 0)[140], 0x76);
}

TEST_F(DevsimTest, AnswersEveryFrameOfADownloadAsTheWireFormatSays) {
    const Bytes image = TestImage(300);
    Start();
    const Bytes greeting = Greet();
    ASSERT_TRUE(IsDeviceFrame(greeting));
    EXPECT_EQ(greeting.size(), 35u);
    EXPECT_EQ(greeting[4], 33);
    EXPECT_EQ(greeting[3], 0);

    for (const Bytes& answer : ExchangeAll(HandshakeFrames())) {
        ASSERT_TRUE(IsDeviceFrame(answer));
        EXPECT_NE(answer[4], 33) << "only the greeting has length 33";
    }
    const std::vector<Bytes> echoes = ExchangeAll(DataFrames(image));
    for (int block = 0; block < 40; ++block) {
        ASSERT_TRUE(IsDeviceFrame(echoes[block])) << "block " << block;
        EXPECT_EQ(echoes[block][6], PayloadSum(image, block)) << "block " << block;
        EXPECT_NE(echoes[block][5], 0x81) << "block " << block;
    }
    EXPECT_TRUE(IsDeviceFrame(host().ReadFrame())) << "one more frame after the last echo";
    host().Send(kFinish);
    ASSERT_TRUE(sim().WaitForCompletion(kFrameTimeout));
    EXPECT_TRUE(host().ReadUntilQuiet().empty()) << "the closing frame gets no answer";
}

TEST_F(DevsimTest, ReportKeepsEveryFrameAndTheImageWithZeroPadding) {
    const Bytes image = TestImage(300);
    Start();
    RunDownload(image);
    const devsim::Report report = sim().Snapshot();
    ASSERT_EQ(report.downloads.size(), 1u);
    const Download& download = report.downloads[0];
    EXPECT_TRUE(download.completed);
    EXPECT_EQ(download.end, EndReason::kClosingFrame);
    EXPECT_TRUE(download.violations.empty()) << ViolationIds(download).front();
    EXPECT_EQ(download.sync_count, 1);
    EXPECT_EQ(download.blocks_stored, 40);

    std::vector<Bytes> sent = HandshakeFrames();
    for (const Bytes& frame : DataFrames(image)) {
        sent.push_back(frame);
    }
    sent.push_back(kFinish);
    ASSERT_EQ(download.frames.size(), sent.size());
    for (size_t i = 0; i < sent.size(); ++i) {
        EXPECT_EQ(download.frames[i].bytes, sent[i]) << "frame " << i;
        EXPECT_TRUE(download.frames[i].well_formed);
        EXPECT_LE(download.frames[i].first_ms, download.frames[i].time_ms);
    }
    Bytes padded = image;
    padded.resize(5120, 0);
    EXPECT_EQ(download.image, padded);
    ASSERT_EQ(download.replies.size(), 50u);  // greeting, 48 answers, the final frame
    EXPECT_EQ(download.replies.front().kind, "greeting");
    EXPECT_EQ(download.replies.back().kind, "final");
    EXPECT_EQ(devsim::ReportExitCode(report), 0);
}

TEST_F(DevsimTest, CountsStraySyncBytesBetweenFramesWithoutComplaint) {
    Start();
    ASSERT_TRUE(IsDeviceFrame(Greet()));
    host().SendSync(2);  // the host's sync timer stops a tick after its first frame
    ASSERT_TRUE(IsDeviceFrame(host().Exchange(kSetup1)));
    host().SendSync(1);
    ASSERT_TRUE(IsDeviceFrame(host().Exchange(kSetup2)));
    const Download download = WaitForReport(2).downloads.back();
    EXPECT_EQ(download.sync_count, 4);
    EXPECT_TRUE(download.violations.empty());
    // Each counted sync byte has its time of arrival, in the order they came.
    ASSERT_EQ(download.sync_ms.size(), 4u);
    EXPECT_TRUE(std::is_sorted(download.sync_ms.begin(), download.sync_ms.end()));
}

TEST_F(DevsimTest, JsonReportCarriesTheBytesThatCrossedTheWire) {
    const Bytes image = TestImage(5120);
    Start();
    RunDownload(image);
    const nlohmann::json json = nlohmann::json::parse(sim().JsonReport());
    EXPECT_EQ(json["exit_code"], 0);
    EXPECT_EQ(json["completed_downloads"], 1);
    const nlohmann::json& download = json["downloads"][0];
    EXPECT_EQ(download["end"], "closing_frame");
    EXPECT_EQ(download["frames"][0]["bytes"],
              "46b96a000c8f80fd0000008305"
              "16");
    EXPECT_EQ(download["frames"][0]["command"], "setup1");
    EXPECT_EQ(download["frames"][8]["command"], "data");
    EXPECT_EQ(download["image"], devsim::HexString(image));
    EXPECT_EQ(download["replies"][0]["kind"], "greeting");
    EXPECT_TRUE(download["missing_blocks"].empty());
    EXPECT_TRUE(download["violations"].empty());
}

TEST_F(DevsimTest, ComparesTheImageWithTheOneExpected) {
    const Bytes image = TestImage(300);
    devsim::Options options;
    Bytes expected = image;
    expected[299] ^= 0x01;
    options.expected_image = expected;
    Start(options);
    RunDownload(image);
    const Download download = LastDownload();
    ASSERT_EQ(ViolationIds(download), std::vector<std::string>{"image_mismatch"});
    EXPECT_NE(download.violations[0].detail.find("offset 299"), std::string::npos);
}

// The host opens and closes the port for every run: a close in the middle ends that download,
// and the next open begins a new one on the same pty.
TEST_F(DevsimTest, SurvivesTheHostClosingTheLineAndServesTheNextOpen) {
    const Bytes image = TestImage(1000);
    Start();
    ASSERT_TRUE(IsDeviceFrame(Greet()));
    ASSERT_TRUE(IsDeviceFrame(host().Exchange(kSetup1)));
    host().Send(Bytes(kSetup2.begin(), kSetup2.begin() + 4));  // half a frame, then gone
    ASSERT_TRUE(sim().WaitForFrames(1, kFrameTimeout));
    host().Close();
    ASSERT_TRUE(sim().WaitUntil(
        [](const devsim::Report& r) {
            return !r.downloads.empty() && r.downloads[0].end == EndReason::kLineClosed;
        },
        kFrameTimeout));

    ReopenHost();
    RunDownload(image);
    const devsim::Report report = sim().Snapshot();
    ASSERT_EQ(report.downloads.size(), 2u);
    EXPECT_FALSE(report.downloads[0].completed);
    EXPECT_EQ(ViolationIds(report.downloads[0]), std::vector<std::string>{"truncated_frame"});
    EXPECT_TRUE(report.downloads[1].completed);
    EXPECT_TRUE(report.downloads[1].violations.empty());
    EXPECT_EQ(devsim::ReportExitCode(report), 2);
}

// On a real serial line nobody closes anything: a host that begins again after a pause is
// known by its sync bytes.
TEST_F(DevsimTest, SyncBytesAfterALongSilenceBeginANewDownload) {
    Start();
    ASSERT_TRUE(IsDeviceFrame(Greet()));
    ASSERT_TRUE(IsDeviceFrame(host().Exchange(kSetup1)));
    std::this_thread::sleep_for(1100ms);
    ASSERT_TRUE(IsDeviceFrame(Greet()));
    const devsim::Report report = sim().Snapshot();
    ASSERT_EQ(report.downloads.size(), 2u);
    EXPECT_EQ(report.downloads[0].end, EndReason::kHostStartedOver);
    EXPECT_TRUE(report.downloads[1].greeted);
}

// With --device the simulator is the one who opens the line, and holds it as exclusively as a
// host would; here the device is the slave of a pty the test made, the test host its master.
TEST(DevsimOnADevice, ServesADownloadOnTheSerialDeviceGiven) {
    const int master = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    char slave[128];
    ASSERT_EQ(ptsname_r(master, slave, sizeof slave), 0);
    ScriptedHost host(master);

    devsim::Options options;
    options.device = slave;
    devsim::Simulator sim(options);
    std::string error;
    ASSERT_TRUE(sim.Start(&error)) << error;
    EXPECT_EQ(sim.PortPath(), slave);
    devsim::Simulator second(options);
    EXPECT_FALSE(second.Start(&error)) << "the device is held exclusively";

    std::string failure;
    ASSERT_TRUE(RunHostDownload(host, TestImage(4000), &failure)) << failure;
    ASSERT_TRUE(sim.WaitForCompletion(kFrameTimeout));
    EXPECT_TRUE(sim.Snapshot().downloads.back().violations.empty());
}

}  // namespace
}  // namespace devsim_test
