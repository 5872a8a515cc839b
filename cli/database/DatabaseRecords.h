// SPDX-License-Identifier: MIT
// The factory's database as a report's source: the records of korvane_records, each read back
// from the station's line the row keeps whole, by the same reader as a log, oldest first. The
// report's filters go into the query (by the columns the indexes cover), so that a report of one
// order or one day reads only those rows.
#ifndef KORVANE_CLI_DATABASE_DATABASERECORDS_H
#define KORVANE_CLI_DATABASE_DATABASERECORDS_H

#include <cstdio>
#include <string>

#include "cli/report/RecordSource.h"
#include "cli/report/ReportFilter.h"
#include "cli/report/ReportOptions.h"

namespace cli {

class DatabaseRecords : public RecordSource {
public:
    DatabaseRecords(std::string conninfo, ReportFilter filter)
        : conninfo_(std::move(conninfo)), filter_(std::move(filter)) {}
    bool Read(const std::function<void(LoggedBoard&&)>& take, std::vector<SkippedLine>* skipped,
              std::string* error) override;

private:
    std::string conninfo_;
    ReportFilter filter_;
};

// The report of `options` on the database of `conninfo`: its exit status, 8 when the database
// could not be reached or read.
int RunDatabaseReport(const ReportOptions& options, const std::string& conninfo, FILE* out,
                      FILE* err);

}  // namespace cli

#endif
