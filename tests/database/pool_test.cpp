// SPDX-License-Identifier: MIT
// Unit serial pools under load: many clients leasing from one pool at once with korvane-cli's
// own lease and return transactions, their connections cut at random moments, some never
// giving back: no number is ever given to two of them.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <atomic>
#include <mutex>
#include <random>
#include <set>
#include <thread>

#include "cli/database/Connection.h"
#include "cli/database/SerialPool.h"
#include "tests/cli/cli_process.h"
#include "tests/database/test_server.h"

namespace {

using namespace std::chrono_literals;

class PoolTest : public dbtest::DatabaseCase {
protected:
    void SetUp() override {
        DatabaseCase::SetUp();
        ASSERT_EQ(clitest::RunCli({"db", "pool", "line", "--from", "1", "--to", "1000000",
                                   "--format", "u32le", "--db", db_.admin})
                      .exitCode,
                  0);
    }
};

// One station's life: leases, uses part of each lease, gives back the rest (or, as a station
// killed would, never does), its connection cut under it now and then.
void Lease(const std::string& conninfo, int station, bool givesBack, std::vector<int64_t>* used,
           long* failures) {
    std::mt19937 random(static_cast<unsigned>(station));
    std::unique_ptr<cli::Connection> connection;
    for (int round = 0; round < 30; ++round) {
        std::string error;
        if (!connection && !(connection = cli::Connection::Open(conninfo, &error))) {
            ++*failures;
            continue;
        }
        std::optional<cli::SerialLease> lease;
        const int64_t count = 1 + static_cast<int64_t>(random() % 40);
        if (!cli::LeaseSerials(*connection, "line", count, "s" + std::to_string(station), &lease,
                               &error)) {
            ++*failures;  // cut: the lease may or may not have been taken, never used
            connection.reset();
            continue;
        }
        ASSERT_TRUE(lease.has_value());
        const int64_t take =
            static_cast<int64_t>(random() % static_cast<unsigned>(lease->last - lease->first + 2));
        for (int64_t n = lease->first; n < lease->first + take; ++n)
            used->push_back(n);
        int64_t returned = 0;
        if (givesBack &&
            !cli::ReturnSerials(*connection, lease->id, lease->first + take, &returned, &error)) {
            ++*failures;  // not given back: those numbers are lost to the pool, never doubled
            connection.reset();
        }
    }
}

TEST_F(PoolTest, StationsLeasingAtOnceWithCutsNeverShareANumber) {
    constexpr int kStations = 6;
    std::vector<std::vector<int64_t>> used(kStations);
    std::vector<long> failures(kStations, 0);
    std::atomic<bool> done{false};
    std::thread cutter([&] {
        while (!done) {
            std::string error;
            dbtest::Query(db_.admin,
                          "SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname "
                          "= current_database() AND pid <> pg_backend_pid() AND random() < 0.3",
                          &error);
            std::this_thread::sleep_for(20ms);  // a pace of faults, not a wait for a state
        }
    });
    std::vector<std::thread> stations;
    for (int s = 0; s < kStations; ++s)
        stations.emplace_back(Lease, db_.admin, s, s % 3 != 0, &used[s], &failures[s]);
    for (std::thread& station : stations)
        station.join();
    done = true;
    cutter.join();

    std::set<int64_t> seen;
    size_t total = 0;
    long cut = 0;
    for (int s = 0; s < kStations; ++s) {
        total += used[s].size();
        cut += failures[s];
        for (int64_t n : used[s])
            EXPECT_TRUE(seen.insert(n).second) << "unit serial " << n << " given twice";
    }
    EXPECT_GT(total, 100u);
    EXPECT_GT(cut, 0);
    // On the server: no two leases share a number they did not give back.
    EXPECT_EQ(dbtest::Query(db_.admin,
                            "SELECT count(*) FROM korvane_serial_leases a JOIN "
                            "korvane_serial_leases b ON a.lease_id < b.lease_id AND a.first_serial "
                            "<= coalesce(b.returned_from - 1, b.last_serial) AND b.first_serial <= "
                            "coalesce(a.returned_from - 1, a.last_serial)")[0][0],
              "0");
    std::cout << kStations << " stations, " << total << " numbers used, " << cut
              << " leases or returns cut, duplicates: none\n";
}

}  // namespace
