// SPDX-License-Identifier: MIT
// korvane-report-bench: `korvane-cli report` on a large log, as a process of its own, against a
// small one in the same run: the seconds the report takes with --html and --csv, its CPU time
// and peak memory, and the seconds Debian's headless chromium takes to open and draw the page
// against the small log's page. The targets are the ratios, so that a report that grows faster
// than its log, or a page that stalls the browser, fails whatever the machine.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/cli/program_run.h"
#include "bench/cli/report_log.h"
#include "bench/machine_info.h"
#include "bench/stats.h"

namespace {

constexpr int kExitMissed = 1;
constexpr int kExitFailed = 2;
// The large log's report against the small one's, per board: at most this much dearer.
constexpr double kPerBoardTarget = 1.5;
// The browser opening the large page against the small one: at most this many times longer.
constexpr double kPageTarget = 2.0;
constexpr char kChromium[] = "/usr/bin/chromium";

struct Options {
    int runs = 3;
    long boards = 100000;
    long reference = 1000;
    std::string program;
};

const char kUsage[] =
    "usage: korvane-report-bench [--runs N] [--boards N] [--reference N] [--program PATH]\n"
    "  --runs N         runs of each (default 3)\n"
    "  --boards N       boards in the large log (default 100000)\n"
    "  --reference N    boards in the small log it is measured against (default 1000)\n"
    "  --program PATH   korvane-cli to measure (default: the one beside this program)\n";

bool Parse(int argc, char** argv, Options* options) {
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        if (i + 1 >= argc)
            return false;
        const std::string value = argv[++i];
        if (name == "--runs")
            options->runs = std::atoi(value.c_str());
        else if (name == "--boards")
            options->boards = std::atol(value.c_str());
        else if (name == "--reference")
            options->reference = std::atol(value.c_str());
        else if (name == "--program")
            options->program = value;
        else
            return false;
    }
    return options->runs > 0 && options->boards > 0 && options->reference > 0;
}

struct Figures {
    std::vector<double> wallMs;
    std::vector<double> cpuMs;
    long peakKb = 0;
    long pageBytes = 0;
    std::vector<double> browserMs;
    std::string failure;
};

long FileBytes(const std::string& path) {
    struct stat facts {};
    return stat(path.c_str(), &facts) == 0 ? static_cast<long>(facts.st_size) : -1;
}

// Chromium's own start, load and drawing of the page into a screenshot: the whole wait of a
// person who opens it.
bench::ProgramRun OpenInBrowser(const std::string& page, const std::string& folder) {
    std::vector<std::string> args = {kChromium,
                                     "--headless",
                                     "--disable-gpu",
                                     "--no-first-run",
                                     "--user-data-dir=" + folder + "/profile",
                                     "--window-size=1100,900",
                                     "--screenshot=" + folder + "/page.png",
                                     "file://" + page};
    if (geteuid() == 0)
        args.insert(args.begin() + 1, "--no-sandbox");
    return bench::RunProgram(args, true);
}

Figures Measure(const Options& options, long boards, const std::string& folder) {
    Figures figures;
    const std::string log = folder + "/line-" + std::to_string(boards) + ".jsonl";
    const std::string page = folder + "/report-" + std::to_string(boards) + ".html";
    if (!bench::WriteReportLog(log, boards)) {
        figures.failure = "cannot write " + log;
        return figures;
    }
    for (int run = 0; run < options.runs; ++run) {
        const bench::ProgramRun report = bench::RunProgram(
            {options.program, "report", log, "--html", page, "--csv", folder + "/boards.csv"},
            true);
        if (!report.failure.empty()) {
            figures.failure = report.failure;
            return figures;
        }
        figures.wallMs.push_back(report.wallMs);
        figures.cpuMs.push_back(report.cpuMs);
        figures.peakKb = std::max(figures.peakKb, report.peakKb);
    }
    figures.pageBytes = FileBytes(page);
    if (access(kChromium, X_OK) != 0)
        return figures;
    for (int run = 0; run < options.runs; ++run) {
        const bench::ProgramRun opened = OpenInBrowser(page, folder);
        if (!opened.failure.empty()) {
            figures.failure = opened.failure;
            return figures;
        }
        figures.browserMs.push_back(opened.wallMs);
    }
    return figures;
}

void Print(long boards, const Figures& figures) {
    std::printf("%8ld boards: report %7.0f ms (cpu %7.0f ms, peak %6ld KiB), page %8ld bytes",
                boards, bench::Median(figures.wallMs), bench::Median(figures.cpuMs), figures.peakKb,
                figures.pageBytes);
    if (!figures.browserMs.empty())
        std::printf(", chromium opens it in %6.0f ms", bench::Median(figures.browserMs));
    std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!Parse(argc, argv, &options)) {
        std::fputs(kUsage, stderr);
        return 64;
    }
    if (options.program.empty())
        options.program = bench::BesideThisProgram("korvane-cli");
    char pattern[] = "/tmp/korvane-report-bench-XXXXXX";
    if (!mkdtemp(pattern)) {
        std::perror("korvane-report-bench: mkdtemp");
        return kExitFailed;
    }
    const std::string folder = pattern;
    std::printf("korvane-report-bench: %s\nmedians of %d runs\n", bench::DescribeMachine().c_str(),
                options.runs);
    const Figures small = Measure(options, options.reference, folder);
    const Figures large = small.failure.empty() ? Measure(options, options.boards, folder) : small;
    if (std::system(("rm -rf '" + folder + "'").c_str()) != 0)
        std::fprintf(stderr, "korvane-report-bench: could not remove %s\n", folder.c_str());
    if (!large.failure.empty()) {
        std::fprintf(stderr, "korvane-report-bench: %s\n", large.failure.c_str());
        return kExitFailed;
    }
    Print(options.reference, small);
    Print(options.boards, large);
    const double perBoard = (bench::Median(large.wallMs) / static_cast<double>(options.boards)) /
                            (bench::Median(small.wallMs) / static_cast<double>(options.reference));
    bool met = perBoard <= kPerBoardTarget;
    std::printf("report per board, large against small: %.2f (target at most %.2f)%s\n", perBoard,
                kPerBoardTarget, perBoard <= kPerBoardTarget ? "" : "  MISSED");
    if (large.browserMs.empty()) {
        std::printf("the page in the browser: not measured (%s is not installed)\n", kChromium);
    } else {
        const double page = bench::Median(large.browserMs) / bench::Median(small.browserMs);
        met = met && page <= kPageTarget;
        std::printf("the page in the browser, large against small: %.2f (target at most %.2f)%s\n",
                    page, kPageTarget, page <= kPageTarget ? "" : "  MISSED");
    }
    return met ? 0 : kExitMissed;
}
