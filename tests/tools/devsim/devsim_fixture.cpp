// SPDX-License-Identifier: MIT
#include "tests/tools/devsim/devsim_fixture.h"

namespace devsim_test {

void DevsimTest::TearDown() {
    host_.reset();
    if (sim_ != nullptr) {
        sim_->Stop();
    }
}

void DevsimTest::Start(devsim::Options options) {
    sim_ = std::make_unique<devsim::Simulator>(std::move(options));
    std::string error;
    ASSERT_TRUE(sim_->Start(&error)) << error;
    ReopenHost();
}

void DevsimTest::ReopenHost() {
    host_.reset();
    host_ = std::make_unique<ScriptedHost>(sim_->PortPath());
    ASSERT_TRUE(host_->IsOpen()) << sim_->PortPath();
}

Bytes DevsimTest::Greet() {
    host_->SendSync();
    return host_->ReadFrame();
}

std::vector<Bytes> DevsimTest::ExchangeAll(const std::vector<Bytes>& frames) {
    std::vector<Bytes> answers;
    for (const Bytes& frame : frames) {
        answers.push_back(host_->Exchange(frame));
    }
    return answers;
}

std::vector<Bytes> DevsimTest::DataFrames(const Bytes& image) {
    std::vector<Bytes> frames;
    for (int block = 0; block < 40; ++block) {
        frames.push_back(DataFrame(image, block));
    }
    return frames;
}

void DevsimTest::RunDownload(const Bytes& image) {
    std::string failure;
    ASSERT_TRUE(RunHostDownload(*host_, image, &failure)) << failure;
    ASSERT_TRUE(sim_->WaitForCompletion(kFrameTimeout));
}

devsim::Report DevsimTest::WaitForReport(size_t frames) {
    EXPECT_TRUE(sim_->WaitForFrames(frames, kFrameTimeout));
    return sim_->Snapshot();
}

devsim::Download DevsimTest::WaitForReplies(size_t count) {
    EXPECT_TRUE(sim_->WaitUntil(
        [count](const devsim::Report& r) {
            return !r.downloads.empty() && r.downloads.back().replies.size() >= count;
        },
        kFrameTimeout));
    return LastDownload();
}

std::vector<std::string> ViolationIds(const devsim::Download& download) {
    std::vector<std::string> ids;
    for (const devsim::Violation& violation : download.violations) {
        ids.push_back(devsim::ViolationId(violation.kind));
    }
    return ids;
}

}  // namespace devsim_test
