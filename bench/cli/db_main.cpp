// SPDX-License-Identifier: MIT
// korvane-db-bench: what the factory's database costs the line. A PostgreSQL server of the
// benchmark's own on this machine (the database tier's pg_server.sh, saving every commit as a
// factory's server does), and:
// - `korvane-cli station` against production lines simulated at 19200 baud, with and without
//   --db, run after run in turn: boards per hour with the database against boards per hour
//   without, on 1 port and many;
// - a backlog of 10,000 records in a log, sent by the station's own forwarder from its note on,
//   as after a day without the server: how long it takes to catch up;
// - records sent one at a time, each its own statement and commit, as a station at its line's
//   pace sends them: the server's time per record, from which docs/database.md works out how
//   many stations one server serves.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <random>
#include <string>

#include "bench/cli/program_run.h"
#include "bench/cli/station_bench_run.h"
#include "bench/machine_info.h"
#include "bench/stats.h"
#include "cli/database/Connection.h"
#include "cli/database/Forwarder.h"
#include "cli/database/RecordRow.h"
#include "cli/database/RecordStore.h"

namespace {

// Exit codes: 1 when the benchmark went through but a rate fell short, 2 for a wrong command line
// or a step that failed; 0 means the target was met.
constexpr int kExitMissed = 1;
constexpr int kExitFailed = 2;
constexpr double kRateTarget = 0.99;  // boards per hour with --db / without, at least

// The defaults are repeated by hand in kUsage, so a change here needs one there.
struct Options {
    int runs = 3;
    int boards = 5;
    std::vector<int> portCounts = {1, 16};
    int backlog = 10000;
    int single = 1000;
    std::string program;
};

const char kUsage[] =
    "usage: korvane-db-bench [--runs N] [--boards N] [--ports LIST] [--backlog N]\n"
    "                        [--single N] [--program PATH]\n"
    "  --runs N        runs of each port count, with and without --db (default 3)\n"
    "  --boards N      boards on each port in a run (default 5)\n"
    "  --ports LIST    port counts, comma-separated (default 1,16)\n"
    "  --backlog N     records in the log the forwarder catches up on (default 10000)\n"
    "  --single N      records sent one at a time (default 1000)\n"
    "  --program PATH  korvane-cli to measure (default: the one beside this program)\n";

// Reads the arguments as name and value pairs; a later pair overrides an earlier one. A name left
// without its value is caught by the parity test at the end: "--runs 5 --boards" makes argc 4, the
// loop stops after --runs, and 4 % 2 is 0.
bool Parse(int argc, char** argv, Options* options) {
    options->program = bench::BesideThisProgram("korvane-cli");
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string arg = argv[i];
        const std::string value = argv[i + 1];
        if (arg == "--runs")
            options->runs = std::atoi(value.c_str());
        else if (arg == "--boards")
            options->boards = std::atoi(value.c_str());
        else if (arg == "--ports")
            options->portCounts = bench::ParsePortCounts(value);
        else if (arg == "--backlog")
            options->backlog = std::atoi(value.c_str());
        else if (arg == "--single")
            options->single = std::atoi(value.c_str());
        else if (arg == "--program")
            options->program = value;
        else
            return false;
    }
    // argc counts the program's name, so whole pairs make it odd. atoi turns a word into 0, which
    // these bounds refuse. Boards must be at least 2, the other counts at least 1.
    return argc % 2 == 1 && options->runs > 0 && options->boards > 1 && options->backlog > 0 &&
           options->single > 0 && !options->portCounts.empty();
}

