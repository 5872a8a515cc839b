// SPDX-License-Identifier: MIT
// `korvane-cli station --db` as a process of its own, under the stations' role, against
// simulated production lines and a real server, with the faults a factory has: the server
// stopped and started, killed, its connections cut, a wrong password, the station killed
// between sending and noting. Each ends with the database holding exactly one row per line of
// the log: none lost, none doubled.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include <atomic>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

#include "tests/cli/cli_process.h"
#include "tests/database/test_server.h"
#include "tools/devsim/simulator.h"

namespace {

using namespace std::chrono_literals;
using clitest::CliProcess;
using clitest::CliResult;
using dbtest::Query;

devsim::Bytes ImageBytes() {
    devsim::Bytes bytes(2000);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(i * 7 + 3);
    return bytes;
}

class StationDatabaseTest : public dbtest::DatabaseCase {
protected:
    void SetUp() override {
        DatabaseCase::SetUp();
        image_ = dir_ + "/fw.bin";
        const devsim::Bytes bytes = ImageBytes();
        std::ofstream(image_, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<long>(bytes.size()));
        log_ = dir_ + "/station.log";
    }

    void TearDown() override {
        for (auto& sim : sims_)
            sim->Stop();
        DatabaseCase::TearDown();
    }

    // A fixture of `boards` boards on a new pty; its path.
    std::string Fixture(int boards, std::chrono::milliseconds gap = 40ms) {
        devsim::Options options;
        options.boards = boards;
        options.gap = gap;
        options.link = dir_ + "/line" + std::to_string(sims_.size());
        options.expected_image = ImageBytes();
        sims_.push_back(std::make_unique<devsim::Simulator>(std::move(options)));
        std::string error;
        EXPECT_TRUE(sims_.back()->Start(&error)) << error;
        return dir_ + "/line" + std::to_string(sims_.size() - 1);
    }

    std::vector<std::string> Station(const std::string& port, int boards,
                                     std::vector<std::string> more = {}) {
        std::vector<std::string> args = {
            "station", image_, "-p",   port,       "--boards", std::to_string(boards),
            "--log",   log_,   "--db", db_.station};
        args.insert(args.end(), more.begin(), more.end());
        return args;
    }
    std::vector<std::string> Wrapper() const { return dbtest::WithPasswordFile(db_.passwordFile); }

    CliResult Run(const std::vector<std::string>& args) {
        return clitest::RunCliUnder(Wrapper(), args);
    }

    std::vector<std::string> LogLines() const {
        std::ifstream in(log_);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }
    size_t LogCount() const { return LogLines().size(); }
    long Rows() {
        std::string error;
        const dbtest::Rows rows = Query(db_.admin, "SELECT count(*) FROM korvane_records", &error);
        return rows.empty() ? -1 : std::stol(rows[0][0]);
    }

    // Exactly one row per line, each the line itself.
    void ExpectOneRowPerLine() {
        const std::vector<std::string> lines = LogLines();
        EXPECT_EQ(Rows(), static_cast<long>(lines.size()));
        for (const std::string& line : lines) {
            std::string quoted;
            for (char c : line)
                quoted += c == '\'' ? std::string("''") : std::string(1, c);
            EXPECT_EQ(Query(db_.admin, "SELECT count(*) FROM korvane_records WHERE line = '" +
                                           quoted + "'::jsonb")[0][0],
                      "1")
                << line;
        }
    }

    bool WaitForLines(size_t count, std::chrono::milliseconds timeout = 30s) {
        return clitest::WaitFor([&] { return LogCount() >= count; }, timeout);
    }

