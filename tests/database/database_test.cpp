// SPDX-License-Identifier: MIT
// korvane-cli's database commands against the tier's real server: db init making and migrating
// the schema, upload storing each record once, texts kept as given, the stations' role, and a
// password never taken from the command line.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>

#include "tests/cli/cli_process.h"
#include "tests/database/test_server.h"

namespace {

using clitest::CliResult;
using clitest::RunCli;
using clitest::RunCliUnder;
using dbtest::Query;

class DatabaseTest : public dbtest::DatabaseCase {
protected:
    std::string Write(const std::string& name, const std::string& text) {
        const std::string path = dir_ + "/" + name;
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    std::string One(const std::string& sql) {
        const dbtest::Rows rows = Query(db_.admin, sql);
        return rows.empty() || rows[0].empty() ? "<no row>" : rows[0][0];
    }
    // The schema as the server describes it: every column and index of Korvane's tables.
    std::string Shape() {
        std::string shape;
        for (const auto& row : Query(db_.admin,
                                     "SELECT table_name || '.' || column_name || ':' || data_type "
                                     "FROM information_schema.columns WHERE table_name LIKE "
                                     "'korvane%' UNION ALL SELECT indexname FROM pg_indexes "
                                     "WHERE tablename LIKE 'korvane%' ORDER BY 1"))
            shape += row[0] + "\n";
        return shape;
    }
};

TEST_F(DatabaseTest, InitTwiceChangesNothing) {
    const std::string shape = Shape();
    const std::string applied =
        One("SELECT string_agg(version || '@' || applied_at, ',' ORDER "
            "BY version) FROM korvane_schema");
    EXPECT_NE(shape.find("korvane_records.record_id:uuid"), std::string::npos) << shape;
    EXPECT_NE(shape.find("korvane_records_unit"), std::string::npos) << shape;
    const CliResult again = RunCli({"db", "init", "--db", db_.admin});
    EXPECT_EQ(again.exitCode, 0) << again.err;
    EXPECT_EQ(again.out, "the database holds schema version 2 already; nothing was changed\n");
    EXPECT_EQ(Shape(), shape);
    EXPECT_EQ(One("SELECT string_agg(version || '@' || applied_at, ',' ORDER BY version) FROM "
                  "korvane_schema"),
              applied);
}

// A database made by the release before unit serial pools: its records stay, the pools come.
TEST_F(DatabaseTest, InitMigratesAnOlderSchemaAndKeepsItsRecords) {
    Query(db_.admin,
          "DROP FUNCTION korvane_lease_serials, korvane_return_serials; DROP TABLE "
          "korvane_serial_returned, korvane_serial_leases, korvane_serial_pools; DELETE FROM "
          "korvane_schema WHERE version = 2");
    const std::string log =
        Write("old.log",
              "{\"time\":\"2026-03-04T09:15:02.318Z\",\"port\":\"usb:A12\",\"board\":7,"
              "\"outcome\":\"confirmed\",\"blocks_confirmed\":40,\"seconds\":3.31}\n");
    ASSERT_EQ(RunCli({"upload", log, "--db", db_.admin}).exitCode, 0);
    const CliResult migrated = RunCli({"db", "init", "--db", db_.admin});
    EXPECT_EQ(migrated.exitCode, 0) << migrated.err;
    EXPECT_EQ(migrated.out, "migrated the Korvane tables from schema version 1 to 2\n");
    EXPECT_EQ(One("SELECT count(*) || ' ' || max(board) FROM korvane_records"), "1 7");
    EXPECT_EQ(RunCli({"db", "pool", "p", "--from", "1", "--to", "9", "--format", "u16le", "--db",
                      db_.admin})
                  .exitCode,
              0);
}

TEST_F(DatabaseTest, InitLeavesANewerSchemaAlone) {
    Query(db_.admin, "INSERT INTO korvane_schema (version) VALUES (3)");
    const CliResult init = RunCli({"db", "init", "--db", db_.admin});
    EXPECT_EQ(init.exitCode, 8);
    EXPECT_NE(init.err.find("the database holds schema version 3, newer than this korvane-cli "
                            "knows (2); nothing was changed"),
              std::string::npos)
        << init.err;
}

// Lines of every age: with a record_id, without one (an older log), one cut short by a power
// cut, the same board twice. Sent twice, by two commands, each record is one row.
TEST_F(DatabaseTest, UploadStoresEachRecordOnceWithItsTextsAsGiven) {
    Query(db_.admin, "CREATE TABLE x (kept integer)");
    const std::string sly = "1'; DROP TABLE x; --";
    const std::string withId =
        "{\"record_id\":\"0f8e6d2c-1b3a-4c5d-9e7f-a1b2c3d4e5f6\",\"time\":\"2027-01-04T10:00:00."
        "000Z\",\"order\":\"" +
        sly +
        "\",\"operator\":\"李 明\",\"station\":\"line-3\","
        "\"unit_serial\":104233,\"outcome\":\"confirmed\",\"board\":1,\"blocks_confirmed\":40,"
        "\"seconds\":2.5,\"reason\":null,\"firmware_sha256\":\"ab\",\"korvane_version\":\"1.0\"}";
    const std::string old =
        "{\"time\":\"2026-03-04T09:15:02.318Z\",\"port\":\"usb:A12\",\"board\":2,"
        "\"outcome\":\"failed\",\"blocks_confirmed\":12,\"seconds\":1.5,\"reason\":\"block 13 "
        "refused\"}";
    const std::string log =
        Write("a.log", withId + "\n" + old + "\n{\"time\":\"2026-03\n" + old + "\n");
    const CliResult first = RunCli({"upload", log, "--db", db_.admin});
    EXPECT_EQ(first.exitCode, 0) << first.err;
    EXPECT_EQ(first.out, log +
                             ": 3 records, 2 new in the database, 1 there already; 1 lines "
                             "that are no record passed over\n");
    EXPECT_NE(first.err.find(log + ":3: no record (it is not a JSON object); passed over"),
              std::string::npos)
        << first.err;
    const CliResult second = RunCli({"upload", log, log, "--db", db_.admin});
    EXPECT_EQ(second.exitCode, 0) << second.err;
    EXPECT_EQ(One("SELECT count(*) FROM korvane_records"), "2");
    EXPECT_EQ(One("SELECT work_order || '|' || operator || '|' || unit_serial FROM "
                  "korvane_records WHERE record_id = '0f8e6d2c-1b3a-4c5d-9e7f-a1b2c3d4e5f6'"),
              sly + "|李 明|104233");
    EXPECT_EQ(One("SELECT count(*) FROM x"), "0");  // still there
    // The older line's key is its own bytes': version 8, the same from any copy of the log.
    EXPECT_EQ(One("SELECT substr(record_id::text, 15, 1) || ' ' || (line->>'reason') FROM "
                  "korvane_records WHERE board = 2"),
              "8 block 13 refused");
}

// The stations' role adds records and leases numbers; it reads, changes and deletes nothing.
TEST_F(DatabaseTest, TheStationsRoleMayAddRecordsAndLeaseNumbersAndNothingMore) {
    ASSERT_EQ(RunCli({"db", "pool", "p", "--from", "1", "--to", "100", "--format", "ascii:6",
                      "--db", db_.admin})
                  .exitCode,
              0);
    const std::string log =
        Write("a.log", "{\"time\":\"2027-01-04T10:00:00.000Z\",\"outcome\":\"confirmed\"}\n");
    const CliResult upload = RunCliUnder(dbtest::WithPasswordFile(db_.passwordFile),
                                         {"upload", log, "--db", db_.station});
    EXPECT_EQ(upload.exitCode, 0) << upload.err;
    const std::string station = db_.station + " passfile=" + db_.passwordFile;
    EXPECT_EQ(Query(station,
                    "SELECT first_serial, last_serial FROM korvane_lease_serials('p', 10, "
                    "'s')"),
              (dbtest::Rows{{"1", "10"}}));
    for (const char* refused :
         {"SELECT * FROM korvane_records", "DELETE FROM korvane_records",
          "UPDATE korvane_records SET outcome = 'confirmed'", "SELECT * FROM korvane_serial_pools",
          "UPDATE korvane_serial_pools SET next_serial = 1", "DELETE FROM korvane_serial_leases",
          "INSERT INTO korvane_serial_returned VALUES ('p', 1, 10)", "DROP TABLE korvane_records",
          "CREATE TABLE mine (a integer)"}) {
        std::string error;
        Query(station, refused, &error);
        EXPECT_TRUE(error.find("permission denied") != std::string::npos ||
                    error.find("must be owner") != std::string::npos)
            << refused << ": " << error;
    }
}

// A password in the string is refused before anything is connected, and never repeated.
TEST_F(DatabaseTest, APasswordOnTheCommandLineIsRefusedAndNeverPrinted) {
    const std::string log = Write("a.log", "");
    const std::string image = Write("fw.bin", std::string(100, '\x11'));
    for (const std::string& conninfo : std::vector<std::string>{
             db_.station + " password=hunter2-x", "postgresql://u:hunter2-x@127.0.0.1/db",
             "host=127.0.0.1 password = 'hunter2-x'", "password=hunter2-x host"}) {
        for (const std::vector<std::string>& args :
             {std::vector<std::string>{"db", "init", "--db", conninfo},
              {"upload", log, "--db", conninfo},
              {"station", image, "-p", dir_ + "/none", "--log", log, "--db", conninfo}}) {
            const CliResult result = RunCli(args);
            EXPECT_EQ(result.exitCode, 2) << conninfo;
            EXPECT_EQ(result.err.find("hunter2"), std::string::npos) << result.err;
            EXPECT_EQ(result.out.find("hunter2"), std::string::npos) << result.out;
        }
    }
}

TEST_F(DatabaseTest, PoolsAreMadeOnceAndFitTheirFormat) {
    const auto pool = [&](const std::string& name, const std::string& to,
                          const std::string& format) {
        return RunCli(
            {"db", "pool", name, "--from", "1", "--to", to, "--format", format, "--db", db_.admin});
    };
    EXPECT_EQ(pool("a", "65535", "u16be").exitCode, 0);
    const CliResult twice = pool("a", "65535", "u16be");
    EXPECT_EQ(twice.exitCode, 8);
    EXPECT_NE(twice.err.find("a unit serial pool named 'a' exists already"), std::string::npos);
    EXPECT_EQ(pool("b", "65536", "u16le").exitCode, 2);
    EXPECT_EQ(pool("c", "5", "u8").exitCode, 2);
    EXPECT_EQ(pool("d", "1000", "ascii:3").exitCode, 2);
    EXPECT_EQ(One("SELECT string_agg(name, ',') FROM korvane_serial_pools"), "a");
}

}  // namespace