// The benchmark's server, removed at the end.
class Server {
public:
    // Makes a folder under /tmp, has the script start a server there and builds the connection
    // string from the files the script leaves. state_ is set before the script runs, so the
    // destructor cleans up after a failed start too.
    bool Start(std::string* error) {
        // A writable array, since mkdtemp puts the real name in place of the X's.
        char pattern[] = "/tmp/korvane-db-bench-XXXXXX";
        if (!mkdtemp(pattern)) {
            *error = "no folder for the server";
            return false;
        }
        state_ = std::string(pattern) + "/server";
        if (!Script("start", " durable")) {
            *error = "the server did not start (pg_server.sh)";
            return false;
        }
        std::ifstream home(state_ + "/home"), port(state_ + "/port");
        std::string homePath, portNumber;
        std::getline(home, homePath);
        std::getline(port, portNumber);
        conninfo_ = "host=" + homePath + " port=" + portNumber + " user=korvane dbname=postgres";
        return true;
    }
    // An empty state_ means no folder was made. The script goes first, because rmdir removes an
    // empty folder only; cutting the path at its last slash gives the folder that mkdtemp made.
    ~Server() {
        if (state_.empty())
            return;
        Script("remove", "");
        rmdir(state_.substr(0, state_.rfind('/')).c_str());
    }
    const std::string& Conninfo() const { return conninfo_; }

private:
    // Builds a line such as: bash 'SCRIPT' start 'STATE' durable >&2. The script's output goes to
    // stderr, so stdout carries the results alone. Anything but exit status 0 counts as failure.
    bool Script(const char* action, const char* more) const {
        const std::string command = std::string("bash '") + KORVANE_PG_SERVER_SCRIPT + "' " +
                                    action + " '" + state_ + "'" + more + " >&2";
        return std::system(command.c_str()) == 0;
    }
    std::string state_;
    std::string conninfo_;
};

bool Exec(const std::string& conninfo, const std::string& sql, std::string* error) {
    std::unique_ptr<cli::Connection> connection = cli::Connection::Open(conninfo, error);
    return connection && connection->Run(sql, error);
}

// Gives -1 when the connection or the query fails, a value no real count can have, so
// MeasureBacklog's comparison fails on it.
long CountRows(const std::string& conninfo) {
    std::string error;
    std::unique_ptr<cli::Connection> connection = cli::Connection::Open(conninfo, &error);
    cli::SqlResult result;
    if (!connection ||
        !connection->Run("SELECT count(*) FROM korvane_records", {}, &result, &error))
        return -1;
    return std::stol(result.rows.at(0).at(0).value_or("-1"));
}

// Builds a version 4 UUID: the 4 and the top two bits of the fourth group are fixed, the other 122
// bits are random. If the top 16 bits of b are 0xFFFF, the mask leaves 0x3FFF and the group reads
// bfff.
std::string RandomUuid(std::mt19937_64& random) {
    char text[40];
    const uint64_t a = random(), b = random();
    std::snprintf(text, sizeof text, "%08x-%04x-4%03x-%04x-%012llx", static_cast<unsigned>(a >> 32),
                  static_cast<unsigned>(a >> 16 & 0xFFFF), static_cast<unsigned>(a & 0xFFF),
                  static_cast<unsigned>(0x8000 | (b >> 48 & 0x3FFF)),
                  static_cast<unsigned long long>(b & 0xFFFFFFFFFFFFULL));
    return text;
}

// A line as a station of this release writes it.
std::string RecordLine(std::mt19937_64& random, int board) {
    // Board number, serial and record id vary from line to line; board 1 gets serial 100001. The
    // rest is constant text.
    return "{\"time\":\"2027-01-04T09:15:02.318Z\",\"port\":\"usb:0403:6001:FX2\",\"device\":"
           "\"/dev/pts/21\",\"adapter\":\"FX2\",\"board\":" +
           std::to_string(board) +
           ",\"outcome\":\"confirmed\",\"blocks_confirmed\":40,\"seconds\":3.31,\"reason\":null,"
           "\"image\":\"build/fw.hex\",\"image_sha256\":"
           "\"9b1c3e5f7a9b1c3e5f7a9b1c3e5f7a9b1c3e5f7a9b1c3e5f7a9b1c3e5f7a9b1c\",\"record_id\":\"" +
           RandomUuid(random) +
           "\",\"order\":\"1234\",\"operator\":\"Li Ming\",\"station\":\"line-3\","
           "\"korvane_version\":\"1.0.0.1\",\"unit_serial\":" +
           std::to_string(100000 + board) +
           ",\"firmware_sha256\":"
           "\"1c3e5f7a9b1c3e5f7a9b1c3e5f7a9b1c3e5f7a9b1c3e5f7a9b1c3e5f7a9b1c3e\"}";
}

