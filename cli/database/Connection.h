// SPDX-License-Identifier: MIT
// One connection to the factory's PostgreSQL server on plain libpq. Every statement takes its
// values as parameters (PQexecParams), never in its text: an order named "1'; DROP TABLE x; --"
// is stored as those characters. Not shared between threads.
#ifndef KORVANE_CLI_DATABASE_CONNECTION_H
#define KORVANE_CLI_DATABASE_CONNECTION_H

#include <memory>
#include <optional>
#include <string>
#include <vector>

struct pg_conn;
struct pg_result;

namespace cli {

using SqlValue = std::optional<std::string>;  // nullopt is NULL
using SqlRow = std::vector<SqlValue>;

// A statement's rows, as text.
struct SqlResult {
    std::vector<SqlRow> rows;
    long affected = 0;  // rows an INSERT or UPDATE touched
};

class Connection {
public:
    // Connects as `conninfo` asks (TLS as its sslmode says), waiting at most a few seconds
    // unless it sets connect_timeout itself. Null with `error` in words.
    static std::unique_ptr<Connection> Open(const std::string& conninfo, std::string* error);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Runs one statement with its parameters ($1, $2, ... in `sql`); false with `error`.
    bool Run(const std::string& sql, const SqlRow& parameters, SqlResult* result,
             std::string* error);
    // Statements that take no values, one or several.
    bool Run(const std::string& sql, std::string* error);

    // Asks the server to give up the statement under way; safe from another thread.
    void CancelFromAnotherThread();
    // Whether the connection has broken (the server went away, the network dropped it).
    bool Broken() const;

private:
    explicit Connection(pg_conn* conn);
    struct Cancel;

    pg_conn* conn_;
    std::unique_ptr<Cancel> cancel_;
};

// libpq's words on a connection, in one line.
std::string OneLine(const char* text);

}  // namespace cli

#endif
