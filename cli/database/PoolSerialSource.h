// SPDX-License-Identifier: MIT
// Unit serials leased from a pool in the factory's database (--unit-serial-pool), kept in the
// station's own state file as one range `pool:NAME` a lease, with the numbers under way and
// given back as for a range of the station's own. A first lease is taken at the start when the
// file holds few numbers; the next one on a thread of its own once few remain (a quarter of a
// lease, and never fewer than the ports, which may all wait for one at once), so that the line
// never waits on the server. A station whose server is down goes on with what it holds and
// takes no further board only once that is used up. A lease's answer that never reached the
// state file (a crash just after it) leaves its numbers unused: none is ever given twice.
//
// At a clean end the unused end of every lease goes back to the pool: written off in the state
// file first, then given back on the server, so that a crash between loses numbers rather than
// giving any twice. Numbers given back by boards one at a time stay with the station's file.
#ifndef KORVANE_CLI_DATABASE_POOLSERIALSOURCE_H
#define KORVANE_CLI_DATABASE_POOLSERIALSOURCE_H

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "cli/database/Connection.h"
#include "cli/database/SerialPool.h"
#include "cli/serials/StateFileCalls.h"
#include "cli/serials/UnitSerialSource.h"

namespace cli {

struct PoolSerialSetup {
    std::string conninfo;
    std::string pool;
    std::string state;        // the state file
    int64_t leaseSize = 100;  // at least `ports`
    std::string station;      // who leases, for the pool's record
    int64_t ports = 1;        // boards that may wait for a number at once
};

// The pool's format, as --unit-serial-format spells it; false with `error` (no such pool, the
// server cannot be reached).
bool LookUpPoolFormat(const std::string& conninfo, const std::string& pool, std::string* format,
                      std::string* error);

class PoolSerialSource : public UnitSerialSource {
public:
    // Locks and reads the state file (made when missing) and leases a first block when the file
    // holds no number left. Null with `error`.
    static std::unique_ptr<PoolSerialSource> Open(const PoolSerialSetup& setup, std::string* error);
    ~PoolSerialSource() override;
    PoolSerialSource(const PoolSerialSource&) = delete;
    PoolSerialSource& operator=(const PoolSerialSource&) = delete;

    SerialTake ReserveNext(const RecordFor& record, uint64_t* number, std::string* error) override;
    bool MarkLogged(uint64_t number, std::string* error) override;
    bool GiveBack(uint64_t number, std::string* error) override;
    // The numbers held, and those of a lease under way or answered: a board may start on them,
    // and waits for the answer should it come to need one (ReserveNext).
    uint64_t Remaining() const override;
    std::optional<uint64_t> Next() const override;
    std::vector<ReservedSerial> Unlogged() const override { return unlogged_; }

    // The unused ends of the leases back to the pool.
    std::string EndInOrder() override;

private:
    PoolSerialSource(PoolSerialSetup setup, StateLock lock, UnitSerialState state,
                     std::unique_ptr<Connection> connection);
    bool Save(UnitSerialState changed, std::string* error);
    bool AddLease(const SerialLease& lease, std::string* error);
    void TakeArrived(std::unique_lock<std::mutex>& lock);
    void AskForMore();
    uint64_t LowWater() const;
    void Lease();

    PoolSerialSetup setup_;
    StateLock lock_;
    UnitSerialState state_;
    std::vector<ReservedSerial> unlogged_;
    std::unique_ptr<Connection> connection_;  // under mutex_ while a lease is asked for

    mutable std::mutex mutex_;
    std::condition_variable answered_;
    bool asking_ = false;
    std::vector<SerialLease> arrived_;
    bool told_ = false;  // that a lease could not be had
    std::string leaseProblem_;
    std::thread leaser_;
};

}  // namespace cli

#endif
