// SPDX-License-Identifier: MIT
// The commands that speak to the factory's database alone:
//   db init --db CONNINFO                            make or migrate the schema
//   db pool NAME --from N --to M --format FMT --db   make a pool of unit serials
//   upload LOG... --db CONNINFO                      send logs made offline, each record once
#ifndef KORVANE_CLI_DATABASE_DATABASECOMMANDS_H
#define KORVANE_CLI_DATABASE_DATABASECOMMANDS_H

#include <string>
#include <vector>

#include "cli/database/SerialPool.h"

namespace cli {

// 0 when done, 8 when the database could not be reached or refused, 1 when a log could not be
// read.
int RunDbInit(const std::string& conninfo);
int RunDbPool(const std::string& conninfo, const PoolSpec& pool);
int RunUpload(const std::string& conninfo, const std::vector<std::string>& logs);

}  // namespace cli

#endif
