// SPDX-License-Identifier: MIT
// korvane-station-bench: `korvane-cli station`, as a process of its own, against production
// lines simulated at 19200 baud on 1, 16, 64 and 256 ports at once, their bytes out of step.
// Boards per hour on each port against the line's limit (one board's line time plus the swap
// gap), many ports against one, the host's turnarounds and the CPU time each board costs, and
// how late the simulated line itself was. Figures on standard output, with the machine's load. With
// --wine the Windows build runs the same lines under Wine, and its figures follow the Linux
// build's; the targets of the Linux build decide the exit status.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>

#include "bench/cli/program_run.h"
#include "bench/cli/station_bench_run.h"
#include "bench/cli/wine_launcher.h"
#include "bench/machine_info.h"
#include "bench/stats.h"

namespace {

constexpr int kExitMissed = 1;
constexpr int kExitFailed = 2;
constexpr double kLimitTarget = 0.99;  // boards per hour / the line's limit, at least
constexpr double kManyTarget = 1.02;   // the most ports' pace / one port's, at most
// The host's turnarounds over a board at the most ports against those at kTurnaroundBase ports:
// the loop's cost per turn must not grow with the ports it watches.
constexpr int kTurnaroundBase = 16;
constexpr double kTurnaroundTarget = 1.5;
// The pace with clients following the live page against the same line without the page.
constexpr double kPageTarget = 1.02;

struct Options {
    int runs = 3;
    bench::StationLine line;
    std::vector<int> portCounts = {1, 16, 64, 256};
    bench::Processors processors;
    std::string program;
    bool wine = false;
    std::string windowsProgram;
    std::string winePrefix;
    int pageClients = 0;  // each line once more with the page and this many clients on it
};

const char kUsage[] =
    "usage: korvane-station-bench [--runs N] [--boards N] [--gap MS] [--ports LIST]\n"
    "                             [--jitter US] [--program PATH] [--wine]\n"
    "                             [--windows-program PATH] [--wine-prefix DIR]\n"
    "                             [--page-clients N]\n"
    "  --runs N        runs of each port count (default 3)\n"
    "  --boards N      boards on each port in a run (default 5; the first sets the pace off)\n"
    "  --gap MS        the swap gap the fixtures play (default 500)\n"
    "  --ports LIST    port counts, comma-separated, the first the reference\n"
    "                  (default 1,16,64,256)\n"
    "  --jitter US     each fixture's replies held back a random time below this, so that the\n"
    "                  ports are out of step (default 520, one byte time; 0: all in step)\n"
    "  --program PATH  korvane-cli to measure (default: the one beside this program)\n"
    "  --wine          the Windows build too, under Wine\n"
    "  --windows-program PATH  korvane-cli.exe (default: the Wine tier's, <build>/windows/bin)\n"
    "  --wine-prefix DIR       Wine prefix, made when missing (default: "
    "<build>/bench-wine-prefix)\n"
    "  --page-clients N        each line once more with the live page served and N clients\n"
    "                          following it, against the same line without (Linux build)\n";

bool Parse(int argc, char** argv, Options* options) {
    options->program = bench::BesideThisProgram("korvane-cli");
    options->windowsProgram = bench::BesideThisProgram("../windows/bin/korvane-cli.exe");
    options->winePrefix = bench::BesideThisProgram("../bench-wine-prefix");
    std::vector<char*> args(argv, argv + argc);
    for (auto wine = args.begin() + 1; wine != args.end();) {
        if (std::string(*wine) == "--wine") {
            options->wine = true;
            wine = args.erase(wine);
        } else {
            ++wine;
        }
    }
    argc = static_cast<int>(args.size());
    argv = args.data();
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string arg = argv[i];
        const std::string value = argv[i + 1];
        if (arg == "--runs")
            options->runs = std::atoi(value.c_str());
        else if (arg == "--boards")
            options->line.boards = std::atoi(value.c_str());
        else if (arg == "--gap")
            options->line.gap = std::chrono::milliseconds(std::atoi(value.c_str()));
        else if (arg == "--ports")
            options->portCounts = bench::ParsePortCounts(value);
        else if (arg == "--jitter")
            options->line.jitter = std::chrono::microseconds(std::atoi(value.c_str()));
        else if (arg == "--program")
            options->program = value;
        else if (arg == "--windows-program")
            options->windowsProgram = value;
        else if (arg == "--wine-prefix")
            options->winePrefix = value;
        else if (arg == "--page-clients")
            options->pageClients = std::atoi(value.c_str());
        else
            return false;
    }
    for (int count : options->portCounts) {
        if (count < 1)
            return false;
    }
    return argc % 2 == 1 && options->runs > 0 && options->line.boards > 1 &&
           !options->portCounts.empty();
}

