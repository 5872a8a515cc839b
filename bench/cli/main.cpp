// SPDX-License-Identifier: MIT
// korvane-cli-bench: the command-line tool, as a process of its own, against simulated
// devices paced at 19200 baud, their bytes out of step. One port against the line's limit, its
// CPU time against its wall time, and 16, 64 and 256 ports at once against one: the slowest
// port against the line's limit, the host's turnarounds and the CPU time per board, and how
// late the simulated devices themselves were. Figures on standard output. With --python the
// same runs go through the korvane Python package, against the same targets, and its figures
// follow, with its line ratio and CPU per board beside the tool's. With --wine the Windows
// build runs the same runs under Wine, and its figures follow; they decide nothing.
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "bench/cli/cli_bench_run.h"
#include "bench/cli/program_run.h"
#include "bench/cli/python_launcher.h"
#include "bench/cli/wine_launcher.h"
#include "bench/stats.h"

namespace {

// Runs the same download through one or more builds in rounds, one port first and then each larger
// count, and prints medians with their spread against targets. Parse fills Options, Measure turns
// every CliRun into one entry per run in Figures, and Report reads those vectors, so it needs a
// Measure that returned true. Figures::many follows the order of Options::portCounts, and the two
// must be passed together. The exit status is 0 when targets are met, or the larger of the codes
// below that the tool and Python runs give.
constexpr int kExitMissed = 1;
constexpr int kExitFailed = 2;
// Inclusive upper bounds on medians: 1.01 lets a download take one percent longer than the line's
// limit, 0.02 allows 20 ms of CPU per 1000 ms of wall time, and 1.05 lets a many-port run last
// five percent longer than one port's.
constexpr double kLineTarget = 1.01;
constexpr double kCpuTarget = 0.02;
constexpr double kManyTarget = 1.05;
// The host's turnarounds over a board at the most ports against those at kTurnaroundBase.
constexpr int kTurnaroundBase = 16;
// With 40 ms of turnarounds at 16 ports, the most ports may take up to 60 ms.
constexpr double kTurnaroundTarget = 1.5;

// The paths have no default here because Parse works them out, and main sets `processors` after
// parsing. The order of portCounts is the order of the runs and of Figures::many.
struct Options {
    int runs = 5;
    std::vector<int> portCounts = {16, 64, 256};
    std::chrono::microseconds jitter{520};
    bench::Processors processors;
    std::string program;
    bool python = false;
    bool wine = false;
    std::string windowsProgram;
    std::string winePrefix;
};

// The defaults named here repeat those in Options and Parse, so a change to one needs the other.
const char kUsage[] =
    "usage: korvane-cli-bench [--runs N] [--ports LIST] [--jitter US] [--program PATH]\n"
    "                         [--python] [--wine] [--windows-program PATH] [--wine-prefix DIR]\n"
    "  --runs N                runs of each kind (default 5)\n"
    "  --ports LIST            boards at once in the many-ports runs, comma-separated\n"
    "                          (default 16,64,256)\n"
    "  --jitter US             each device's replies held back a random time below this, so\n"
    "                          that the ports are out of step (default 520; 0: in step)\n"
    "  --program PATH          korvane-cli to measure (default: the one beside this program)\n"
    "  --python                the same runs through the korvane Python package too\n"
    "  --wine                  the Windows build too, under Wine\n"
    "  --windows-program PATH  korvane-cli.exe (default: the Wine tier's, <build>/windows/bin)\n"
    "  --wine-prefix DIR       Wine prefix, made when missing (default: "
    "<build>/bench-wine-prefix)\n";

// Sets the default paths first so that arguments can replace them. Returns false for an unknown
// option, a missing value or an unusable number of runs or ports; main then prints the usage and
// exits with kExitFailed.
bool Parse(int argc, char** argv, Options* options) {
    options->program = bench::BesideThisProgram("korvane-cli");
    options->windowsProgram = bench::BesideThisProgram("../windows/bin/korvane-cli.exe");
    options->winePrefix = bench::BesideThisProgram("../bench-wine-prefix");
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // The flags take no value, so they are handled before the check below; otherwise --wine as
        // the last argument would be refused.
        if (arg == "--wine" || arg == "--python") {
            (arg == "--wine" ? options->wine : options->python) = true;
            continue;
        }
        // Whatever is left needs a value after it, which makes the argv[++i] reads below stay
        // within argc.
        if (i + 1 >= argc)
            return false;
        if (arg == "--runs")
            options->runs = std::atoi(argv[++i]);
        else if (arg == "--ports")
            options->portCounts = bench::ParsePortCounts(argv[++i]);
        else if (arg == "--jitter")
            options->jitter = std::chrono::microseconds(std::atoi(argv[++i]));
        else if (arg == "--program")
            options->program = argv[++i];
        else if (arg == "--windows-program")
            options->windowsProgram = argv[++i];
        else if (arg == "--wine-prefix")
            options->winePrefix = argv[++i];
        else
            return false;
    }
    const auto& counts = options->portCounts;
    // Text that is no number reads as 0 runs and is refused here. Counts must exceed 1 because the
    // one-port run is made in every round anyway, and an empty list would leave MostPorts nothing
    // to point at.
    return options->runs > 0 && !counts.empty() &&
           std::all_of(counts.begin(), counts.end(), [](int count) { return count > 1; });
}

