// SPDX-License-Identifier: MIT
#include "bench/cli/cli_bench_run.h"

#include <chrono>
#include <memory>

#include "bench/cli/program_run.h"
#include "bench/line_pace.h"
#include "bench/run_record.h"
#include "tools/devsim/simulator.h"

namespace bench {
namespace {

// Applied to each device in turn, after the program has exited.
constexpr auto kRecordTimeout = std::chrono::seconds(5);

devsim::Options PacedDevice(const devsim::Bytes& image, std::chrono::microseconds jitter,
                            int port) {
    devsim::Options options;
    options.pace_baud = kPaceBaud;
    options.reply_jitter = jitter;
    // Port 0 gets seed 1, port 1 seed 2, and so on: the ports differ from one another, yet a
    // port's seed is the same in each run.
    options.seed = static_cast<unsigned>(port) + 1;
    options.final_frame = false;  // the tool closes the run right after the last echo
    options.expected_image = image;
    return options;
}

// The figures of one board, from its device's record: the run ends when the closing frame
// has arrived, since nothing on the host follows it.
bool PortFigures(const devsim::Simulator& device, RunFigures* figures, CliRun* run) {
    std::string* failure = &run->failure;
    if (!device.WaitForCompletion(kRecordTimeout)) {
        *failure = "a device did not see a complete download";
        return false;
    }
    RunRecord record;
    record.byteMs = kPacedByteMs;
    const devsim::Report report = device.Snapshot();
    // Lateness is added before the checks below, so a device that fails them still contributes.
    run->lateMs.insert(run->lateMs.end(), report.pace_late_ms.begin(), report.pace_late_ms.end());
    record.download = report.downloads.back();
    // The test for empty frames also guards the frames.back() below.
    if (!record.download.violations.empty() || record.download.frames.empty()) {
        *failure = "a device saw the wire format broken";
        return false;
    }
    // Steps back one byte time from the first stamp of the last frame: 500 ms with a byte time of
    // 0.5 ms would give 499.5 ms.
    record.boxMs = record.download.frames.back().first_ms - kPacedByteMs;
    *figures = ComputeFigures(record);
    return true;
}

}  // namespace

CliRun RunCliOnce(Launcher& launcher, const std::string& imagePath, const devsim::Bytes& image,
                  int ports, std::chrono::microseconds jitter, const Processors& processors) {
    CliRun run;
    std::vector<std::unique_ptr<devsim::Simulator>> devices;
    std::vector<std::string> args = launcher.Command();
    args.insert(args.end(), {"flash", imagePath, "--quiet"});
    for (int i = 0; i < ports; ++i) {
        devsim::Options device = PacedDevice(image, jitter, i);
        // Comes before the simulator is built, so what the launcher changes in the options takes
        // effect.
        launcher.Prepare(i, &device);
        devices.push_back(std::make_unique<devsim::Simulator>(device));
        std::string error;
        if (!devices.back()->Start(&error)) {
            run.failure = "a simulated device did not start: " + error;
            return run;
        }
        args.push_back("--port");
        args.push_back(launcher.PortArgument(i, *devices.back()));
    }
    // The result is dropped on purpose: this call starts a fresh count, so the one after the
    // process yields the helper's time for this run alone.
    launcher.HelperCpuMs();
    const ProgramRun process = RunProgram(args, false, &processors);
    run.wallMs = process.wallMs;
    run.cpuMs = process.cpuMs + launcher.HelperCpuMs();
    run.failure = process.failure;
    if (!run.failure.empty())
        return run;
    // devices is in port order, and so is run.ports; if one device fails, the figures of the ports
    // before it remain beside the failure.
    for (const auto& device : devices) {
        RunFigures figures;
        if (!PortFigures(*device, &figures, &run))
            return run;
        run.ports.push_back(figures);
    }
    return run;
}

}  // namespace bench
