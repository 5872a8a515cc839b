// SPDX-License-Identifier: MIT
// The command line: flags into options, mistakes into errors, and the help and exit status.

#include <gtest/gtest.h>

#include "tools/devsim/cli.h"
#include "tools/devsim/exit_codes.h"
#include "tools/devsim/report.h"

namespace devsim_test {
namespace {

using devsim::CliOutcome;
using devsim::ParseCommandLine;

TEST(CommandLine, SetsTheOptionsItNames) {
    const devsim::CliResult result = ParseCommandLine(
        {"--link", "/x/com1",          "--report",     "r.json",        "--serve", "--refuse-block",
         "3,7-9",  "--bad-checksum",   "all",          "--noise-bytes", "01:fe",   "--silent-after",
         "0",      "--no-final-frame", "--boot-delay", "250",           "--pace",  "--split-at",
         "3",      "--stall",          "29",           "--stall-time",  "12000"});
    ASSERT_EQ(result.outcome, CliOutcome::kRun) << result.error;
    const devsim::ProgramOptions& o = result.options;
    EXPECT_EQ(o.simulator.link, "/x/com1");
    EXPECT_EQ(o.report_path, "r.json");
    EXPECT_TRUE(o.serve);
    EXPECT_EQ(o.simulator.refuse_blocks.numbers, (std::set<int>{3, 7, 8, 9}));
    EXPECT_TRUE(o.simulator.bad_checksum.all);
    EXPECT_EQ(o.simulator.noise, (devsim::Bytes{0x01, 0xFE}));
    EXPECT_EQ(o.simulator.silent_after, 0);
    EXPECT_FALSE(o.simulator.final_frame);
    EXPECT_EQ(o.simulator.boot_delay.count(), 250);
    EXPECT_EQ(o.simulator.pace_baud, 19200);
    EXPECT_EQ(o.simulator.split_at, 3);
    EXPECT_EQ(o.simulator.stall.numbers, std::set<int>{29});
    EXPECT_EQ(o.simulator.stall_time.count(), 12000);
}

TEST(CommandLine, DefaultsAreAWellBehavedDevice) {
    const devsim::CliResult result = ParseCommandLine({});
    ASSERT_EQ(result.outcome, CliOutcome::kRun);
    const devsim::Options& o = result.options.simulator;
    EXPECT_TRUE(o.final_frame);
    EXPECT_EQ(o.pace_baud, 0);
    EXPECT_EQ(o.silent_after, -1);
    EXPECT_TRUE(o.refuse_blocks.Empty() && o.bad_checksum.Empty() && o.greet_again.Empty());
    EXPECT_FALSE(result.options.serve);
}

TEST(CommandLine, RejectsWhatItCannotUse) {
    const std::vector<std::vector<std::string>> cases = {
        {"--bogus"},
        {"--link"},                // no value
        {"--refuse-block", "40"},  // blocks are 0-39
        {"--refuse-block", "5-3"},
        {"--refuse-block", ""},
        {"--syncs", "0"},
        {"--reply-delay", "-1"},
        {"--split-bytes", "4x"},
        {"--noise-bytes", "4"},  // half a byte
        {"--noise-bytes", "zz"},
        {"--link", "a", "--device", "/dev/ttyS0"},
    };
    for (const auto& args : cases) {
        const devsim::CliResult result = ParseCommandLine(args);
        EXPECT_EQ(result.outcome, CliOutcome::kError) << args[0];
        EXPECT_FALSE(result.error.empty()) << args[0];
    }
}

TEST(CommandLine, HelpNamesEveryFlagAndExitStatus) {
    EXPECT_EQ(ParseCommandLine({"--help"}).outcome, CliOutcome::kHelp);
    EXPECT_EQ(ParseCommandLine({"--serve", "-h"}).outcome, CliOutcome::kHelp);
    EXPECT_EQ(ParseCommandLine({"--version"}).outcome, CliOutcome::kVersion);
    const std::string help = devsim::HelpText();
    for (const std::string& name : devsim::FlagNames()) {
        EXPECT_TRUE(help.find("  " + name + " ") != std::string::npos ||
                    help.find("," + name + " ") != std::string::npos)
            << name;
    }
    for (const devsim::ExitCodeInfo& info : devsim::kExitCodeTable) {
        char line[160];
        std::snprintf(line, sizeof line, "\n  %-4d %s\n", info.code, info.text);
        EXPECT_NE(help.find(line), std::string::npos) << info.code;
    }
}

// A flag given twice applies both times, in order: lists add up, the last number wins.
TEST(CommandLine, AFlagGivenTwiceAppliesBoth) {
    const devsim::CliResult result = ParseCommandLine(
        {"--refuse-block", "3", "--syncs", "2", "--refuse-block", "5", "--syncs", "4"});
    ASSERT_EQ(result.outcome, CliOutcome::kRun) << result.error;
    EXPECT_EQ(result.options.simulator.refuse_blocks.numbers, (std::set<int>{3, 5}));
    EXPECT_EQ(result.options.simulator.syncs_before_greeting, 4);
}

devsim::Download MakeDownload(bool started, bool completed, bool violation) {
    devsim::Download download;
    if (started) {
        download.frames.emplace_back();
    }
    download.completed = completed;
    if (violation) {
        download.violations.emplace_back();
    }
    return download;
}

TEST(ExitStatus, FollowsTheDownloadsOfTheReport) {
    struct Case {
        const char* name;
        std::vector<devsim::Download> downloads;
        int code;
    };
    const std::vector<Case> cases = {
        {"nothing", {}, devsim::kExitIncomplete},
        {"complete", {MakeDownload(true, true, false)}, devsim::kExitComplete},
        {"only syncs then complete",
         {MakeDownload(false, false, false), MakeDownload(true, true, false)},
         devsim::kExitComplete},
        {"abandoned then complete",
         {MakeDownload(true, false, false), MakeDownload(true, true, false)},
         devsim::kExitIncomplete},
        {"complete with a violation", {MakeDownload(true, true, true)}, devsim::kExitViolations},
        {"violation without frames", {MakeDownload(false, false, true)}, devsim::kExitViolations},
    };
    for (const Case& c : cases) {
        devsim::Report report;
        report.downloads = c.downloads;
        EXPECT_EQ(devsim::ReportExitCode(report), c.code) << c.name;
    }
}

}  // namespace
}  // namespace devsim_test
