// SPDX-License-Identifier: MIT
#include "tools/devsim/worker.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>

namespace devsim {

namespace {

// While no host has the line open, look again this often.
constexpr auto kClosedLinePoll = std::chrono::milliseconds(20);

// A host that reads nothing for this long loses the rest of a reply.
constexpr int kWriteTimeoutMs = 2000;

constexpr size_t kReadChunk = 1024;

}  // namespace

Worker::Worker(const Options& options, Line* line, const Waker* waker, SharedReport* shared,
               Clock::time_point epoch)
    : options_(options),
      line_(line),
      waker_(waker),
      shared_(shared),
      epoch_(epoch),
      fixture_(options, &shared->report),
      pacer_(options.pace_baud),
      jitter_(options.seed) {}

void Worker::Run() {
    while (!waker_->Stopped()) {
        pollfd entries[2] = {{line_->fd(), POLLIN, 0}, {waker_->fd(), POLLIN, 0}};
        if (poll(entries, 2, PollTimeoutMs()) < 0) {
            if (errno == EINTR) {
                continue;
            }
            Log(LogLevel::kSummary, "poll failed; the simulator stops");
            break;
        }
        if (entries[1].revents != 0) {
            break;
        }
        ReadInput();
        ProcessQueue();
        Chatter();
        if (closed_seen_) {
            NoteLineClosed();
            waker_->SleepFor(kClosedLinePoll);
        } else {
            line_closed_ = false;
        }
    }
    std::lock_guard<std::mutex> lock(shared_->mutex);
    fixture_.OnStopped(Ms(Clock::now()));
    shared_->changed.notify_all();
}

// Until the board's program next talks; -1 while none runs.
int Worker::PollTimeoutMs() const {
    const std::optional<double> chatter = fixture_.NextChatterMs();
    if (!chatter) {
        return -1;
    }
    const double wait = *chatter - Ms(Clock::now());
    return wait <= 0 ? 0 : static_cast<int>(wait) + 1;
}

// A flashed board's program talks on its UART while it is in the fixture, whether or not a host
// listens; with nobody on the line the bytes would wait for the next host, so none go out then.
void Worker::Chatter() {
    const std::optional<double> due = fixture_.NextChatterMs();
    const double now = Ms(Clock::now());
    if (!due || *due > now) {
        return;
    }
    const bool written = !closed_seen_ && WriteBytes(fixture_.Chatter());
    std::lock_guard<std::mutex> lock(shared_->mutex);
    fixture_.OnChatterDue(now, written);
    PublishLateness();
    shared_->changed.notify_all();
}

// Takes everything the line holds now. Bytes read before a reply goes out were sent before the
// host could have seen it, which is what their tag records.
void Worker::ReadInput() {
    uint8_t buffer[kReadChunk];
    closed_seen_ = false;
    for (;;) {
        const ReadResult result = line_->Read(buffer, sizeof buffer);
        if (result.status != ReadStatus::kData) {
            closed_seen_ = result.status != ReadStatus::kEmpty;
            return;
        }
        const Clock::time_point now = Clock::now();
        for (size_t i = 0; i < result.count; ++i) {
            queue_.push_back({buffer[i], now, frames_written_});
        }
    }
}

void Worker::ProcessQueue() {
    while (!queue_.empty()) {
        const QueuedByte byte = queue_.front();
        queue_.pop_front();
        const Clock::time_point arrival =
            pacer_.enabled() ? pacer_.Arrival(byte.read_time) : byte.read_time;
        Plan plan;
        {
            std::lock_guard<std::mutex> lock(shared_->mutex);
            plan = fixture_.OnByte({byte.value, Ms(arrival), byte.tag});
        }
        shared_->changed.notify_all();
        // The device acts on a byte only once it has arrived; taking it in earlier, stamped with
        // its arrival, spares a sleep for every byte of a frame.
        if (!plan.empty() && pacer_.enabled() && !waker_->SleepUntil(arrival)) {
            return;
        }
        Execute(plan);
        if (waker_->Stopped()) {
            return;
        }
    }
}

// A plan is dropped where the line closes or the simulator stops; the rest of the queue is
// still handed to the device, so that nothing the host sent before it left goes unrecorded.
void Worker::Execute(const Plan& plan) {
    for (const ReplyStep& step : plan) {
        const Clock::duration delay = step.delay + Jitter();
        const bool waited = step.prompt
                                ? ListenFor(std::chrono::ceil<std::chrono::milliseconds>(delay))
                                : waker_->SleepFor(delay);
        if (!waited) {
            return;
        }
        ReadInput();
        if (closed_seen_) {
            return;  // nobody to answer: bytes written now would wait for the next host
        }
        if (step.prompt && HostHasSpoken()) {
            Log(LogLevel::kDetail, "the host went on by itself; reply " +
                                       std::to_string(step.record.number) + " is not sent");
            return;
        }
        if (!WriteStep(step)) {
            return;
        }
    }
}

// A prompt waits with an ear on the line: the host's bytes are taken as they come, so they keep
// their true time of arrival, and the wait ends as soon as the host has spoken.
bool Worker::ListenFor(std::chrono::milliseconds time) {
    const Clock::time_point end = Clock::now() + time;
    for (;;) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(end - Clock::now());
        if (left.count() <= 0) {
            return !waker_->Stopped();
        }
        pollfd entries[2] = {{line_->fd(), POLLIN, 0}, {waker_->fd(), POLLIN, 0}};
        if (poll(entries, 2, static_cast<int>(left.count())) < 0 && errno != EINTR) {
            return waker_->SleepUntil(end);
        }
        if (entries[1].revents != 0) {
            return false;
        }
        if (entries[0].revents != 0) {
            ReadInput();
            if (closed_seen_ || HostHasSpoken()) {
                return true;
            }
        }
    }
}

