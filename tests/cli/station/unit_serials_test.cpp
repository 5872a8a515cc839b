// SPDX-License-Identifier: MIT
// Unit serials on a production line, korvane-cli station as a process of its own against
// simulated lines that record what every board was sent: each chip holds its own number, the
// numbers run on with no repeat across ports, the line stops once they are used up, numbers an
// earlier run left under way are logged as unknown, and what cannot be written is refused
// before any port is touched.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>
#include <random>
#include <set>

#include "tests/cli/cli_process.h"
#include "tests/cli/station/station_fixture.h"
#include "tests/support/private_tmpfs.h"

namespace {

using namespace stationtest;
using clitest::CliProcess;
using clitest::CliResult;
using clitest::RunCli;

constexpr unsigned kSerialAt = 3100;  // past the image's 3000 bytes: blank on every chip

// The number a chip holds at kSerialAt in big-endian u32; none when that block never reached it.
std::optional<uint64_t> ChipSerial(const devsim::Download& download) {
    if (!download.block_stored[kSerialAt / 128])
        return std::nullopt;
    uint64_t number = 0;
    for (unsigned i = 0; i < 4; ++i)
        number = number << 8 | download.image[kSerialAt + i];
    return number;
}

class UnitSerialsTest : public StationTest {
protected:
    void SetUp() override {
        StationTest::SetUp();
        state_ = dir_ + "/line.serials";
    }

    std::vector<std::string> Serials(std::vector<std::string> more) const {
        std::vector<std::string> args = {"--unit-serial-at",     std::to_string(kSerialAt),
                                         "--unit-serial-format", "u32be",
                                         "--unit-serial-state",  state_};
        args.insert(args.end(), more.begin(), more.end());
        return args;
    }

    std::vector<std::string> StationWithSerials(const std::vector<std::string>& ports,
                                                std::vector<std::string> more) const {
        return Station(ports, Serials(std::move(more)));
    }