// Prints the median with the range of the runs and returns the median, from which callers derive
// further figures. The sample must not be empty; Parse ensures at least one run.
double Line(const std::string& what, const std::vector<double>& sample, const char* unit) {
    const double value = bench::Median(sample);
    std::printf("%-58s %10.3f %-4s (runs %.3f to %.3f)\n", what.c_str(), value, unit,
                bench::Minimum(sample), bench::Maximum(sample));
    return value;
}

// Boards per hour with --db against without, runs alternating; false when a run failed.
bool MeasureLine(const Options& options, const std::string& imagePath, const std::string& conninfo,
                 bool* met) {
    const devsim::Bytes image = bench::BenchImage();
    const bench::Processors processors = bench::KeepSimulationApart();
    bench::LinuxLauncher launcher(options.program);
    for (int ports : options.portCounts) {
        std::vector<double> without, with, ratio, cpuWithout, cpuWith;
        for (int run = 0; run < options.runs; ++run) {
            // Made anew for each pair of runs, so the plain run does not inherit the --db
            // arguments added for the pair before.
            bench::StationLine line;
            line.ports = ports;
            line.boards = options.boards;
            line.processors = &processors;
            // Counted before both runs, so the difference checked below would also show rows
            // written by the run without --db. With 16 ports and 5 boards it must be 80.
            const long before = CountRows(conninfo);
            const bench::StationRun plain = bench::RunStationOnce(launcher, imagePath, image, line);
            line.more = {"--db", conninfo};
            const bench::StationRun stored =
                bench::RunStationOnce(launcher, imagePath, image, line);
            if (!plain.failure.empty() || !stored.failure.empty()) {
                std::cerr << "korvane-db-bench: " << plain.failure << stored.failure << "\n";
                return false;
            }
            if (CountRows(conninfo) - before != ports * options.boards) {
                std::cerr << "korvane-db-bench: the database holds " << CountRows(conninfo) - before
                          << " new rows, not " << ports * options.boards << "\n";
                return false;
            }
            // 3600000 is the milliseconds in an hour: a median period of 4000 ms gives 900 boards
            // per hour.
            without.push_back(3600000 / bench::Median(plain.periodsMs));
            with.push_back(3600000 / bench::Median(stored.periodsMs));
            // Taken within each pair of neighbouring runs, so slow drift of the machine affects
            // both sides alike; the verdict uses the median of these ratios, not the ratio of the
            // medians.
            ratio.push_back(with.back() / without.back());
            cpuWithout.push_back(plain.cpuMs / plain.boards);
            cpuWith.push_back(stored.cpuMs / stored.boards);
            std::cerr << ports << " ports, run " << run + 1 << ": " << without.back() << " and "
                      << with.back() << " boards per hour a port\n";
        }
        const std::string heading = std::to_string(ports) + (ports == 1 ? " port: " : " ports: ");
        Line(heading + "boards per hour a port, without --db", without, "");
        Line(heading + "boards per hour a port, with --db", with, "");
        Line(heading + "CPU time per board, without --db", cpuWithout, "ms");
        Line(heading + "CPU time per board, with --db", cpuWith, "ms");
        const double value = Line(heading + "with --db / without", ratio, "");
        // A missed target does not stop the benchmark: it clears met, which a later port count
        // cannot set again, and the function still returns true.
        const bool ok = value >= kRateTarget;
        std::printf("%-58s target >= %.2f: %s\n", "", kRateTarget, ok ? "met" : "MISSED");
        *met &= ok;
    }
    return true;
}

