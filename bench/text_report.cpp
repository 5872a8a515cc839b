#include "bench/text_report.h"

#include <cstdio>
#include <functional>

#include "bench/machine_info.h"
#include "bench/stats.h"

namespace bench {
namespace {

// Which runs a figure means something for.
enum class Scope {
    kAll,
    kPaced,    // it needs line time
    kProgram,  // it needs the program: its box, sync timer, threads and memory
};

// A figure of one run and, when it has one, the target the program must meet.
struct Figure {
    const char* label;
    const char* unit;
    int precision;
    Scope scope;
    std::function<double(const RunFigures&, const RunRecord&)> value;
    const char* target = "";
    std::function<bool(double)> meets = nullptr;
};

std::string Format(double value, int precision) {
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", precision, value);
    return text;
}

double TurnaroundAt(const RunFigures& f, double percent) {
    return Percentile(f.turnaroundsMs, percent);
}

const std::vector<Figure>& AllFigures() {
    static const std::vector<Figure> figures = {
        {"first command frame to final message", "ms", 2, Scope::kAll,
         [](auto& f, auto&) { return f.elapsedMs; }},
        {"line time of the bytes that crossed", "ms", 2, Scope::kPaced,
         [](auto& f, auto&) { return f.lineMs; }},
        {"the device's processing", "ms", 2, Scope::kPaced,
         [](auto& f, auto&) { return f.deviceMs; }},
        {"limit: line time + the device's processing", "ms", 2, Scope::kPaced,
         [](auto& f, auto&) { return f.limitMs; }},
        {"ratio to the limit", "", 4, Scope::kPaced, [](auto& f, auto&) { return f.ratio; },
         "<= 1.02", [](double v) { return v <= 1.02; }},
        {"host's share: sum of turnarounds", "ms", 2, Scope::kAll,
         [](auto& f, auto&) { return Sum(f.turnaroundsMs); }},
        {"host's share: closing frame to final box", "ms", 3, Scope::kProgram,
         [](auto& f, auto&) { return f.boxLatencyMs; }},
        {"turnaround median", "ms", 3, Scope::kAll,
         [](auto& f, auto&) { return TurnaroundAt(f, 50); }, "<= 0.5 ms",
         [](double v) { return v <= 0.5; }},
        {"turnaround 99th percentile", "ms", 3, Scope::kAll,
         [](auto& f, auto&) { return TurnaroundAt(f, 99); }, "<= 2 ms",
         [](double v) { return v <= 2; }},
        {"turnaround maximum", "ms", 3, Scope::kAll,
         [](auto& f, auto&) { return Maximum(f.turnaroundsMs); }},
        {"sync period median", "ms", 3, Scope::kProgram,
         [](auto& f, auto&) { return Median(f.syncPeriodsMs); }, "10 +- 1 ms",
         [](double v) { return v >= 9 && v <= 11; }},
        {"sync period mean", "ms", 3, Scope::kProgram,
         [](auto& f, auto&) { return Mean(f.syncPeriodsMs); }},
        {"sync period spread (max - min)", "ms", 3, Scope::kProgram,
         [](auto& f, auto&) { return Maximum(f.syncPeriodsMs) - Minimum(f.syncPeriodsMs); }},
        {"CPU time, whole process", "ms", 0, Scope::kProgram,
         [](auto&, auto& r) { return r.cpu.processMs; }},
        {"  of which the UI thread", "ms", 0, Scope::kProgram,
         [](auto&, auto& r) { return r.cpu.uiMs; }},
        {"  of which the receive worker", "ms", 0, Scope::kProgram,
         [](auto&, auto& r) { return r.cpu.workerMs; }},
        {"  of which the simulated device", "ms", 0, Scope::kProgram,
         [](auto&, auto& r) { return r.cpu.simulatorMs; }},
        {"peak resident memory", "MB", 1, Scope::kProgram,
         [](auto&, auto& r) { return r.peakRssKb / 1024.0; }, "<= 80 MB",
         [](double v) { return v <= 80; }},
    };
    return figures;
}

bool Applies(const Figure& figure, const ModeResult& mode) {
    return figure.scope == Scope::kAll || (figure.scope == Scope::kPaced && mode.paced) ||
           (figure.scope == Scope::kProgram && mode.program);
}

// Targets are for the program on the paced line, where they were set.
bool HasTarget(const Figure& figure, const ModeResult& mode) {
    return figure.meets && mode.program && mode.paced;
}

bool PrintFigure(std::ostream& out, const Figure& figure, const ModeResult& mode) {
    std::vector<double> values;
    for (const CountedRun& run : mode.counted)
        values.push_back(figure.value(run.figures, run.record));
    const double median = Median(values);
    char line[200];
    std::snprintf(line, sizeof line, "  %-44s %10s %-2s  %10s .. %-10s", figure.label,
                  Format(median, figure.precision).c_str(), figure.unit,
                  Format(Minimum(values), figure.precision).c_str(),
                  Format(Maximum(values), figure.precision).c_str());
    std::string text = line;
    const bool met = !HasTarget(figure, mode) || figure.meets(median);
    if (HasTarget(figure, mode))
        text += std::string("  target ") + figure.target + (met ? "  met" : "  MISSED");
    out << text.substr(0, text.find_last_not_of(' ') + 1) << "\n";
    return met;
}

void PrintSpread(std::ostream& out, const char* what, const std::vector<double>& sample) {
    out << "  " << what << " (" << sample.size() << "): turnaround median "
        << Format(Median(sample), 3) << " ms, 99th percentile " << Format(Percentile(sample, 99), 3)
        << " ms, maximum " << Format(Maximum(sample), 3) << " ms\n";
}

// The runs' exchanges pooled, and the closing exchange apart: the program opens its box right
// after the closing frame, and a pseudo-terminal hands written bytes on in kernel work that may
// wait for the processor the box keeps busy (a serial port sends from the write itself).
void PrintPooledTurnarounds(std::ostream& out, const ModeResult& mode) {
    std::vector<double> all;
    std::vector<double> answers;
    std::vector<double> closing;
    for (const CountedRun& run : mode.counted) {
        const std::vector<double>& t = run.figures.turnaroundsMs;
        all.insert(all.end(), t.begin(), t.end());
        if (t.empty())
            continue;
        answers.insert(answers.end(), t.begin(), t.end() - 1);
        closing.push_back(t.back());
    }
    PrintSpread(out, "all exchanges of the runs", all);
    PrintSpread(out, "  those before the closing frame", answers);
    PrintSpread(out, "  the closing frame's", closing);
}

}  // namespace

void PrintHeader(std::ostream& out, const BenchContext& context) {
    out << "korvane-bench: complete downloads of a 5120-byte image through the program's main "
           "dialog,\n  its serial port and receive worker, against the simulated device on a "
           "pseudo-terminal\n";
    out << "machine   " << DescribeMachine() << "; load average " << Format(context.loadBefore, 2)
        << " before, " << Format(context.loadAfter, 2) << " after\n";
    out << "line      19200 baud 8N1 when paced: one byte takes " << Format(10000.0 / 19200, 3)
        << " ms, in either direction\n";
    out << "device    greets after " << context.setup.syncsBeforeGreeting
        << " sync bytes, answers at once, waits " << context.setup.finalDelay.count()
        << " ms before the frame after the last echo\n";
    out << "runs      " << context.runs << " of each: the program paced and unpaced, then a bare "
        << "host paced and unpaced;\n          each figure: median over the runs, then min .. max "
        << "of the runs\n";
}

bool PrintMode(std::ostream& out, const ModeResult& mode) {
    out << "\n"
        << mode.title << " (" << mode.counted.size() << " of " << mode.runs << " runs counted)\n";
    bool allMet = !mode.counted.empty() && mode.failures.empty();
    for (const Figure& figure : AllFigures()) {
        if (Applies(figure, mode))
            allMet = PrintFigure(out, figure, mode) && allMet;
    }
    PrintPooledTurnarounds(out, mode);
    for (const std::string& failure : mode.failures)
        out << "  a run did not count: " << failure << "\n";
    return allMet;
}

void PrintRuns(std::ostream& out, const std::vector<ModeResult>& modes) {
    out << "\nper run   elapsed_ms   limit_ms   ratio  turn_med  turn_p99  turn_max  box_ms  "
           "sync_med  cpu_ms  rss_mb\n";
    for (const ModeResult& mode : modes) {
        if (!mode.program)
            continue;
        for (const CountedRun& run : mode.counted) {
            const RunFigures& f = run.figures;
            char line[200];
            std::snprintf(line, sizeof line,
                          "%-8s %11.2f %10.2f %7.4f %9.3f %9.3f %9.3f %7.3f %9.3f %7.0f %7.1f\n",
                          mode.tag.c_str(), f.elapsedMs, f.limitMs, f.ratio, TurnaroundAt(f, 50),
                          TurnaroundAt(f, 99), Maximum(f.turnaroundsMs), f.boxLatencyMs,
                          Median(f.syncPeriodsMs), run.record.cpu.processMs,
                          run.record.peakRssKb / 1024.0);
            out << line;
        }
    }
}

}  // namespace bench