    std::string state_;
};

// Three fixtures of three boards: every chip holds its record's number, the nine numbers run on
// from --unit-serial-from with none twice, and each record's digest is of its chip's bytes.
TEST_F(UnitSerialsTest, EveryChipHoldsTheNumberItsRecordNames) {
    devsim::Simulator* sims[] = {&Fixture(Line(3, 50ms), "a"), &Fixture(Line(3, 50ms), "b"),
                                 &Fixture(Line(3, 50ms), "c")};
    const std::vector<std::string> ports = {dir_ + "/a", dir_ + "/b", dir_ + "/c"};
    const CliResult run = RunCli(
        StationWithSerials(ports, {"--boards", "9", "--log", log_, "--unit-serial-from", "500"}));
    EXPECT_EQ(run.exitCode, 0) << run.err;
    const std::string firmware = ChipDigest();
    std::set<uint64_t> numbers;
    for (size_t p = 0; p < 3; ++p) {
        const devsim::Report report = Settled(*sims[p], 3);
        const std::vector<json> lines = LogOf(ports[p]);
        ASSERT_EQ(lines.size(), 3u);
        for (size_t b = 0; b < 3; ++b) {
            const json& line = lines[b];
            const devsim::Download& download =
                report.downloads.at(static_cast<size_t>(report.boards.at(b).download));
            SCOPED_TRACE(ports[p] + " board " + std::to_string(b + 1));
            ASSERT_TRUE(line["unit_serial"].is_number()) << line;
            const uint64_t number = line["unit_serial"];
            EXPECT_EQ(ChipSerial(download), number);
            EXPECT_TRUE(numbers.insert(number).second) << number << " twice";
            EXPECT_EQ(line["image_sha256"], Sha256Of(download.image));
            EXPECT_EQ(line["firmware_sha256"], firmware);
            EXPECT_NE(line["image_sha256"], firmware);
            EXPECT_NE(run.err.find(ports[p] + ": board " + std::to_string(b + 1) +
                                   " (unit serial " + std::to_string(number) + ") confirmed"),
                      std::string::npos)
                << run.err;
            devsim::Bytes rest = download.image;
            std::fill(rest.begin() + kSerialAt, rest.begin() + kSerialAt + 4, 0);
            EXPECT_EQ(Sha256Of(rest), firmware) << "nothing else differs from the image";
        }
    }
    EXPECT_EQ(numbers, (std::set<uint64_t>{500, 501, 502, 503, 504, 505, 506, 507, 508}));
    EXPECT_NE(run.err.find("next unit serial 509, 4294966787 left"), std::string::npos) << run.err;
    EXPECT_EQ(ReadText(state_).find("\nreserved "), std::string::npos) << "none under way";
}

// --unit-serial-to used up: the boards under way finish, no further board starts, and the
// station ends by itself with exit status 7; the next start with the same state ends at once.
TEST_F(UnitSerialsTest, UsedUpSerialsEndTheStation) {
    devsim::Simulator& a = Fixture(Line(5, 50ms), "a");
    devsim::Simulator& b = Fixture(Line(5, 50ms), "b");
    const std::vector<std::string> ports = {dir_ + "/a", dir_ + "/b"};
    const CliResult result = RunCli(StationWithSerials(
        ports, {"--log", log_, "--unit-serial-from", "7", "--unit-serial-to", "9"}));
    EXPECT_EQ(result.exitCode, 7) << result.err;
    EXPECT_NE(result.err.find("the unit serials up to 9 are used up; the station ends"),
              std::string::npos)
        << result.err;
    std::set<uint64_t> logged;
    for (const json& line : Log())
        logged.insert(line["unit_serial"].get<uint64_t>());
    EXPECT_EQ(logged, (std::set<uint64_t>{7, 8, 9}));
    int started = 0;
    for (devsim::Simulator* sim : {&a, &b}) {
        for (const devsim::Download& download : sim->Snapshot().downloads)
            started += download.Started() ? 1 : 0;
    }
    EXPECT_EQ(started, 3) << "no fourth board got a frame";

    const CliResult again =
        RunCli(StationWithSerials(ports, {"--log", log_, "--unit-serial-to", "9"}));
    EXPECT_EQ(again.exitCode, 7) << again.err;
    EXPECT_EQ(Log().size(), 3u);
    // A board that greeted a station that could not let it start waits for its power to be
    // cycled: the next board is a new one.
    Fixture(Line(1), "c");
    const CliResult more = RunCli(StationWithSerials(
        {dir_ + "/c"}, {"--log", log_, "--unit-serial-to", "10", "--boards", "1"}));
    EXPECT_EQ(more.exitCode, 0) << "a higher --unit-serial-to goes on: " << more.err;
    EXPECT_EQ(Log().back()["unit_serial"], 10);
}

// A state left by a station that stopped with two numbers under way: the one whose record made
// it into the log is only marked logged, the other is logged as unknown, and neither is given
// again.
TEST_F(UnitSerialsTest, NumbersLeftUnderWayAreLoggedAsUnknownOnce) {
    const std::string known = R"({"time":"2027-01-04T10:00:00.000Z","port":"COM3","outcome":)"
                              R"("confirmed","record_id":"0b6e8d2c-1f3a-4c5b-9d7e-2a4f6b8c0d1e",)"
                              R"("unit_serial":41})";
    const std::string lost = R"({"time":"2027-01-04T10:00:01.000Z","port":"COM4","outcome":)"
                             R"("unknown","record_id":"7c1d9e3f-2a4b-4c6d-8e0f-1a2b3c4d5e6f",)"
                             R"("unit_serial":42,"reason":"the station stopped before this )"
                             R"(board's outcome was recorded"})";
    std::ofstream(state_) << "korvane-unit-serials 1\nrange local 1 100 43\nreserved 41 " << known
                          << "\nreserved 42 " << lost << "\n";
    std::ofstream(log_) << known << "\n";
    Fixture(Line(1), "line");
    const CliResult result =
        RunCli(StationWithSerials({dir_ + "/line"}, {"--boards", "1", "--log", log_}));
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_NE(result.err.find("unit serial 42: its board's outcome was never recorded; logged as "
                              "unknown"),
              std::string::npos)
        << result.err;
    const std::vector<json> lines = Log();
    ASSERT_EQ(lines.size(), 3u) << ReadText(log_);
    EXPECT_EQ(lines[1], json::parse(lost));
    EXPECT_EQ(lines[2]["unit_serial"], 43);
    EXPECT_EQ(lines[2]["outcome"], "confirmed");
    EXPECT_EQ(ReadText(state_).find("\nreserved "), std::string::npos) << ReadText(state_);
}

