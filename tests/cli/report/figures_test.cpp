// SPDX-License-Identifier: MIT
// A report's figures from logs as the station leaves them, the hard ones too: a last line cut
// short, records of several stations and versions mixed, unknown outcomes, files that are no
// logs; and the filters, the fixture that stands out and a unit serial that went out twice.
#include <gtest/gtest.h>

#include "cli/report/FigureBuilder.h"
#include "cli/report/IsoTime.h"
#include "cli/report/LogSource.h"
#include "cli/report/ReportFilter.h"
#include "tests/cli/report/log_files.h"

namespace {

using cli::ReportFigures;
using nlohmann::ordered_json;
using reporttest::LogFolder;
using reporttest::OlderRecord;
using reporttest::Record;

// Each test writes log text into a temporary folder, sends it through FiguresOf and checks what
// comes back. The lines go from LogSource through the filter into a FigureBuilder, whose finished
// figures are returned with the source's verdict and error text. Tests that expect boards look at
// the figures, and tests of refused files look at ok and error. The LogFolder must still be alive
// when FiguresOf runs, since the logs are read from disk there.
struct Read {
    bool ok = false;
    std::string error;
    ReportFigures figures;
};

// Follows the path of a real report without its command line. The figures are finished even when
// the source refuses a file, so a caller has to look at ok before it relies on them.
Read FiguresOf(const std::vector<std::string>& paths, const cli::ReportFilter& filter = {}) {
    cli::LogSource source(paths);
    cli::FigureBuilder builder;
    std::vector<cli::SkippedLine> skipped;
    Read read;
    // The filter sits between source and builder, so a board it turns away reaches no figure at
    // all. Skipped lines do not pass through it.
    read.ok = source.Read(
        [&](cli::LoggedBoard&& board) {
            if (filter.Takes(board))
                builder.Add(board);
        },
        &skipped, &read.error);
    // Finishing has to wait until Read has returned: only then are all boards added and the
    // skipped lines complete, and the list is moved away here.
    read.figures = builder.Finish("test", filter.Words(), std::move(skipped));
    return read;
}

// The three fields are set after the caller's own, so they win over an outcome, reason or
// blocks_confirmed given in `more`. Other fields, such as a port or a time, pass through to the
// record.
ordered_json Failed(const std::string& reason, ordered_json more = ordered_json::object()) {
    more["outcome"] = "failed";
    more["reason"] = reason;
    more["blocks_confirmed"] = 5;
    return Record(more);
}

TEST(ReportFigures, ALastLineCutShortIsCountedAndNamedAndTheRestIsKept) {
    LogFolder folder;
    // The third record keeps only its first 70 characters, which end inside the value of its
    // device, and has no newline after it. That is what a write broken off halfway leaves behind.
    const std::string log =
        folder.Write("line.jsonl", Record().dump() + "\n" + Failed("silence").dump() + "\n" +
                                       Record({{"board", 3}}).dump().substr(0, 70));
    const Read read = FiguresOf({log});
    ASSERT_TRUE(read.ok) << read.error;
    EXPECT_EQ(read.figures.totals.Boards(), 2);
    EXPECT_EQ(read.figures.totals.confirmed, 1);
    ASSERT_EQ(read.figures.skipped.size(), 1u);
    EXPECT_EQ(read.figures.skipped[0].file, log);
    EXPECT_EQ(read.figures.skipped[0].line, 3);
    EXPECT_NE(read.figures.skipped[0].why.find("cut short"), std::string::npos);
}

TEST(ReportFigures, StationsAndVersionsMixedKeepTheirFixturesApart) {
    LogFolder folder;
    // The port /dev/pts/20 occurs under line-1, under line-2 and in the older record without a
    // station. A fixture is therefore station and port together; by port alone there would be two
    // fixtures instead of four.
    const std::string first = folder.WriteRecords(
        "a.jsonl", {Record(), Record({{"port", "/dev/pts/21"}, {"unit_serial", 1001}}),
                    OlderRecord({{"port", "/dev/pts/20"}})});
    const std::string second = folder.WriteRecords(
        "b.jsonl", {Record({{"station", "line-2"}, {"unit_serial", 1002}, {"seconds", 4.0}}),
                    Record({{"station", "line-2"}, {"unit_serial", 1003}, {"seconds", 5.0}})});
    const Read read = FiguresOf({first, second});
    ASSERT_TRUE(read.ok) << read.error;
    const auto& fixtures = read.figures.fixtures;
    ASSERT_EQ(fixtures.size(), 4u);  // the older log's port has no station: a fixture of its own
    // The indexes below rely on fixtures being ordered by station first and then by port, not by
    // their place in the logs: the older record is the third line of its file, yet comes first.
    EXPECT_EQ(fixtures[0].station, "");
    EXPECT_EQ(fixtures[0].port, "/dev/pts/20");
    EXPECT_EQ(fixtures[1].station, "line-1");
    EXPECT_EQ(fixtures[1].port, "/dev/pts/20");
    EXPECT_EQ(fixtures[3].station, "line-2");
    EXPECT_EQ(fixtures[3].counts.Boards(), 2);
    // With an even number of boards the median is the mean of the middle two: (4.0 + 5.0) / 2 =
    // 4.5.
    EXPECT_DOUBLE_EQ(*fixtures[3].medianSeconds, 4.5);
    ASSERT_EQ(read.figures.firmware.size(), 2u);
    EXPECT_EQ(read.figures.firmware[0].sha256, std::string(64, 'a'));
    // Two boards of a.jsonl and both of b.jsonl carry the default hash, so boards are summed over
    // files and stations. The older record makes up the second entry.
    EXPECT_EQ(read.figures.firmware[0].boards, 4);
    EXPECT_EQ(read.figures.firmware[1].sha256, "");  // not recorded by the older station
    // The first record keeps the default serial 1000 and the others set 1001 to 1003. The fifth
    // board has no serial and is left out of the count instead of being taken as a duplicate or as
    // the lowest.
    EXPECT_EQ(read.figures.serials.boards, 4);
    EXPECT_EQ(*read.figures.serials.lowest, 1000);
    EXPECT_EQ(*read.figures.serials.highest, 1003);
    EXPECT_TRUE(read.figures.serials.duplicates.empty());
}

TEST(ReportFigures, UnknownOutcomesAreBoardsThatDidNotConfirm) {
    LogFolder folder;
    const std::string stopped = "the station stopped before this board's outcome was recorded";
    // A null in the changes removes the field, so the second record has no blocks_confirmed and no
    // seconds at all.
    const std::string log =
        folder.WriteRecords("line.jsonl", {Record(), Record({{"outcome", "unknown"},
                                                             {"reason", stopped},
                                                             {"blocks_confirmed", nullptr},
                                                             {"seconds", nullptr}})});
    const Read read = FiguresOf({log});
    ASSERT_TRUE(read.ok) << read.error;
    EXPECT_EQ(read.figures.totals.unknown, 1);
    // An unknown outcome stays in the divisor of the yield: 1 confirmed of 2 boards is 0.5.
    // Leaving it out would give 1.0 and hide the board.
    EXPECT_DOUBLE_EQ(*read.figures.totals.Yield(), 0.5);
    ASSERT_EQ(read.figures.reasons.size(), 1u);
    EXPECT_EQ(read.figures.reasons[0].reason, stopped);
    // The list of failed boards takes in unknown outcomes too, which is why the outcome of the
    // entry is checked as well.
    ASSERT_EQ(read.figures.failedBoards.size(), 1u);
    EXPECT_EQ(read.figures.failedBoards[0].outcome, cli::BoardOutcome::kUnknown);
    // A count that was not recorded has to stay absent; a 0 would claim that no block was
    // confirmed.
    EXPECT_FALSE(read.figures.failedBoards[0].blocksConfirmed);
}

TEST(ReportFigures, AUnitSerialThatWentOutTwiceIsNamedWithItsBoards) {
    LogFolder folder;
    // Serial 7 is on the first and the third board, with another serial between them, on different
    // ports and with different outcomes. None of that may keep the two uses from being matched.
    const std::string log = folder.WriteRecords(
        "line.jsonl",
        {Record({{"unit_serial", 7}}), Record({{"unit_serial", 8}}),
         Failed("silence", {{"unit_serial", 7}, {"port", "/dev/pts/23"}, {"board", 9}})});
    const Read read = FiguresOf({log});
    ASSERT_EQ(read.figures.serials.duplicates.size(), 1u);
    const cli::DuplicateSerial& twice = read.figures.serials.duplicates[0];
    EXPECT_EQ(twice.serial, 7);
    ASSERT_EQ(twice.uses.size(), 2u);
    // Uses stand in the order of the log, so the second one is the failed board. A failed board
    // counts as a use of its serial just as a confirmed one does.
    EXPECT_EQ(twice.uses[1].port, "/dev/pts/23");
    EXPECT_EQ(*twice.uses[1].board, 9);
    // Three boards carry two different serials, 7 and 8; a repeated one is counted once here.
    EXPECT_EQ(read.figures.serials.distinct, 2);
}

// One file to refuse: `name` becomes part of the test's name, `why` is a piece the error must
// contain. The text is a std::string because one case holds zero bytes, at which a plain C string
// would end.
struct NotALog {
    const char* name;
    std::string text;
    const char* why;
};

class ReportRefuses : public testing::TestWithParam<NotALog> {};

TEST_P(ReportRefuses, AFileThatIsNoLogWithItsReason) {
    LogFolder folder;
    const Read read = FiguresOf({folder.Write("file", GetParam().text)});
    EXPECT_FALSE(read.ok);
    // Two pieces are looked for: the general refusal, the same for all cases, and the reason that
    // belongs to this one.
    EXPECT_NE(read.error.find("is not a station's log"), std::string::npos) << read.error;
    EXPECT_NE(read.error.find(GetParam().why), std::string::npos) << read.error;
}

// The binary literal is split after \x7f because the E that follows is a hex digit and would be
// drawn into the escape. Its length of 11 is passed since the text holds zero bytes. In the
// WrongKinds case the bad record is the only line, so the file is refused; among good records the
// same kind of mistake only skips its line. GoogleTest allows only letters, digits and underscores
// in the names the last argument returns, and each must be unique.
INSTANTIATE_TEST_SUITE_P(
    Files, ReportRefuses,
    testing::Values(NotALog{"Binary",
                            std::string("\x7f"
                                        "ELF\x02\x01\x01\0\0\0\n",
                                        11),
                            "not text"},
                    NotALog{"Text", "ports: COM1 COM2\nmore\n", "not JSON"},
                    NotALog{"AnImageRefused",
                            "{\"image\":\"fw.hex\",\"outcome\":\"image-refused\",\"line\":3}\n",
                            "outcome \"image-refused\""},
                    NotALog{"JsonArray", "[1,2,3]\n", "not a JSON object"},
                    NotALog{"WrongKinds", Record({{"board", "seven"}}).dump() + "\n",
                            "\"board\" is not a whole number"}),
    [](const testing::TestParamInfo<NotALog>& info) { return info.param.name; });

TEST(ReportFigures, AFileThatCannotBeReadIsRefused) {
    LogFolder folder;
    // Path only puts the name together and creates nothing, so there is no file to open.
    const Read read = FiguresOf({folder.Path("missing.jsonl")});
    EXPECT_FALSE(read.ok);
    EXPECT_NE(read.error.find("cannot read the log"), std::string::npos) << read.error;
}

TEST(ReportFigures, AnEmptyLogOrOneWhoseOnlyLineWasCutShortHasNoBoards) {
    LogFolder folder;
    // The first text is an empty file, the second a record broken off after 40 characters, inside
    // the name of its second field. Neither is refused: a station may have stopped before its
    // first whole record. Only the second has a line to report as skipped.
    for (const std::string& text : {std::string(), Record().dump().substr(0, 40)}) {
        const Read read = FiguresOf({folder.Write("line.jsonl", text)});
        ASSERT_TRUE(read.ok) << read.error;
        EXPECT_EQ(read.figures.totals.Boards(), 0);
        EXPECT_EQ(read.figures.skipped.size(), text.empty() ? 0u : 1u);
        EXPECT_TRUE(read.figures.hours.empty());
    }
}

TEST(ReportFigures, AFieldOfTheWrongKindAmongRecordsIsASkippedLine) {
    LogFolder folder;
    // The serial of the second record is a string of digits, not a number. It is not converted:
    // the whole record is skipped, and the records before and after it still count.
    const std::string log =
        folder.WriteRecords("line.jsonl", {Record(), Record({{"unit_serial", "1000"}}), Record()});
    const Read read = FiguresOf({log});
    ASSERT_TRUE(read.ok) << read.error;
    EXPECT_EQ(read.figures.totals.Boards(), 2);
    ASSERT_EQ(read.figures.skipped.size(), 1u);
    EXPECT_EQ(read.figures.skipped[0].line, 2);
    EXPECT_EQ(read.figures.skipped[0].why, "the field \"unit_serial\" is not a whole number");
}

TEST(ReportFigures, FiltersTakeSinceInclusiveUntilExclusiveOrderAndStation) {
    LogFolder folder;
    // Times lie one millisecond before and exactly on each limit, so a comparison that is off by
    // its equal case changes the count. The last three lie well inside and differ in order,
    // station or version.
    const std::string log = folder.WriteRecords(
        "line.jsonl", {Record({{"time", "2025-03-04T07:59:59.999Z"}}),
                       Record({{"time", "2025-03-04T08:00:00.000Z"}}),
                       Record({{"time", "2025-03-04T09:59:59.999Z"}}),
                       Record({{"time", "2025-03-04T10:00:00.000Z"}}),
                       Record({{"time", "2025-03-04T09:00:00.000Z"}, {"order", "99"}}),
                       Record({{"time", "2025-03-04T09:00:00.000Z"}, {"station", "line-2"}}),
                       OlderRecord({{"time", "2025-03-04T09:00:00.000Z"}})});
    cli::ReportFilter filter;
    // 09:00 at +01:00 is 08:00 UTC.
    filter.since = cli::ParseIsoTime("2025-03-04T09:00+01:00");
    // Without an offset the text is taken as UTC, so the limits are 08:00 and 10:00 UTC.
    filter.until = cli::ParseIsoTime("2025-03-04T10:00");
    // Out are 07:59:59.999 and exactly 10:00, in is exactly 08:00: 5 of the 7 boards remain.
    EXPECT_EQ(FiguresOf({log}, filter).figures.totals.Boards(), 5);
    filter.order = "1234";  // the older record has no order, and order 99 is another
    EXPECT_EQ(FiguresOf({log}, filter).figures.totals.Boards(), 3);
    // Filters add up: of the 3 boards still taken, one is from line-2. The same filter object is
    // carried on, so the order of these steps matters for the counts.
    filter.station = "line-2";
    EXPECT_EQ(FiguresOf({log}, filter).figures.totals.Boards(), 1);
    // The words come in a fixed order, order and station before the times, though the times were
    // set first here. The since limit is written in UTC, not as it was given.
    EXPECT_EQ(
        FiguresOf({log}, filter).figures.filters,
        (std::vector<std::string>{"order 1234", "station line-2", "since 2025-03-04T08:00:00.000Z",
                                  "until 2025-03-04T10:00:00.000Z"}));
}

TEST(ReportFigures, EveryHourFromTheFirstToTheLastIsThereEmptyOnesToo) {
    LogFolder folder;
    // The boards span midnight and are not in order of time: 02:59 stands before 02:00. From 23:00
    // to 02:00 makes four hours, two of them without a board, and the record whose time is removed
    // belongs to none.
    const std::string log = folder.WriteRecords(
        "line.jsonl", {Record({{"time", "2025-03-04T23:10:00Z"}}),
                       Failed("silence", {{"time", "2025-03-05T02:59:00Z"}}),
                       Record({{"time", "2025-03-05T02:00:00Z"}}), Record({{"time", nullptr}})});
    const Read read = FiguresOf({log});
    ASSERT_EQ(read.figures.hours.size(), 4u);
    EXPECT_EQ(cli::IsoHourUtc(read.figures.hours[0].start), "2025-03-04T23:00Z");
    EXPECT_EQ(cli::IsoHourUtc(read.figures.hours[1].start), "2025-03-05T00:00Z");
    EXPECT_EQ(read.figures.hours[1].counts.Boards(), 0);
    EXPECT_EQ(read.figures.hours[3].counts.confirmed, 1);
    EXPECT_EQ(read.figures.hours[3].counts.failed, 1);
    // A board without a time is counted apart, so that the hours and this number together still
    // give all boards.
    EXPECT_EQ(read.figures.boardsWithoutTime, 1);
}

// The rule: at least 3 boards not confirmed, at a rate at least twice the other fixtures'.
TEST(ReportFigures, AFixtureWhoseFailureRateStandsOutIsMarked) {
    LogFolder folder;
    std::vector<ordered_json> records;
    // Adds the boards of one port, the first `failed` of them failed and the rest confirmed. All
    // keep the default station, so the port alone tells the fixtures apart.
    auto fixture = [&](const std::string& port, int boards, int failed) {
        for (int i = 0; i < boards; ++i)
            records.push_back(i < failed ? Failed("silence", {{"port", port}})
                                         : Record({{"port", port}}));
    };
    // A fixture is compared with the others without itself. All four have 52 boards, 8 of them
    // failed; without A that is 4 of 42, about 9.5 %, and 40 % is more than twice that.
    fixture("A", 10, 4);  // 40 % against 4 of 42 elsewhere: stands out
    fixture("B", 20, 2);  // 10 % against 6 of 32: no
    fixture("C", 20, 0);
    fixture("D", 2, 2);  // 100 %, but only 2 boards
    const Read read = FiguresOf({folder.WriteRecords("line.jsonl", records)});
    ASSERT_EQ(read.figures.fixtures.size(), 4u);
    // Fixtures are ordered by port, so indexes 0 to 3 are A to D.
    EXPECT_TRUE(read.figures.fixtures[0].standsOut);
    EXPECT_FALSE(read.figures.fixtures[1].standsOut);
    EXPECT_FALSE(read.figures.fixtures[2].standsOut);
    EXPECT_FALSE(read.figures.fixtures[3].standsOut);
    EXPECT_NE(read.figures.standOutRule.find("at least 3"), std::string::npos);

    // Alone on the line, a fixture has nothing to stand out from.
    const Read alone =
        FiguresOf({folder.WriteRecords("alone.jsonl", {Failed("x"), Failed("y"), Failed("z")})});
    // Three failures of three boards reach the minimum of 3, so only the lack of other fixtures
    // keeps this one unmarked.
    EXPECT_FALSE(alone.figures.fixtures[0].standsOut);
}

TEST(ReportFigures, ReasonsAreRankedByBoardsAndBoardTimesBinned) {
    LogFolder folder;
    // The refused board sets no time and keeps the default 3.31 s, so all five boards have one.
    // The 0.0 and the 10.2 lie at the two ends of the range.
    const std::string log = folder.WriteRecords(
        "line.jsonl", {Failed("silence", {{"seconds", 10.2}}), Failed("refused"),
                       Failed("silence", {{"seconds", 10.1}}), Record({{"seconds", 3.3}}),
                       Record({{"seconds", 0.0}})});
    const Read read = FiguresOf({log});
    ASSERT_EQ(read.figures.reasons.size(), 2u);
    EXPECT_EQ(read.figures.reasons[0].reason, "silence");
    EXPECT_EQ(read.figures.reasons[0].boards, 2);
    long binned = 0;
    for (const cli::TimeBin& bin : read.figures.boardTimes) {
        binned += bin.counts.Boards();
        EXPECT_DOUBLE_EQ(bin.toSeconds - bin.fromSeconds, 1.0);  // 10.2 s over 20 bins: 1 s
    }
    // The sum shows that no board falls between two bins or into both.
    EXPECT_EQ(binned, 5);
    // Bins are 1 s wide, so 10.1 and 10.2 share the last one, and the board of 0.0 s is alone in
    // the first.
    EXPECT_EQ(read.figures.boardTimes.back().counts.failed, 2);
    EXPECT_EQ(read.figures.boardTimes.front().counts.confirmed, 1);
}

}  // namespace
