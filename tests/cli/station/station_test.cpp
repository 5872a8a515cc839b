// SPDX-License-Identifier: MIT
// korvane-cli station as a process of its own against simulated production lines: boards one
// after another on each pseudo-terminal (korvane-devsim's --boards), the log read back against
// what each simulated board recorded, chatter between boards, a port unplugged and plugged in
// again, signals in the middle of a board, a log that cannot be written, and the screens.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <nlohmann/json.hpp>

#include "platform/serial_line/line.h"
#include "tests/cli/cli_process.h"
#include "tests/cli/port_state.h"
#include "tests/cli/station/station_fixture.h"
#include "tests/support/private_tmpfs.h"
#include "tools/devsim/simulator.h"

namespace {

using namespace stationtest;
using clitest::CliProcess;
using clitest::CliResult;
using clitest::RunCli;

// Each log line against the board the fixture says it was: the same outcome, the blocks the
// chip confirmed, the port's own numbering, and the bytes that reached it.
TEST_F(StationTest, EveryBoardOfEveryPortIsLoggedAsItsFixtureSawIt) {
    devsim::Options refusing = Line(3);
    refusing.refuse_blocks.numbers = {7};
    refusing.misbehaving_boards.numbers = {2};
    devsim::Options wrongSum = Line(3);
    wrongSum.wrong_sum_blocks.numbers = {39};
    wrongSum.misbehaving_boards.numbers = {3};
    devsim::Simulator* sims[] = {&Fixture(refusing, "a"), &Fixture(wrongSum, "b"),
                                 &Fixture(Line(3), "c")};
    const std::vector<std::string> ports = {dir_ + "/a", dir_ + "/b", dir_ + "/c"};

    const CliResult result = RunCli(Station(ports, {"--boards", "9", "--log", log_, "--json",
                                                    "--order", "PO-1234", "--operator", "张伟"}));
    EXPECT_EQ(result.exitCode, 6) << result.err;
    EXPECT_EQ(JsonLines(result.out), Log()) << "--json prints the log's lines";
    EXPECT_NE(result.err.find("korvane-cli: station ran "), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("9 of 9 boards: 7 confirmed, 2 failed"), std::string::npos)
        << result.err;
    EXPECT_NE(result.err.find(ports[0] + ": 2 confirmed, 1 failed"), std::string::npos);

    const std::string digest = ChipDigest();
    char host[256] = {};
    ASSERT_EQ(gethostname(host, sizeof host - 1), 0);
    std::set<std::string> ids;
    const int blocksOfFailed[] = {7, 39, 40};
    for (size_t p = 0; p < 3; ++p) {
        const std::vector<json> lines = LogOf(ports[p]);
        const devsim::Report report = Settled(*sims[p], 3);
        ASSERT_EQ(lines.size(), 3u) << ports[p];
        ASSERT_EQ(report.boards.size(), 3u) << ports[p];
        for (size_t b = 0; b < 3; ++b) {
            const json& line = lines[b];
            const devsim::BoardRecord& board = report.boards[b];
            SCOPED_TRACE(ports[p] + " board " + std::to_string(b + 1));
            EXPECT_EQ(line["board"], b + 1);
            EXPECT_EQ(line["outcome"], board.completed ? "confirmed" : "failed");
            EXPECT_EQ(line["blocks_confirmed"], board.misbehaving ? blocksOfFailed[p] : 40);
            EXPECT_EQ(line["reason"].is_null(), !board.misbehaving) << line;
            EXPECT_EQ(line["device"], sims[p]->DevicePath());
            EXPECT_TRUE(line["adapter"].is_null());
            EXPECT_EQ(line["image"], image_);
            EXPECT_EQ(line["image_sha256"], digest);
            EXPECT_EQ(line["firmware_sha256"], digest);
            EXPECT_TRUE(line["unit_serial"].is_null());
            EXPECT_EQ(line["order"], "PO-1234");
            EXPECT_EQ(line["operator"], "张伟");
            EXPECT_EQ(line["station"], host);
            EXPECT_FALSE(line["korvane_version"].get<std::string>().empty());
            EXPECT_TRUE(ids.insert(line["record_id"].get<std::string>()).second) << line;
            EXPECT_EQ(line["record_id"].get<std::string>().size(), 36u) << line;
            EXPECT_LT(line["seconds"].get<double>(), 5.0);
            EXPECT_EQ(line["time"].get<std::string>().size(), 24u) << "2025-03-04T09:15:02.318Z";
            if (board.completed) {
                const devsim::Download& download =
                    report.downloads[static_cast<size_t>(board.download)];
                EXPECT_TRUE(download.violations.empty());
            }
        }
        EXPECT_LT(lines[0]["time"].get<std::string>(), lines[2]["time"].get<std::string>());
    }
    EXPECT_EQ(LogOf(ports[0])[1]["reason"], "the device refused the block: at block 8 of 40");
}

// A flashed board's program talks while it is in, in bytes that include a device frame the
// window would take for an answer: the station answers none of it, and the next board is the
// next greeting.
TEST_F(StationTest, ChatterBetweenBoardsStartsNoRun) {
    devsim::Options chatty = Line(2, 700ms);
    const devsim::Bytes frame = {0x46, 0xB9, 0x68, 0x00, 0x06, 0x00, 0x6E, 0x16};
    chatty.chatter = {'r', 'e', 'a', 'd', 'y', '\r', '\n'};
    chatty.chatter.insert(chatty.chatter.end(), frame.begin(), frame.end());
    chatty.chatter_period = 50ms;
    devsim::Simulator& sim = Fixture(chatty, "line");

    const CliResult result = RunCli(Station({dir_ + "/line"}, {"--boards", "2", "--log", log_}));
    EXPECT_EQ(result.exitCode, 0) << result.err;
    const devsim::Report report = Settled(sim, 2);
    ASSERT_EQ(report.boards.size(), 2u);
    EXPECT_GE(report.boards[0].chatter_writes, 8);
    EXPECT_EQ(report.boards[0].stray_host_bytes, 0) << "no frame went out between the boards";
    EXPECT_EQ(report.ViolationCount(), 0u);
    const std::vector<json> lines = Log();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1]["board"], 2);
    EXPECT_EQ(lines[1]["outcome"], "confirmed");
}

