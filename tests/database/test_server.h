// SPDX-License-Identifier: MIT
// The real PostgreSQL server of the database tests (pg_server.sh): the tier's own, started
// once by the ctest fixture and shared, each case in a database of its own; or one of a test's
// own, for the faults that stop or kill the server. Queries go through libpq itself.
#ifndef KORVANE_TESTS_DATABASE_TEST_SERVER_H
#define KORVANE_TESTS_DATABASE_TEST_SERVER_H

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace dbtest {

using Rows = std::vector<std::vector<std::string>>;  // NULL as "<null>"

class TestServer {
public:
    // The tier's server; the test fails when the fixture has not started it.
    static TestServer& Shared();
    // A new server of the caller's own, removed with the object.
    static std::unique_ptr<TestServer> Private();
    ~TestServer();

    bool Start();  // again, on the same port
    bool Stop();
    bool Kill();  // SIGKILL to the server's main process

    // The superuser on the private socket folder.
    std::string Admin(const std::string& database) const;
    // Over TCP on 127.0.0.1, as `user`, whose password comes from elsewhere.
    std::string Tcp(const std::string& database, const std::string& user) const;
    std::string Port() const { return port_; }

private:
    TestServer(std::string state, bool owned);
    bool Script(const std::string& action) const;

    std::string state_;
    bool owned_;
    std::string home_;
    std::string port_;
};

// Runs `sql` (no values) and returns its rows; `error` gets the server's words on failure,
// and without `error` a failure fails the test.
Rows Query(const std::string& conninfo, const std::string& sql, std::string* error = nullptr);

// A database of the case's own on `server`, named after the running test (dropped first when
// an earlier run left it), and a login role of the stations' group with its password in a
// password file: the station's connection string and the file, for PGPASSFILE.
struct CaseDatabase {
    std::string name;
    std::string admin;    // the superuser's connection string
    std::string station;  // as the stations' role over TCP
    std::string stationUser;
    std::string passwordFile;  // PGPASSFILE for `station`
};
CaseDatabase MakeCaseDatabase(TestServer& server, const std::string& folder);

// "PGPASSFILE=..." under env, for a process of korvane-cli.
std::vector<std::string> WithPasswordFile(const std::string& file);

// A case with a folder of its own under /tmp and its database on `server` (the tier's unless
// a subclass gives its own), both made before the case and the folder removed after it.
class DatabaseCase : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    virtual TestServer& Server() { return TestServer::Shared(); }

    std::string dir_;
    CaseDatabase db_;
};

}  // namespace dbtest

#endif