// The most ports of any run: Wine maps that many COM names.
int MostPorts(const Options& options) {
    // Needs a non-empty list, since the end iterator must not be dereferenced; MeasureUnderWine
    // checks again after dropping counts.
    return *std::max_element(options.portCounts.begin(), options.portCounts.end());
}

// The figures of one count of ports at once, each the run's.
struct ManyFigures {
    // Entry r of each vector comes from round r, so vectors of different port counts can be
    // compared run by run, as TurnaroundGrowth does.
    std::vector<double> wallMs, wallRatio, slowestRatio, turnaroundsMs, cpuPerBoardMs;
    std::vector<double> late99Ms, lateMostMs;
};

struct Figures {
    // The one-port figures, one entry per run; cpuShare is CPU time over wall time, not a
    // percentage.
    std::vector<double> downloadMs, limitMs, lineRatio, cpuShare, wallMs, cpuPerBoardMs;
    std::vector<double> turnaroundsMs;
    std::vector<ManyFigures> many;  // by options.portCounts
    double startWallMs = 0;         // the build's start, when it is measured apart (Wine's,
    double startCpuMs = 0;          // Python's)
    std::string start;              // what that start is
};

// The worst port stands for the run: ratios of 1.002, 1.010 and 1.004 give 1.010. A run without
// ports gives 0.
double SlowestRatio(const bench::CliRun& run) {
    double slowest = 0;
    for (const bench::RunFigures& port : run.ports)
        slowest = std::max(slowest, port.ratio);
    return slowest;
}

// The host's turnarounds over each board, the median board's.
double TurnaroundsPerBoard(const bench::CliRun& run) {
    // Summing within a port before taking the median keeps one slow board from moving the figure:
    // sums of 30, 32 and 90 ms give 32.
    std::vector<double> sums;
    for (const bench::RunFigures& port : run.ports)
        sums.push_back(bench::Sum(port.turnaroundsMs));
    return bench::Median(sums);
}

// Compares a run with the one-port run of the same round, so load on the host that lasts through a
// round weighs on both. Wall times of 10300 and 10000 ms give a wallRatio of 1.03, and 640 ms of
// CPU over 64 ports give 10 ms per board.
void AddMany(const bench::CliRun& one, const bench::CliRun& many, ManyFigures* f) {
    const double boards = static_cast<double>(many.ports.size());
    f->wallMs.push_back(many.wallMs);
    f->wallRatio.push_back(many.wallMs / one.wallMs);
    f->slowestRatio.push_back(SlowestRatio(many));
    f->turnaroundsMs.push_back(TurnaroundsPerBoard(many));
    f->cpuPerBoardMs.push_back(many.cpuMs / boards);
    f->late99Ms.push_back(bench::Percentile(many.lateMs, 99));
    f->lateMostMs.push_back(bench::Maximum(many.lateMs));
}

