// SPDX-License-Identifier: MIT
// The connection string of --db: a libpq key=value string or a postgresql:// URI. Its password
// never comes from the command line, where `ps` shows it to every user of the machine: a
// string that carries one is refused, pointing to the ways libpq offers instead (the password
// file, PGPASSWORD, a service file). Neither the string nor libpq's words on it are printed.
#ifndef KORVANE_CLI_DATABASE_CONNINFO_H
#define KORVANE_CLI_DATABASE_CONNINFO_H

#include <string>

namespace cli {

// False with `error` in words when `conninfo` does not parse or carries a password.
bool CheckConnInfo(const std::string& conninfo, std::string* error);

// Which database the string names, for the station's note of what it sent: "host port dbname
// user", each as given or empty. Never the password (there is none) or other options.
std::string DatabaseTarget(const std::string& conninfo);

}  // namespace cli

#endif
