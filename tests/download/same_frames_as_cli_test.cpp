// SPDX-License-Identifier: MIT
// The window and korvane-cli put the same frames on the wire, in the same order, for the same
// image and the same device, and end the run as docs/architecture.md's table of their
// differences says: the simulator's record and the outcome of a run through the real dialog and
// of a run of the command-line tool, side by side.
#include <sys/wait.h>

#include <cstdio>
#include <nlohmann/json.hpp>
#include <optional>

#include "cli/run/RunFailures.h"
#include "tests/download/download_fixture.h"

using testsupport::PumpUntil;
using testsupport::RunModal;

namespace {

// Generous: the window's watchdog alone needs about 10 s.
constexpr int kWindowEndMs = 40000;

enum class WindowEnd {
    kConfirmed,
    kFailedAtOnce,        // by reply handling, with the frame that showed it
    kFailedByTheWatchdog  // about 10 s after the last frame went out
};

struct DeviceBehaviour {
    const char* what;
    std::function<void(devsim::Options&)> shape;
    WindowEnd window = WindowEnd::kConfirmed;
    std::optional<cli::RunFailure> tool;  // how the tool's run fails; none: it is confirmed
};

// GoogleTest finds this by argument-dependent lookup and uses it when it prints the parameter.
void PrintTo(const DeviceBehaviour& behaviour, std::ostream* out) {
    *out << behaviour.what;
}

struct ToolOutcome {
    int exitStatus = -1;
    nlohmann::json port;  // the run's object of --json
};

}  // namespace

class SameFramesAsCli : public DownloadTest, public testing::WithParamInterface<DeviceBehaviour> {
protected:
    // Builds fresh options on each call, so both runs face a device configured alike.
    devsim::Options Options() const {
        devsim::Options options;
        GetParam().shape(options);
        return options;
    }

    // The dialog's idle ticks at the end tell the watchdog's end from reply handling's.
    std::vector<std::vector<uint8_t>> WindowRun(const std::string& image, DWORD* idleTicks) {
        StartDevice(Options());
        DownloadDialog dlg;
        RunModal(dlg, [&] {
            AddFile(dlg, image);
            ASSERT_TRUE(PumpUntil([&] { return Enabled(dlg, IDC_BTN_START); }));
            PressStart(dlg);
            ASSERT_TRUE(WaitForBox(1, kWindowEndMs));
        });
        *idleTicks = dlg.m_nIdleTicks;
        EXPECT_TRUE(WaitForTheDeviceToSeeTheEnd());
        return HostFrames();
    }

    std::vector<std::vector<uint8_t>> CliRun(const std::string& image, ToolOutcome* outcome) {
        m_device->Stop();
        StartDevice(Options());
        const std::string command = std::string("'") + KORVANE_CLI_PROGRAM + "' flash '" + image +
                                    "' --quiet --json --port '" + m_device->PortPath() + "'";
        FILE* out = popen(command.c_str(), "r");
        EXPECT_NE(out, nullptr) << command;
        std::string json;
        char buffer[512];
        for (size_t n; out && (n = std::fread(buffer, 1, sizeof buffer, out)) > 0;)
            json.append(buffer, n);
        const int status = out ? pclose(out) : -1;
        outcome->exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        outcome->port = nlohmann::json::parse(json, nullptr, false);
        EXPECT_TRUE(WaitForTheDeviceToSeeTheEnd());
        return HostFrames();
    }

    void ExpectWindowEnd(DWORD idleTicks) {
        const WindowEnd end = GetParam().window;
        const char* box = end == WindowEnd::kConfirmed ? RUN_TEXT_VERIFIED : RUN_BOX_FAILED;
        EXPECT_EQ(BoxTexts(), std::vector<std::string>{box});
        if (end == WindowEnd::kFailedByTheWatchdog) {
            EXPECT_GT(idleTicks, WATCHDOG_TICKS);
        } else {
            EXPECT_LE(idleTicks, WATCHDOG_TICKS);
        }
    }

