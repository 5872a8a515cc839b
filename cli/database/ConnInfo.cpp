// SPDX-License-Identifier: MIT
#include "cli/database/ConnInfo.h"

#include <libpq-fe.h>

#include <cstring>
#include <memory>

namespace cli {
namespace {

// Parses the --db string with libpq, without connecting, to vet it and to name its target. Both
// public functions go through Parse, whose owning pointer frees libpq's option array, and then
// pick values by keyword with ValueOf.
struct OptionsFree {
    void operator()(PQconninfoOption* options) const { PQconninfoFree(options); }
};
using ParsedOptions = std::unique_ptr<PQconninfoOption, OptionsFree>;

// libpq's own complaint may quote the string, a password included: it is dropped.
ParsedOptions Parse(const std::string& conninfo) {
    char* complaint = nullptr;
    ParsedOptions options(PQconninfoParse(conninfo.c_str(), &complaint));
    // PQfreemem takes null too, which is what a successful parse leaves here.
    PQfreemem(complaint);
    return options;
}

std::string ValueOf(const PQconninfoOption* options, const char* keyword) {
    // The array ends at an entry whose keyword is null. A null array, from a failed parse, skips
    // the loop and gives "".
    for (const PQconninfoOption* option = options; option && option->keyword; ++option) {
        if (std::strcmp(option->keyword, keyword) == 0 && option->val)
            return option->val;
    }
    return "";
}

}  // namespace

bool CheckConnInfo(const std::string& conninfo, std::string* error) {
    const ParsedOptions options = Parse(conninfo);
    if (!options) {
        *error =
            "--db takes a PostgreSQL connection string (\"host=... dbname=...\" or "
            "postgresql://...), and what was given does not parse as one";
        return false;
    }
    // The parse fills in no defaults or environment values, so a password from PGPASSWORD does not
    // trip this check.
    if (!ValueOf(options.get(), "password").empty()) {
        *error =
            "--db carries a password, which any user of this machine could read from the "
            "process list; put it in the password file (~/.pgpass, or the file PGPASSFILE "
            "names) or a service file instead";
        return false;
    }
    return true;
}

// The four separators stay even where values are empty: "host=db dbname=plant" gives "db", two
// spaces, "plant", two spaces. The Forwarder keys its sent note by this text, so a change of
// format changes the key.
std::string DatabaseTarget(const std::string& conninfo) {
    const ParsedOptions options = Parse(conninfo);
    const PQconninfoOption* all = options.get();
    return ValueOf(all, "host") + " " + ValueOf(all, "port") + " " + ValueOf(all, "dbname") + " " +
           ValueOf(all, "user") + " " + ValueOf(all, "service");
}

}  // namespace cli
