// SPDX-License-Identifier: MIT
#include "cli/database/SerialPool.h"

namespace cli {

bool CreatePool(Connection& connection, const PoolSpec& pool, std::string* error) {
    SqlResult result;
    if (!connection.Run(
            "INSERT INTO korvane_serial_pools (name, first_serial, last_serial, "
            "format, next_serial) VALUES ($1, $2, $3, $4, $2) "
            "ON CONFLICT (name) DO NOTHING",
            {pool.name, std::to_string(pool.from), std::to_string(pool.to), pool.format}, &result,
            error))
        return false;
    if (result.affected == 0) {
        *error = "a unit serial pool named '" + pool.name +
                 "' exists already; a pool is never made twice, so that no number goes out twice";
        return false;
    }
    return true;
}

bool LeaseSerials(Connection& connection, const std::string& pool, int64_t count,
                  const std::string& station, std::optional<SerialLease>* lease,
                  std::string* error) {
    SqlResult result;
    if (!connection.Run("SELECT lease_id, first_serial, last_serial, format "
                        "FROM korvane_lease_serials($1, $2, $3)",
                        {pool, std::to_string(count), station}, &result, error))
        return false;
    lease->reset();
    if (result.rows.empty())
        return true;
    const SqlRow& row = result.rows[0];
    *lease = SerialLease{std::stoll(row.at(0).value_or("0")), std::stoll(row.at(1).value_or("0")),
                         std::stoll(row.at(2).value_or("0")), row.at(3).value_or("")};
    return true;
}

bool ReturnSerials(Connection& connection, int64_t lease, int64_t from, int64_t* returned,
                   std::string* error) {
    SqlResult result;
    if (!connection.Run("SELECT korvane_return_serials($1, $2)",
                        {std::to_string(lease), std::to_string(from)}, &result, error))
        return false;
    *returned = result.rows.empty() ? 0 : std::stoll(result.rows[0].at(0).value_or("0"));
    return true;
}

}  // namespace cli
