// SPDX-License-Identifier: MIT
#include "cli/database/DatabaseRecords.h"

#include "cli/database/ConnInfo.h"
#include "cli/database/Connection.h"
#include "cli/output/BoardRecord.h"
#include "cli/output/ExitCodes.h"
#include "cli/report/LogSource.h"
#include "cli/report/ReportCommand.h"

namespace cli {
namespace {

// The statement and its values for `filter`; each value a parameter, never in the text.
std::string Query(const ReportFilter& filter, SqlRow* values) {
    // Grows by one condition for each filter that is set and stays empty without any, which
    // selects the whole table.
    std::string where;
    auto add = [&](const char* condition, const std::string& value) {
        // Pushed before the text is built, so that the new size is the placeholder's number. An
        // order and a start time give " WHERE work_order = $1 AND time >= $2".
        values->push_back(value);
        where += std::string(where.empty() ? " WHERE " : " AND ") + condition + " $" +
                 std::to_string(values->size());
    };
    if (filter.order)
        add("work_order =", *filter.order);
    if (filter.station)
        add("station =", *filter.station);
    if (filter.since)
        add("time >=", IsoTimeUtc(*filter.since));
    // The start is inclusive and the end exclusive, so adjoining periods share no record.
    if (filter.until)
        add("time <", IsoTimeUtc(*filter.until));
    // record_id settles the order of records with equal times, so repeated reports list them
    // alike.
    return "SELECT line::text FROM korvane_records" + where + " ORDER BY time, record_id";
}

}  // namespace

bool DatabaseRecords::Read(const std::function<void(LoggedBoard&&)>& take,
                           std::vector<SkippedLine>* skipped, std::string* error) {
    std::unique_ptr<Connection> connection = Connection::Open(conninfo_, error);
    if (!connection)
        return false;
    SqlRow values;
    const std::string sql = Query(filter_, &values);
    SqlResult result;
    // The whole answer is in memory before the first board is handed on, so a failed query
    // delivers none.
    if (!connection->Run(sql, values, &result, error))
        return false;
    // Counts rows of this query's answer from 1, skipped ones included; it is the position shown
    // for a skipped line and depends on the filters.
    long number = 0;
    for (const SqlRow& row : result.rows) {
        ++number;
        LoggedBoard board;
        std::string why;
        // A row that cannot be read is noted and passed over, and the read still succeeds. `why`
        // stays empty when the row had no text to parse.
        if (!row.empty() && row[0] && ParseLogLine(*row[0], &board, &why))
            take(std::move(board));
        else
            skipped->push_back({"the database", number, why.empty() ? "no line" : why});
    }
    return true;
}

int RunDatabaseReport(const ReportOptions& options, const std::string& conninfo, FILE* out,
                      FILE* err) {
    DatabaseRecords records(conninfo, options.filter);
    // "host port dbname user service", the parts not given left out.
    std::string target;
    // Drops leading spaces and folds runs into one: "db", two spaces, "plant", two spaces becomes
    // "db plant " here, and the loop below takes off the last space.
    for (char c : DatabaseTarget(conninfo)) {
        if (c != ' ' || (!target.empty() && target.back() != ' '))
            target += c;
    }
    while (!target.empty() && target.back() == ' ')
        target.pop_back();
    return RunReport(options, "the database " + target, &records, kExitDatabase, out, err);
}

}  // namespace cli