// What cannot be written as asked is refused before a sync byte goes out: bytes that are not
// blank or not in the chip, a format too small for the numbers (exit 3), options that do not
// go together (2), and a state file another station holds (1).
TEST_F(UnitSerialsTest, RefusalsComeBeforeAnySyncByte) {
    devsim::Simulator& sim = Fixture(Line(1), "line");
    const std::string port = dir_ + "/line";
    const std::string at = std::to_string(kSerialAt);
    const struct {
        std::vector<std::string> serials;
        int exitCode;
        const char* says;
    } cases[] = {
        {{"--unit-serial-at", "0x10", "--unit-serial-format", "u16le", "--unit-serial-state",
          state_},
         3,
         "the unit serial's 2 bytes at 0x0010 are not blank in the image: B0 BB; give "
         "--unit-serial-overwrite to write over them"},
        {{"--unit-serial-at", "5118", "--unit-serial-format", "ascii:4", "--unit-serial-state",
          state_},
         3,
         "the unit serial's 4 bytes at 0x13FE reach past the chip's 5120 bytes"},
        {{"--unit-serial-at", at, "--unit-serial-format", "u16be", "--unit-serial-state", state_,
          "--unit-serial-to", "65536"},
         3,
         "--unit-serial-to 65536 does not fit in u16be, whose largest number is 65535"},
        {{"--unit-serial-at", at, "--unit-serial-state", state_},
         2,
         "--unit-serial-at needs --unit-serial-format"},
        {{"--unit-serial-at", at, "--unit-serial-format", "u32le"},
         2,
         "--unit-serial-at needs --unit-serial-state"},
        {{"--unit-serial-format", "u32le", "--unit-serial-state", state_},
         2,
         "the unit serial options need --unit-serial-at"},
        {{"--unit-serial-at", at, "--unit-serial-format", "u24le", "--unit-serial-state", state_},
         2,
         "--unit-serial-format takes u16le, u16be, u32le, u32be or ascii:N"},
        {{"--unit-serial-at", "3k", "--unit-serial-format", "u32le", "--unit-serial-state", state_},
         2,
         "--unit-serial-at takes a number (decimal, or hex after 0x), not '3k'"},
        {{"--unit-serial-at", at, "--unit-serial-format", "u32le", "--unit-serial-state", state_,
          "--unit-serial-from", "9", "--unit-serial-to", "8"},
         2,
         "--unit-serial-from 9 is above --unit-serial-to 8"},
        {{"--unit-serial-at", at, "--unit-serial-format", "u32le", "--unit-serial", "5"},
         2,
         "--unit-serial"},
    };
    for (const auto& c : cases) {
        const CliResult result = RunCli(Station({port}, c.serials));
        EXPECT_EQ(result.exitCode, c.exitCode) << result.err;
        EXPECT_NE(result.err.find(c.says), std::string::npos) << result.err;
    }
    // flock(1) holds the lock a station would take.
    const CliResult held =
        clitest::RunCliUnder({"flock", state_ + ".lock", "sh", "-c", "exec \"$0\" \"$@\""},
                             StationWithSerials({port}, {}));
    EXPECT_EQ(held.exitCode, 1) << held.err;
    EXPECT_NE(held.err.find("another station uses the unit serial state " + state_ + " (its lock " +
                            state_ +
                            ".lock is held); the station does not start "
                            "without its unit serials"),
              std::string::npos)
        << held.err;
    EXPECT_TRUE(sim.Snapshot().downloads.empty()) << "not a byte went to the port";
}

