// SPDX-License-Identifier: MIT
// korvane-cli-bench: the command-line tool, as a process of its own, against simulated
// devices paced at 19200 baud. One port against the line's limit, its CPU time against its
// wall time, and many ports at once against one. Figures on standard output. With --wine the
// Windows build runs the same runs under Wine, and its figures follow the Linux build's; the
// targets of the Linux build decide the exit status.
#include <stdlib.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>

#include "bench/cli/cli_bench_run.h"
#include "bench/cli/program_run.h"
#include "bench/cli/wine_launcher.h"
#include "bench/stats.h"

namespace {

// Measures the Linux build and, when asked, the Windows build under Wine, and prints a report for
// each. Measure fills the lists of a Figures from one-port and many-ports runs and stops at the
// first failed run; Report turns the lists into medians and judges them by the targets below. The
// exit status is fixed by the Linux report before Wine is started. All runs happen inside
// WithBenchImage, which keeps the image on disk until they are over.
constexpr int kExitMissed = 1;
constexpr int kExitFailed = 2;
// Upper bounds for medians of ratios: the download may take 1% longer than the line's limit, the
// process may use 2% of its wall time as CPU time, and the many-ports run may last 5% longer than
// the one-port run.
constexpr double kLineTarget = 1.01;
constexpr double kCpuTarget = 0.02;
constexpr double kManyTarget = 1.05;

struct Options {
    int runs = 5;
    int ports = 16;
    std::string program;
    bool wine = false;
    std::string windowsProgram;
    std::string winePrefix;
};

const char kUsage[] =
    "usage: korvane-cli-bench [--runs N] [--ports N] [--program PATH] [--wine]\n"
    "                         [--windows-program PATH] [--wine-prefix DIR]\n"
    "  --runs N                runs of each kind (default 5)\n"
    "  --ports N               boards at once in the many-ports runs (default 16)\n"
    "  --program PATH          korvane-cli to measure (default: the one beside this program)\n"
    "  --wine                  the Windows build too, under Wine\n"
    "  --windows-program PATH  korvane-cli.exe (default: the Wine tier's, <build>/windows/bin)\n"
    "  --wine-prefix DIR       Wine prefix, made when missing (default: "
    "<build>/bench-wine-prefix)\n";

// Sets the default paths first, so that options on the command line replace them. Returns false
// for an unknown option or a missing value, and main then prints the usage.
bool Parse(int argc, char** argv, Options* options) {
    options->program = bench::BesideThisProgram("korvane-cli");
    options->windowsProgram = bench::BesideThisProgram("../windows/bin/korvane-cli.exe");
    options->winePrefix = bench::BesideThisProgram("../bench-wine-prefix");
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--wine") {
            options->wine = true;
            continue;
        }
        // --wine takes no value and is dealt with above; whatever gets here needs an argument
        // after it.
        if (i + 1 >= argc)
            return false;
        if (arg == "--runs")
            options->runs = std::atoi(argv[++i]);
        else if (arg == "--ports")
            options->ports = std::atoi(argv[++i]);
        else if (arg == "--program")
            options->program = argv[++i];
        else if (arg == "--windows-program")
            options->windowsProgram = argv[++i];
        else if (arg == "--wine-prefix")
            options->winePrefix = argv[++i];
        else
            return false;
    }
    // atoi gives 0 for text that is no number, so such a count is turned down here too. The
    // many-ports run is compared with a one-port run and needs at least two ports.
    return options->runs > 0 && options->ports > 1;
}

struct Figures {
    // Each list gets one entry per round of Measure, so entries at the same index belong to the
    // same round.
    std::vector<double> downloadMs, limitMs, lineRatio, cpuShare, wallMs, cpuPerBoardMs;
    std::vector<double> manyWallMs, manyRatio, slowestPortMs, manyCpuPerBoardMs;
    double startWallMs = 0;  // the build's start, when it is measured apart (Wine's)
    double startCpuMs = 0;
};

double SlowestPort(const bench::CliRun& run) {
    double slowest = 0;
    for (const bench::RunFigures& port : run.ports)
        slowest = std::max(slowest, port.elapsedMs);
    return slowest;
}

// Appends one round per pass: a one-port run, then a run on options.ports ports. On a failure it
// returns false and leaves the entries of earlier rounds in place, so callers must not report the
// figures then.
bool Measure(const Options& options, bench::Launcher& launcher, const std::string& imagePath,
             Figures* figures) {
    const devsim::Bytes image = bench::BenchImage();
    for (int i = 0; i < options.runs; ++i) {
        const bench::CliRun one = bench::RunCliOnce(launcher, imagePath, image, 1);
        const bench::CliRun many = bench::RunCliOnce(launcher, imagePath, image, options.ports);
        // Both runs are checked before any figure is taken, because ports[0] below is read without
        // a check of its own.
        for (const bench::CliRun* run : {&one, &many}) {
            if (!run->failure.empty()) {
                std::cerr << "korvane-cli-bench: " << run->failure << "\n";
                return false;
            }
        }
        figures->downloadMs.push_back(one.ports[0].elapsedMs);
        figures->limitMs.push_back(one.ports[0].limitMs);
        figures->lineRatio.push_back(one.ports[0].ratio);
        figures->cpuShare.push_back(one.cpuMs / one.wallMs);
        figures->cpuPerBoardMs.push_back(one.cpuMs);
        // The process's CPU time is shared out among its boards: 320 ms over 16 ports is 20 ms a
        // board.
        figures->manyCpuPerBoardMs.push_back(many.cpuMs / options.ports);
        figures->wallMs.push_back(one.wallMs);
        figures->manyWallMs.push_back(many.wallMs);
        // Both wall times come from the same round, so slow changes of the machine's load weigh on
        // both: 2100 ms against 2000 ms gives 1.05, which just meets the target.
        figures->manyRatio.push_back(many.wallMs / one.wallMs);
        figures->slowestPortMs.push_back(SlowestPort(many));
        std::cerr << launcher.Name() << ", run " << i + 1 << ": one port " << one.wallMs << " ms, "
                  << options.ports << " ports " << many.wallMs << " ms\n";
    }
    return true;
}