// A station killed outright closes nothing itself, and a pseudo-terminal keeps the exclusive
// flag it set with nobody holding the port: the next station is turned away with what was
// found and what clears it, not with a holder that is not there.
TEST_F(StationTest, AnExclusiveFlagLeftByAKilledStationIsExplained) {
    Fixture(Line(1), "line");
    const std::string port = dir_ + "/line";
    {
        CliProcess killed(Station({port}, {}), false);
        ASSERT_TRUE(clitest::WaitFor(
            [&] { return killed.OutputSoFar().find("station on 1 port") != std::string::npos; },
            10s));
        killed.Signal(SIGKILL);
        EXPECT_EQ(killed.Wait(10s).exitCode, 128 + SIGKILL);
    }
    const CliResult restarted = RunCli(Station({port}, {"--boards", "1"}));
    EXPECT_EQ(restarted.exitCode, 4) << restarted.err;
    EXPECT_NE(restarted.err.find(port + ": cannot open: its exclusive flag is up, but no program "
                                        "has it open"),
              std::string::npos)
        << restarted.err;
    EXPECT_NE(restarted.err.find("restart the program on that side, or clear the flag as root"),
              std::string::npos)
        << restarted.err;
}

// The adapter goes away in the middle of a board and comes back, on another device node: the
// board is logged failed, the port is looked for and not found, then opened again once it is
// there, and the next board goes on.
TEST_F(StationTest, AnUnpluggedPortIsWaitedForAndTakenBack) {
    devsim::Options first = Line(2);
    first.reply_delay = 20ms;
    devsim::Simulator& before = Fixture(first, "line");
    const std::string port = dir_ + "/line";
    // On a terminal the port's row tells why it is away: the hang-up, then, once the station
    // has looked for the port and not found it, that look's answer.
    const char* term = std::getenv("TERM");
    const std::string oldTerm = term ? term : "";
    setenv("TERM", "xterm-256color", 1);
    CliProcess station(Station({port}, {"--boards", "3", "--log", log_}), true);
    term ? setenv("TERM", oldTerm.c_str(), 1) : unsetenv("TERM");

    ASSERT_TRUE(before.WaitUntil(
        [](const devsim::Report& r) { return r.boards.size() == 2 && r.FrameCount() > 49 + 20; },
        20s));
    const std::string oldDevice = before.DevicePath();
    before.Stop();  // the pty's master closes: a hang-up, and the link goes
    ASSERT_TRUE(clitest::WaitFor(
        [&] { return station.OutputSoFar().find("to come back: no device") != std::string::npos; },
        10s))
        << station.OutputSoFar();
    devsim::Simulator& after = Fixture(Line(1), "line");
    const CliResult result = station.Wait(20s);

    EXPECT_EQ(result.exitCode, 6) << result.out;
    EXPECT_NE(result.out.find(port + ": the port went away: the port hung up"), std::string::npos)
        << result.out;
    EXPECT_NE(result.out.find(port + ": the port is back (" + after.DevicePath() + ")"),
              std::string::npos)
        << result.out;
    const std::vector<json> lines = Log();
    ASSERT_EQ(lines.size(), 3u) << result.out;
    EXPECT_EQ(lines[0]["outcome"], "confirmed");
    EXPECT_EQ(lines[1]["outcome"], "failed");
    EXPECT_EQ(lines[1]["reason"].get<std::string>().rfind("the port hung up", 0), 0u) << lines[1];
    EXPECT_EQ(lines[1]["device"], oldDevice);
    EXPECT_EQ(lines[2]["board"], 3);
    EXPECT_EQ(lines[2]["outcome"], "confirmed");
    EXPECT_EQ(lines[2]["device"], after.DevicePath());
    EXPECT_TRUE(Settled(after, 1).boards.at(0).completed);
}

