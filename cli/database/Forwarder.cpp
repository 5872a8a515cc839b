// SPDX-License-Identifier: MIT
#include "cli/database/Forwarder.h"

#include <algorithm>

#include "cli/database/ConnInfo.h"
#include "cli/database/RecordRow.h"
#include "cli/database/RecordStore.h"
#include "cli/database/SentNote.h"

namespace cli {
namespace {

// Sends a growing log to the database from a background thread. Serve loops over reading new lines
// into pending_, connecting if needed and sending a batch, then sleeps until LogGrew or Stop wakes
// it. File and database work runs without mutex_, which guards the counters, the news and the
// current_ pointer that Stop cancels through. Progress is a byte offset in the log, noted after
// the database has taken a batch, so an interruption repeats records rather than losing them.
constexpr size_t kLinesPerBatch = 1000;
constexpr std::chrono::milliseconds kFirstPause{200};
constexpr std::chrono::milliseconds kLongestPause{3000};

}  // namespace

Forwarder::Forwarder(std::string conninfo, std::string logPath,
                     std::unique_ptr<Connection> connection)
    : conninfo_(std::move(conninfo)),
      logPath_(std::move(logPath)),
      target_(DatabaseTarget(conninfo_)),
      connection_(std::move(connection)) {
    // Reading resumes where sending stopped, as lines read but unsent in an earlier run were held
    // in memory alone.
    sent_ = read_ = ReadSentNote(logPath_, target_);
    outOfReach_ = !connection_;
    current_ = connection_.get();
    // Started last, because Serve uses the members set above at once.
    thread_ = std::thread([this] { Serve(); });
}

Forwarder::~Forwarder() {
    Stop();
}

void Forwarder::LogGrew() {
    std::lock_guard<std::mutex> lock(mutex_);
    ++growth_;
    ++waiting_;
    wake_.notify_one();
}

long Forwarder::Waiting() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return waiting_;
}

std::vector<std::string> Forwarder::TakeNews() {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<std::string> news;
    // The swap empties news_, so each message is handed out once.
    news.swap(news_);
    return news;
}

void Forwarder::Tell(const std::string& news) {
    // Takes mutex_, which is not recursive: callers must not hold it.
    std::lock_guard<std::mutex> lock(mutex_);
    news_.push_back(news);
}

void Forwarder::Drain(std::chrono::steady_clock::time_point deadline) {
    std::unique_lock<std::mutex> lock(mutex_);
    // caughtUp_ is needed because both counters start at 0 and would match before the first pass
    // had looked at the log.
    drained_.wait_until(lock, deadline,
                        [this] { return stopping_ || (caughtUp_ && caughtUpTo_ == growth_); });
}

long Forwarder::Stop() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
        // A statement under way could hold up the join for long. The lock keeps Send from
        // destroying the connection meanwhile.
        if (current_)
            current_->CancelFromAnotherThread();
        wake_.notify_all();
    }
    if (thread_.joinable())
        thread_.join();
    std::vector<LogLine> lines;
    std::string error;
    // sent_ may be read without the lock now that the thread has ended. An unended last line
    // counts as well.
    ReadLogLines(logPath_, sent_, SIZE_MAX, true, &lines, &error);
    return static_cast<long>(lines.size());
}

void Forwarder::Serve() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!stopping_) {
        // Taken before reading: lines announced up to here are on the disk and within reach of
        // ReadNew. A line that comes later makes growth_ differ, so the wait below returns at once
        // instead of missing it.
        const uint64_t growth = growth_;
        lock.unlock();
        ReadNew();
        const bool ok = pending_.empty() || ((connection_ || Connect()) && Send());
        lock.lock();
        // Lines announced since the snapshot are added to those in hand: 1000 pending and growth_
        // gone from 5 to 7 make 1002.
        waiting_ = static_cast<long>(pending_.size() + (growth_ - growth));
        if (!ok) {
            Pause(lock);
            continue;
        }
        pause_ = std::chrono::milliseconds(0);
        // More than one batch was in hand, so go round again without sleeping.
        if (!pending_.empty())
            continue;
        caughtUp_ = true;
        caughtUpTo_ = growth;
        drained_.notify_all();
        wake_.wait(lock, [&] { return stopping_ || growth_ != growth; });
    }
}

// A pause that grows with each failure in a row, cut short by a stop.
void Forwarder::Pause(std::unique_lock<std::mutex>& lock) {
    // From zero the pauses run 200, 400, 800, 1600 and then 3000 ms, as 3200 is clamped. Serve
    // sets it back to zero after a success.
    pause_ = std::clamp(pause_ * 2, kFirstPause, kLongestPause);
    wake_.wait_for(lock, pause_, [this] { return stopping_; });
}

void Forwarder::ReadNew() {
    std::vector<LogLine> lines;
    std::string error;
    // Reads up to four batches at a time and leaves a line without its newline for later, since it
    // may still be being written.
    if (!ReadLogLines(logPath_, read_, kLinesPerBatch * 4, false, &lines, &error))
        return;
    for (LogLine& line : lines) {
        read_ = line.end;
        pending_.push_back({std::move(line.text), line.end});
    }
}

bool Forwarder::Connect() {
    std::string error;
    std::unique_ptr<Connection> connection = Connection::Open(conninfo_, &error);
    if (!connection) {
        // Said once per outage, not at each retry; outOfReach_ is cleared when a batch gets
        // through.
        if (!outOfReach_)
            Tell("the database cannot be reached: " + error +
                 "; the records wait in the log and go once it answers");
        outOfReach_ = true;
        return false;
    }
    // Opening can take seconds and is done before locking, so LogGrew and Waiting are not held up
    // by it.
    std::lock_guard<std::mutex> lock(mutex_);
    connection_ = std::move(connection);
    current_ = connection_.get();
    return true;
}

// The next batch of lines, in one statement or transaction; the note follows once the server
// took them. On a failure the connection is given up, and a new one tried after the pause.
bool Forwarder::Send() {
    const size_t count = std::min(pending_.size(), kLinesPerBatch);
    std::vector<SqlRow> rows;
    for (size_t i = 0; i < count; ++i) {
        SqlRow values;
        std::string why;
        if (RecordValues(pending_[i].text, &values, &why))
            rows.push_back(std::move(values));
        else
            Tell("the log's line ending at byte " + std::to_string(pending_[i].end) +
                 " is no record (" + why + "); it is not sent");
    }
    long added = 0;
    std::string error;
    if (!StoreRecords(*connection_, rows, &added, &error)) {
        if (!outOfReach_)
            Tell("the database did not take the records: " + error +
                 "; they wait in the log and go once it does");
        outOfReach_ = true;
        // Locked after Tell, which takes the same mutex. current_ is cleared along with the
        // connection so that Stop cannot cancel through a dead pointer.
        std::lock_guard<std::mutex> lock(mutex_);
        current_ = nullptr;
        connection_.reset();
        return false;
    }
    if (outOfReach_)
        Tell("the database answers again; the records that waited are going");
    outOfReach_ = false;
    // The end of the batch's last line, whether or not it held a record, so lines passed over are
    // not read again.
    sent_ = pending_[count - 1].end;
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<long>(count));
    if (!WriteSentNote(logPath_, target_, sent_, &error) && !noteFailed_)
        Tell(error + "; a restart will send some records again, and the database keeps each once");
    noteFailed_ = !error.empty();
    return true;
}

}  // namespace cli
