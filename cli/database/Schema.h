// SPDX-License-Identifier: MIT
// The tables Korvane keeps in the factory's database, and `korvane-cli db init`, which makes
// them or brings an older set up to date: every step in one transaction, so that a database
// holds one whole version or the one it had; the table korvane_schema says which (a row per
// step applied). docs/database.md describes each table.
#ifndef KORVANE_CLI_DATABASE_SCHEMA_H
#define KORVANE_CLI_DATABASE_SCHEMA_H

#include <string>

#include "cli/database/Connection.h"

namespace cli {

// The version this korvane-cli makes and expects.
int CurrentSchemaVersion();

struct SchemaChange {
    int before = 0;  // 0: none there
    int after = 0;
};

// Creates or migrates the schema; nothing changes when it is current. False with `error` (the
// database then keeps what it had), also for a schema newer than this program knows.
bool InitSchema(Connection& connection, const std::string& korvaneVersion, SchemaChange* change,
                std::string* error);

// The version the database holds, 0 when none; false with `error` when it cannot be read.
bool ReadSchemaVersion(Connection& connection, int* version, std::string* error);

}  // namespace cli

#endif