// The figures of one port count over the runs, each the run's median.
struct CountFigures {
    std::vector<double> periodMs, limitMs, ratio, cpuPerBoardMs, load, syncWaitMs, turnaroundsMs;
    std::vector<double> lateMedianMs, late99Ms, lateMostMs;  // the simulated line's bytes
    // With the page followed: the pace, against the pace without, and the CPU time per board.
    std::vector<double> pagePeriodMs, pageRatio, pageCpuPerBoardMs;
};

// The same line once more with the live page and its clients: its pace, and against the run
// without.
bool MeasureWithPage(const Options& options, bench::Launcher& launcher,
                     const std::string& imagePath, const devsim::Bytes& image,
                     bench::StationLine line, CountFigures* f) {
    line.pageClients = options.pageClients;
    const bench::StationRun result = bench::RunStationOnce(launcher, imagePath, image, line);
    if (!result.failure.empty()) {
        std::cerr << "korvane-station-bench: with the page: " << result.failure << "\n";
        return false;
    }
    f->pagePeriodMs.push_back(bench::Median(result.periodsMs));
    f->pageRatio.push_back(f->pagePeriodMs.back() / f->periodMs.back());
    f->pageCpuPerBoardMs.push_back(result.cpuMs / result.boards);
    std::cerr << launcher.Name() << ", " << line.ports << " ports with " << line.pageClients
              << " page clients: pace " << f->pagePeriodMs.back() << " ms, " << result.pageStates
              << " states sent\n";
    return true;
}

bool Measure(const Options& options, bench::Launcher& launcher, const std::string& imagePath,
             std::vector<CountFigures>* figures) {
    const devsim::Bytes image = bench::BenchImage();
    figures->resize(options.portCounts.size());
    for (int run = 0; run < options.runs; ++run) {
        for (size_t c = 0; c < options.portCounts.size(); ++c) {
            bench::StationLine line = options.line;
            line.ports = options.portCounts[c];
            line.processors = &options.processors;
            const double load = bench::LoadAverage();
            const bench::StationRun result =
                bench::RunStationOnce(launcher, imagePath, image, line);
            if (!result.failure.empty()) {
                std::cerr << "korvane-station-bench: " << result.failure << "\n";
                return false;
            }
            CountFigures& f = (*figures)[c];
            f.periodMs.push_back(bench::Median(result.periodsMs));
            f.limitMs.push_back(bench::Median(result.limitsMs));
            f.ratio.push_back(bench::Median(result.limitsMs) / bench::Median(result.periodsMs));
            f.cpuPerBoardMs.push_back(result.cpuMs / result.boards);
            f.syncWaitMs.push_back(bench::Median(result.syncWaitsMs));
            f.turnaroundsMs.push_back(bench::Median(result.turnaroundsMs));
            f.lateMedianMs.push_back(bench::Median(result.lateMs));
            f.late99Ms.push_back(bench::Percentile(result.lateMs, 99));
            f.lateMostMs.push_back(bench::Maximum(result.lateMs));
            f.load.push_back(load);
            std::cerr << launcher.Name() << ", run " << run + 1 << ", " << line.ports
                      << " ports: " << result.wallMs / 1000 << " s, pace " << f.periodMs.back()
                      << " ms\n";
            if (options.pageClients > 0 &&
                !MeasureWithPage(options, launcher, imagePath, image, line, &f))
                return false;
        }
    }
    return true;
}

