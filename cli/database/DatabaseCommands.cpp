// SPDX-License-Identifier: MIT
#include "cli/database/DatabaseCommands.h"

#include <cstdint>
#include <cstdio>

#include "cli/database/LogLines.h"
#include "cli/database/RecordRow.h"
#include "cli/database/RecordStore.h"
#include "cli/database/Schema.h"
#include "cli/output/Display.h"
#include "cli/output/ExitCodes.h"

namespace cli {
namespace {

// Carries out the database commands: each opens a connection, does its work, prints the outcome
// and returns an exit status. Failures go to stderr and results to stdout. An upload reads a whole
// log into memory, turns its lines into rows and stores them in batches of at most this many, so a
// database failure costs the current batch and not the ones before it.
constexpr size_t kUploadBatch = 1000;

// Null means the reason has been printed already; the callers just return kExitDatabase.
std::unique_ptr<Connection> OpenOrSay(const std::string& conninfo) {
    std::string error;
    std::unique_ptr<Connection> connection = Connection::Open(conninfo, &error);
    if (!connection)
        PrintMessage(stderr, "the database of --db cannot be reached: " + error);
    return connection;
}

// `records` counts rows the database accepted, including those it held before; `added` counts the
// new ones among them. Lines without a record are in neither.
struct UploadCount {
    long records = 0;
    long added = 0;
    long passedOver = 0;
};

// One log, batch by batch; false when the database failed (what went before is stored).
bool UploadLog(Connection& connection, const std::string& path, UploadCount* count, int* status) {
    std::vector<LogLine> lines;
    std::string error;
    // Reads from byte 0 without a limit, and takes a last line that has no newline too.
    if (!ReadLogLines(path, 0, SIZE_MAX, true, &lines, &error)) {
        PrintMessage(stderr, error);
        *status = kExitInternal;
        // True although the log failed: the database is still usable, so RunUpload goes on to the
        // next log while `status` keeps the failure.
        return true;
    }
    std::vector<SqlRow> rows;
    for (size_t i = 0; i < lines.size(); ++i) {
        SqlRow values;
        std::string why;
        if (RecordValues(lines[i].text, &values, &why)) {
            // An empty line is dropped without a message or a count.
            rows.push_back(std::move(values));
        } else if (!lines[i].text.empty()) {
            PrintMessage(stderr, path + ":" + std::to_string(i + 1) + ": no record (" + why +
                                     "); passed over");
            ++count->passedOver;
        }
        // Sends a full batch, or what is left at the last line, even when that line itself gave no
        // row. A log of 2500 records goes as 1000, 1000 and 500.
        if (rows.size() == kUploadBatch || (i + 1 == lines.size() && !rows.empty())) {
            long added = 0;
            if (!StoreRecords(connection, rows, &added, &error)) {
                PrintMessage(stderr, path + ": the database did not take the records: " + error);
                *status = kExitDatabase;
                return false;
            }
            // Counted after the store succeeded, so the summary of an upload that broke off covers
            // stored batches alone.
            count->records += static_cast<long>(rows.size());
            count->added += added;
            rows.clear();
        }
    }
    return true;
}

}  // namespace

int RunDbInit(const std::string& conninfo) {
    std::unique_ptr<Connection> connection = OpenOrSay(conninfo);
    if (!connection)
        return kExitDatabase;
    SchemaChange change;
    std::string error;
    if (!InitSchema(*connection, KORVANE_VERSION, &change, &error)) {
        PrintMessage(stderr, "db init: " + error);
        return kExitDatabase;
    }
    const std::string now = "schema version " + std::to_string(change.after);
    // Equal versions mean there was nothing to do; a `before` of 0 means there were no tables yet.
    // Going from 2 to 3, say, is reported as a migration.
    if (change.before == change.after)
        std::printf("the database holds %s already; nothing was changed\n", now.c_str());
    else if (change.before == 0)
        std::printf("made the Korvane tables: %s\n", now.c_str());
    else
        std::printf("migrated the Korvane tables from schema version %d to %d\n", change.before,
                    change.after);
    return kExitConfirmed;
}

int RunDbPool(const std::string& conninfo, const PoolSpec& pool) {
    std::unique_ptr<Connection> connection = OpenOrSay(conninfo);
    if (!connection)
        return kExitDatabase;
    std::string error;
    if (!CreatePool(*connection, pool, &error)) {
        PrintMessage(stderr, "db pool: " + error);
        return kExitDatabase;
    }
    std::printf("made the unit serial pool '%s': %lld to %lld, %s\n", pool.name.c_str(),
                static_cast<long long>(pool.from), static_cast<long long>(pool.to),
                pool.format.c_str());
    return kExitConfirmed;
}

int RunUpload(const std::string& conninfo, const std::vector<std::string>& logs) {
    std::unique_ptr<Connection> connection = OpenOrSay(conninfo);
    if (!connection)
        return kExitDatabase;
    // Shared by all the logs: a later readable log does not reset a failure, but a database
    // failure replaces the status of an unreadable log.
    int status = kExitConfirmed;
    for (const std::string& path : logs) {
        UploadCount count;
        const bool reached = UploadLog(*connection, path, &count, &status);
        // Printed even when the upload broke off. With 1000 records stored and 940 added, 60 are
        // reported as there already.
        std::printf("%s: %ld records, %ld new in the database, %ld there already", path.c_str(),
                    count.records, count.added, count.records - count.added);
        if (count.passedOver > 0)
            std::printf("; %ld lines that are no record passed over", count.passedOver);
        std::printf("\n");
        // The remaining logs are not tried once the database has failed.
        if (!reached)
            break;
    }
    return status;
}

}  // namespace cli