    void ExpectToolEnd(const ToolOutcome& outcome) {
        const std::optional<cli::RunFailure> failure = GetParam().tool;
        const nlohmann::json& port = outcome.port;
        ASSERT_TRUE(port.is_object() && port.contains("outcome") && port.contains("reason"))
            << port;
        EXPECT_EQ(outcome.exitStatus, failure ? 6 : 0);
        EXPECT_EQ(port.at("outcome"), failure ? "failed" : "confirmed");
        if (!failure) {
            EXPECT_TRUE(port.at("reason").is_null()) << port;
            return;
        }
        ASSERT_TRUE(port.at("reason").is_string()) << port;
        const std::string reason = port.at("reason").get<std::string>();
        EXPECT_EQ(reason.rfind(cli::RunFailureText(*failure), 0), 0u) << reason;
    }
};

// The window stops sending where its run can go no further; up to there both sent the same, and
// when both end alike, everything they sent is the same.
TEST_P(SameFramesAsCli, SendTheSameFramesAndEndAsTheTableSays) {
    const std::string image = WriteImage(Pattern(2000));
    DWORD idleTicks = 0;
    const auto window = WindowRun(image, &idleTicks);
    const bool windowConfirmed = LastDownload().completed;
    ToolOutcome outcome;
    const auto cli = CliRun(image, &outcome);

    ExpectWindowEnd(idleTicks);
    ExpectToolEnd(outcome);
    EXPECT_EQ(windowConfirmed, GetParam().window == WindowEnd::kConfirmed);
    EXPECT_EQ(LastDownload().completed, !GetParam().tool);
    ASSERT_GE(window.size(), 1u);
    ASSERT_LE(window.size(), cli.size());
    for (size_t i = 0; i < window.size(); ++i)
        EXPECT_EQ(cli[i], window[i]) << "frame " << i;
    const bool endAlike = (GetParam().window == WindowEnd::kConfirmed) == !GetParam().tool;
    if (endAlike) {
        EXPECT_EQ(cli.size(), window.size());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Devices, SameFramesAsCli,
    testing::Values(
        DeviceBehaviour{"well-behaved", [](devsim::Options&) {}, WindowEnd::kConfirmed,
                        std::nullopt},
        DeviceBehaviour{"replies in pieces",
                        [](devsim::Options& o) {
                            o.split.all = true;
                            o.split_bytes = 3;
                        },
                        WindowEnd::kConfirmed, std::nullopt},
        DeviceBehaviour{"noise without a frame start before every reply",
                        [](devsim::Options& o) { o.noisy.all = true; }, WindowEnd::kConfirmed,
                        std::nullopt},
        DeviceBehaviour{"a greeting again in the handshake",
                        [](devsim::Options& o) { o.greet_again.numbers = {5}; },
                        WindowEnd::kConfirmed, std::nullopt},
        // The answer to the prepare frame: the handshake is through, the device started over.
        DeviceBehaviour{"a greeting once the handshake is through",
                        [](devsim::Options& o) { o.greet_again.numbers = {8}; },
                        WindowEnd::kFailedAtOnce, cli::RunFailure::kRestarted},
        DeviceBehaviour{"a wrong echo for block 5",
                        [](devsim::Options& o) { o.wrong_sum_blocks.numbers = {5}; },
                        WindowEnd::kFailedByTheWatchdog, cli::RunFailure::kWrongEcho},
        // The window tries only the first 0x46 of what it gathered; the tool tries each.
        DeviceBehaviour{"a stray 0x46 in front of the answer to the first repeat",
                        [](devsim::Options& o) {
                            o.noise = {FRAME_HEAD_1};
                            o.noisy.numbers = {3};
                        },
                        WindowEnd::kFailedByTheWatchdog, std::nullopt}),
    [](const testing::TestParamInfo<DeviceBehaviour>& info) {
        return "case" + std::to_string(info.index);
    });