bool Line(const char* what, double value, const std::vector<double>& sample, const char* unit,
          double target) {
    std::printf("%-46s %9.3f %s  (runs %.3f to %.3f)", what, value, unit, bench::Minimum(sample),
                bench::Maximum(sample));
    if (target > 0)
        std::printf("  target <= %.3f: %s", target, value <= target ? "met" : "MISSED");
    std::printf("\n");
    return target <= 0 || value <= target;
}

// Wine's start of the program, measured apart, is shown and left out of the CPU per board.
void StartLines(const Figures& f, const std::string& many, int ports) {
    // startCpuMs stays 0 unless MeasureUnderWine has set it, so the Linux report ends without
    // these rows.
    if (f.startCpuMs <= 0)
        return;
    std::printf("%-46s %9.3f ms, CPU %.3f ms\n", "the program's start under Wine (--version)",
                f.startWallMs, f.startCpuMs);
    // A list of one value, because Line wants a sample for its range; the range then shows that
    // value twice.
    const std::vector<double> one = {bench::Median(f.cpuPerBoardMs) - f.startCpuMs};
    Line("one port: CPU time per board, less the start", one[0], one, "ms", 0);
    // The process starts once however many ports it serves, so each board carries only its share:
    // a start of 160 ms over 16 ports takes 10 ms off each board.
    const std::vector<double> more = {bench::Median(f.manyCpuPerBoardMs) - f.startCpuMs / ports};
    Line((many + "CPU per board, less the start").c_str(), more[0], more, "ms", 0);
}

int Report(const Options& options, const std::string& build, const Figures& f) {
    std::printf("korvane-cli (%s), paced at 19200 baud, %d runs of each kind (medians)\n",
                build.c_str(), options.runs);
    bool met = true;
    Line("one port: download (first frame to closing)", bench::Median(f.downloadMs), f.downloadMs,
         "ms", 0);
    Line("one port: the line's limit", bench::Median(f.limitMs), f.limitMs, "ms", 0);
    // &= on bool evaluates its right side even when met is already false, so a missed target does
    // not keep later rows from being printed. The value is the median of the rounds' ratios, not
    // the ratio of two medians.
    met &= Line("one port: download / line's limit", bench::Median(f.lineRatio), f.lineRatio, "",
                kLineTarget);
    Line("one port: process wall time", bench::Median(f.wallMs), f.wallMs, "ms", 0);
    met &= Line("one port: CPU time / wall time", bench::Median(f.cpuShare), f.cpuShare, "",
                kCpuTarget);
    Line("one port: CPU time per board", bench::Median(f.cpuPerBoardMs), f.cpuPerBoardMs, "ms", 0);
    const std::string many = std::to_string(options.ports) + " ports at once: ";
    Line((many + "process wall time").c_str(), bench::Median(f.manyWallMs), f.manyWallMs, "ms", 0);
    Line((many + "slowest port's download").c_str(), bench::Median(f.slowestPortMs),
         f.slowestPortMs, "ms", 0);
    met &= Line((many + "wall time / one port's").c_str(), bench::Median(f.manyRatio), f.manyRatio,
                "", kManyTarget);
    Line((many + "CPU time per board").c_str(), bench::Median(f.manyCpuPerBoardMs),
         f.manyCpuPerBoardMs, "ms", 0);
    StartLines(f, many, options.ports);
    return met ? 0 : kExitMissed;
}

// The Windows build's figures, for the record: Wine is not Windows, so they decide nothing.
void MeasureUnderWine(const Options& options, const std::string& imagePath) {
    bench::WineLauncher wine(options.windowsProgram, options.winePrefix);
    std::string error;
    Figures figures;
    // Without a working Wine setup the reason is printed in place of the figures, and the Linux
    // result stands.
    if (!wine.Start(options.ports, &error)) {
        std::printf("\nthe Windows build under Wine: not measured: %s\n", error.c_str());
        return;
    }
    // Written straight into figures, where Measure leaves the two start values alone and
    // StartLines later reads them.
    wine.MeasureStart(3, &figures.startWallMs, &figures.startCpuMs);
    std::printf("\n");
    if (!Measure(options, wine, imagePath, &figures)) {
        std::printf("the Windows build under Wine: the runs failed\n");
        return;
    }
    Report(options, wine.Name(), figures);
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!Parse(argc, argv, &options)) {
        std::cerr << kUsage;
        return kExitFailed;
    }
    // The callback reports a failure by returning, so that WithBenchImage still gets to remove its
    // folder; calling exit inside it would leave the files behind.
    return bench::WithBenchImage("korvane-cli-bench", kExitFailed,
                                 [&](const std::string& imagePath) {
                                     bench::LinuxLauncher native(options.program);
                                     Figures figures;
                                     if (!Measure(options, native, imagePath, &figures))
                                         return kExitFailed;
                                     const int status = Report(options, native.Name(), figures);
                                     if (options.wine)
                                         MeasureUnderWine(options, imagePath);
                                     return status;
                                 });
}