// Prints one row and returns whether it meets its target. A null comparison means the row is for
// information and counts as met. The text of the comparison is printed as given, but its first
// character alone picks the direction: '>' for a lower bound, anything else for an upper one.
bool Line(const std::string& what, double value, const std::vector<double>& sample,
          const char* unit, const char* comparison, double target) {
    std::printf("%-52s %9.3f %-4s (runs %.3f to %.3f)", what.c_str(), value, unit,
                bench::Minimum(sample), bench::Maximum(sample));
    bool met = true;
    if (comparison) {
        // The unrounded value decides, so 0.9896 prints as 0.990 and still misses 0.99.
        met = comparison[0] == '>' ? value >= target : value <= target;
        std::printf("  target %s %.2f: %s", comparison, target, met ? "met" : "MISSED");
    }
    std::printf("\n");
    return met;
}

// The turnarounds at the most ports against those at kTurnaroundBase ports, run by run; no
// target when either count is not measured.
bool TurnaroundGrowth(const Options& options, const std::vector<CountFigures>& figures) {
    const auto& counts = options.portCounts;
    const auto base = std::find(counts.begin(), counts.end(), kTurnaroundBase);
    const auto most = std::max_element(counts.begin(), counts.end());
    if (base == counts.end() || *most <= kTurnaroundBase)
        return true;
    const CountFigures& from = figures[static_cast<size_t>(base - counts.begin())];
    const CountFigures& to = figures[static_cast<size_t>(most - counts.begin())];
    std::vector<double> ratios;
    for (size_t r = 0; r < from.turnaroundsMs.size(); ++r)
        ratios.push_back(to.turnaroundsMs[r] / std::max(from.turnaroundsMs[r], 1e-3));
    return Line(std::to_string(*most) + " ports' turnarounds / " + std::to_string(kTurnaroundBase) +
                    " ports'",
                bench::Median(ratios), ratios, "", "<=", kTurnaroundTarget);
}

