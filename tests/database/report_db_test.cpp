// SPDX-License-Identifier: MIT
// korvane-cli report --db against the tier's real server: the figures of the records uploaded
// from a log equal those of the log itself, with the same filters, and a database that cannot
// be reached ends the report with status 8.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "tests/cli/cli_process.h"
#include "tests/database/test_server.h"

namespace {

using clitest::CliResult;
using clitest::RunCli;
using nlohmann::json;

class ReportDatabaseTest : public dbtest::DatabaseCase {
protected:
    // A shift of two stations and two orders, in the order of its times, one serial twice.
    std::string WriteShift() {
        std::string text;
        for (int i = 0; i < 24; ++i) {
            json record = {{"record_id", "3f0c0f6e-3f1a-4c55-9d2e-7a5b9b0c1d" + Two(i)},
                           {"time", "2027-01-04T" + Two(6 + i / 4) + ":" + Two(i * 2) + ":00.000Z"},
                           {"port", i % 2 ? "/dev/pts/21" : "/dev/pts/20"},
                           {"board", i / 2 + 1},
                           {"outcome", i % 7 == 3 ? "failed" : "confirmed"},
                           {"blocks_confirmed", i % 7 == 3 ? 12 : 40},
                           {"seconds", 3.0 + i / 10.0},
                           {"reason", i % 7 == 3 ? json("the device refused the block") : json()},
                           {"order", i < 12 ? "1234" : "1235"},
                           {"operator", "li"},
                           {"station", i % 3 ? "line-1" : "line-2"},
                           {"korvane_version", "1.0.0"},
                           {"unit_serial", i == 20 ? 1005 : 1000 + i},
                           {"firmware_sha256", std::string(64, 'a')}};
            text += record.dump() + "\n";
        }
        const std::string path = dir_ + "/shift.jsonl";
        std::ofstream(path, std::ios::binary) << text << "{\"time\":\"2027-01-04T";
        return path;
    }

    static std::string Two(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

    // The figures of a report's --json, less what names its source.
    static json Figures(const CliResult& result) {
        json figures = json::parse(result.out, nullptr, false);
        if (figures.is_discarded())
            return json("not JSON: " + result.out + result.err);
        figures.erase("title");
        figures.erase("skipped_lines");
        return figures;
    }
};

TEST_F(ReportDatabaseTest, TheDatabasesFiguresAreTheLogs) {
    const std::string log = WriteShift();
    ASSERT_EQ(RunCli({"upload", log, "--db", db_.admin}).exitCode, 0);
    const std::vector<std::vector<std::string>> filters = {
        {},
        {"--order", "1235"},
        {"--station-name", "line-2", "--since", "2027-01-04T07:00", "--until", "2027-01-04T09:00"}};
    for (const std::vector<std::string>& filter : filters) {
        std::vector<std::string> fromLog = {"report", log, "--json"};
        std::vector<std::string> fromDb = {"report", "--db", db_.admin, "--json"};
        fromLog.insert(fromLog.end(), filter.begin(), filter.end());
        fromDb.insert(fromDb.end(), filter.begin(), filter.end());
        const CliResult logReport = RunCli(fromLog);
        const CliResult dbReport = RunCli(fromDb);
        EXPECT_EQ(dbReport.exitCode, logReport.exitCode) << dbReport.err;
        EXPECT_EQ(Figures(dbReport), Figures(logReport)) << (filter.empty() ? "" : filter[0]);
        EXPECT_GT(Figures(dbReport)["boards"].get<int>(), 0);
    }
    // The whole shift has the serial that went out twice: the alarm, from either source.
    const CliResult all = RunCli({"report", "--db", db_.admin});
    EXPECT_EQ(all.exitCode, 9) << all.err;
    EXPECT_NE(all.err.find("ALARM: UNIT SERIAL 1005 WENT OUT 2 TIMES"), std::string::npos);
    EXPECT_NE(all.out.find("Report of the database "), std::string::npos) << all.out;
}

TEST_F(ReportDatabaseTest, ADatabaseThatCannotBeReachedIsStatus8AndBothSourcesAreRefused) {
    const CliResult unreachable =
        RunCli({"report", "--db", "host=127.0.0.1 port=1 dbname=none connect_timeout=2"});
    EXPECT_EQ(unreachable.exitCode, 8) << unreachable.err;
    EXPECT_TRUE(unreachable.out.empty());
    const CliResult both = RunCli({"report", WriteShift(), "--db", db_.admin});
    EXPECT_EQ(both.exitCode, 2);
    EXPECT_NE(both.err.find("not both"), std::string::npos) << both.err;
}

}  // namespace
