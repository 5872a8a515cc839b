// SPDX-License-Identifier: MIT
// Unit serials shared by every station: a pool in the database (`korvane-cli db pool`), and
// the leases stations take from it and give back, each one transaction on the server
// (korvane_lease_serials, korvane_return_serials), so that no number is ever given twice.
#ifndef KORVANE_CLI_DATABASE_SERIALPOOL_H
#define KORVANE_CLI_DATABASE_SERIALPOOL_H

#include <cstdint>
#include <optional>
#include <string>

#include "cli/database/Connection.h"

namespace cli {

struct PoolSpec {
    std::string name;
    int64_t from = 0;
    int64_t to = 0;
    std::string format;  // the unit serial's format, as --unit-serial-format takes it
};

// False with `error`, also when a pool of that name exists already.
bool CreatePool(Connection& connection, const PoolSpec& pool, std::string* error);

struct SerialLease {
    int64_t id = 0;
    int64_t first = 0;
    int64_t last = 0;
    std::string format;  // the pool's
};

// Up to `count` numbers, all consecutive, for `station`; `lease` stays empty when the pool is
// used up. False with `error` (no such pool, the server).
bool LeaseSerials(Connection& connection, const std::string& pool, int64_t count,
                  const std::string& station, std::optional<SerialLease>* lease,
                  std::string* error);

// Gives back the lease's numbers from `from` to its end, none of them written into a board;
// `returned` says how many the pool took back (0 when the lease was given back before).
bool ReturnSerials(Connection& connection, int64_t lease, int64_t from, int64_t* returned,
                   std::string* error);

}  // namespace cli

#endif