// Appends one entry per round to each vector and stops at the first failed run, with the reason on
// standard error. Figures are then incomplete, and the callers do not report them.
bool Measure(const Options& options, bench::Launcher& launcher, const std::string& imagePath,
             Figures* figures) {
    const devsim::Bytes image = bench::BenchImage();
    // Sized before the rounds so that many[c] exists for every count, including when AddMany takes
    // its address.
    figures->many.resize(options.portCounts.size());
    for (int i = 0; i < options.runs; ++i) {
        // This run is also the baseline for every larger count in the round. Its failure is
        // checked before ports[0] is read.
        const bench::CliRun one =
            bench::RunCliOnce(launcher, imagePath, image, 1, options.jitter, options.processors);
        if (!one.failure.empty()) {
            std::cerr << "korvane-cli-bench: " << one.failure << "\n";
            return false;
        }
        figures->downloadMs.push_back(one.ports[0].elapsedMs);
        figures->limitMs.push_back(one.ports[0].limitMs);
        figures->lineRatio.push_back(one.ports[0].ratio);
        // For example, 150 ms of CPU in a 10000 ms run is 0.015, within kCpuTarget.
        figures->cpuShare.push_back(one.cpuMs / one.wallMs);
        figures->cpuPerBoardMs.push_back(one.cpuMs);
        figures->wallMs.push_back(one.wallMs);
        figures->turnaroundsMs.push_back(TurnaroundsPerBoard(one));
        // Progress goes to standard error, leaving standard output to the figures. The line stays
        // open while the larger counts add to it, which is why a failure among them prints a
        // newline first.
        std::cerr << launcher.Name() << ", run " << i + 1 << ": one port " << one.wallMs << " ms";
        for (size_t c = 0; c < options.portCounts.size(); ++c) {
            const int ports = options.portCounts[c];
            const bench::CliRun many = bench::RunCliOnce(launcher, imagePath, image, ports,
                                                         options.jitter, options.processors);
            if (!many.failure.empty()) {
                std::cerr << "\nkorvane-cli-bench: " << many.failure << "\n";
                return false;
            }
            AddMany(one, many, &figures->many[c]);
            std::cerr << ", " << ports << " ports " << many.wallMs << " ms";
        }
        std::cerr << "\n";
    }
    return true;
}

// Prints one figure with the lowest and highest of its runs, and returns whether it passes. A
// target of 0 means there is none: nothing is judged and the result is true.
bool Line(const char* what, double value, const std::vector<double>& sample, const char* unit,
          double target) {
    std::printf("%-46s %9.3f %s  (runs %.3f to %.3f)", what, value, unit, bench::Minimum(sample),
                bench::Maximum(sample));
    if (target > 0)
        std::printf("  target <= %.3f: %s", target, value <= target ? "met" : "MISSED");
    std::printf("\n");
    // The unrounded value is compared, so 1.0104 prints as 1.010 and still misses a target of
    // 1.01.
    return target <= 0 || value <= target;
}

// The start of the program, when measured apart (Wine's, Python's), is shown and left out of
// the CPU per board.
void StartLines(const Options& options, const Figures& f) {
    // Figures whose start was not measured keep 0 here, as the Linux tool's do, and get no such
    // lines.
    if (f.startCpuMs <= 0)
        return;
    std::printf("%-46s %9.3f ms, CPU %.3f ms\n", f.start.c_str(), f.startWallMs, f.startCpuMs);
    // The start comes from separate runs and cannot be paired with a round, so medians are
    // subtracted. The single value serves as its own sample, and the printed spread is just that
    // value twice.
    const std::vector<double> one = {bench::Median(f.cpuPerBoardMs) - f.startCpuMs};
    Line("one port: CPU time per board, less the start", one[0], one, "ms", 0);
    for (size_t c = 0; c < f.many.size(); ++c) {
        const int ports = options.portCounts[c];
        // A run pays for the start once, so each board carries only a share of it: with a start of
        // 640 ms and 64 ports, 10 ms comes off every board.
        const std::vector<double> more = {bench::Median(f.many[c].cpuPerBoardMs) -
                                          f.startCpuMs / ports};
        Line((std::to_string(ports) + " ports: CPU per board, less the start").c_str(), more[0],
             more, "ms", 0);
    }
}