Clock::duration Worker::Jitter() {
    const auto most = options_.reply_jitter.count();
    if (most <= 0) {
        return Clock::duration::zero();
    }
    return std::chrono::microseconds(
        static_cast<long long>(jitter_() % static_cast<unsigned long>(most)));
}

bool Worker::HostHasSpoken() const {
    return std::any_of(queue_.begin(), queue_.end(),
                       [](const QueuedByte& byte) { return byte.value != kSyncByte; });
}

bool Worker::WriteStep(const ReplyStep& step) {
    for (size_t i = 0; i < step.pieces.size(); ++i) {
        if (i > 0 && !waker_->SleepFor(step.gap)) {
            return false;
        }
        if (!WriteBytes(step.pieces[i])) {
            return false;
        }
    }
    ++frames_written_;
    {
        std::lock_guard<std::mutex> lock(shared_->mutex);
        fixture_.OnReplyWritten(step, Ms(Clock::now()), frames_written_);
        PublishLateness();
    }
    shared_->changed.notify_all();
    return true;
}

bool Worker::WriteBytes(const Bytes& bytes) {
    if (pacer_.enabled()) {
        return WritePaced(bytes);
    }
    std::string error;
    if (!line_->WriteAll(bytes.data(), bytes.size(), kWriteTimeoutMs, &error)) {
        Log(LogLevel::kSummary, error);
        closed_seen_ = true;
        return false;
    }
    return true;
}

// A byte goes to the host once its stop bit is out, as a receiving UART hands it on; handed on
// at the start of its slot, it would give the host one byte time for free. The bytes of one
// write follow each other back to back, however late this thread wakes.
bool Worker::WritePaced(const Bytes& bytes) {
    if (bytes.empty()) {
        return true;
    }
    Clock::time_point slot = pacer_.NextSendSlot(Clock::now());
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (i > 0) {
            slot = pacer_.NextSendSlot(slot);
        }
        const Clock::time_point due = slot + pacer_.byte_time();
        if (!waker_->SleepUntil(due)) {
            return false;
        }
        late_ms_.push_back(std::chrono::duration<double, std::milli>(Clock::now() - due).count());
        const uint8_t value = bytes[i];
        std::string error;
        if (!line_->WriteAll(&value, 1, kWriteTimeoutMs, &error)) {
            Log(LogLevel::kSummary, error);
            closed_seen_ = true;
            return false;
        }
    }
    return waker_->SleepUntil(pacer_.SendDone());  // until the last stop bit is out
}

// Called with the shared report's lock held.
void Worker::PublishLateness() {
    std::vector<double>& late = shared_->report.pace_late_ms;
    late.insert(late.end(), late_ms_.begin(), late_ms_.end());
    late_ms_.clear();
}

void Worker::NoteLineClosed() {
    if (line_closed_) {
        return;
    }
    line_closed_ = true;
    queue_.clear();
    line_->DiscardPending();
    {
        std::lock_guard<std::mutex> lock(shared_->mutex);
        fixture_.OnLineClosed(Ms(Clock::now()));
    }
    shared_->changed.notify_all();
}

double Worker::Ms(Clock::time_point time) const {
    return std::chrono::duration<double, std::milli>(time - epoch_).count();
}

void Worker::Log(LogLevel level, const std::string& text) const {
    if (options_.log) {
        options_.log(level, text);
    }
}

}  // namespace devsim
