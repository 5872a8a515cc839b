// SPDX-License-Identifier: MIT
#include "bench/text_report.h"

#include <cstdio>
#include <functional>

#include "bench/line_pace.h"
#include "bench/machine_info.h"
#include "bench/stats.h"

namespace bench {
namespace {

// Which runs a figure means something for.
enum class Scope {
    // Holds in each mode: paced or not, program or bare host.
    kAll,
    kPaced,    // it needs line time
    kProgram,  // it needs the program: its box, sync timer, threads and memory
};

// A figure of one run and, when it has one, the target the program must meet.
struct Figure {
    // Leading blanks are part of the layout: they indent a figure under the one it is a share of.
    const char* label;
    const char* unit;
    int precision;
    Scope scope;
    std::function<double(const RunFigures&, const RunRecord&)> value;
    // Only the wording that is printed. The test itself is `meets`, so a changed limit has to be
    // changed in both.
    const char* target = "";
    // Whether the value meets the target; `bare` is the same figure of the bare host on the same
    // line in the same session, for targets set against it.
    std::function<bool(double value, double bare)> meets = nullptr;
    // Set for a target that cannot be judged alone: when no run of the bare host counted, the
    // target is reported as missed rather than skipped.
    bool againstBareHost = false;
};

// The bare host shows what pty, device and machine allow at the moment: a turnaround may be
// that much slower, plus what a program that waits instead of spinning costs.
constexpr double kTurnaroundAllowanceMs = 0.5;

// Text beyond 31 characters is cut off by snprintf, which keeps the last place for the terminator.
std::string Format(double value, int precision) {
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", precision, value);
    return text;
}

double TurnaroundAt(const RunFigures& f, double percent) {
    return Percentile(f.turnaroundsMs, percent);
}

// A span of zero length gives 0 instead of a division by zero, so a record whose clock was not
// filled in still prints.
double PercentOf(double part, double whole) {
    return whole > 0 ? part * 100 / whole : 0;
}

// The simulated device shares the process, but a real one is a chip of its own: the program's
// CPU time is the process's without the device's thread.
double ProgramMs(const CpuShares& cpu) {
    return cpu.processMs - cpu.simulatorMs;
}

// The most of a run's wall time the program may keep a processor busy, syncing or downloading.
constexpr double kProgramCpuPercent = 5;

// Both values are medians over runs in milliseconds: with the bare host at 0.120 the program may
// take up to 0.620, that value included.
bool WithinBareHost(double value, double bare) {
    return value <= bare + kTurnaroundAllowanceMs;
}

// The table that drives PrintMode: its order is the order of the printed lines. Entries are filled
// by position, so one without a target simply stops after `value` and keeps the defaults, and a
// new member of Figure belongs at the end or every entry shifts.
const std::vector<Figure>& AllFigures() {
    static const std::vector<Figure> kFigures = {
        {"first command frame to final message", "ms", 2, Scope::kAll,
         [](auto& f, auto&) { return f.elapsedMs; }},
        {"line time of the bytes that crossed", "ms", 2, Scope::kPaced,
         [](auto& f, auto&) { return f.lineMs; }},
        {"the device's processing", "ms", 2, Scope::kPaced,
         [](auto& f, auto&) { return f.deviceMs; }},
        {"limit: line time + the device's processing", "ms", 2, Scope::kPaced,
         [](auto& f, auto&) { return f.limitMs; }},
        {"ratio to the limit", "", 4, Scope::kPaced, [](auto& f, auto&) { return f.ratio; },
         "<= 1.01", [](double v, double) { return v <= 1.01; }},
        {"host's share: sum of turnarounds", "ms", 2, Scope::kAll,
         [](auto& f, auto&) { return Sum(f.turnaroundsMs); }},
        {"host's share: closing frame to final box", "ms", 3, Scope::kProgram,
         [](auto& f, auto&) { return f.boxLatencyMs; }},
        {"turnaround median", "ms", 3, Scope::kAll,
         [](auto& f, auto&) { return TurnaroundAt(f, 50); }, "<= bare host's + 0.5 ms",
         WithinBareHost, true},
        {"turnaround 99th percentile", "ms", 3, Scope::kAll,
         [](auto& f, auto&) { return TurnaroundAt(f, 99); }, "<= bare host's + 0.5 ms",
         WithinBareHost, true},
        {"turnaround maximum", "ms", 3, Scope::kAll,
         [](auto& f, auto&) { return Maximum(f.turnaroundsMs); }},
        {"sync period median", "ms", 3, Scope::kProgram,
         [](auto& f, auto&) { return Median(f.syncPeriodsMs); }, "10 +- 1 ms",
         [](double v, double) { return v >= 9 && v <= 11; }},
        {"sync period mean", "ms", 3, Scope::kProgram,
         [](auto& f, auto&) { return Mean(f.syncPeriodsMs); }},
        {"sync period spread (max - min)", "ms", 3, Scope::kProgram,
         [](auto& f, auto&) { return Maximum(f.syncPeriodsMs) - Minimum(f.syncPeriodsMs); }},
        {"wall time, start pressed to final box", "ms", 0, Scope::kProgram,
         [](auto&, auto& r) { return r.cpu.wallMs; }},
        {"CPU time, whole process", "ms", 0, Scope::kProgram,
         [](auto&, auto& r) { return r.cpu.processMs; }},
        {"  share of the wall time", "%", 2, Scope::kProgram,
         [](auto&, auto& r) { return PercentOf(r.cpu.processMs, r.cpu.wallMs); }},
        {"  the program's: all but the simulated device", "ms", 0, Scope::kProgram,
         [](auto&, auto& r) { return ProgramMs(r.cpu); }},
        {"    its share of the wall time", "%", 2, Scope::kProgram,
         [](auto&, auto& r) { return PercentOf(ProgramMs(r.cpu), r.cpu.wallMs); }, "<= 5 %",
         [](double v, double) { return v <= kProgramCpuPercent; }},
        {"  of which the UI thread", "ms", 0, Scope::kProgram,
         [](auto&, auto& r) { return r.cpu.uiMs; }},
        {"  of which the receive worker", "ms", 0, Scope::kProgram,
         [](auto&, auto& r) { return r.cpu.workerMs; }},
        {"    its share of the wall time", "%", 2, Scope::kProgram,
         [](auto&, auto& r) { return PercentOf(r.cpu.workerMs, r.cpu.wallMs); }},
        {"  of which the simulated device", "ms", 0, Scope::kProgram,
         [](auto&, auto& r) { return r.cpu.simulatorMs; }},
        {"peak resident memory", "MB", 1, Scope::kProgram,
         [](auto&, auto& r) { return r.peakRssKb / 1024.0; }, "<= 80 MB",
         [](double v, double) { return v <= 80; }},
    };
    return kFigures;
}

// The paced figures apply to the bare host too, and the program's figures to its unpaced runs.
// Leaving the ratio out of unpaced modes matters because ComputeFigures leaves it at 0 there,
// which would read as a perfect result.
bool Applies(const Figure& figure, const ModeResult& mode) {
    return figure.scope == Scope::kAll || (figure.scope == Scope::kPaced && mode.paced) ||
           (figure.scope == Scope::kProgram && mode.program);
}

// Targets are for the program on the paced line, where they were set.
bool HasTarget(const Figure& figure, const ModeResult& mode) {
    // An empty `meets` marks a figure that is shown for information only. The bare host is the
    // yardstick and is not judged itself.
    return figure.meets && mode.program && mode.paced;
}

// One value per counted run, in the order of the runs; failed runs are absent from `counted` and
// so cannot pull the median.
std::vector<double> ValuesOf(const Figure& figure, const ModeResult& mode) {
    std::vector<double> values;
    for (const CountedRun& run : mode.counted)
        values.push_back(figure.value(run.figures, run.record));
    return values;
}

// A label, the median of the values and their range.
std::string FigureLine(const char* label, const char* unit, int precision,
                       const std::vector<double>& values) {
    char line[200];
    // The widths line the figures up in columns. A label longer than 44 characters is not cut but
    // pushes the rest of its line to the right. The strings from Format live until the call ends,
    // which is long enough for their c_str pointers.
    std::snprintf(line, sizeof line, "  %-44s %10s %-2s  %10s .. %-10s", label,
                  Format(Median(values), precision).c_str(), unit,
                  Format(Minimum(values), precision).c_str(),
                  Format(Maximum(values), precision).c_str());
    return line;
}

// For a text of blanks only, find_last_not_of returns npos, and adding 1 wraps it to 0, so the
// result is empty. Otherwise the index plus 1 is the length to keep: "ab  " gives 1 + 1 = 2.
std::string Trimmed(const std::string& text) {
    return text.substr(0, text.find_last_not_of(' ') + 1);
}

// Prints one line and judges the median over the runs, not each run: ratios of 1.002, 1.004 and
// 1.020 meet a limit of 1.01 because their median is 1.004.
bool PrintFigure(std::ostream& out, const Figure& figure, const ModeResult& mode,
                 const ModeResult* bare) {
    const std::vector<double> values = ValuesOf(figure, mode);
    const double median = Median(values);
    std::string text = FigureLine(figure.label, figure.unit, figure.precision, values);
    if (!HasTarget(figure, mode)) {
        out << Trimmed(text) << "\n";
        // Nothing to miss, so the line must not spoil the verdict that PrintMode gathers.
        return true;
    }
    // The bare host may be absent altogether or present without a single counted run; both leave
    // nothing to compare with.
    const bool hasBare = bare && !bare->counted.empty();
    const double bareMedian = hasBare ? Median(ValuesOf(figure, *bare)) : 0;
    // The order matters: without a bare host the test is not run at all, because the 0 in
    // `bareMedian` would otherwise pass for a measured turnaround and set a limit of 0.5 ms.
    const bool met = (!figure.againstBareHost || hasBare) && figure.meets(median, bareMedian);
    text += std::string("  target ") + figure.target;
    // Shows the limit that was applied, allowance included, so that the reader need not look up
    // the bare host's own line.
    if (figure.againstBareHost)
        text += " (" + (hasBare ? Format(bareMedian + kTurnaroundAllowanceMs, 3) : "none") + ")";
    text += met ? "  met" : "  MISSED";
    out << Trimmed(text) << "\n";
    return met;
}

// CPU time per second of the window, in milliseconds.
std::vector<double> PerSecond(const std::vector<SyncRecord>& records,
                              const std::function<double(const CpuShares&)>& part) {
    std::vector<double> values;
    for (const SyncRecord& r : records) {
        // A failed window is left out, so the result can be shorter than `records`. The percentage
        // times 10 is milliseconds per second: 50 ms of CPU time in a 2000 ms window is 2.5 %,
        // hence 25 ms per second.
        if (r.failure.empty())
            values.push_back(PercentOf(part(r.cpu), r.cpu.wallMs) * 10);
    }
    return values;
}

// The sample's size is printed because an empty sample also gives a median and a percentile of 0,
// which would otherwise look like a very fast host.
void PrintSpread(std::ostream& out, const char* what, const std::vector<double>& sample) {
    out << "  " << what << " (" << sample.size() << "): turnaround median "
        << Format(Median(sample), 3) << " ms, 99th percentile " << Format(Percentile(sample, 99), 3)
        << " ms, maximum " << Format(Maximum(sample), 3) << " ms\n";
}

// The runs' exchanges pooled, and the closing exchange apart: the program opens its box right
// after the closing frame, and a pseudo-terminal hands written bytes on in kernel work that may
// wait for the processor the box keeps busy (a serial port sends from the write itself).
void PrintPooledTurnarounds(std::ostream& out, const ModeResult& mode) {
    // Percentiles here are taken over all exchanges at once, so they can differ from the table's,
    // which are medians of each run's own percentile. A single slow run shows up more clearly in
    // the pool.
    std::vector<double> all;
    std::vector<double> answers;
    std::vector<double> closing;
    for (const CountedRun& run : mode.counted) {
        const std::vector<double>& t = run.figures.turnaroundsMs;
        all.insert(all.end(), t.begin(), t.end());
        // Needed before the split below: on an empty vector, both `end() - 1` and `back()` are
        // undefined.
        if (t.empty())
            continue;
        // Turnarounds stand in the order of the host's frames, so the last is the closing frame's.
        // Of five, four go to `answers` and one to `closing`; the two samples together are as
        // large as `all`.
        answers.insert(answers.end(), t.begin(), t.end() - 1);
        closing.push_back(t.back());
    }
    PrintSpread(out, "all exchanges of the runs", all);
    PrintSpread(out, "  those before the closing frame", answers);
    PrintSpread(out, "  the closing frame's", closing);
}

}  // namespace

// The image size, the baud rate and the length of the syncing window are written out in the text,
// not taken from `context`, so they need changing here when the benchmark's settings change.
void PrintHeader(std::ostream& out, const BenchContext& context) {
    out << "korvane-bench: complete downloads of a 5120-byte image through the program's main "
           "dialog,\n  its serial port and receive worker, against the simulated device on a "
           "pseudo-terminal\n";
    // A load average that was not filled in keeps its default and prints as -1.00.
    out << "machine   " << DescribeMachine() << "; load average " << Format(context.loadBefore, 2)
        << " before, " << Format(context.loadAfter, 2) << " after\n";
    out << "line      19200 baud 8N1 when paced: one byte takes " << Format(kPacedByteMs, 3)
        << " ms, in either direction\n";
    out << "device    greets after " << context.setup.syncsBeforeGreeting
        << " sync bytes, answers at once, waits " << context.setup.finalDelay.count()
        << " ms before the frame after the last echo\n";
    out << "runs      " << context.runs << " of each: the program paced and unpaced, then a bare "
        << "host paced and unpaced,\n          then the program syncing for "
        << "2 s against a device that never greets;\n          each figure: median over the runs, "
           "then min .. max "
        << "of the runs\n";
}

bool PrintMode(std::ostream& out, const ModeResult& mode, const ModeResult* bare) {
    out << "\n"
        << mode.title << " (" << mode.counted.size() << " of " << mode.runs << " runs counted)\n";
    // No counted run, or one failure, already decides the verdict. The figures are still printed,
    // from whatever runs did count.
    bool allMet = !mode.counted.empty() && mode.failures.empty();
    for (const Figure& figure : AllFigures()) {
        // PrintFigure stands on the left of `&&` so that it runs for each figure that applies; the
        // other way round, the first missed target would suppress the lines after it.
        if (Applies(figure, mode))
            allMet = PrintFigure(out, figure, mode, bare) && allMet;
    }
    PrintPooledTurnarounds(out, mode);
    for (const std::string& failure : mode.failures)
        out << "  a run did not count: " << failure << "\n";
    return allMet;
}

bool PrintSyncing(std::ostream& out, const std::vector<SyncRecord>& records, int runs) {
    // Worked out ahead of the heading because its size is the number of windows that counted.
    const std::vector<double> process = PerSecond(records, &CpuShares::processMs);
    out << "\nthe program while it syncs: start pressed, a device that never greets ("
        << process.size() << " of " << runs << " runs counted)\n";
    // The pointers to members work as functions here: std::function calls one with a CpuShares and
    // gets that member's value. ProgramMs is an ordinary function, since its figure is a
    // difference and not a stored member.
    const struct {
        const char* label;
        std::function<double(const CpuShares&)> part;
    } lines[] = {
        {"CPU per second of syncing, whole process", &CpuShares::processMs},
        {"  of which the UI thread", &CpuShares::uiMs},
        {"  of which the receive worker", &CpuShares::workerMs},
        {"  of which the simulated device", &CpuShares::simulatorMs},
        {"  the program's: all but the simulated device", ProgramMs},
    };
    for (const auto& line : lines)
        out << Trimmed(FigureLine(line.label, "ms", 1, PerSecond(records, line.part))) << "\n";
    // Milliseconds per second, a tenth of which is a per cent.
    std::vector<double> share = PerSecond(records, ProgramMs);
    for (double& value : share)
        value /= 10;
    // An empty sample has a median of 0 and would meet the limit, so it is ruled out first. Equal
    // sizes mean that no window failed, as PerSecond drops the failed ones. With 40 ms per second
    // the share is 4 %, which passes.
    const bool met =
        !share.empty() && share.size() == records.size() && Median(share) <= kProgramCpuPercent;
    // Not trimmed, unlike the lines above: the padding after the maximum keeps the target in the
    // same column as in PrintMode's lines.
    out << FigureLine("    its share of the wall time", "%", 2, share) << "  target <= 5 %"
        << (met ? "  met" : "  MISSED") << "\n";
    for (const SyncRecord& r : records) {
        if (!r.failure.empty())
            out << "  a run did not count: " << r.failure << "\n";
    }
    return met;
}

void PrintRuns(std::ostream& out, const std::vector<ModeResult>& modes) {
    // The heading is spaced by hand to match the widths in the format below; a column added or
    // widened in one has to follow in the other.
    out << "\nper run   elapsed_ms   limit_ms   ratio  turn_med  turn_p99  turn_max  box_ms  "
           "sync_med  wall_ms  cpu_ms  wrk_ms  rss_mb\n";
    for (const ModeResult& mode : modes) {
        // The bare host has no box, sync timer or worker to fill these columns with.
        if (!mode.program)
            continue;
        for (const CountedRun& run : mode.counted) {
            const RunFigures& f = run.figures;
            char line[200];
            // A line longer than 199 characters would lose its end, the newline included; the tag
            // is the one text of free length in it, and one of more than 8 characters also shifts
            // the columns.
            std::snprintf(
                line, sizeof line,
                "%-8s %11.2f %10.2f %7.4f %9.3f %9.3f %9.3f %7.3f %9.3f %8.0f %7.0f %7.0f "
                "%7.1f\n",
                mode.tag.c_str(), f.elapsedMs, f.limitMs, f.ratio, TurnaroundAt(f, 50),
                TurnaroundAt(f, 99), Maximum(f.turnaroundsMs), f.boxLatencyMs,
                Median(f.syncPeriodsMs), run.record.cpu.wallMs, run.record.cpu.processMs,
                run.record.cpu.workerMs, run.record.peakRssKb / 1024.0);
            out << line;
        }
    }
}

}  // namespace bench
