// SPDX-License-Identifier: MIT
#include "bench/bare_host.h"

#include <memory>

#include "cli/link/PortOpener.h"
#include "cli/run/FlashRun.h"

namespace bench {
namespace {

// Long enough for the device's greeting after its sync bytes, on a loaded machine too.
constexpr auto kGreetingWait = std::chrono::seconds(30);

cli::RunTiming Timing() {
    cli::RunTiming timing;
    timing.greetingWait = kGreetingWait;
    return timing;
}

// Every turn offers the run the time, one read and the line's room, until the run is over.
// True with the moment the closing frame went out once the device confirmed every block.
bool Spin(cli::FlashRun& run, cli::TimePoint* closed, std::string* error) {
    run.Start(cli::Clock::now());
    while (!run.Finished()) {
        const cli::TimePoint now = cli::Clock::now();
        if (now >= run.NextDeadline())
            run.OnTime(now);
        run.OnReadable(now);
        if (run.WantsToWrite())
            run.OnWritable(cli::Clock::now());
    }
    *closed = cli::Clock::now();
    const cli::RunStatus status = run.Status(*closed);
    *error = status.reason;
    return status.phase == cli::Phase::kConfirmed && status.reason.empty();
}

}  // namespace

RunRecord RunBareHost(const RunSetup& setup, const devsim::Bytes& image) {
    SimulatedLine line(setup, image);
    RunRecord record = line.Start();
    if (!record.failure.empty())
        return record;
    std::string error;
    // The port stays open until the device has seen the end, as the tool keeps it.
    std::unique_ptr<cli::PortLink> port = cli::OpenFlashPort(line.PortPath(), {}, &error);
    const cli::FirmwareImage firmware{cli::ImageFormat::kBinary, image};
    cli::TimePoint closed;
    bool done = false;
    if (port) {
        cli::FlashRun run(firmware, Timing(), *port);
        done = Spin(run, &closed, &error);
    }
    if (done)
        record.boxMs = line.DeviceMs(closed);
    record.download = line.Finish();
    record.failure =
        done ? CheckDownload(record.download) : "the bare host did not finish: " + error;
    return record;
}

}  // namespace bench
