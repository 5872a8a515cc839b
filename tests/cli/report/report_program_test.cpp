// SPDX-License-Identifier: MIT
// korvane-cli report as a user runs it, on the log a real station wrote against a simulated
// line with misbehaving boards: its figures equal the log's, and its command line is checked.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

#include "tests/cli/cli_process.h"
#include "tests/cli/report/log_files.h"
#include "tools/devsim/simulator.h"

namespace {

using namespace std::chrono_literals;
using clitest::CliResult;
using clitest::RunCli;
using nlohmann::json;

class ReportProgram : public testing::Test {
protected:
    void SetUp() override {
        image_ = folder_.Write("fw.bin", std::string(2000, '\x5a'));
        log_ = folder_.Path("line.jsonl");
    }
    void TearDown() override {
        for (auto& sim : sims_)
            sim->Stop();
    }

    std::string Fixture(devsim::Options options, const std::string& name) {
        const std::string link = folder_.Path(name);
        options.link = link;
        options.gap = 60ms;
        sims_.push_back(std::make_unique<devsim::Simulator>(std::move(options)));
        std::string error;
        EXPECT_TRUE(sims_.back()->Start(&error)) << error;
        return link;
    }

    reporttest::LogFolder folder_;
    std::string image_;
    std::string log_;
    std::vector<std::unique_ptr<devsim::Simulator>> sims_;
};

TEST_F(ReportProgram, FiguresOfARealStationsLogEqualTheLog) {
    devsim::Options refusing;
    refusing.boards = 4;
    refusing.refuse_blocks.numbers = {7};
    refusing.misbehaving_boards.numbers = {2, 3};
    devsim::Options good;
    good.boards = 4;
    const std::string a = Fixture(refusing, "a");
    const std::string b = Fixture(good, "b");
    const CliResult station = RunCli({"station", image_, "--port", a, "--port", b, "--boards", "8",
                                      "--log", log_, "--station-name", "line-9", "--order", "77"});
    ASSERT_EQ(station.exitCode, 6) << station.err;

    const CliResult report = RunCli({"report", log_, "--json", "--html", folder_.Path("r.html")});
    ASSERT_EQ(report.exitCode, 0) << report.err;
    const json figures = json::parse(report.out);
    std::map<std::string, std::pair<int, int>> perPort;  // confirmed, boards
    std::istringstream lines(reporttest::ReadText(log_));
    int confirmed = 0, boards = 0;
    for (std::string line; std::getline(lines, line);) {
        const json record = json::parse(line);
        const bool ok = record["outcome"] == "confirmed";
        confirmed += ok;
        ++boards;
        perPort[record["port"]].first += ok;
        ++perPort[record["port"]].second;
    }
    EXPECT_EQ(boards, 8);
    EXPECT_EQ(figures["boards"], boards);
    EXPECT_EQ(figures["confirmed"], confirmed);
    EXPECT_EQ(figures["failed"], boards - confirmed);
    ASSERT_EQ(figures["fixtures"].size(), 2u);
    for (const json& fixture : figures["fixtures"]) {
        EXPECT_EQ(fixture["station"], "line-9");
        EXPECT_EQ(fixture["confirmed"], perPort[fixture["port"]].first) << fixture;
        EXPECT_EQ(fixture["boards"], perPort[fixture["port"]].second) << fixture;
    }
    ASSERT_EQ(figures["reasons"].size(), 1u);
    EXPECT_EQ(figures["reasons"][0]["boards"], 2);
    EXPECT_EQ(figures["reasons"][0]["reason"], "the device refused the block: at block 8 of 40");
    ASSERT_EQ(figures["firmware"].size(), 1u);
    EXPECT_EQ(figures["firmware"][0]["boards"], boards);
    EXPECT_FALSE(figures["firmware"][0]["firmware_sha256"].is_null());
    EXPECT_GT(reporttest::ReadText(folder_.Path("r.html")).size(), 1000u);

    // The station's name and order, as the station wrote them, choose the boards.
    const std::vector<std::pair<std::vector<std::string>, int>> filters = {
        {{"--order", "77"}, boards},
        {{"--order", "78"}, 0},
        {{"--station-name", "line-9"}, boards},
        {{"--station-name", "line-1"}, 0}};
    for (const auto& [filter, expected] : filters) {
        std::vector<std::string> args = {"report", log_, "--json"};
        args.insert(args.end(), filter.begin(), filter.end());
        const CliResult chosen = RunCli(args);
        ASSERT_EQ(chosen.exitCode, 0) << chosen.err;
        EXPECT_EQ(json::parse(chosen.out)["boards"], expected) << filter[0] << " " << filter[1];
    }
}

TEST_F(ReportProgram, TheCommandLineIsChecked) {
    const std::string log = folder_.Write("line.jsonl", reporttest::Record().dump() + "\n");
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* says;
    } cases[] = {
        {{"report"}, 2, "a report needs a LOG"},
        {{"report", log, "--since", "yesterday"}, 2, "--since takes an ISO 8601 time"},
        {{"report", log, "--since", "2025-03-05", "--until", "2025-03-04"},
         2,
         "--since must come before --until"},
        {{"report", log, "--html", ""}, 2, "the value is empty"},
        {{"report", folder_.Path("none.jsonl")}, 3, "cannot read the log"},
        {{"report", log, folder_.Path(".")}, 3, "it is a folder"},
        {{"report", log, "--until", "2025-03-05T00:00+01:00"}, 0, "Boards: 1"},
    };
    for (const Case& c : cases) {
        const CliResult result = RunCli(c.args);
        EXPECT_EQ(result.exitCode, c.status) << c.args.back();
        EXPECT_NE((result.out + result.err).find(c.says), std::string::npos)
            << result.out << result.err;
    }
}

}  // namespace