struct SignalCase {
    const char* name;
    bool ctrlC;  // typed on its terminal; else SIGTERM
    int exitCode;
    const char* why;
};

class StationSignalTest : public StationTest, public testing::WithParamInterface<SignalCase> {};

// The board under way is cut off and logged as failed; the port is left as it was.
TEST_P(StationSignalTest, EndsTheBoardUnderWayAsFailedAndLeavesThePortAsItWas) {
    const SignalCase& c = GetParam();
    devsim::Options slow = Line(1);
    slow.reply_delay = 30ms;
    devsim::Simulator& sim = Fixture(slow, "line");
    const std::string port = dir_ + "/line";
    const termios before = clitest::DistinctSettings(port);
    CliProcess station(Station({port}, {"--log", log_}), c.ctrlC);
    ASSERT_TRUE(sim.WaitForFrames(20, 10s));
    c.ctrlC ? station.TypeCtrlC() : station.Signal(SIGTERM);
    const CliResult result = station.Wait(10s);

    EXPECT_EQ(result.exitCode, c.exitCode) << result.out << result.err;
    const std::vector<json> lines = Log();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]["outcome"], "failed");
    EXPECT_EQ(lines[0]["reason"], std::string("cut off: the station was stopped by ") + c.why);
    EXPECT_LT(lines[0]["blocks_confirmed"].get<int>(), 40);
    const std::string shown = result.out + result.err;
    EXPECT_NE(shown.find("0 confirmed, 1 failed"), std::string::npos) << shown;
    if (c.ctrlC) {
        // The last picture shows the board as it ended, not as still flashing.
        const std::string last = result.out.substr(result.out.rfind("station  "));
        EXPECT_EQ(last.find("FLASHING"), std::string::npos) << last;
        EXPECT_NE(last.find("FAILED"), std::string::npos) << last;
    }
    const termios after = clitest::SettingsOf(port);
    EXPECT_EQ(cfgetospeed(&after), cfgetospeed(&before));
    EXPECT_EQ(after.c_lflag, before.c_lflag);
    EXPECT_TRUE(clitest::LocksOf(station.Pid()).empty());
    serial_line::Status status;
    EXPECT_TRUE(serial_line::Line::Open(port, &status)) << serial_line::StatusText(status);
}

INSTANTIATE_TEST_SUITE_P(Signals, StationSignalTest,
                         testing::Values(SignalCase{"ctrl_c", true, 130, "Ctrl+C (SIGINT)"},
                                         SignalCase{"sigterm", false, 143, "SIGTERM"}),
                         [](const testing::TestParamInfo<SignalCase>& info) {
                             return info.param.name;
                         });

