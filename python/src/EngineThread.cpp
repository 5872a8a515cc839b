// SPDX-License-Identifier: MIT
#include "EngineThread.h"

#include <chrono>

namespace py = pybind11;

namespace korvane_python {
namespace {

// How long the caller's thread waits with the GIL released before it looks at Python again.
constexpr std::chrono::milliseconds kPythonCheckPeriod{20};

}  // namespace

EngineThread::~EngineThread() {
    if (thread_.joinable())
        Finish(kStopEvent);
}

void EngineThread::Start(std::function<void()> job) {
    thread_ = std::thread([this, job = std::move(job)] {
        job();
        EngineItem end;
        end.kind = EngineItem::Kind::kEnd;
        Push(std::move(end));
    });
}

void EngineThread::Push(EngineItem item) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        items_.push_back(std::move(item));
    }
    ready_.notify_one();
}

bool EngineThread::WaitForItem(EngineItem* item) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (!ready_.wait_for(lock, kPythonCheckPeriod, [this] { return !items_.empty(); }))
        return false;
    *item = std::move(items_.front());
    items_.pop_front();
    return true;
}

bool EngineThread::Next(const py::object& stop, EngineItem* item) {
    for (;;) {
        if (ended_)
            return false;
        bool got = false;
        {
            py::gil_scoped_release release;
            got = WaitForItem(item);
        }
        if (PyErr_CheckSignals() != 0) {
            py::error_already_set interrupt;
            Finish(kKeyboardInterrupt);
            throw interrupt;
        }
        if (!stop.is_none() && !stop_.Requested() && stop.attr("is_set")().cast<bool>())
            stop_.Request(kStopEvent);
        if (!got)
            continue;
        if (item->kind != EngineItem::Kind::kEnd)
            return true;
        ended_ = true;
        Finish(kStopEvent);  // the job is over: this only joins its thread
    }
}

void EngineThread::Finish(StopRequest why) {
    if (!thread_.joinable())
        return;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!ended_)
            stop_.Request(why);
    }
    py::gil_scoped_release release;
    thread_.join();
}

}  // namespace korvane_python
