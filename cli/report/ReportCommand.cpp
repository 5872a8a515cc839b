// SPDX-License-Identifier: MIT
#include "cli/report/ReportCommand.h"

#include <filesystem>
#include <fstream>
#include <memory>

#include "cli/output/Display.h"
#include "cli/output/ExitCodes.h"
#include "cli/report/FigureBuilder.h"
#include "cli/report/LogSource.h"
#include "cli/report/ReportCsv.h"
#include "cli/report/ReportJson.h"
#include "cli/report/ReportPage.h"
#include "cli/report/ReportText.h"

namespace cli {
namespace {

// Takes a report from its options to its exit status. RunReportCommand puts the logs behind a
// record source and hands it to RunReport, which first refuses an output that would overwrite a
// log, then reads the boards once, feeding the figures and the CSV text side by side. Output
// starts only after the source was read: standard output, the CSV file, the page, then the closing
// messages. Paths are taken as UTF-8, whatever the platform's narrow encoding is.
std::filesystem::path PathOf(const std::string& text) {
    return std::filesystem::u8path(text);
}

// An output file that is one of the logs would overwrite the very records it reports on.
bool IsOneOf(const std::string& output, const std::vector<std::string>& logs) {
    // equivalent compares the files themselves, so a link to a log or another spelling of its path
    // is caught too. An output that does not exist yet only sets the error and gives false.
    std::error_code error;
    for (const std::string& log : logs) {
        if (std::filesystem::equivalent(PathOf(output), PathOf(log), error))
            return true;
    }
    return false;
}

bool Write(const std::string& path, const std::string& text, FILE* err) {
    std::ofstream file(PathOf(path), std::ios::binary | std::ios::trunc);
    file << text;
    // Closing flushes the buffer, so the one test below covers a failed open, a failed write and a
    // disk found full only at the flush.
    file.close();
    if (!file) {
        PrintMessage(err, "cannot write " + path);
        return false;
    }
    return true;
}

std::string TitleOf(const std::vector<std::string>& logs) {
    std::string title;
    for (const std::string& log : logs)
        title += (title.empty() ? "" : ", ") + log;
    return title;
}

void SayAlarm(const ReportFigures& figures, FILE* err) {
    for (const DuplicateSerial& duplicate : figures.serials.duplicates) {
        std::string text = "ALARM: UNIT SERIAL " + std::to_string(duplicate.serial) + " WENT OUT " +
                           std::to_string(duplicate.uses.size()) + " TIMES:";
        for (const SerialUse& use : duplicate.uses)
            text += " " + SerialUseText(use) + ";";
        text.pop_back();
        PrintMessage(err, text);
    }
}

}  // namespace

int RunReport(const ReportOptions& options, const std::string& title, RecordSource* source,
              int unreadable, FILE* out, FILE* err) {
    for (const std::string* output : {&options.csv, &options.html}) {
        if (!output->empty() && IsOneOf(*output, options.logs)) {
            PrintMessage(err, *output + " is one of the logs; the report would overwrite it");
            return kExitUsage;
        }
    }
    std::string csv = options.csv.empty() ? "" : CsvHeading();
    FigureBuilder builder;
    std::vector<SkippedLine> skipped;
    std::string error;
    const bool read = source->Read(
        [&](LoggedBoard&& board) {
            // The filter comes before both consumers, so the figures and the CSV table cover the
            // same boards. Skipped lines bypass it.
            if (!options.filter.Takes(board))
                return;
            // Not moved into the builder, because CsvRow still reads the board.
            builder.Add(board);
            if (!options.csv.empty())
                csv += CsvRow(board);
        },
        &skipped, &error);
    if (!read) {
        PrintMessage(err, error);
        return unreadable;
    }
    const ReportFigures figures = builder.Finish(title, options.filter.Words(), std::move(skipped));
    const std::string text = options.json ? ReportJson(figures) : ReportText(figures);
    // The flush is part of the test: fwrite may only have filled the buffer, and a full disk or
    // closed pipe shows up here.
    const bool written =
        std::fwrite(text.data(), 1, text.size(), out) == text.size() && std::fflush(out) == 0;
    if (!written)
        PrintMessage(err, "cannot write the report on standard output");
    const bool csvWritten = options.csv.empty() || Write(options.csv, csv, err);
    const bool htmlWritten = options.html.empty() || Write(options.html, ReportPage(figures), err);
    if (!figures.skipped.empty())
        PrintMessage(err, std::to_string(figures.skipped.size()) +
                              (figures.skipped.size() == 1 ? " line is" : " lines are") +
                              " no board's record; the report names them");
    SayAlarm(figures, err);
    // A failed output outranks the alarm: with a duplicate serial and an unwritable CSV file the
    // status is kExitInternal, though SayAlarm has named the serial by then.
    if (!written || !csvWritten || !htmlWritten)
        return kExitInternal;
    return figures.serials.duplicates.empty() ? kExitConfirmed : kExitDuplicateSerial;
}

int RunReportCommand(const ReportOptions& options, FILE* out, FILE* err) {
    LogSource logs(options.logs);
    return RunReport(options, TitleOf(options.logs), &logs, kExitBadLog, out, err);
}

}  // namespace cli