// Only a regular file that is not the image is a log: anything else is refused before a sync
// byte goes out, and before the log is opened (the port itself, opened as a log, would have
// its modem lines moved), and the image is left as it was.
TEST_F(StationTest, ALogThatIsNoFileOrIsTheImageIsRefusedBeforeAnyPort) {
    devsim::Simulator& untouched = Fixture(Line(1), "never");
    const std::string port = dir_ + "/never";
    const std::string fifo = dir_ + "/fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    ASSERT_EQ(link(image_.c_str(), (dir_ + "/hard.bin").c_str()), 0);
    ASSERT_EQ(symlink(image_.c_str(), (dir_ + "/soft.bin").c_str()), 0);
    ASSERT_EQ(mkdir((dir_ + "/sub").c_str(), 0700), 0);
    const std::string theImage =
        "is the image file itself; its records would be appended to "
        "the firmware; the station does not start without its log\n";
    const std::string noFile =
        "; only a regular file keeps the records; the station does not "
        "start without its log\n";
    const struct {
        std::string log;
        std::string says;
    } cases[] = {
        {image_, "the log " + image_ + " " + theImage},
        {dir_ + "/sub/../fw.bin", theImage},
        {dir_ + "/hard.bin", theImage},
        {dir_ + "/soft.bin", theImage},
        {"no/such/folder/station.log",
         "cannot open the log no/such/folder/station.log: No such "
         "file or directory; the station does not start"},
        {fifo, "the log " + fifo + " is a FIFO" + noFile},
        {port, "the log " + port + " is a character device" + noFile},
        {untouched.DevicePath(), " is a character device" + noFile},
        {"/dev/null", "is a character device" + noFile},
        {"/dev/full", "is a character device" + noFile},
        {"/proc/version", "is a file of the kernel's proc filesystem" + noFile},
        {dir_ + "/sub", "is a directory" + noFile},
    };
    const std::string before = ReadText(image_);
    for (const auto& c : cases) {
        const CliResult result = RunCli(Station({port}, {"--log", c.log}));
        EXPECT_EQ(result.exitCode, 1) << c.log << "\n" << result.err;
        EXPECT_NE(result.err.find(c.says), std::string::npos) << c.log << "\n" << result.err;
    }
    // The image read from standard input is that file too when the input is the file.
    const CliResult fed =
        clitest::RunCliUnder({"sh", "-c", "exec \"$0\" \"$@\" < '" + image_ + "'"},
                             {"station", "-", "--port", port, "--log", image_});
    EXPECT_EQ(fed.exitCode, 1) << fed.err;
    EXPECT_NE(fed.err.find(theImage), std::string::npos) << fed.err;
    EXPECT_EQ(ReadText(image_), before);
    EXPECT_TRUE(untouched.Snapshot().downloads.empty()) << "not a byte went to the port";
}

// A full disk, for real: a tmpfs of four pages, three of them taken, the log's last page with
// room for two records (of some 560 bytes each) and part of a third. The board whose record was cut
// is never shown or counted as confirmed; the half line stays, and once there is room again the
// next record starts on a line of its own, so that a reader skips exactly that line.
TEST_F(StationTest, ABoardWhoseRecordMissedTheDiskIsNotLogged) {
    const std::string mountPoint = dir_ + "/disk";
    ASSERT_EQ(mkdir(mountPoint.c_str(), 0700), 0);
    testsupport::PrivateTmpfs disk(mountPoint, 4 * 4096);
    if (!disk.Why().empty())
        GTEST_SKIP() << "no tmpfs of the test's own: " << disk.Why();
    std::string earlier;
    while (earlier.size() < 4096 - 1500)
        earlier += "{\"earlier\":true}\n";
    earlier.resize(4096 - 1500 - 1);
    earlier += "\n";
    std::ofstream(disk.Path("log.jsonl")) << earlier;
    std::ofstream(disk.Path("filler")) << std::string(3 * 4096, 'x');
    const std::string log = mountPoint + "/log.jsonl";
    const std::string port = dir_ + "/line";
    Fixture(Line(8, 50ms), "line");

    const CliResult full = clitest::RunCliUnder(
        disk.Wrapper(),
        Station({port}, {"--boards", "8", "--log", log, "--json", "--station-name", "line-3"}));
    const std::string afterFull = ReadText(disk.Path("log.jsonl"));
    ASSERT_EQ(afterFull.compare(0, earlier.size(), earlier), 0);
    std::vector<int> skipped;
    const std::vector<json> records = JsonLines(afterFull.substr(earlier.size()), &skipped);
    const std::string lost = "board " + std::to_string(records.size() + 1);
    EXPECT_EQ(full.exitCode, 1) << full.err;
    ASSERT_EQ(records.size(), 2u) << afterFull;
    EXPECT_EQ(skipped, std::vector<int>{3}) << "the half line";
    EXPECT_NE(afterFull.back(), '\n') << "the half line is left as it is";
    EXPECT_NE(full.err.find(port + ": " + lost +
                            " NOT LOGGED: confirmed by the chip, but its "
                            "record did not reach the log (2 confirmed, 0 "
                            "failed, 1 not logged here)\n"),
              std::string::npos)
        << full.err;
    EXPECT_EQ(full.err.find(lost + " confirmed"), std::string::npos) << full.err;
    EXPECT_NE(full.err.find("3 of 8 boards: 2 confirmed, 0 failed, 1 not logged, "),
              std::string::npos)
        << full.err;
    EXPECT_NE(full.err.find(port + ": 2 confirmed, 0 failed, 1 not logged\n"), std::string::npos);
    EXPECT_NE(full.err.find("cannot write the log " + log +
                            ": No space left on device; the station stops"),
              std::string::npos)
        << full.err;
    EXPECT_EQ(JsonLines(full.out), records) << "--json printed what the log holds, no more";

    ASSERT_EQ(unlink(disk.Path("filler").c_str()), 0);
    Fixture(Line(1), "again");
    const CliResult next = clitest::RunCliUnder(
        disk.Wrapper(), Station({dir_ + "/again"}, {"--boards", "1", "--log", log}));
    EXPECT_EQ(next.exitCode, 0) << next.err;
    const std::string afterNext = ReadText(disk.Path("log.jsonl"));
    ASSERT_EQ(afterNext.compare(0, afterFull.size(), afterFull), 0);
    EXPECT_EQ(afterNext[afterFull.size()], '\n') << "the next record starts a line of its own";
    skipped.clear();
    const std::vector<json> all = JsonLines(afterNext.substr(earlier.size()), &skipped);
    EXPECT_EQ(skipped, std::vector<int>{3});
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[2]["port"], dir_ + "/again");
    EXPECT_EQ(all[2]["outcome"], "confirmed");
}