// Stopped by a signal in the middle of a board: one whose unit serial went out is logged failed
// with it, one stopped before keeps no number; either way the next board gets the next one.
TEST_F(UnitSerialsTest, ABoardCutOffKeepsTheNumberItWasSent) {
    const struct {
        int blocksBefore;  // stored on the chip when the signal comes
        std::optional<uint64_t> cutOffSerial;
    } cases[] = {{kSerialAt / 128 + 2, 1}, {3, std::nullopt}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.blocksBefore);
        ASSERT_EQ(std::system(("rm -f '" + state_ + "' '" + log_ + "'").c_str()), 0);
        devsim::Options slow = Line(1);
        slow.reply_delay = 15ms;
        const std::string name = "cut" + std::to_string(c.blocksBefore);
        devsim::Simulator& sim = Fixture(slow, name);
        CliProcess station(StationWithSerials({dir_ + "/" + name}, {"--log", log_}), false);
        ASSERT_TRUE(sim.WaitUntil(
            [&](const devsim::Report& r) {
                return !r.downloads.empty() && r.downloads.back().blocks_stored >= c.blocksBefore;
            },
            20s));
        station.Signal(SIGTERM);
        EXPECT_EQ(station.Wait(10s).exitCode, 143);
        const std::vector<json> lines = Log();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0]["outcome"], "failed");
        EXPECT_EQ(lines[0]["reason"], "cut off: the station was stopped by SIGTERM");
        EXPECT_EQ(lines[0]["unit_serial"].is_null(), !c.cutOffSerial) << lines[0];
        if (c.cutOffSerial) {
            EXPECT_EQ(lines[0]["unit_serial"], *c.cutOffSerial);
            EXPECT_EQ(ChipSerial(Settled(sim, 1).downloads.back()), c.cutOffSerial);
        }
        EXPECT_EQ(ReadText(state_).find("\nreserved "), std::string::npos) << ReadText(state_);
        const std::string next = name + "next";
        Fixture(Line(1), next);
        const CliResult after =
            RunCli(StationWithSerials({dir_ + "/" + next}, {"--log", log_, "--boards", "1"}));
        EXPECT_EQ(after.exitCode, 0) << after.err;
        EXPECT_EQ(Log().back()["unit_serial"], c.cutOffSerial ? 2 : 1);
    }
}

// Kills the station outright, again and again, at moments chosen on what a fixture reports:
// most once a board's unit serial went out and before its record, some in a board's handshake;
// then starts it again with the same state file and log. No number may reach two chips, every
// chip that holds a number must have a record naming it (unknown ones included), no record may
// be lost, and the numbers logged run on without a hole. About 5 s.
TEST_F(UnitSerialsTest, KilledAgainAndAgainNoNumberReachesTwoChips) {
    constexpr int kRounds = 16;
    constexpr int kPorts = 3;
    constexpr int kSerialBlocks = kSerialAt / 128 + 1;  // blocks stored once it is out
    std::mt19937 random(20270104);
    std::vector<devsim::Simulator*> all;
    int kills = 0;
    for (int round = 0; round < kRounds; ++round) {
        std::vector<std::string> ports;
        std::vector<devsim::Simulator*> sims;
        for (int p = 0; p < kPorts; ++p) {
            devsim::Options line = Line(6, 20ms);
            line.reply_delay = 2ms;
            const std::string name = "r" + std::to_string(round) + "p" + std::to_string(p);
            sims.push_back(&Fixture(line, name));
            ports.push_back(dir_ + "/" + name);
        }
        CliProcess station(StationWithSerials(ports, {"--log", log_}), false);
        devsim::Simulator& chosen = *sims[random() % kPorts];
        const size_t board = random() % 3;  // the chosen fixture's first, second or third
        const int blocks =
            random() % 4 == 0 ? 0 : kSerialBlocks + 1 + random() % (39 - kSerialBlocks);
        ASSERT_TRUE(chosen.WaitUntil(
            [&](const devsim::Report& r) {
                if (r.boards.size() <= board || r.boards[board].download < 0)
                    return false;
                const devsim::Download& d =
                    r.downloads[static_cast<size_t>(r.boards[board].download)];
                return blocks == 0 ? d.frames.size() >= 3 : d.blocks_stored >= blocks;
            },
            20s))
            << "round " << round;
        station.Signal(SIGKILL);
        EXPECT_EQ(station.Wait(10s).exitCode, 128 + SIGKILL);
        ++kills;
        all.insert(all.end(), sims.begin(), sims.end());
    }
    // A last start logs what the last kill left under way, and flashes one board more.
    all.push_back(&Fixture(Line(1), "last"));
    const CliResult last =
        RunCli(StationWithSerials({dir_ + "/last"}, {"--log", log_, "--boards", "1"}));
    EXPECT_EQ(last.exitCode, 0) << last.err;
    Settled(*all.back(), 1);

    std::map<uint64_t, int> chips;  // number: the chips that hold it
    std::map<uint64_t, bool> completed;
    int boards = 0;
    for (devsim::Simulator* sim : all) {
        for (const devsim::Download& download : sim->Snapshot().downloads) {
            boards += download.Started() ? 1 : 0;
            if (const std::optional<uint64_t> number = ChipSerial(download)) {
                ++chips[*number];
                completed[*number] = download.completed;
            }
        }
    }
    std::vector<int> skipped;
    std::map<uint64_t, std::vector<json>> records;
    int unknown = 0;
    for (const json& line : JsonLines(ReadText(log_), &skipped)) {
        ASSERT_TRUE(line["unit_serial"].is_number()) << line;
        records[line["unit_serial"].get<uint64_t>()].push_back(line);
        unknown += line["outcome"] == "unknown" ? 1 : 0;
    }
    int duplicates = 0;
    for (const auto& [number, count] : chips) {
        duplicates += count > 1 ? 1 : 0;
        EXPECT_EQ(count, 1) << "unit serial " << number << " reached " << count << " chips";
        ASSERT_EQ(records.count(number), 1u) << "chip with " << number << " has no record";
        const std::string outcome = records[number].front()["outcome"];
        EXPECT_TRUE(outcome == "unknown" || outcome == (completed[number] ? "confirmed" : "failed"))
            << number << ": " << outcome;
    }
    uint64_t expected = 1;
    for (const auto& [number, lines] : records) {
        EXPECT_EQ(number, expected++) << "a hole in the numbers logged";
        EXPECT_EQ(lines.size(), 1u)
            << "unit serial " << number << " logged " << lines.size() << " times";
        if (lines.front()["outcome"] == "confirmed") {
            EXPECT_TRUE(chips.count(number) && completed[number]) << number;
        }
    }
    EXPECT_TRUE(skipped.empty()) << "a record cut short";
    EXPECT_GT(unknown, kRounds / 2) << "most kills left a number under way";
    EXPECT_EQ(ReadText(state_).find("\nreserved "), std::string::npos);
    std::printf(
        "kills %d, boards %d, numbers %zu (%d unknown), chips with a number %zu, "
        "duplicates %d\n",
        kills, boards, records.size(), unknown, chips.size(), duplicates);
}

