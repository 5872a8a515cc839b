// SPDX-License-Identifier: MIT
#include "tools/devsim/program.h"

#include <signal.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>

#include "tools/devsim/exit_codes.h"
#include "tools/devsim/simulator.h"

namespace devsim {

namespace {

// Runs the simulator from start to exit status: it loads the optional expected image, blocks the
// stop signals, starts the simulator, prints the device path and then polls snapshots until a stop
// signal, a finished run or the timeout. The simulator is stopped before the final report is
// taken, so that the file, the printed JSON and the exit status describe the same state. Messages
// go to stderr, which leaves stdout to the device path and the optional JSON.
constexpr auto kTick = std::chrono::milliseconds(100);

bool LoadExpectedImage(ProgramOptions* options, std::string* error) {
    if (options->expect_image_path.empty()) {
        return true;
    }
    std::ifstream file(options->expect_image_path, std::ios::binary);
    const Bytes image((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // A file that could not be opened has failbit set and eofbit clear, so it is caught here and
    // not reported as an empty image.
    if (!file.good() && !file.eof()) {
        *error = "cannot read " + options->expect_image_path;
        return false;
    }
    // An image shorter than kImageBytes passes and keeps its own length.
    if (image.empty() || image.size() > static_cast<size_t>(kImageBytes)) {
        *error = options->expect_image_path + " is not an image of 1 to 5120 bytes";
        return false;
    }
    options->simulator.expected_image = image;
    return true;
}

// The sink holds copies of the two flags, not a reference to the options, so it stays valid
// wherever it is kept. Quiet wins over verbose.
LogSink MakeLogSink(const ProgramOptions& options) {
    const bool verbose = options.verbose;
    const bool quiet = options.quiet;
    return [verbose, quiet](LogLevel level, const std::string& text) {
        if (quiet || (level == LogLevel::kDetail && !verbose)) {
            return;
        }
        std::fprintf(stderr, "korvane-devsim: %s\n", text.c_str());
    };
}

// Written beside the target and renamed, so a reader never sees half a report.
bool WriteReportFile(const std::string& path, const std::string& json) {
    // A name in the target's own directory keeps both on one file system, which rename needs.
    const std::string temporary = path + ".part";
    {
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        file << json;
        if (!file.good()) {
            return false;
        }
    }
    return std::rename(temporary.c_str(), path.c_str()) == 0;
}

// SIGINT and SIGTERM are taken by sigtimedwait in the main loop; they must be blocked before
// the simulator's thread starts so that it inherits the mask.
sigset_t BlockStopSignals() {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    return signals;
}

// Also serves as the pause of the main loop: it waits up to one tick and gives false when no
// signal came.
bool StopSignalArrived(const sigset_t& signals) {
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(kTick).count();
    // tv_nsec must stay below one second, which 100 ms (100000000 ns) does; a tick of a second or
    // more would have to fill tv_sec as well.
    const timespec timeout{0, static_cast<long>(ns)};
    return sigtimedwait(&signals, nullptr, &timeout) > 0;
}

bool Serve(const Simulator& simulator, const ProgramOptions& options, const sigset_t& signals) {
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::seconds(options.timeout_s);
    int reported = 0;
    bool written = true;
    const int boards = options.simulator.boards;
    while (!StopSignalArrived(signals)) {
        const Report report = simulator.Snapshot();
        // A sum of two counts is enough to notice a change: a completed download on a board that
        // has ended takes it from 0 to 2, and the file is written once for both.
        const int progress = report.CompletedCount() + report.BoardsEnded();
        if (progress != reported && !options.report_path.empty()) {
            // The call stands left of && so that it still runs after an earlier failure. One
            // failed write is remembered and ends in kExitIoError.
            written = WriteReportFile(options.report_path, simulator.JsonReport()) && written;
            reported = progress;
        }
        // A production line is done when all its boards have ended, completed or not; otherwise
        // the first completed download is enough.
        const bool done = boards > 0 ? report.BoardsEnded() >= boards : report.CompletedCount() > 0;
        if (!options.serve && done) {
            break;
        }
        // Tested after the done check, so a run that finishes in the last tick is not reported as
        // out of time. A timeout of 0 means no limit.
        if (options.timeout_s > 0 && std::chrono::steady_clock::now() >= deadline) {
            std::fprintf(stderr, "korvane-devsim: no more time (--timeout %d)\n",
                         options.timeout_s);
            break;
        }
    }
    return written;
}

// Writes the report once more because stopping can change it after the last write in Serve. The
// JSON is still printed when the file fails, and that failure outranks the report's own exit code.
int Finish(const Simulator& simulator, const ProgramOptions& options, bool written) {
    const std::string json = simulator.JsonReport();
    if (!options.report_path.empty() && !WriteReportFile(options.report_path, json)) {
        written = false;
    }
    if (!written) {
        std::fprintf(stderr, "korvane-devsim: cannot write %s\n", options.report_path.c_str());
    }
    if (options.print_report) {
        std::cout << json << std::flush;
    }
    return written ? ReportExitCode(simulator.Snapshot()) : kExitIoError;
}

}  // namespace

int RunProgram(ProgramOptions options) {
    std::string error;
    if (!LoadExpectedImage(&options, &error)) {
        std::fprintf(stderr, "korvane-devsim: %s\n", error.c_str());
        return kExitIoError;
    }
    options.simulator.log = MakeLogSink(options);
    const sigset_t signals = BlockStopSignals();
    Simulator simulator(options.simulator);
    if (!simulator.Start(&error)) {
        std::fprintf(stderr, "korvane-devsim: %s\n", error.c_str());
        return kExitIoError;
    }
    // endl flushes, so a program reading this through a pipe gets the path at once and not when
    // the simulator exits.
    std::cout << simulator.DevicePath() << std::endl;
    if (!options.simulator.link.empty() && !options.quiet) {
        std::fprintf(stderr, "korvane-devsim: linked at %s\n", options.simulator.link.c_str());
    }
    const bool written = Serve(simulator, options, signals);
    simulator.Stop();
    return Finish(simulator, options, written);
}

}  // namespace devsim