// The log moved away in the middle of a run: the record that went into the moved file is not
// in the log the path names, so the station stops as for a failed write.
TEST_F(StationTest, ALogMovedAwayStopsTheStation) {
    Fixture(Line(10, 200ms), "line");
    const std::string port = dir_ + "/line";
    CliProcess station(Station({port}, {"--boards", "10", "--log", log_}), false);
    ASSERT_TRUE(clitest::WaitFor([&] { return Count(ReadText(log_), "\n") >= 1; }, 20s));
    const std::string moved = dir_ + "/moved.jsonl";
    ASSERT_EQ(rename(log_.c_str(), moved.c_str()), 0);
    const size_t linesWhenMoved = JsonLines(ReadText(moved)).size();
    const CliResult result = station.Wait(20s);

    EXPECT_EQ(result.exitCode, 1) << result.err;
    EXPECT_NE(result.err.find("the log " + log_ +
                              " no longer names the file the station writes: it was removed, moved "
                              "or replaced; the station stops"),
              std::string::npos)
        << result.err;
    EXPECT_LE(JsonLines(ReadText(moved)).size(), linesWhenMoved + 1) << "one record at most";
    EXPECT_EQ(Count(result.err, "NOT LOGGED"), 1u) << result.err;
    EXPECT_NE(result.err.find(", 1 not logged"), std::string::npos) << result.err;
}

// An existing log is appended to; a last line cut short stays, and the next starts afresh.
TEST_F(StationTest, AnExistingLogIsAppendedTo) {
    std::ofstream(log_) << "{\"time\":\"earlier\"}\n{\"time\":\"cut sh";
    Fixture(Line(1), "line");
    const CliResult result = RunCli(Station({dir_ + "/line"}, {"--boards", "1", "--log", log_}));
    EXPECT_EQ(result.exitCode, 0) << result.err;
    std::ifstream in(log_);
    std::string first, second, third;
    std::getline(in, first);
    std::getline(in, second);
    std::getline(in, third);
    EXPECT_EQ(first, "{\"time\":\"earlier\"}");
    EXPECT_EQ(second, "{\"time\":\"cut sh");
    EXPECT_EQ(json::parse(third)["outcome"], "confirmed");
}

// --boards lets no more boards start than it says, though the fixtures have more to give.
TEST_F(StationTest, BoardsCountsTheBoardsOfAllPorts) {
    devsim::Simulator& a = Fixture(Line(5, 50ms), "a");
    devsim::Simulator& b = Fixture(Line(5, 50ms), "b");
    const CliResult result =
        RunCli(Station({dir_ + "/a", dir_ + "/b"}, {"--boards", "3", "--log", log_}));
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(Log().size(), 3u);
    int started = 0;
    for (devsim::Simulator* sim : {&a, &b}) {
        for (const devsim::Download& download : sim->Snapshot().downloads)
            started += download.Started() ? 1 : 0;
    }
    EXPECT_EQ(started, 3) << "no fourth board got a frame";
}