// Only the wall time ratio has a target and can make the result false; the other lines are printed
// for information. `many` is the label's prefix, such as "64 ports: ".
bool ManyLines(const std::string& many, const ManyFigures& f) {
    bool met = true;
    Line((many + "process wall time").c_str(), bench::Median(f.wallMs), f.wallMs, "ms", 0);
    met &= Line((many + "wall time / one port's").c_str(), bench::Median(f.wallRatio), f.wallRatio,
                "", kManyTarget);
    Line((many + "slowest download / line's limit").c_str(), bench::Median(f.slowestRatio),
         f.slowestRatio, "", 0);
    Line((many + "host's turnarounds over a board").c_str(), bench::Median(f.turnaroundsMs),
         f.turnaroundsMs, "ms", 0);
    Line((many + "CPU time per board").c_str(), bench::Median(f.cpuPerBoardMs), f.cpuPerBoardMs,
         "ms", 0);
    Line((many + "devices late by, 99th pct").c_str(), bench::Median(f.late99Ms), f.late99Ms, "ms",
         0);
    Line((many + "devices late by, at most").c_str(), bench::Median(f.lateMostMs), f.lateMostMs,
         "ms", 0);
    return met;
}

// The turnarounds at the most ports against those at kTurnaroundBase, run by run; no target
// when either count is not measured.
bool TurnaroundGrowth(const Options& options, const Figures& figures) {
    const auto& counts = options.portCounts;
    const auto base = std::find(counts.begin(), counts.end(), kTurnaroundBase);
    const auto most = std::max_element(counts.begin(), counts.end());
    // Also ends here when 16 is the largest count, as the ratio would then compare a count with
    // itself.
    if (base == counts.end() || *most <= kTurnaroundBase)
        return true;
    // A position in portCounts is the same position in figures.many.
    const ManyFigures& from = figures.many[static_cast<size_t>(base - counts.begin())];
    const ManyFigures& to = figures.many[static_cast<size_t>(most - counts.begin())];
    std::vector<double> ratios;
    // Both vectors have one entry per completed round, so r is valid in each. The floor of 0.001
    // ms keeps a base of zero from dividing by zero; 26 ms against 20 ms gives 1.3, which meets
    // the target.
    for (size_t r = 0; r < from.turnaroundsMs.size(); ++r)
        ratios.push_back(to.turnaroundsMs[r] / std::max(from.turnaroundsMs[r], 1e-3));
    const std::string what = std::to_string(*most) + " ports' turnarounds / " +
                             std::to_string(kTurnaroundBase) + " ports'";
    return Line(what.c_str(), bench::Median(ratios), ratios, "", kTurnaroundTarget);
}

// Prints every line even after a miss and returns 0 or kExitMissed; kExitFailed is left to the
// callers.
int Report(const Options& options, const std::string& build, const Figures& f) {
    std::printf(
        "korvane-cli (%s), paced at 19200 baud, replies out of step by up to %lld us, %d runs "
        "of each kind (medians)\n",
        build.c_str(), static_cast<long long>(options.jitter.count()), options.runs);
    std::printf("%s\n", options.processors.Describe().c_str());
    bool met = true;
    Line("one port: download (first frame to closing)", bench::Median(f.downloadMs), f.downloadMs,
         "ms", 0);
    Line("one port: the line's limit", bench::Median(f.limitMs), f.limitMs, "ms", 0);
    // The &= does not short-circuit, so Line still runs and prints when an earlier target was
    // missed.
    met &= Line("one port: download / line's limit", bench::Median(f.lineRatio), f.lineRatio, "",
                kLineTarget);
    Line("one port: process wall time", bench::Median(f.wallMs), f.wallMs, "ms", 0);
    met &= Line("one port: CPU time / wall time", bench::Median(f.cpuShare), f.cpuShare, "",
                kCpuTarget);
    Line("one port: CPU time per board", bench::Median(f.cpuPerBoardMs), f.cpuPerBoardMs, "ms", 0);
    Line("one port: host's turnarounds over the board", bench::Median(f.turnaroundsMs),
         f.turnaroundsMs, "ms", 0);
    for (size_t c = 0; c < f.many.size(); ++c)
        met &= ManyLines(std::to_string(options.portCounts[c]) + " ports: ", f.many[c]);
    met &= TurnaroundGrowth(options, f);
    // Has no say in the status, which rests on CPU figures that include the start.
    StartLines(options, f);
    return met ? 0 : kExitMissed;
}

