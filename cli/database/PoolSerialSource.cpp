// SPDX-License-Identifier: MIT
#include "cli/database/PoolSerialSource.h"

#include <algorithm>

namespace cli {
namespace {

// Hands out unit serial numbers leased from a database pool and keeps the state file in step with
// what was given. Changes are made on a copy of the state, which Save writes to disk before it
// replaces state_. Leasing runs on a second thread: AskForMore starts Lease, which leaves its
// answer in arrived_, and ReserveNext moves that answer into the state through TakeArrived. mutex_
// guards the handover between the two threads. EndInOrder waits for the leasing thread, writes the
// leftover numbers off and then returns them to the pool.
std::string SourceOf(const std::string& pool) {
    return "pool:" + pool;
}

// A lease's worth of numbers, in as many leases as the pool's ranges take (what was given back
// comes in pieces); fewer when the pool has fewer left. False with `error` when the server
// failed before any came.
bool LeaseFull(Connection& connection, const PoolSerialSetup& setup,
               std::vector<SerialLease>* leases, std::string* error) {
    int64_t wanted = setup.leaseSize;
    while (wanted > 0) {
        std::optional<SerialLease> lease;
        // A failure after some leases came still counts as success: the server has already booked
        // those numbers to this station, and dropping them would waste them.
        if (!LeaseSerials(connection, setup.pool, wanted, setup.station, &lease, error))
            return !leases->empty();
        if (!lease)
            return true;
        // Both ends of a lease belong to it: with 100 wanted, a first answer of 40 to 69 is 30
        // numbers and leaves 70 to ask for.
        wanted -= lease->last - lease->first + 1;
        leases->push_back(*lease);
    }
    return true;
}

}  // namespace

bool LookUpPoolFormat(const std::string& conninfo, const std::string& pool, std::string* format,
                      std::string* error) {
    std::unique_ptr<Connection> connection = Connection::Open(conninfo, error);
    if (!connection)
        return false;
    SqlResult result;
    if (!connection->Run("SELECT korvane_serial_pool_format($1)", {pool}, &result, error))
        return false;
    if (result.rows.empty() || !result.rows[0][0]) {
        *error = "there is no unit serial pool named " + pool;
        return false;
    }
    *format = *result.rows[0][0];
    return true;
}

std::unique_ptr<PoolSerialSource> PoolSerialSource::Open(const PoolSerialSetup& setup,
                                                         std::string* error) {
    std::unique_ptr<Connection> connection = Connection::Open(setup.conninfo, error);
    if (!connection)
        return nullptr;
    bool busy = false;
    // The lock is taken before the file is read, so that no second station can reserve from the
    // same state in between.
    const StateLock lock = TakeStateLock(setup.state + ".lock", &busy, error);
    if (lock == -1) {
        if (busy)
            *error = "another station uses the unit serial state " + setup.state + " (its lock " +
                     setup.state + ".lock is held)";
        return nullptr;
    }
    std::string text;
    bool missing = false;
    UnitSerialState state;
    std::string why;
    // A missing file is no error: the state stays empty and the first lease below fills it. Any
    // other read failure stops the start.
    if (!ReadStateFile(setup.state, &text, &missing, &why) && !missing) {
        *error = why;
        ReleaseStateLock(lock);
        return nullptr;
    }
    if (!missing && !ParseUnitSerialState(text, &state, &why)) {
        *error = "the unit serial state " + setup.state + " cannot be read: " + why;
        ReleaseStateLock(lock);
        return nullptr;
    }
    for (const SerialRange& range : state.ranges) {
        if (range.source != SourceOf(setup.pool)) {
            *error = "the unit serial state " + setup.state + " keeps numbers of " + range.source +
                     ", not of the pool " + setup.pool;
            ReleaseStateLock(lock);
            return nullptr;
        }
    }
    // The source owns the lock from here on, so the early returns below leave the release to its
    // destructor.
    std::unique_ptr<PoolSerialSource> source(
        new PoolSerialSource(setup, lock, std::move(state), std::move(connection)));
    if (source->state_.Remaining() <= source->LowWater()) {
        std::vector<SerialLease> leases;
        if (!LeaseFull(*source->connection_, setup, &leases, error))
            return nullptr;
        for (const SerialLease& lease : leases) {
            if (!source->AddLease(lease, error))
                return nullptr;
        }
    }
    return source;
}

// unlogged_ keeps the numbers that were reserved when the station started. It is copied from
// state_, so state_ has to stay declared before it.
PoolSerialSource::PoolSerialSource(PoolSerialSetup setup, StateLock lock, UnitSerialState state,
                                   std::unique_ptr<Connection> connection)
    : setup_(std::move(setup)),
      lock_(lock),
      state_(std::move(state)),
      unlogged_(state_.reserved),
      connection_(std::move(connection)) {}

PoolSerialSource::~PoolSerialSource() {
    if (leaser_.joinable())
        leaser_.join();  // a lease under way is one statement, bounded by the connect timeout
    ReleaseStateLock(lock_);
}

// The disk comes first: when the write fails, state_ is unchanged and the caller's copy is simply
// dropped.
bool PoolSerialSource::Save(UnitSerialState changed, std::string* error) {
    if (!ReplaceStateFile(setup_.state, FormatUnitSerialState(changed), error))
        return false;
    state_ = std::move(changed);
    return true;
}

bool PoolSerialSource::AddLease(const SerialLease& lease, std::string* error) {
    UnitSerialState changed = state_;
    // A used-up lease is of no further use once a later one is there.
    changed.ranges.erase(std::remove_if(changed.ranges.begin(), changed.ranges.end(),
                                        [](const SerialRange& r) { return r.Remaining() == 0; }),
                         changed.ranges.end());
    changed.ranges.push_back({SourceOf(setup_.pool), static_cast<uint64_t>(lease.first),
                              static_cast<uint64_t>(lease.last),
                              static_cast<uint64_t>(lease.first)});
    return Save(std::move(changed), error);
}

// An answered lease into the state; its numbers are the station's once on the disk.
void PoolSerialSource::TakeArrived(std::unique_lock<std::mutex>& lock) {
    std::vector<SerialLease> arrived;
    // The answer is swapped out so that the file is written without holding mutex_. The caller's
    // lock is held again on return.
    arrived.swap(arrived_);
    lock.unlock();
    std::string error;
    for (const SerialLease& lease : arrived) {
        if (!AddLease(lease, &error))
            leaseProblem_ = error;  // its numbers stay unused, never given twice
    }
    lock.lock();
}

// The next number, asking for a lease once few are left; with none left, the answer to the
// lease under way (or a new one) is waited for, since the station could take no board anyway.
SerialTake PoolSerialSource::ReserveNext(const RecordFor& record, uint64_t* number,
                                         std::string* error) {
    std::unique_lock<std::mutex> lock(mutex_);
    TakeArrived(lock);
    if (state_.Remaining() == 0 && state_.returned.empty()) {
        // AskForMore takes mutex_ itself, and one thread cannot lock a std::mutex twice. It starts
        // nothing when a lease is already under way, and the wait then covers that one.
        lock.unlock();
        AskForMore();
        lock.lock();
        answered_.wait(lock, [this] { return !asking_; });
        TakeArrived(lock);
    }
    lock.unlock();
    UnitSerialState changed = state_;
    if (!TakeSerialNumber(&changed, number)) {
        *error = leaseProblem_;
        return SerialTake::kUsedUp;
    }
    // The number goes to disk with its record before the caller gets kTaken, so a station that
    // stops in between finds it among its reserved numbers.
    changed.reserved.push_back({*number, record(*number)});
    if (!Save(std::move(changed), error))
        return SerialTake::kFailed;
    if (state_.Remaining() <= LowWater())
        AskForMore();
    return SerialTake::kTaken;
}

bool PoolSerialSource::MarkLogged(uint64_t number, std::string* error) {
    UnitSerialState changed = state_;
    DropReservedSerial(&changed, number);
    return Save(std::move(changed), error);
}

bool PoolSerialSource::GiveBack(uint64_t number, std::string* error) {
    UnitSerialState changed = state_;
    // A number that is not reserved is passed over without a write, so a second call for it does
    // not put it into returned twice.
    if (!DropReservedSerial(&changed, number))
        return true;
    changed.returned.push_back(number);
    return Save(std::move(changed), error);
}

uint64_t PoolSerialSource::LowWater() const {
    // With a lease of 100 and 8 ports the mark is 25, a quarter of the lease; 40 ports raise it to
    // 40.
    return static_cast<uint64_t>(std::max(setup_.leaseSize / 4, setup_.ports));
}

uint64_t PoolSerialSource::Remaining() const {
    std::lock_guard<std::mutex> lock(mutex_);
    uint64_t promised = 0;
    if (asking_)
        promised = static_cast<uint64_t>(setup_.leaseSize);
    for (const SerialLease& lease : arrived_)
        promised += static_cast<uint64_t>(lease.last - lease.first + 1);
    return state_.Remaining() + promised;
}

std::optional<uint64_t> PoolSerialSource::Next() const {
    return NextSerialNumber(state_);
}

// One lease at a time, on a thread of its own.
void PoolSerialSource::AskForMore() {
    std::lock_guard<std::mutex> lock(mutex_);
    // An answer not yet taken also blocks a new lease, because Lease replaces arrived_ as a whole
    // and would drop those numbers.
    if (asking_ || !arrived_.empty())
        return;
    asking_ = true;
    // The join under mutex_ cannot hang: asking_ was cleared under the same mutex, and the old
    // thread does not take it again after that.
    if (leaser_.joinable())
        leaser_.join();  // the last one has answered
    leaser_ = std::thread([this] { Lease(); });
}

// On the leasing thread: the connection is its own until it answers.
void PoolSerialSource::Lease() {
    std::string error;
    std::vector<SerialLease> leases;
    std::unique_ptr<Connection> connection;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        connection = std::move(connection_);
    }
    if (!connection || connection->Broken())
        connection = Connection::Open(setup_.conninfo, &error);
    const bool leased = connection && LeaseFull(*connection, setup_, &leases, &error);
    std::lock_guard<std::mutex> lock(mutex_);
    if (leased)
        connection_ = std::move(connection);
    leaseProblem_ = leased ? (leases.empty() ? "the pool " + setup_.pool + " is used up" : "")
                           : "no lease from the pool " + setup_.pool + ": " + error;
    // Answer and flag change under one lock, so a waiter that sees asking_ false also finds
    // arrived_ and leaseProblem_ up to date.
    arrived_ = std::move(leases);
    asking_ = false;
    answered_.notify_all();
}