int Report(const Options& options, const std::string& build,
           const std::vector<CountFigures>& figures) {
    std::printf(
        "korvane-cli station (%s), paced at 19200 baud, %d boards a port, %lld ms swap gap, "
        "replies out of step by up to %lld us, %d runs (medians)\n",
        build.c_str(), options.line.boards, static_cast<long long>(options.line.gap.count()),
        static_cast<long long>(options.line.jitter.count()), options.runs);
    std::printf("machine: %s; %s\n", bench::DescribeMachine().c_str(),
                options.processors.Describe().c_str());
    bool met = true;
    for (size_t c = 0; c < figures.size(); ++c) {
        const CountFigures& f = figures[c];
        const int count = options.portCounts[c];
        const std::string ports = std::to_string(count) + (count == 1 ? " port: " : " ports: ");
        const double period = bench::Median(f.periodMs);
        const double limit = bench::Median(f.limitMs);
        std::printf("%s%.1f boards per hour a port, the line's limit %.1f\n", ports.c_str(),
                    3600000 / period, 3600000 / limit);
        Line(ports + "one board's end to the next", period, f.periodMs, "ms", nullptr, 0);
        Line(ports + "the line's limit (line time + gap)", limit, f.limitMs, "ms", nullptr, 0);
        met &= Line(ports + "boards per hour / the line's limit", bench::Median(f.ratio), f.ratio,
                    "", ">=", kLimitTarget);
        Line(ports + "a board in to the sync byte it answers", bench::Median(f.syncWaitMs),
             f.syncWaitMs, "ms", nullptr, 0);
        Line(ports + "the host's turnarounds over a board", bench::Median(f.turnaroundsMs),
             f.turnaroundsMs, "ms", nullptr, 0);
        Line(ports + "CPU time per board", bench::Median(f.cpuPerBoardMs), f.cpuPerBoardMs, "ms",
             nullptr, 0);
        Line(ports + "the simulated line late by, median", bench::Median(f.lateMedianMs),
             f.lateMedianMs, "ms", nullptr, 0);
        Line(ports + "the simulated line late by, 99th percentile", bench::Median(f.late99Ms),
             f.late99Ms, "ms", nullptr, 0);
        Line(ports + "the simulated line late by, at most", bench::Median(f.lateMostMs),
             f.lateMostMs, "ms", nullptr, 0);
        Line(ports + "load average before the runs", bench::Median(f.load), f.load, "", nullptr, 0);
    }
    met &= TurnaroundGrowth(options, figures);
    for (size_t c = 0; c < figures.size() && options.pageClients > 0; ++c) {
        const int count = options.portCounts[c];
        const std::string with = std::to_string(count) + (count == 1 ? " port, " : " ports, ") +
                                 std::to_string(options.pageClients) + " page clients: ";
        Line(with + "one board's end to the next", bench::Median(figures[c].pagePeriodMs),
             figures[c].pagePeriodMs, "ms", nullptr, 0);
        Line(with + "CPU time per board", bench::Median(figures[c].pageCpuPerBoardMs),
             figures[c].pageCpuPerBoardMs, "ms", nullptr, 0);
        met &= Line(with + "pace / without the page", bench::Median(figures[c].pageRatio),
                    figures[c].pageRatio, "", "<=", kPageTarget);
    }
    for (size_t c = 1; c < figures.size(); ++c) {
        std::vector<double> ratios;
        for (size_t r = 0; r < figures[c].periodMs.size(); ++r)
            ratios.push_back(figures[c].periodMs[r] / figures[0].periodMs[r]);
        met &= Line(std::to_string(options.portCounts[c]) + " ports' pace / " +
                        std::to_string(options.portCounts[0]) + " port's",
                    bench::Median(ratios), ratios, "", "<=", kManyTarget);
    }
    return met ? 0 : kExitMissed;
}

// The Windows build's figures, for the record: Wine is not Windows, so they decide nothing.
// The CPU per board counts Wine's server; Wine's start of the program is said apart.
void MeasureUnderWine(Options options, const std::string& imagePath) {
    bench::WithoutCountsPastWine(&options.portCounts);
    options.pageClients = 0;  // the Windows build has no live page
    if (options.portCounts.empty())
        return;
    int most = 1;
    for (int count : options.portCounts)
        most = std::max(most, count);
    bench::WineLauncher wine(options.windowsProgram, options.winePrefix);
    std::string error;
    if (!wine.Start(most, &error)) {
        std::printf("\nthe Windows build under Wine: not measured: %s\n", error.c_str());
        return;
    }
    double startWallMs = 0, startCpuMs = 0;
    wine.MeasureStart(3, &startWallMs, &startCpuMs);
    std::vector<CountFigures> figures;
    std::printf("\n");
    if (!Measure(options, wine, imagePath, &figures)) {
        std::printf("the Windows build under Wine: the runs failed\n");
        return;
    }
    Report(options, wine.Name(), figures);
    std::printf(
        "the program's start under Wine (--version): %.1f ms, CPU %.1f ms, in the CPU per "
        "board above once per run\n",
        startWallMs, startCpuMs);
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!Parse(argc, argv, &options)) {
        std::cerr << kUsage;
        return kExitFailed;
    }
    options.processors = bench::KeepSimulationApart();
    return bench::WithBenchImage("korvane-station-bench", kExitFailed,
                                 [&](const std::string& imagePath) {
                                     bench::LinuxLauncher native(options.program);
                                     std::vector<CountFigures> figures;
                                     if (!Measure(options, native, imagePath, &figures))
                                         return kExitFailed;
                                     const int status = Report(options, native.Name(), figures);
                                     if (options.wine)
                                         MeasureUnderWine(options, imagePath);
                                     return status;
                                 });
}
