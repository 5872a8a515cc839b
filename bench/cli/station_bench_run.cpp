// SPDX-License-Identifier: MIT
#include "bench/cli/station_bench_run.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "bench/cli/page_clients.h"
#include "bench/cli/program_run.h"
#include "bench/line_pace.h"
#include "bench/run_figures.h"
#include "tools/devsim/simulator.h"

namespace bench {
namespace {

// Plays a whole production line against one station process and turns what the simulated fixtures
// recorded into figures. RunStationOnce starts the fixtures first, because the station's command
// line needs their ports, then blocks in RunProgram until the station exits. After that it stops
// each fixture and passes its report to FixtureFigures, which sets every board's period beside the
// limit from BoardLimitMs. The first failure found is the one kept in StationRun::failure, and
// figures may already be partly filled by then, so failure has to be read before them.
constexpr auto kRecordTimeout = std::chrono::seconds(5);

devsim::Options Fixture(const devsim::Bytes& image, const StationLine& line, int port) {
    devsim::Options options;
    options.pace_baud = kPaceBaud;
    options.reply_jitter = line.jitter;
    // Seeds run 1, 2, 3 by port index, so fixtures differ from each other while every run uses the
    // same set.
    options.seed = static_cast<unsigned>(port) + 1;
    options.boards = line.boards;
    options.gap = line.gap;
    options.final_frame = false;  // the station closes each board right after the last echo
    options.expected_image = image;
    return options;
}

// The line's limit of one board: the gap, the sync byte it answers, the device's time before
// its greeting, the greeting, and the download from the first command frame on.
double BoardLimitMs(const devsim::Download& download, const StationLine& line) {
    RunRecord record;
    record.byteMs = kPacedByteMs;
    record.download = download;
    // Taking one byte time off gives the start of the last frame's first byte, where the
    // download's time ends. back() needs a frame and front() below needs a reply; FixtureFigures
    // asks only about completed boards that have a download.
    record.boxMs = download.frames.back().first_ms - kPacedByteMs;
    const RunFigures figures = ComputeFigures(record);
    const devsim::ReplyRecord& greeting = download.replies.front();
    const double greetingMs = static_cast<double>(greeting.written.size()) * kPacedByteMs;
    const double syncArrived = download.sync_ms.empty() ? 0 : download.sync_ms.front();
    // What remains between the sync byte's arrival and the greeting's first bit: a greeting
    // stamped at 30 ms that takes 2 ms, after a sync byte at 20 ms, leaves the device 8 ms.
    // Rounding or overlap cannot push it below 0.
    const double deviceMs = std::max(0.0, greeting.time_ms - greetingMs - syncArrived);
    return static_cast<double>(line.gap.count()) + kPacedByteMs + deviceMs + greetingMs +
           figures.limitMs;
}

// Builds the same record as BoardLimitMs, so that the turnarounds and the limit come from one way
// of counting; a change to boxMs in one belongs in the other too.
double HostTurnaroundsMs(const devsim::Download& download) {
    RunRecord record;
    record.byteMs = kPacedByteMs;
    record.download = download;
    record.boxMs = download.frames.back().first_ms - kPacedByteMs;
    double sum = 0;
    for (double turnaround : ComputeFigures(record).turnaroundsMs)
        sum += turnaround;
    return sum;
}

// The periods and limits of one fixture's boards after its first.
bool FixtureFigures(const devsim::Report& report, const StationLine& line, StationRun* run) {
    if (static_cast<int>(report.boards.size()) != line.boards) {
        run->failure = "a fixture saw " + std::to_string(report.boards.size()) + " boards of " +
                       std::to_string(line.boards);
        return false;
    }
    // Every download is checked, the first board's included, since one broken frame means the run
    // does not count.
    for (const devsim::Download& download : report.downloads) {
        if (!download.violations.empty()) {
            run->failure = "a fixture saw the wire format broken: " +
                           std::string(devsim::ViolationText(download.violations[0].kind)) + ": " +
                           download.violations[0].detail;
            return false;
        }
    }
    run->lateMs.insert(run->lateMs.end(), report.pace_late_ms.begin(), report.pace_late_ms.end());
    // A period needs the end of the board before it, so the first board gives none: 5 boards on a
    // port give 4 periods.
    for (size_t k = 1; k < report.boards.size(); ++k) {
        const devsim::BoardRecord& board = report.boards[k];
        if (!board.completed || board.download < 0) {
            run->failure = "board " + std::to_string(k + 1) + " of a fixture is incomplete";
            return false;
        }
        const devsim::Download& download = report.downloads[static_cast<size_t>(board.download)];
        run->periodsMs.push_back(board.ended_ms - report.boards[k - 1].ended_ms);
        run->limitsMs.push_back(BoardLimitMs(download, line));
        // A board without a recorded sync byte adds no wait, so syncWaitsMs can be shorter than
        // periodsMs and must not be matched to it by index.
        if (!download.sync_ms.empty())
            run->syncWaitsMs.push_back(download.sync_ms.front() - kPacedByteMs - board.inserted_ms);
        run->turnaroundsMs.push_back(HostTurnaroundsMs(download));
    }
    return true;
}

}  // namespace

StationRun RunStationOnce(Launcher& launcher, const std::string& imagePath,
                          const devsim::Bytes& image, const StationLine& line) {
    StationRun run;
    const std::string log = imagePath + ".log";
    std::vector<std::unique_ptr<devsim::Simulator>> fixtures;
    std::vector<std::string> args = launcher.Command();
    // The station is given the total over all ports, 80 for 16 ports of 5 boards, while each
    // fixture plays only its own 5.
    args.insert(args.end(), {"station", imagePath, "--quiet", "--log", log, "--boards",
                             std::to_string(line.ports * line.boards)});
    for (int i = 0; i < line.ports; ++i) {
        devsim::Options fixture = Fixture(image, line, i);
        // Prepare may change the options, so it has to come before the simulator is built from
        // them; PortArgument takes the device once it has started.
        launcher.Prepare(i, &fixture);
        fixtures.push_back(std::make_unique<devsim::Simulator>(fixture));
        std::string error;
        if (!fixtures.back()->Start(&error)) {
            run.failure = "a simulated fixture did not start: " + error;
            return run;
        }
        args.push_back("--port");
        args.push_back(launcher.PortArgument(i, *fixtures.back()));
    }
    const int pagePort = line.pageClients > 0 ? FreeTcpPort() : 0;
    if (pagePort > 0)
        args.insert(args.end(), {"--status-page", std::to_string(pagePort)});
    // This reading is dropped, while the one after the run is added whole to cpuMs, so the sum
    // relies on HelperCpuMs counting from its previous call.
    launcher.HelperCpuMs();
    std::unique_ptr<PageClients> clients;
    // The clients start before the station because RunProgram returns only after its exit, when
    // there is no page left to follow.
    if (pagePort > 0)
        clients = std::make_unique<PageClients>(pagePort, line.pageClients);
    const ProgramRun programRun = RunProgram(args, false, line.processors);
    if (clients) {
        clients->Finish();
        run.pageStates = clients->States();
        // Too few clients count as the failure only if the program itself ended well; otherwise
        // its own failure is taken below.
        if (clients->Connected() < line.pageClients && programRun.failure.empty())
            run.failure = std::to_string(clients->Connected()) + " of " +
                          std::to_string(line.pageClients) + " page clients got in";
    }
    // The log lies beside the image, in the folder WithBenchImage can remove only when it is
    // empty.
    std::remove(log.c_str());
    run.wallMs = programRun.wallMs;
    run.cpuMs = programRun.cpuMs + launcher.HelperCpuMs();
    run.boards = line.ports * line.boards;
    if (run.failure.empty())
        run.failure = programRun.failure;
    const int boards = line.boards;
    for (const auto& fixture : fixtures) {
        // The station is gone once the last closing frame is written; the fixture takes the
        // frame in at its line's pace.
        fixture->WaitUntil([boards](const devsim::Report& r) { return r.BoardsEnded() >= boards; },
                           kRecordTimeout);
        // Stopped even after a failure; the snapshot is taken afterwards, when the fixture has
        // finished its part.
        fixture->Stop();
        if (run.failure.empty())
            FixtureFigures(fixture->Snapshot(), line, &run);
    }
    return run;
}

}  // namespace bench
