// SPDX-License-Identifier: MIT
// korvane-cli-bench: the command-line tool, as a process of its own, against simulated
// devices paced at 19200 baud. One port against the line's limit, its CPU time against its
// wall time, and many ports at once against one. Figures on standard output.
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
#include "bench/stats.h"

namespace {

constexpr int kExitMissed = 1;
constexpr int kExitFailed = 2;
constexpr double kLineTarget = 1.01;
constexpr double kCpuTarget = 0.02;
constexpr double kManyTarget = 1.05;

struct Options {
    int runs = 5;
    int ports = 16;
    std::string program;
};

const char kUsage[] =
    "usage: korvane-cli-bench [--runs N] [--ports N] [--program PATH]\n"
    "  --runs N        runs of each kind (default 5)\n"
    "  --ports N       boards at once in the many-ports runs (default 16)\n"
    "  --program PATH  korvane-cli to measure (default: the one beside this program)\n";

bool Parse(int argc, char** argv, Options* options) {
    options->program = bench::BesideThisProgram("korvane-cli");
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (i + 1 >= argc)
            return false;
        if (arg == "--runs")
            options->runs = std::atoi(argv[++i]);
        else if (arg == "--ports")
            options->ports = std::atoi(argv[++i]);
        else if (arg == "--program")
            options->program = argv[++i];
        else
            return false;
    }
    return options->runs > 0 && options->ports > 1;
}

struct Figures {
    std::vector<double> downloadMs, limitMs, lineRatio, cpuShare, wallMs;
    std::vector<double> manyWallMs, manyRatio, slowestPortMs;
};

double SlowestPort(const bench::CliRun& run) {
    double slowest = 0;
    for (const bench::RunFigures& port : run.ports)
        slowest = std::max(slowest, port.elapsedMs);
    return slowest;
}

bool Measure(const Options& options, const std::string& imagePath, Figures* figures) {
    const devsim::Bytes image = bench::BenchImage();
    for (int i = 0; i < options.runs; ++i) {
        const bench::CliRun one = bench::RunCliOnce(options.program, imagePath, image, 1);
        const bench::CliRun many =
            bench::RunCliOnce(options.program, imagePath, image, options.ports);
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
        figures->wallMs.push_back(one.wallMs);
        figures->manyWallMs.push_back(many.wallMs);
        figures->manyRatio.push_back(many.wallMs / one.wallMs);
        figures->slowestPortMs.push_back(SlowestPort(many));
        std::cerr << "run " << i + 1 << ": one port " << one.wallMs << " ms, " << options.ports
                  << " ports " << many.wallMs << " ms\n";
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

int Report(const Options& options, const Figures& f) {
    std::printf("korvane-cli, paced at 19200 baud, %d runs of each kind (medians)\n", options.runs);
    bool met = true;
    Line("one port: download (first frame to closing)", bench::Median(f.downloadMs), f.downloadMs,
         "ms", 0);
    Line("one port: the line's limit", bench::Median(f.limitMs), f.limitMs, "ms", 0);
    met &= Line("one port: download / line's limit", bench::Median(f.lineRatio), f.lineRatio, "",
                kLineTarget);
    Line("one port: process wall time", bench::Median(f.wallMs), f.wallMs, "ms", 0);
    met &= Line("one port: CPU time / wall time", bench::Median(f.cpuShare), f.cpuShare, "",
                kCpuTarget);
    const std::string many = std::to_string(options.ports) + " ports at once: ";
    Line((many + "process wall time").c_str(), bench::Median(f.manyWallMs), f.manyWallMs, "ms", 0);
    Line((many + "slowest port's download").c_str(), bench::Median(f.slowestPortMs),
         f.slowestPortMs, "ms", 0);
    met &= Line((many + "wall time / one port's").c_str(), bench::Median(f.manyRatio), f.manyRatio,
                "", kManyTarget);
    return met ? 0 : kExitMissed;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!Parse(argc, argv, &options)) {
        std::cerr << kUsage;
        return kExitFailed;
    }
    return bench::WithBenchImage(
        "korvane-cli-bench", kExitFailed, [&](const std::string& imagePath) {
            Figures figures;
            return Measure(options, imagePath, &figures) ? Report(options, figures) : kExitFailed;
        });
}
