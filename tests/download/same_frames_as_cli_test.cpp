// SPDX-License-Identifier: MIT
// The window and korvane-cli put the same frames on the wire, in the same order, for the same
// image and the same device: the simulator's record of a run through the real dialog and of a
// run of the command-line tool, side by side.
#include <sys/wait.h>

#include "tests/download/download_fixture.h"

using testsupport::PumpUntil;
using testsupport::RunModal;

namespace {

// One way for the simulated device to behave. `shape` receives default options and changes only
// what sets its case apart.
struct DeviceBehaviour {
    const char* what;
    std::function<void(devsim::Options&)> shape;
};

// GoogleTest finds this by argument-dependent lookup and uses it when it prints the parameter.
void PrintTo(const DeviceBehaviour& behaviour, std::ostream* out) {
    *out << behaviour.what;
}

}  // namespace

class SameFramesAsCli : public DownloadTest, public testing::WithParamInterface<DeviceBehaviour> {
protected:
    // Builds fresh options on each call, so both runs face a device configured alike.
    devsim::Options Options() const {
        devsim::Options options;
        GetParam().shape(options);
        return options;
    }

    // Has to run before CliRun, which stops the device started here.
    std::vector<std::vector<uint8_t>> WindowRun(const std::string& image) {
        StartDevice(Options());
        DownloadDialog dlg;
        RunModal(dlg, [&] {
            AddFile(dlg, image);
            ASSERT_TRUE(PumpUntil([&] { return Enabled(dlg, IDC_BTN_START); }));
            PressStart(dlg);
            // A failed ASSERT leaves only this lambda, so the checks below RunModal still run.
            ASSERT_TRUE(WaitForBox(1, 20000));
        });
        // The record is read only after the device has seen the end, so the last frames are in it.
        EXPECT_TRUE(WaitForTheDeviceToSeeTheEnd());
        EXPECT_EQ(BoxTexts(), std::vector<std::string>{"下载完成！校验无误！"});
        return HostFrames();
    }

    std::vector<std::vector<uint8_t>> CliRun(const std::string& image) {
        m_device->Stop();
        StartDevice(Options());
        // The port path is asked of the device just started, and the quotes keep the shell from
        // splitting paths at spaces.
        const std::string command = std::string("'") + KORVANE_CLI_PROGRAM + "' flash '" + image +
                                    "' --quiet --port '" + m_device->PortPath() + "'";
        const int status = std::system(command.c_str());
        // system() returns a wait status, not an exit code: on Linux, exit code 3 arrives as 768.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
        EXPECT_TRUE(WaitForTheDeviceToSeeTheEnd());
        return HostFrames();
    }
};

TEST_P(SameFramesAsCli, RecordsHoldTheSameFramesInTheSameOrder) {
    const std::string image = WriteImage(Pattern(2000));
    const auto window = WindowRun(image);
    const auto cli = CliRun(image);
    // 49 is 8 handshake frames + 40 blocks + 1 closing frame. The 2000 bytes alone would fill only
    // 16 blocks of 128.
    ASSERT_GE(window.size(), 49u) << "the handshake, forty blocks and the closing frame";
    // Must stop the test on a mismatch, because the loop indexes both records by the window's
    // size.
    ASSERT_EQ(cli.size(), window.size());
    for (size_t i = 0; i < window.size(); ++i)
        EXPECT_EQ(cli[i], window[i]) << "frame " << i;
    // Concerns the command-line run, the later of the two.
    EXPECT_TRUE(LastDownload().completed);
}

INSTANTIATE_TEST_SUITE_P(
    Devices, SameFramesAsCli,
    testing::Values(DeviceBehaviour{"well-behaved", [](devsim::Options&) {}},
                    DeviceBehaviour{"replies in pieces",
                                    [](devsim::Options& o) {
                                        o.split.all = true;
                                        o.split_bytes = 3;
                                    }},
                    DeviceBehaviour{"noise without a frame start before every reply",
                                    [](devsim::Options& o) { o.noisy.all = true; }},
                    DeviceBehaviour{"a greeting again in the handshake",
                                    [](devsim::Options& o) { o.greet_again.numbers = {5}; }}),
    [](const testing::TestParamInfo<DeviceBehaviour>& info) {
        // Test names allow no spaces or hyphens, which `what` contains, so the index serves: case0
        // to case3.
        return "case" + std::to_string(info.index);
    });
