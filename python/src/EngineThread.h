// SPDX-License-Identifier: MIT
// The engine on a thread of its own, and what it hands the Python caller: each port's state
// changes and each board's record, in a queue. The caller's thread takes them with the GIL
// released, and every few tens of milliseconds takes the GIL back to look for a
// KeyboardInterrupt and for the script's stop event, which it passes on as the engine's stop.
// So no Python code runs on the engine's thread, a script busy between two items holds up no
// port, and the engine sees Ctrl+C the way the tool sees SIGINT.
#ifndef KORVANE_PYTHON_ENGINETHREAD_H
#define KORVANE_PYTHON_ENGINETHREAD_H

#include <pybind11/pybind11.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "PortEvents.h"
#include "StopFlag.h"

namespace korvane_python {

struct EngineItem {
    enum class Kind { kEvent, kRecord, kEnd };
    Kind kind = Kind::kEnd;
    PortEvent event;   // kEvent
    std::string line;  // kRecord: the record's JSON line
};

class EngineThread {
public:
    EngineThread() = default;
    // Asks the job to stop when it is still going, and waits for it (with the GIL released).
    ~EngineThread();
    EngineThread(const EngineThread&) = delete;
    EngineThread& operator=(const EngineThread&) = delete;

    StopFlag& Stop() { return stop_; }

    // Runs `job` on the engine's thread; once it returns, the queue ends.
    void Start(std::function<void()> job);
    // From the engine's thread.
    void Push(EngineItem item);

    // The caller's thread, the GIL held: the next item, false once the job has ended and every
    // item was taken. A KeyboardInterrupt stops the job, waits for it and is raised; `stop`
    // (None or a threading.Event) stops the job once set.
    bool Next(const pybind11::object& stop, EngineItem* item);
    // Stops the job when it is still going and waits for it, the GIL released.
    void Finish(StopRequest why);

private:
    bool WaitForItem(EngineItem* item);

    StopFlag stop_;
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<EngineItem> items_;
    bool ended_ = false;
    std::thread thread_;
};

}  // namespace korvane_python

#endif
