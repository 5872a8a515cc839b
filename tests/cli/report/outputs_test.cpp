// SPDX-License-Identifier: MIT
// What a report gives: the text, --json, --csv and the page, from one set of boards, and the
// exit status of the alarm and of logs that cannot be read.
#include <gtest/gtest.h>

#include <cstdio>
#include <regex>

#include "cli/output/ExitCodes.h"
#include "cli/report/ReportCommand.h"
#include "cli/report/ReportCsv.h"
#include "tests/cli/report/log_files.h"

namespace {

using nlohmann::json;
using nlohmann::ordered_json;
using reporttest::LogFolder;
using reporttest::ReadText;
using reporttest::Record;

// Runs the whole report command in-process and checks its exit status, its two streams and the
// files it writes. The fixture class writes a log of three boards before each test, and a test
// then changes the options or the log and calls Report. A test that needs another line writes the
// old text plus the new line under the same name. The formula test alone goes straight to CsvRow,
// without a log.
struct Ran {
    int status = -1;
    std::string out;
    std::string err;
};

// Temporary files stand in for stdout and stderr. The options are a copy, so a test can run the
// command again with its own options changed.
Ran Report(cli::ReportOptions options) {
    FILE* out = std::tmpfile();
    FILE* err = std::tmpfile();
    Ran ran;
    ran.status = cli::RunReportCommand(options, out, err);
    for (auto [file, text] : {std::pair{out, &ran.out}, std::pair{err, &ran.err}}) {
        // The command leaves the position behind what it wrote; without going back to the start
        // nothing would be read.
        std::rewind(file);
        char buffer[4096];
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
            text->append(buffer, n);
        // Closing a file from tmpfile also deletes it.
        std::fclose(file);
    }
    return ran;
}

size_t Count(const std::string& text, const std::string& part) {
    size_t count = 0;
    // The search goes on one character after each hit, so overlapping hits count too: "aa" is
    // found twice in "aaa".
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

class ReportOutputs : public testing::Test {
protected:
    void SetUp() override {
        // Two boards on /dev/pts/20 at 09:15 and one on /dev/pts/21 at 11:20 give two fixtures and
        // three hours, with 10:00 empty. The reason holds a comma, quotes and angle brackets, so
        // that both the CSV and the page have something to escape.
        log_ = folder_.WriteRecords(
            "line.jsonl",
            {Record({{"unit_serial", 1}}),
             Record(
                 {{"unit_serial", 2}, {"time", "2025-03-04T11:20:00Z"}, {"port", "/dev/pts/21"}}),
             Record({{"outcome", "failed"},
                     {"unit_serial", 3},
                     {"blocks_confirmed", 7},
                     {"reason", "the device refused <block 8>, \"again\""}})});
        options_.logs = {log_};
    }

    LogFolder folder_;
    std::string log_;
    cli::ReportOptions options_;
};

TEST_F(ReportOutputs, TheTextSaysTheTotalsEachFixtureAndTheLinesThatAreNoRecords) {
    folder_.Write("line.jsonl", ReadText(log_) + "{\"time\":\"2025-03-04T");
    const Ran ran = Report(options_);
    EXPECT_EQ(ran.status, 0) << ran.err;
    EXPECT_NE(ran.out.find("Boards: 3 from 2025-03-04T09:15:02.318Z to 2025-03-04T11:20:00.000Z"),
              std::string::npos)
        << ran.out;
    // 2 of 3 boards is 66.7 %; the cut line is not among them.
    EXPECT_NE(ran.out.find("2 confirmed, 1 failed; yield 66.7 %"), std::string::npos);
    EXPECT_TRUE(std::regex_search(ran.out, std::regex("line-1 /dev/pts/21 +1 +100.0 % +3.31 s")))
        << ran.out;
    EXPECT_NE(ran.out.find("2025-03-04T10:00Z       0"), std::string::npos) << ran.out;
    EXPECT_NE(ran.out.find("Unit serials: 3 boards, 3 serials, from 1 to 3"), std::string::npos);
    EXPECT_NE(ran.out.find(log_ + " line 4: cut short"), std::string::npos) << ran.out;
    EXPECT_NE(ran.err.find("1 line is no board's record"), std::string::npos) << ran.err;
}

TEST_F(ReportOutputs, JsonHoldsTheSameFigures) {
    options_.json = true;
    const Ran ran = Report(options_);
    ASSERT_EQ(ran.status, 0) << ran.err;
    const json report = json::parse(ran.out);
    EXPECT_EQ(report["boards"], 3);
    EXPECT_EQ(report["confirmed"], 2);
    // The yield is rounded to six places: the full quotient of 2 / 3 would not pass this
    // comparison.
    EXPECT_DOUBLE_EQ(report["yield"].get<double>(), 0.666667);
    ASSERT_EQ(report["fixtures"].size(), 2u);
    EXPECT_EQ(report["fixtures"][0]["station"], "line-1");
    EXPECT_EQ(report["fixtures"][0]["median_seconds"], 3.31);
    EXPECT_EQ(report["hours"].size(), 3u);
    EXPECT_EQ(report["unit_serials"]["duplicates"].size(), 0u);
    EXPECT_EQ(report["failed_boards"][0]["blocks_confirmed"], 7);
    EXPECT_EQ(report["firmware"][0]["boards"], 3);
    EXPECT_EQ(report["skipped_lines"].size(), 0u);
}

TEST_F(ReportOutputs, CsvHasARowPerBoardQuotedForASpreadsheet) {
    options_.csv = folder_.Path("boards.csv");
    ASSERT_EQ(Report(options_).status, 0);
    const std::string csv = ReadText(options_.csv);
    // The header and three boards, each ended by CR and LF, the last one too.
    EXPECT_EQ(Count(csv, "\r\n"), 4u);
    EXPECT_EQ(csv.substr(0, csv.find("\r\n")),
              "time,station,port,device,adapter,board,outcome,blocks_confirmed,seconds,reason,"
              "unit_serial,order,operator,image,image_sha256,firmware_sha256,korvane_version,"
              "record_id");
    // The reason is put in quotes and the quotes within it are doubled, so its last word ends in
    // three: two for its own and one that closes the cell. Seconds have three places, 3.31
    // becoming 3.310.
    EXPECT_NE(
        csv.find(",failed,7,3.310,\"the device refused <block 8>, \"\"again\"\"\",3,1234,li,"),
        std::string::npos)
        << csv;
}

// Texts from the command line or a port's name must never run as a spreadsheet's formula.
TEST(ReportCsv, ATextAFormulaWouldStartWithKeepsAnApostropheFirst) {
    // The apostrophe goes in before the quoting, so in the first case it stands inside the quotes.
    // Only the first character decides: "a=b" stays as it is.
    const struct {
        std::string given;
        std::string cell;
    } cases[] = {
        {"=HYPERLINK(\"x\")", "\"'=HYPERLINK(\"\"x\"\")\""},
        {"+1", "'+1"},
        {"-2", "'-2"},
        {"@SUM(A1)", "'@SUM(A1)"},
        {"\tx", "'\tx"},
        {"order 1234", "order 1234"},
        {"a=b", "a=b"},
    };
    for (const auto& c : cases) {
        cli::LoggedBoard board;
        // Order and operator are neighbouring columns, so the same text in both must show up as
        // two equal cells in a row.
        board.order = c.given;
        board.operatorName = c.given;
        const std::string row = cli::CsvRow(board);
        EXPECT_NE(row.find("," + c.cell + "," + c.cell + ","), std::string::npos)
            << c.given << " -> " << row;
    }
}

TEST_F(ReportOutputs, ThePageIsSelfContainedWithAMarkPerHourAndFixture) {
    options_.html = folder_.Path("report.html");
    ASSERT_EQ(Report(options_).status, 0);
    const std::string page = ReadText(options_.html);
    // A backward search from position 0 can only match at the very start, so nothing may come
    // before the doctype.
    EXPECT_EQ(page.rfind("<!DOCTYPE html>", 0), 0u);
    // Nothing to fetch: no script, no source, no link, no address but SVG's namespace.
    for (const char* fetch : {"<script", "src=", "<link", "url(http", "@import"})
        EXPECT_EQ(page.find(fetch), std::string::npos) << fetch;
    // Equal counts mean that each "http" in the page is the start of the SVG namespace.
    EXPECT_EQ(Count(page, "http"), Count(page, "http://www.w3.org/2000/svg"));
    EXPECT_EQ(Count(page, "<g class=\"hour\""), 3u);
    // The closing quote is left out so that a group with further class names is counted too.
    EXPECT_EQ(Count(page, "<g class=\"fixture"), 2u);
    EXPECT_EQ(Count(page, "<g class=\"reason\""), 1u);
    EXPECT_NE(page.find("@media print"), std::string::npos);
    EXPECT_NE(page.find("<dd data-figure=\"boards\">3</dd>"), std::string::npos);
    // The reason is text, never markup.
    EXPECT_NE(page.find("the device refused &lt;block 8&gt;, &quot;again&quot;"),
              std::string::npos);
    EXPECT_EQ(page.find("<block 8>"), std::string::npos);
}

TEST_F(ReportOutputs, AUnitSerialUsedTwiceIsAnAlarmWithStatus9AndTheFilesWritten) {
    // Serial 2 is already on /dev/pts/21; the new board keeps the default port /dev/pts/20, so the
    // two uses are on different fixtures.
    folder_.Write("line.jsonl",
                  ReadText(log_) + Record({{"unit_serial", 2}, {"board", 4}}).dump() + "\n");
    options_.html = folder_.Path("report.html");
    const Ran ran = Report(options_);
    EXPECT_EQ(ran.status, cli::kExitDuplicateSerial);
    // Uses are named in the order of the log, not of time: the board of 11:20 comes before the
    // added one of 09:15.
    EXPECT_NE(ran.err.find("ALARM: UNIT SERIAL 2 WENT OUT 2 TIMES: line-1 /dev/pts/21 board 1 at "
                           "2025-03-04T11:20:00.000Z (confirmed); line-1 /dev/pts/20 board 4"),
              std::string::npos)
        << ran.err;
    EXPECT_NE(ran.out.find("ALARM: UNIT SERIAL 2 WENT OUT 2 TIMES"), std::string::npos);
    EXPECT_NE(ReadText(options_.html).find("role=\"alert\""), std::string::npos);
}

TEST_F(ReportOutputs, ALogThatIsNoLogOrAnOutputThatIsALogIsRefused) {
    // The good log stays in the list. One bad file is enough to refuse the report, and nothing
    // goes to stdout, so no partial figures can be taken for whole ones.
    options_.logs.push_back(folder_.Write("notes.txt", "remember the milk\n"));
    Ran ran = Report(options_);
    EXPECT_EQ(ran.status, cli::kExitBadLog);
    EXPECT_NE(ran.err.find("notes.txt is not a station's log: line 1"), std::string::npos)
        << ran.err;
    EXPECT_TRUE(ran.out.empty());

    // Back to the good log alone, so that the page's path is the only thing left to refuse.
    options_.logs = {log_};
    options_.html = log_;
    const std::string before = ReadText(log_);
    ran = Report(options_);
    EXPECT_EQ(ran.status, cli::kExitUsage);
    EXPECT_NE(ran.err.find("is one of the logs"), std::string::npos) << ran.err;
    // The refusal has to come before the output is opened, since opening it for writing would
    // already have emptied the log.
    EXPECT_EQ(ReadText(log_), before);
}

}  // namespace