// The Windows build's figures, for the record: Wine is not Windows, so they decide nothing.
void MeasureUnderWine(Options options, const std::string& imagePath) {
    // `options` is a copy, so counts dropped here stay in the caller's, while Measure and Report
    // below both see the shorter list.
    bench::WithoutCountsPastWine(&options.portCounts);
    if (options.portCounts.empty())
        return;
    bench::WineLauncher wine(options.windowsProgram, options.winePrefix);
    std::string error;
    Figures figures;
    // Comes before anything is run through this launcher, and is given the largest count left so
    // that every run has its ports. A failure is printed and ends only this part.
    if (!wine.Start(MostPorts(options), &error)) {
        std::printf("\nthe Windows build under Wine: not measured: %s\n", error.c_str());
        return;
    }
    wine.MeasureStart(3, &figures.startWallMs, &figures.startCpuMs);
    figures.start = "the program's start under Wine (--version)";
    std::printf("\n");
    if (!Measure(options, wine, imagePath, &figures)) {
        std::printf("the Windows build under Wine: the runs failed\n");
        return;
    }
    // The status is dropped on purpose, so a missed target here cannot change the exit code.
    Report(options, wine.Name(), figures);
}

// The package's runs beside the tool's: the same targets, and the two ratios that tell the
// binding's cost apart from the line's.
int MeasureFromPython(const Options& options, const std::string& imagePath, const Figures& tool) {
#ifdef KORVANE_PYTHON
    bench::PythonLauncher python(KORVANE_PYTHON, KORVANE_PYTHON_FLASH, KORVANE_PYTHON_PACKAGE);
    Figures figures;
    python.MeasureStart(3, &figures.startWallMs, &figures.startCpuMs);
    figures.start = "Python's start and import korvane";
    std::printf("\n");
    // Only a complete set of runs is reported; the reason for a failure is already on standard
    // error.
    if (!Measure(options, python, imagePath, &figures))
        return kExitFailed;
    const int status = Report(options, python.Name(), figures);
    // A ratio of two medians, because the tool's rounds and Python's ran at different times and do
    // not pair up: 1.012 against 1.004 gives 1.008.
    const double ratio = bench::Median(figures.lineRatio) / bench::Median(tool.lineRatio);
    const std::vector<double> ratios = {ratio};
    Line("one port: Python's download ratio / the tool's", ratio, ratios, "", 0);
    // Beside the lines above, which leave Python's start out, the tool's own.
    for (size_t c = 0; c < tool.many.size(); ++c) {
        // Both sets of figures were measured with the same options, so index c means the same
        // count in each.
        const std::vector<double>& cpu = tool.many[c].cpuPerBoardMs;
        Line((std::to_string(options.portCounts[c]) + " ports: the tool's CPU per board").c_str(),
             bench::Median(cpu), cpu, "ms", 0);
    }
    return status;
#else
    (void)options, (void)imagePath, (void)tool;
    // Asking for --python in a build without it counts as a failure, so the exit code shows that
    // nothing was measured.
    std::printf("\nthe korvane Python package: not built, not measured\n");
    return kExitFailed;
#endif
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!Parse(argc, argv, &options)) {
        std::cerr << kUsage;
        return kExitFailed;
    }
    // Set once before the first run and passed to every RunCliOnce, so all builds are measured on
    // the same arrangement, which Report also prints.
    options.processors = bench::KeepSimulationApart();
    return bench::WithBenchImage(
        "korvane-cli-bench", kExitFailed, [&](const std::string& imagePath) {
            bench::LinuxLauncher native(options.program);
            Figures figures;
            // Ends the program's work before Python or Wine starts, as Python's figures are
            // compared with these.
            if (!Measure(options, native, imagePath, &figures))
                return kExitFailed;
            int status = Report(options, native.Name(), figures);
            // The codes grow with severity, so the maximum keeps the worse one: a miss (1) by the
            // tool and a failure (2) from Python give 2.
            if (options.python)
                status = std::max(status, MeasureFromPython(options, imagePath, figures));
            if (options.wine)
                MeasureUnderWine(options, imagePath);
            return status;
        });
}