TEST_F(StationTest, InAPipeEachBoardIsOneLine) {
    devsim::Options failing = Line(2);
    failing.refuse_blocks.numbers = {0};
    failing.misbehaving_boards.numbers = {1};
    Fixture(failing, "line");
    const std::string port = dir_ + "/line";
    const CliResult result = RunCli(Station({port}, {"--boards", "2"}));
    EXPECT_EQ(result.exitCode, 6);
    EXPECT_NE(result.err.find("korvane-cli: " + port +
                              ": board 1 FAILED: the device refused the block: at block 1 of 40 "
                              "(0 confirmed, 1 failed here)\n"),
              std::string::npos)
        << result.err;
    EXPECT_NE(result.err.find("korvane-cli: " + port + ": board 2 confirmed in "),
              std::string::npos);
    EXPECT_EQ(result.err.find("\033["), std::string::npos) << "no escape sequence in a pipe";
    EXPECT_EQ(result.out, "");

    Fixture(Line(1), "quiet");
    const CliResult quiet = RunCli(Station({dir_ + "/quiet"}, {"--boards", "1", "--quiet"}));
    EXPECT_EQ(quiet.exitCode, 0);
    EXPECT_EQ(quiet.err.find("confirmed in"), std::string::npos) << quiet.err;
}

struct ScreenCase {
    const char* name;
    const char* noColour;  // NO_COLOR's value, or null to leave it unset
    const char* confirmedLooks;
};

class StationScreenTest : public StationTest, public testing::WithParamInterface<ScreenCase> {};

// On a terminal every port is one row redrawn in place, the outcome in colour or, with
// NO_COLOR, in reverse video.
TEST_P(StationScreenTest, OnATerminalEachPortIsARowWithItsOutcomeWord) {
    const ScreenCase& c = GetParam();
    devsim::Options slow = Line(2);
    slow.reply_delay = 10ms;
    Fixture(slow, "a");
    Fixture(slow, "b");
    setenv("TERM", "xterm-256color", 1);
    if (c.noColour)
        setenv("NO_COLOR", c.noColour, 1);
    else
        unsetenv("NO_COLOR");
    const CliResult result = RunCli(Station({dir_ + "/a", dir_ + "/b"}, {"--boards", "4"}), true);
    unsetenv("NO_COLOR");
    EXPECT_EQ(result.exitCode, 0) << result.out;
    EXPECT_NE(result.out.find(std::string(c.confirmedLooks) + " CONFIRMED "), std::string::npos)
        << result.out;
    EXPECT_NE(result.out.find("FLASHING"), std::string::npos);
    EXPECT_NE(result.out.find("/40 [##"), std::string::npos) << "a block count and its bar";
    EXPECT_NE(result.out.find("\033[3A"), std::string::npos) << "header and two rows redrawn";
    EXPECT_NE(result.out.find("4 of 4 boards: 4 confirmed, 0 failed"), std::string::npos);
    EXPECT_EQ(result.out.find("board 1 confirmed in"), std::string::npos)
        << "the rows say it; no line per board";
}

INSTANTIATE_TEST_SUITE_P(Looks, StationScreenTest,
                         testing::Values(ScreenCase{"colour", nullptr, "\033[30;42m"},
                                         ScreenCase{"no_color", "1", "\033[1;7m"}),
                         [](const testing::TestParamInfo<ScreenCase>& info) {
                             return info.param.name;
                         });

// What is refused is refused before a sync byte goes out: a port that is not there, the same
// port twice, a reset pulse on a port without modem lines.
TEST_F(StationTest, RefusalsComeBeforeAnySyncByte) {
    devsim::Simulator& sim = Fixture(Line(1), "line");
    const std::string port = dir_ + "/line";
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        const char* says;
    } cases[] = {
        {Station({port, dir_ + "/gone"}, {}), 4, "/gone: cannot open: "},
        {Station({port, port}, {}), 2, "the same port is given twice"},
        {Station({port}, {"--reset", "dtr"}), 4, "the reset line could not be switched"},
        {Station({port}, {"--boards", "0"}), 2, "--boards"},
    };
    for (const Case& c : cases) {
        const CliResult result = RunCli(c.args);
        EXPECT_EQ(result.exitCode, c.exitCode) << result.err;
        EXPECT_NE(result.err.find(c.says), std::string::npos) << result.err;
    }
    EXPECT_TRUE(sim.Snapshot().downloads.empty());
}

}  // namespace
