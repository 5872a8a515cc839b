// SPDX-License-Identifier: MIT
// Store and forward: a thread of its own sends each line of the station's log to the database
// once the line is on the disk, in the order of the log, and notes how far it got beside the
// log (SentNote.h), so that the line never waits on the server. After a restart it first sends
// what an earlier run left unsent. When the server cannot be reached, or a statement fails,
// the lines wait in the log and the thread tries again after a pause that grows to at most
// three seconds. A line that is no record (one cut short by a power cut) is passed over, said.
#ifndef KORVANE_CLI_DATABASE_FORWARDER_H
#define KORVANE_CLI_DATABASE_FORWARDER_H

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "cli/database/Connection.h"
#include "cli/database/LogLines.h"

namespace cli {

class Forwarder {
public:
    // Sends `logPath` to `conninfo`, from where its note says; `connection`, when the caller
    // has one open already, is the first to use (without one, the caller has told the
    // operator that the database cannot be reached).
    Forwarder(std::string conninfo, std::string logPath, std::unique_ptr<Connection> connection);
    // Stops (Stop) if still running.
    ~Forwarder();
    Forwarder(const Forwarder&) = delete;
    Forwarder& operator=(const Forwarder&) = delete;

    // A line was added to the log and is on the disk.
    void LogGrew();
    // Lines of the log not yet in the database, as far as known.
    long Waiting() const;
    // What the operator should hear of (out of reach, back again, a line passed over).
    std::vector<std::string> TakeNews();
    // Waits until every line is in the database or `deadline` has come.
    void Drain(std::chrono::steady_clock::time_point deadline);
    // Ends the thread, giving up a statement under way; then the lines still unsent, counted
    // in the log itself.
    long Stop();

private:
    struct Pending {
        std::string text;
        uint64_t end = 0;
    };

    void Serve();
    void ReadNew();
    bool Send();
    bool Connect();
    void Tell(const std::string& news);
    void Pause(std::unique_lock<std::mutex>& lock);

    const std::string conninfo_;
    const std::string logPath_;
    const std::string target_;
    std::unique_ptr<Connection> connection_;  // the thread's
    std::vector<Pending> pending_;            // the thread's: read, not yet sent
    uint64_t read_ = 0;                       // the thread's: where the next read begins
    uint64_t sent_ = 0;                       // the thread's until it ends
    bool outOfReach_ = false;                 // the thread's: told the operator so
    bool noteFailed_ = false;                 // the thread's

    mutable std::mutex mutex_;
    std::condition_variable wake_;     // the thread: more lines, or stop
    std::condition_variable drained_;  // Drain: the thread caught up
    uint64_t growth_ = 0;              // LogGrew calls
    uint64_t caughtUpTo_ = 0;          // the growth_ the thread had sent everything of
    bool caughtUp_ = false;
    long waiting_ = 0;
    bool stopping_ = false;
    std::chrono::milliseconds pause_{0};
    Connection* current_ = nullptr;  // the thread's connection, for Stop to cancel
    std::vector<std::string> news_;
    std::thread thread_;
};

}  // namespace cli

#endif
