// SPDX-License-Identifier: MIT
// Records into korvane_records: many rows to a statement, each row's values as parameters, a
// row whose record_id is there already left as it is (ON CONFLICT DO NOTHING), so that sending
// a record twice stores it once.
#ifndef KORVANE_CLI_DATABASE_RECORDSTORE_H
#define KORVANE_CLI_DATABASE_RECORDSTORE_H

#include <string>
#include <vector>

#include "cli/database/Connection.h"

namespace cli {

// Stores every row of `rows` (RecordValues'), all or none; `added` counts those that were not
// there before. False with `error`.
bool StoreRecords(Connection& connection, const std::vector<SqlRow>& rows, long* added,
                  std::string* error);

}  // namespace cli

#endif
