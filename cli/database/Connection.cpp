// SPDX-License-Identifier: MIT
#include "cli/database/Connection.h"

#include <libpq-fe.h>

#include <mutex>

namespace cli {
namespace {

// Wraps a libpq connection: Open makes it, the two Run methods execute SQL and copy answers into
// plain strings, and errors come out as one line through OneLine. Results are freed by their
// owning pointer on each return path. Statements belong to the owning thread; the cancel handle,
// behind its own mutex, is the part another thread may use.
struct ResultClear {
    void operator()(PGresult* result) const { PQclear(result); }
};
using Result = std::unique_ptr<PGresult, ResultClear>;

// The server's own words, with its SQLSTATE, or libpq's when none came.
std::string ErrorOf(PGconn* conn, const PGresult* result) {
    // A null result means libpq could not even build one, so the reason is on the connection
    // instead.
    if (result) {
        const char* message = PQresultErrorMessage(result);
        if (message && *message)
            return OneLine(message);
    }
    return OneLine(PQerrorMessage(conn));
}

}  // namespace

struct Connection::Cancel {
    // Held both while cancelling and while freeing the handle, so that PQcancel cannot run on a
    // freed one.
    std::mutex mutex;
    PGcancel* cancel = nullptr;
};

// libpq's lines ("...: Connection refused\n\tIs the server running ...?\n") as sentences of
// one line.
std::string OneLine(const char* text) {
    std::string line;
    bool lineEnded = false;
    for (const char* c = text ? text : ""; *c; ++c) {
        if (*c == '\n' || *c == '\r') {
            lineEnded = true;
            continue;
        }
        // A line break is only noted when met and joined once more text follows, so trailing
        // newlines add nothing and the next line's indent is dropped. "refused\n\tIs it
        // running?\n" becomes "refused. Is it running?".
        if (lineEnded && *c != '\t' && *c != ' ') {
            if (!line.empty())
                line += line.back() == '.' || line.back() == '?' ? " " : ". ";
            lineEnded = false;
        }
        if (!lineEnded)
            line += *c == '\t' ? ' ' : *c;
    }
    // Both prefixes are eight characters long, counting their two spaces.
    if (line.rfind("ERROR:  ", 0) == 0 || line.rfind("FATAL:  ", 0) == 0)
        line.erase(0, 8);
    return line.empty() ? "no reason given" : line;
}

std::unique_ptr<Connection> Connection::Open(const std::string& conninfo, std::string* error) {
    // The string's own settings come later and so win over these.
    const char* keywords[] = {"connect_timeout", "fallback_application_name", "client_encoding",
                              "dbname", nullptr};
    const char* values[] = {"5", "korvane-cli", "UTF8", conninfo.c_str(), nullptr};
    // The final 1 has libpq expand dbname as a whole connection string rather than take it as a
    // database's name.
    PGconn* conn = PQconnectdbParams(keywords, values, 1);
    if (!conn) {
        *error = "out of memory for the database connection";
        return nullptr;
    }
    if (PQstatus(conn) != CONNECTION_OK) {
        *error = OneLine(PQerrorMessage(conn));
        // A failed connection is still an allocated object, and its message lives inside it: copy
        // the message first, then finish.
        PQfinish(conn);
        return nullptr;
    }
    // The server's notices ("already exists, skipping") are no concern of the user's.
    PQsetNoticeProcessor(
        conn, [](void*, const char*) {}, nullptr);
    return std::unique_ptr<Connection>(new Connection(conn));
}

Connection::Connection(pg_conn* conn) : conn_(conn), cancel_(std::make_unique<Cancel>()) {
    // Taken once here, since the handle can be used from another thread while conn_ is busy in a
    // statement.
    cancel_->cancel = PQgetCancel(conn_);
}

Connection::~Connection() {
    {
        std::lock_guard<std::mutex> lock(cancel_->mutex);
        PQfreeCancel(cancel_->cancel);
        cancel_->cancel = nullptr;
    }
    PQfinish(conn_);
}

bool Connection::Run(const std::string& sql, const SqlRow& parameters, SqlResult* result,
                     std::string* error) {
    std::vector<const char*> values;
    // These pointers refer to the strings in `parameters`, which must stay unchanged until the
    // call returns. A null pointer sends SQL NULL, while an empty string is sent as an empty
    // value.
    values.reserve(parameters.size());
    for (const SqlValue& value : parameters)
        values.push_back(value ? value->c_str() : nullptr);
    // The null arrays leave parameter types to the server and mark the values as text; the last 0
    // asks for text results.
    const Result answer(PQexecParams(conn_, sql.c_str(), static_cast<int>(values.size()), nullptr,
                                     values.data(), nullptr, nullptr, 0));
    const ExecStatusType status = answer ? PQresultStatus(answer.get()) : PGRES_FATAL_ERROR;
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
        *error = ErrorOf(conn_, answer.get());
        return false;
    }
    // A caller with no use for the rows may pass null.
    if (!result)
        return true;
    result->rows.clear();
    const int rows = PQntuples(answer.get());
    const int columns = PQnfields(answer.get());
    for (int r = 0; r < rows; ++r) {
        SqlRow row;
        for (int c = 0; c < columns; ++c) {
            // PQgetvalue gives an empty string for NULL as well, so NULL has to be asked for
            // separately.
            if (PQgetisnull(answer.get(), r, c))
                row.push_back(std::nullopt);
            else
                row.push_back(std::string(PQgetvalue(answer.get(), r, c)));
        }
        result->rows.push_back(std::move(row));
    }
    const char* affected = PQcmdTuples(answer.get());
    // PQcmdTuples gives a count as text, "3" after an INSERT of three rows, and "" for statements
    // without one, such as CREATE TABLE, which std::stol would throw on.
    result->affected = affected && *affected ? std::stol(affected) : 0;
    return true;
}

// Without values, a script of several statements (the schema's steps) in one go.
bool Connection::Run(const std::string& sql, std::string* error) {
    // PQexec runs several statements as one transaction unless the text has its own BEGIN and
    // COMMIT, and returns the last result, or that of the statement that failed.
    const Result answer(PQexec(conn_, sql.c_str()));
    const ExecStatusType status = answer ? PQresultStatus(answer.get()) : PGRES_FATAL_ERROR;
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
        *error = ErrorOf(conn_, answer.get());
        return false;
    }
    return true;
}

void Connection::CancelFromAnotherThread() {
    std::lock_guard<std::mutex> lock(cancel_->mutex);
    char ignored[256];
    if (cancel_->cancel)
        PQcancel(cancel_->cancel, ignored, sizeof ignored);
}

// Reads the state libpq last recorded and sends nothing, so a lost server shows up here after a
// statement has run into it.
bool Connection::Broken() const {
    return PQstatus(conn_) != CONNECTION_OK;
}

}  // namespace cli
