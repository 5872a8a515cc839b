// SPDX-License-Identifier: MIT
#ifndef KORVANE_TESTS_TOOLS_DEVSIM_DEVSIM_FIXTURE_H
#define KORVANE_TESTS_TOOLS_DEVSIM_DEVSIM_FIXTURE_H

// A simulator on a fresh pty with a scripted host on its other end, and the steps of a
// well-behaved download for the tests to run in part or whole.

#include <gtest/gtest.h>

#include <memory>

#include "tests/tools/devsim/scripted_host.h"
#include "tools/devsim/simulator.h"

namespace devsim_test {

class DevsimTest : public ::testing::Test {
protected:
    void TearDown() override;

    // Starts the simulator and opens the host's end.
    void Start(devsim::Options options = {});
    devsim::Simulator& sim() { return *sim_; }
    ScriptedHost& host() { return *host_; }
    void ReopenHost();

    // One sync byte; the greeting.
    Bytes Greet();
    // Sends each frame and collects each answer (empty where none came).
    std::vector<Bytes> ExchangeAll(const std::vector<Bytes>& frames);
    std::vector<Bytes> DataFrames(const Bytes& image);
    // Greeting, handshake, forty blocks, the frame after the last echo, closing frame.
    void RunDownload(const Bytes& image);

    devsim::Report WaitForReport(size_t frames);
    // The last download once it has recorded at least `count` replies as written.
    devsim::Download WaitForReplies(size_t count);
    devsim::Download LastDownload() { return sim_->Snapshot().downloads.back(); }

private:
    std::unique_ptr<devsim::Simulator> sim_;
    std::unique_ptr<ScriptedHost> host_;
};

// The violation kinds of a download, as their report identifiers.
std::vector<std::string> ViolationIds(const devsim::Download& download);

}  // namespace devsim_test

#endif  // KORVANE_TESTS_TOOLS_DEVSIM_DEVSIM_FIXTURE_H
