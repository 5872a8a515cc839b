// SPDX-License-Identifier: MIT
#include "tools/devsim/simulator.h"

#include "tools/devsim/report_json.h"
#include "tools/devsim/worker.h"

namespace devsim {

// Runs the simulated device on a thread of its own: Start opens the line, makes the optional link
// and launches the worker, and Stop ends the thread before it takes down link and line. The worker
// and the query methods share one report, which the queries read under its mutex. A successful
// Start cannot be repeated on the same object, because the worker is kept after Stop.
Simulator::Simulator(Options options) : options_(std::move(options)) {}

Simulator::~Simulator() {
    Stop();
}

bool Simulator::Start(std::string* error) {
    if (worker_ != nullptr) {
        *error = "the simulator has been started already";
        return false;
    }
    if (!waker_.ok()) {
        *error = "cannot create the stop pipe";
        return false;
    }
    line_ =
        options_.device.empty() ? Line::OpenPty(error) : Line::OpenDevice(options_.device, error);
    if (line_ == nullptr) {
        return false;
    }
    device_path_ = line_->path();
    if (!options_.link.empty() && !link_.Create(options_.link, device_path_, error)) {
        // Closing the line again leaves nothing half started, and as worker_ is still null, Start
        // may be called once more.
        line_.reset();
        return false;
    }
    // The worker gets a plain pointer to the line, so the line must outlive the thread.
    worker_ = std::make_unique<Worker>(options_, line_.get(), &waker_, &shared_, Clock::now());
    thread_ = std::thread([this] { worker_->Run(); });
    return true;
}

void Simulator::Stop() {
    // False before a start and after a join, so Stop can be called twice, as happens when the
    // destructor follows an explicit call.
    if (thread_.joinable()) {
        waker_.Stop();
        thread_.join();
    }
    link_.Remove();
    line_.reset();
}

const std::string& Simulator::PortPath() const {
    return options_.link.empty() ? device_path_ : options_.link;
}

// Returns a copy, which the caller can read without holding the lock.
Report Simulator::Snapshot() const {
    std::lock_guard<std::mutex> lock(shared_.mutex);
    return shared_.report;
}

std::string Simulator::JsonReport() const {
    std::lock_guard<std::mutex> lock(shared_.mutex);
    return ReportToJson(shared_.report);
}

bool Simulator::WaitUntil(const std::function<bool(const Report&)>& ready,
                          std::chrono::milliseconds timeout) const {
    std::unique_lock<std::mutex> lock(shared_.mutex);
    // ready runs with the mutex held, so it must not call Snapshot or JsonReport, which would lock
    // it again. The result is false if the time runs out with the condition still unmet.
    return shared_.changed.wait_for(lock, timeout, [&] { return ready(shared_.report); });
}

bool Simulator::WaitForCompletion(std::chrono::milliseconds timeout, int downloads) const {
    return WaitUntil([downloads](const Report& r) { return r.CompletedCount() >= downloads; },
                     timeout);
}

bool Simulator::WaitForFrames(size_t count, std::chrono::milliseconds timeout) const {
    return WaitUntil([count](const Report& r) { return r.FrameCount() >= count; }, timeout);
}

}  // namespace devsim
