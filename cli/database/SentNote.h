// SPDX-License-Identifier: MIT
// The note beside a station's log (LOG.sent) of how far the log is in the database: the
// offset up to which every line was stored, and which database that was. Rewritten whole
// after each batch the server took (a new file on the disk, then renamed over the old one),
// so that after a crash it says the last offset or an earlier one, never a mix: a line sent
// and not yet noted is sent again, and the server keeps it once.
#ifndef KORVANE_CLI_DATABASE_SENTNOTE_H
#define KORVANE_CLI_DATABASE_SENTNOTE_H

#include <cstdint>
#include <string>

namespace cli {

std::string SentNotePath(const std::string& logPath);

// Where sending `logPath` to `target` (DatabaseTarget) goes on from: the noted offset, or 0
// when there is no note, it names another database, or it no longer fits the log (the log
// was replaced by a shorter one).
uint64_t ReadSentNote(const std::string& logPath, const std::string& target);

// False with `error` when the note cannot be written and saved.
bool WriteSentNote(const std::string& logPath, const std::string& target, uint64_t offset,
                   std::string* error);

}  // namespace cli

#endif