// A full disk, for real (a tmpfs of four pages with none left): the number cannot be reserved,
// so the board fails before any of its data blocks goes out, the state is left as it was, and
// the station stops.
TEST_F(UnitSerialsTest, AFullDiskWhileReservingStopsTheStationBeforeTheBlocks) {
    const std::string mountPoint = dir_ + "/disk";
    ASSERT_EQ(mkdir(mountPoint.c_str(), 0700), 0);
    testsupport::PrivateTmpfs disk(mountPoint, 4 * 4096);
    if (!disk.Why().empty())
        GTEST_SKIP() << "no tmpfs of the test's own: " << disk.Why();
    const std::vector<std::string> serials = {"--unit-serial-at",
                                              "0x10",
                                              "--unit-serial-format",
                                              "u32le",
                                              "--unit-serial-overwrite",
                                              "--unit-serial-state",
                                              mountPoint + "/line.serials",
                                              "--log",
                                              log_,
                                              "--boards",
                                              "1"};
    Fixture(Line(1), "first");
    const CliResult first =
        clitest::RunCliUnder(disk.Wrapper(), Station({dir_ + "/first"}, serials));
    ASSERT_EQ(first.exitCode, 0) << first.err;
    const std::string before = ReadText(disk.Path("line.serials"));
    std::ofstream(disk.Path("filler")) << std::string(3 * 4096, 'x');

    devsim::Simulator& sim = Fixture(Line(1), "full");
    const CliResult full = clitest::RunCliUnder(disk.Wrapper(), Station({dir_ + "/full"}, serials));
    EXPECT_EQ(full.exitCode, 1) << full.err;
    const std::string fresh = mountPoint + "/line.serials.new";
    EXPECT_NE(full.err.find("cannot write " + fresh +
                            ": No space left on device; the station "
                            "stops: a unit serial must be on the disk before it goes out"),
              std::string::npos)
        << full.err;
    const devsim::Report report = sim.Snapshot();
    ASSERT_EQ(report.downloads.size(), 1u);
    EXPECT_EQ(report.downloads[0].blocks_stored, 0) << "no data block went out";
    EXPECT_TRUE(report.downloads[0].Started()) << "the handshake did";
    EXPECT_EQ(ReadText(disk.Path("line.serials")), before);
    const std::vector<json> lines = Log();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1]["outcome"], "failed");
    EXPECT_TRUE(lines[1]["unit_serial"].is_null());
    EXPECT_EQ(lines[1]["reason"].get<std::string>().rfind(
                  "no unit serial for this board: it could not be reserved: cannot write", 0),
              0u)
        << lines[1];
}

}  // namespace