// The station's forwarder on a log of `count` unsent records, from its start to the last one
// stored; false when it left any.
bool MeasureBacklog(const Options& options, const std::string& imagePath,
                    const std::string& conninfo) {
    std::mt19937_64 random(7);
    const std::string log = imagePath + ".backlog";
    {
        // The inner block closes the file, so its contents are written out before a forwarder
        // reads it.
        std::ofstream out(log);
        for (int i = 0; i < options.backlog; ++i)
            out << RecordLine(random, i + 1) << "\n";
    }
    std::vector<double> seconds;
    for (int run = 0; run < options.runs; ++run) {
        std::string error;
        // Each run begins with an empty table and without the note of what was sent, so the
        // forwarder has the whole log ahead of it.
        Exec(conninfo, "TRUNCATE korvane_records", &error);
        std::remove((log + ".sent").c_str());
        const auto start = std::chrono::steady_clock::now();
        cli::Forwarder forwarder(conninfo, log, nullptr);
        // One call announces the whole log, and Drain gets a deadline ten minutes after the start.
        // The clock is read after Stop, so its time counts too.
        forwarder.LogGrew();
        forwarder.Drain(start + std::chrono::minutes(10));
        const long unsent = forwarder.Stop();
        seconds.push_back(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (unsent != 0 || CountRows(conninfo) != options.backlog) {
            std::cerr << "korvane-db-bench: the backlog left " << unsent << " unsent, "
                      << CountRows(conninfo) << " rows\n";
            return false;
        }
    }
    std::remove(log.c_str());
    std::remove((log + ".sent").c_str());
    const double median = Line(
        "a backlog of " + std::to_string(options.backlog) + " records caught up in", seconds, "s");
    // 10000 records in a median of 2.5 s would print 4000.
    std::printf("%-58s %10.0f\n", "  records per second", options.backlog / median);
    return true;
}

// One record a statement and a commit, as the line's pace sends them.
bool MeasureSingle(const Options& options, const std::string& conninfo) {
    // Seeded unlike the backlog's generator, whose rows are still in the table, and kept across
    // the runs, so that the record ids do not repeat.
    std::mt19937_64 random(11);
    std::vector<double> perRecordMs;
    for (int run = 0; run < options.runs; ++run) {
        std::string error;
        // Opened before the clock starts, so connecting is not part of the time per record;
        // building and parsing the line is.
        std::unique_ptr<cli::Connection> connection = cli::Connection::Open(conninfo, &error);
        if (!connection) {
            std::cerr << "korvane-db-bench: " << error << "\n";
            return false;
        }
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < options.single; ++i) {
            cli::SqlRow values;
            long added = 0;
            if (!cli::RecordValues(RecordLine(random, i), &values, &error) ||
                !cli::StoreRecords(*connection, {values}, &added, &error)) {
                std::cerr << "korvane-db-bench: " << error << "\n";
                return false;
            }
        }
        perRecordMs.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count() /
            options.single);
    }
    Line("one record a statement and commit, each", perRecordMs, "ms");
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!Parse(argc, argv, &options)) {
        std::cerr << kUsage;
        return kExitFailed;
    }
    // Declared ahead of the measurements, so its destructor removes the server on each return path
    // below.
    Server server;
    std::string error;
    // db init runs only after the server has started, since || stops at the first true side. An
    // empty error therefore means that db init is what failed.
    if (!server.Start(&error) ||
        bench::RunProgram({options.program, "db", "init", "--db", server.Conninfo()}, true)
            .failure.size()) {
        std::cerr << "korvane-db-bench: " << (error.empty() ? "db init failed" : error) << "\n";
        return kExitFailed;
    }
    std::printf(
        "korvane-cli and the factory's database (PostgreSQL on this machine, every commit "
        "saved), paced at 19200 baud, %d boards a port, %d runs (medians)\n",
        options.boards, options.runs);
    std::printf("machine: %s\n", bench::DescribeMachine().c_str());
    bool met = true;
    return bench::WithBenchImage("korvane-db-bench", kExitFailed, [&](const std::string& image) {
        // The first failure ends the sequence. MeasureLine compares row counts before and after,
        // MeasureBacklog empties the table itself and MeasureSingle adds to what is there, so none
        // relies on finding the table empty.
        if (!MeasureLine(options, image, server.Conninfo(), &met) ||
            !MeasureBacklog(options, image, server.Conninfo()) ||
            !MeasureSingle(options, server.Conninfo()))
            return kExitFailed;
        return met ? 0 : kExitMissed;
    });
}
