// SPDX-License-Identifier: MIT
// What the station's tests share: an image, simulated production lines on pseudo-terminals in
// a folder of the test's own, `korvane-cli station` run against them, and its log read back as
// a reader takes it.
#ifndef KORVANE_TESTS_CLI_STATION_STATION_FIXTURE_H
#define KORVANE_TESTS_CLI_STATION_STATION_FIXTURE_H

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "tests/cli/cli_process.h"
#include "tools/devsim/simulator.h"

namespace stationtest {

using namespace std::chrono_literals;
using nlohmann::json;

constexpr size_t kImageBytes = 3000;

inline devsim::Bytes ImageBytes() {
    devsim::Bytes bytes(kImageBytes);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(i * 11 + i / 200);
    return bytes;
}

// A fixture of `boards` boards, swapped in `gap`.
inline devsim::Options Line(int boards, std::chrono::milliseconds gap = 150ms) {
    devsim::Options options;
    options.boards = boards;
    options.gap = gap;
    return options;
}

// The records of a log as a reader takes them: one JSON object a line, and a line that does not
// parse (cut short by a power cut or a full disk) skipped, saying so: its number goes into
// `skipped`, or, where none is expected, it fails the test.
inline std::vector<json> JsonLines(const std::string& text, std::vector<int>* skipped = nullptr) {
    std::vector<json> lines;
    std::istringstream in(text);
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        if (line.empty())
            continue;
        json record = json::parse(line, nullptr, false);
        if (!record.is_discarded())
            lines.push_back(std::move(record));
        else if (skipped)
            skipped->push_back(number);
        else
            ADD_FAILURE() << "line " << number << " does not parse, skipped: " << line;
    }
    return lines;
}

inline std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

inline size_t Count(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

class StationTest : public testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/korvane-station-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        image_ = dir_ + "/fw.bin";
        const devsim::Bytes bytes = ImageBytes();
        std::ofstream(image_, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<long>(bytes.size()));
        log_ = dir_ + "/station.log";
    }

    void TearDown() override {
        for (auto& sim : sims_)
            sim->Stop();
        if (std::system(("rm -rf '" + dir_ + "'").c_str()) != 0)
            ADD_FAILURE() << "could not remove " << dir_;
    }

    // A fixture on a pty behind the link `name` in the test's folder.
    devsim::Simulator& Fixture(devsim::Options options, const std::string& name) {
        options.link = dir_ + "/" + name;
        options.expected_image = ImageBytes();
        sims_.push_back(std::make_unique<devsim::Simulator>(std::move(options)));
        std::string error;
        EXPECT_TRUE(sims_.back()->Start(&error)) << error;
        return *sims_.back();
    }

    std::vector<std::string> Station(const std::vector<std::string>& ports,
                                     const std::vector<std::string>& more) const {
        return clitest::StationArgs(image_, ports, more);
    }

    // The fixture's record once `boards` boards have ended there: the station may end before
    // the device has read the last board's closing frame.
    static devsim::Report Settled(const devsim::Simulator& sim, int boards) {
        EXPECT_TRUE(sim.WaitUntil(
            [boards](const devsim::Report& r) { return r.BoardsEnded() >= boards; }, 10s))
            << boards << " boards never ended";
        return sim.Snapshot();
    }

    std::vector<json> Log() const { return JsonLines(ReadText(log_)); }

    // The lines of the log that are about `port`, in order.
    std::vector<json> LogOf(const std::string& port) const {
        std::vector<json> lines;
        for (const json& line : Log()) {
            if (line["port"] == port)
                lines.push_back(line);
        }
        return lines;
    }

    // SHA-256 of the bytes every board receives, by the system's own sha256sum.
    std::string ChipDigest() const {
        devsim::Bytes chip = ImageBytes();
        chip.resize(5120, 0);
        return Sha256Of(chip);
    }

    std::string Sha256Of(const devsim::Bytes& bytes) const {
        const std::string padded = dir_ + "/chip.bin";
        std::ofstream(padded, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<long>(bytes.size()));
        FILE* pipe = popen(("sha256sum '" + padded + "'").c_str(), "r");
        char digest[65] = {};
        EXPECT_EQ(std::fread(digest, 1, 64, pipe), 64u);
        pclose(pipe);
        return digest;
    }

    std::string dir_;
    std::string image_;
    std::string log_;
    std::vector<std::unique_ptr<devsim::Simulator>> sims_;
};

}  // namespace stationtest

#endif