std::string PoolSerialSource::EndInOrder() {
    {
        std::unique_lock<std::mutex> lock(mutex_);
        answered_.wait(lock, [this] { return !asking_; });
    }
    if (leaser_.joinable())
        leaser_.join();
    UnitSerialState changed = state_;
    for (const SerialLease& lease : arrived_)
        changed.ranges.push_back({SourceOf(setup_.pool), static_cast<uint64_t>(lease.first),
                                  static_cast<uint64_t>(lease.last),
                                  static_cast<uint64_t>(lease.first)});
    std::vector<SerialRange> unused;
    for (SerialRange& range : changed.ranges) {
        // The copy is made before next moves, so it keeps the true start of the unused end. For a
        // lease 100 to 199 with next at 140, the file gets 200 while ReturnSerials gets 140.
        if (range.Remaining() > 0)
            unused.push_back(range);
        range.next = range.last + 1;  // written off first: never given twice, whatever happens
    }
    std::string error;
    // With nothing unused the text is empty. A failed save returns its error and sends nothing
    // back, since the file may still offer those numbers.
    if (unused.empty() || !Save(std::move(changed), &error))
        return error;
    int64_t total = 0;
    for (const SerialRange& range : unused) {
        int64_t returned = 0;
        if (!connection_ || connection_->Broken())
            connection_ = Connection::Open(setup_.conninfo, &error);
        if (!connection_ ||
            !ReturnSerials(*connection_, setup_.pool, static_cast<int64_t>(range.first),
                           static_cast<int64_t>(range.next), &returned, &error))
            return "the unused unit serials could not go back to the pool " + setup_.pool + ": " +
                   error + "; they stay unused";
        total += returned;
    }
    return std::to_string(total) + " unused unit serials went back to the pool " + setup_.pool;
}

}  // namespace cli
