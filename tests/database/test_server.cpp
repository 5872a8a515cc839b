// SPDX-License-Identifier: MIT
#include "tests/database/test_server.h"

#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cctype>
#include <fstream>
#include <sstream>

#include "tests/cli/cli_process.h"

namespace dbtest {
namespace {

// A file that is missing or empty gives an empty string, which is how Shared() notices that the
// tier's server was not started.
std::string FirstLine(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

// The running test's name as an identifier of the server's: lower case, at most 63 bytes.
std::string CaseName() {
    const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string("t_") + info->test_suite_name() + "_" + info->name();
    std::string out;
    for (char c : name)
        out +=
            std::isalnum(static_cast<unsigned char>(c)) ? static_cast<char>(std::tolower(c)) : '_';
    // A long name becomes 40 characters, an underscore and at most 8 digits, so 49 at most. The
    // hash is taken over the whole name, so two tests alike in their first 40 characters still get
    // different databases.
    if (out.size() > 50)
        out = out.substr(0, 40) + "_" + std::to_string(std::hash<std::string>()(out) % 100000000);
    return out;
}

}  // namespace

// The folder's files are read once, here, so the server has to be started before the object is
// made.
TestServer::TestServer(std::string state, bool owned) : state_(std::move(state)), owned_(owned) {
    home_ = FirstLine(state_ + "/home");
    port_ = FirstLine(state_ + "/port");
}

TestServer& TestServer::Shared() {
    static TestServer server(KORVANE_PG_SHARED_STATE, false);
    EXPECT_FALSE(server.port_.empty()) << "the database tier's server is not running; its "
                                          "fixture starts it (ctest -L database)";
    return server;
}

std::unique_ptr<TestServer> TestServer::Private() {
    // mkdtemp writes the folder's real name over the X's, so this has to be a writable array.
    char pattern[] = "/tmp/korvane-pg-state-XXXXXX";
    EXPECT_NE(mkdtemp(pattern), nullptr);
    const std::string state = pattern;
    const std::string start =
        std::string("bash '") + KORVANE_PG_SERVER_SCRIPT + "' start '" + state + "/server'";
    EXPECT_EQ(std::system(start.c_str()), 0) << "a server of the test's own did not start";
    return std::unique_ptr<TestServer>(new TestServer(state + "/server", true));
}

TestServer::~TestServer() {
    if (!owned_)
        return;
    // rmdir takes only an empty folder, so the server's folder goes first. For a state of
    // /tmp/x/server the parent is /tmp/x.
    Script("remove");
    const std::string parent = state_.substr(0, state_.rfind('/'));
    rmdir(parent.c_str());
}

bool TestServer::Script(const std::string& action) const {
    const std::string command =
        std::string("bash '") + KORVANE_PG_SERVER_SCRIPT + "' " + action + " '" + state_ + "'";
    return std::system(command.c_str()) == 0;
}

bool TestServer::Start() {
    return Script("start");
}
bool TestServer::Stop() {
    return Script("stop");
}
bool TestServer::Kill() {
    return Script("kill");
}

std::string TestServer::Admin(const std::string& database) const {
    return "host=" + home_ + " port=" + port_ + " user=korvane dbname=" + database;
}

// The string carries no password: libpq looks it up in the file that PGPASSFILE names.
std::string TestServer::Tcp(const std::string& database, const std::string& user) const {
    return "host=127.0.0.1 port=" + port_ + " user=" + user + " dbname=" + database;
}

// Opens a connection for this one statement. A failure to connect and a failure of the statement
// both end up in `why`, with no rows returned; on success `error` is set to empty.
Rows Query(const std::string& conninfo, const std::string& sql, std::string* error) {
    Rows rows;
    PGconn* conn = PQconnectdb(conninfo.c_str());
    PQsetNoticeProcessor(
        conn, [](void*, const char*) {}, nullptr);  // "does not exist, skipping"
    std::string why;
    if (PQstatus(conn) != CONNECTION_OK) {
        why = PQerrorMessage(conn);
    } else {
        PGresult* result = PQexec(conn, sql.c_str());
        const ExecStatusType status = PQresultStatus(result);
        if (status == PGRES_TUPLES_OK) {
            for (int r = 0; r < PQntuples(result); ++r) {
                std::vector<std::string> row;
                // libpq gives an empty string for a NULL too, so only PQgetisnull tells them
                // apart. The values are copied because PQclear frees them.
                for (int c = 0; c < PQnfields(result); ++c)
                    row.push_back(PQgetisnull(result, r, c) ? "<null>" : PQgetvalue(result, r, c));
                rows.push_back(std::move(row));
            }
        } else if (status != PGRES_COMMAND_OK) {
            why = PQresultErrorMessage(result);
        }
        PQclear(result);
    }
    // A connection that failed to open still has to be freed.
    PQfinish(conn);
    if (error)
        *error = why;
    else
        EXPECT_EQ(why, "") << sql;
    return rows;
}

CaseDatabase MakeCaseDatabase(TestServer& server, const std::string& folder) {
    CaseDatabase made;
    made.name = CaseName();
    made.stationUser = made.name.substr(0, 40) + "_st";
    const std::string postgres = server.Admin("postgres");
    std::string ignored;
    // Sent from the postgres database, since a session cannot drop the one it is in. The database
    // goes before the role, which PostgreSQL will not drop while objects depend on it.
    Query(postgres, "DROP DATABASE IF EXISTS " + made.name + " WITH (FORCE)", &ignored);
    Query(postgres, "DROP ROLE IF EXISTS " + made.stationUser, &ignored);
    Query(postgres, "CREATE DATABASE " + made.name);
    made.admin = server.Admin(made.name);
    const clitest::CliResult init = clitest::RunCli({"db", "init", "--db", made.admin});
    EXPECT_EQ(init.exitCode, 0) << init.err;
    // IN ROLE needs korvane_station to exist by now.
    Query(postgres, "CREATE ROLE " + made.stationUser +
                        " LOGIN PASSWORD 'line-7-secret' IN ROLE korvane_station");
    made.station = server.Tcp(made.name, made.stationUser);
    made.passwordFile = folder + "/pgpass";
    std::ofstream(made.passwordFile)
        << "127.0.0.1:" << server.Port() << ":*:" << made.stationUser << ":line-7-secret\n";
    // libpq ignores a password file that the group or others can read.
    chmod(made.passwordFile.c_str(), 0600);
    return made;
}

std::vector<std::string> WithPasswordFile(const std::string& file) {
    return {"env", "PGPASSFILE=" + file};
}

void DatabaseCase::SetUp() {
    char pattern[] = "/tmp/korvane-db-case-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    // Server() is virtual, so a subclass with a server of its own starts it here, before the
    // test's body runs.
    db_ = MakeCaseDatabase(Server(), dir_);
}

void DatabaseCase::TearDown() {
    // `dir_` is still empty when mkdtemp failed. The database stays on the server until the same
    // test runs again and drops it.
    if (!dir_.empty() && std::system(("rm -rf '" + dir_ + "'").c_str()) != 0)
        ADD_FAILURE() << "could not remove " << dir_;
}

}  // namespace dbtest
