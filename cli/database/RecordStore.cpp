// SPDX-License-Identifier: MIT
#include "cli/database/RecordStore.h"

#include "cli/database/RecordRow.h"

namespace cli {
namespace {

// Rows to a statement: one round trip for many records, well within the server's 65535
// parameters a statement.
constexpr size_t kRowsPerStatement = 200;

// "INSERT INTO korvane_records (record_id, ...) VALUES ($1, ..., $19::jsonb), (...) ON
// CONFLICT (record_id) DO NOTHING": placeholders only, never a value.
std::string InsertStatement(size_t rows) {
    size_t count = 0;
    const char* const* columns = RecordColumns(&count);
    std::string sql = "INSERT INTO korvane_records (";
    for (size_t c = 0; c < count; ++c)
        sql += std::string(c ? ", " : "") + columns[c];
    sql += ") VALUES ";
    size_t parameter = 1;
    for (size_t r = 0; r < rows; ++r) {
        sql += r ? ", (" : "(";
        for (size_t c = 0; c < count; ++c, ++parameter) {
            sql += (c ? ", $" : "$") + std::to_string(parameter);
            if (std::string(columns[c]) == "line")
                sql += "::jsonb";
        }
        sql += ")";
    }
    return sql + " ON CONFLICT (record_id) DO NOTHING";
}

}  // namespace

bool StoreRecords(Connection& connection, const std::vector<SqlRow>& rows, long* added,
                  std::string* error) {
    *added = 0;
    const bool several = rows.size() > kRowsPerStatement;
    if (several && !connection.Run("BEGIN", error))
        return false;
    for (size_t first = 0; first < rows.size(); first += kRowsPerStatement) {
        const size_t count = std::min(kRowsPerStatement, rows.size() - first);
        SqlRow parameters;
        for (size_t r = first; r < first + count; ++r)
            parameters.insert(parameters.end(), rows[r].begin(), rows[r].end());
        SqlResult result;
        if (!connection.Run(InsertStatement(count), parameters, &result, error)) {
            std::string ignored;
            if (several)
                connection.Run("ROLLBACK", &ignored);
            return false;
        }
        *added += result.affected;
    }
    return !several || connection.Run("COMMIT", error);
}

}  // namespace cli