    std::string image_;
    std::string log_;
    std::vector<std::unique_ptr<devsim::Simulator>> sims_;
};

TEST_F(StationDatabaseTest, EveryRecordReachesTheDatabaseOnceAsLogged) {
    const CliResult result = Run(Station(Fixture(6), 6));
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(LogCount(), 6u);
    ExpectOneRowPerLine();
    EXPECT_EQ(Query(db_.admin,
                    "SELECT count(*) FROM korvane_records WHERE outcome = "
                    "'confirmed' AND blocks_confirmed = 40 AND board BETWEEN 1 AND 6")[0][0],
              "6");
}

// The server stopped in the middle of the run and started again, then killed and started
// again: the line goes on, the records wait, then all arrive.
class PrivateServerTest : public StationDatabaseTest {
protected:
    dbtest::TestServer& Server() override {
        if (!own_)
            own_ = dbtest::TestServer::Private();
        return *own_;
    }
    std::unique_ptr<dbtest::TestServer> own_;
};

TEST_F(PrivateServerTest, TheServerStoppedOrKilledMidRunLosesNothing) {
    dbtest::TestServer* server = own_.get();
    CliProcess station(Station(Fixture(36), 36, {"--db-drain", "30"}), false, Wrapper());
    struct Fault {
        const char* name;
        bool (dbtest::TestServer::*act)();
    };
    const Fault faults[] = {{"stop", &dbtest::TestServer::Stop},
                            {"kill", &dbtest::TestServer::Kill}};
    size_t at = 4;
    for (const Fault& fault : faults) {
        ASSERT_TRUE(WaitForLines(at)) << station.OutputSoFar();
        ASSERT_TRUE(clitest::WaitFor([&] { return Rows() >= 1; }, 10s));
        ASSERT_TRUE(((*server).*fault.act)()) << fault.name;
        ASSERT_TRUE(WaitForLines(at + 8)) << station.OutputSoFar();
        ASSERT_TRUE(server->Start()) << fault.name;
        at += 14;
    }
    const CliResult result = station.Wait(90s);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_NE(result.err.find("the database answers again"), std::string::npos) << result.err;
    EXPECT_EQ(LogCount(), 36u);
    ExpectOneRowPerLine();
}

// The network drops the station's connection again and again (pg_terminate_backend).
TEST_F(StationDatabaseTest, ConnectionsCutMidRunLoseNothing) {
    std::atomic<bool> done{false};
    long cuts = 0;
    std::thread cutter([&] {
        while (!done) {
            std::string error;
            const dbtest::Rows rows = Query(
                db_.admin,
                "SELECT count(pg_terminate_backend(pid)) FROM pg_stat_activity WHERE datname = "
                "current_database() AND pid <> pg_backend_pid()",
                &error);
            if (!rows.empty())
                cuts += std::stol(rows[0][0]);
            std::this_thread::sleep_for(150ms);  // a pace of faults, not a wait for a state
        }
    });
    const CliResult result = Run(Station(Fixture(24), 24, {"--db-drain", "30"}));
    done = true;
    cutter.join();
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_GT(cuts, 0);
    ExpectOneRowPerLine();
}

// Killed after the server took records and before the note says so: the next run sends them
// again, and the server keeps each once. Then killed at moments of a run of its own, again and
// again, each time started anew on the same log.
TEST_F(StationDatabaseTest, AStationKilledBetweenSendingAndNotingDoublesNothing) {
    ASSERT_EQ(Run(Station(Fixture(5), 5)).exitCode, 0);
    const std::string note = log_ + ".sent";
    std::stringstream noted;
    noted << std::ifstream(note).rdbuf();
    ASSERT_NE(noted.str().find("\"log_bytes_sent\":"), std::string::npos) << noted.str();
    // As the note stood before the last batch went: nothing of this log sent.
    std::string before = noted.str();
    before.replace(before.find("\"log_bytes_sent\":") + 17, std::string::npos, "0}\n");
    std::ofstream(note) << before;
    for (int kill = 0; kill < 4; ++kill) {
        CliProcess station(Station(Fixture(50), 50), false, Wrapper());
        const size_t lines = LogCount();
        ASSERT_TRUE(WaitForLines(lines + 2 + kill)) << station.OutputSoFar();
        station.Signal(SIGKILL);
        EXPECT_EQ(station.Wait(10s).exitCode, 128 + SIGKILL);
    }
    const CliResult last = Run(Station(Fixture(2), 2));
    EXPECT_EQ(last.exitCode, 0) << last.err;
    ExpectOneRowPerLine();
}

// A wrong password: a clear word at the start and no line; with --db-optional the line runs,
// the records wait and the end says how to send them; the next run sends them first.
TEST_F(StationDatabaseTest, AWrongPasswordStopsTheLineUnlessTheDatabaseIsOptional) {
    std::ofstream(db_.passwordFile) << "127.0.0.1:" << dbtest::TestServer::Shared().Port()
                                    << ":*:" << db_.stationUser << ":not-the-password\n";
    const std::string port = Fixture(3);
    const CliResult refused = Run(Station(port, 3));
    EXPECT_EQ(refused.exitCode, 8);
    for (const std::string& part : std::vector<std::string>{
             "the database of --db cannot be used: connection to server at \"127.0.0.1\"",
             "password authentication failed for user \"" + db_.stationUser + "\"",
             "; the line does not start without it (--db-optional lets it run"}) {
        EXPECT_NE(refused.err.find(part), std::string::npos) << refused.err;
    }
    EXPECT_EQ(sims_.back()->Snapshot().FrameCount(), 0u);
    EXPECT_EQ(LogCount(), 0u);

    const CliResult optional = Run(Station(port, 3, {"--db-optional", "--db-drain", "0.5"}));
    EXPECT_EQ(optional.exitCode, 8) << optional.err;
    EXPECT_NE(optional.err.find("3 waiting for the database"), std::string::npos) << optional.err;
    EXPECT_NE(optional.err.find("3 records of " + log_ + " are not in the database yet"),
              std::string::npos)
        << optional.err;
    EXPECT_EQ(Rows(), 0);

    std::ofstream(db_.passwordFile) << "127.0.0.1:" << dbtest::TestServer::Shared().Port()
                                    << ":*:" << db_.stationUser << ":line-7-secret\n";
    const CliResult next = Run(Station(Fixture(2), 2));
    EXPECT_EQ(next.exitCode, 0) << next.err;
    EXPECT_EQ(LogCount(), 5u);
    ExpectOneRowPerLine();
}

}  // namespace
