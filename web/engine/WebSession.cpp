// SPDX-License-Identifier: MIT
#include "web/engine/WebSession.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sys/stat.h>

#include "cli/run/PortReport.h"
#include "web/engine/StateJson.h"

namespace web {
namespace {

// The image goes through the tool's own reader, by a path of the page's memory file system
// that keeps the name's ending (".hex" tells a damaged HEX file from a binary).
std::string MemoryPath(const std::string& name) {
    // Without a slash find_last_of gives npos, and npos + 1 wraps to 0, which keeps the whole
    // name. "a/fw v2.hex?x=1" becomes "fw v2.hex" after the next cut and "fw_v2.hex" after the
    // loop.
    std::string base = name.substr(name.find_last_of('/') + 1);
    base = base.substr(0, base.find_first_of("?#"));
    for (char& c : base) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '_';
        if (!plain)
            c = '_';
    }
    // A bare ending gets a stem: ".hex" becomes "image.hex", and an empty name becomes "image".
    return "/images/" + (base.empty() || base[0] == '.' ? "image" + base : base);
}

}  // namespace

cli::TimePoint FromMs(double ms) {
    return cli::TimePoint(std::chrono::duration_cast<cli::Clock::duration>(
        std::chrono::duration<double, std::milli>(ms)));
}

bool WebSession::LoadImage(const std::string& name, const std::vector<uint8_t>& content) {
    // The old image goes first, so after a refused load there is none and Start() returns false.
    image_.reset();
    refusal_.clear();
    refusalKind_ = "";
    mkdir("/images", 0700);
    const std::string path = MemoryPath(name);
    {
        // The inner block closes the stream, which flushes the content to the file before the
        // reader opens it.
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(content.data()),
                   static_cast<std::streamsize>(content.size()));
    }
    cli::FirmwareImage image;
    cli::ImageError error;
    const bool read = cli::ReadFirmwareImage(path, &image, &error);
    std::remove(path.c_str());
    if (!read) {
        // The reader saw only the memory path; the message must carry the name the user knows.
        error.file = name;
        refusal_ = error.Describe();
        // Size decides only when the error names no line: a long HEX text refused at a certain
        // line is "invalid", not "too-long".
        const bool longBinary = error.line == 0 && content.size() > IMAGE_MAX_BYTES;
        refusalKind_ = content.empty() ? "empty" : longBinary ? "too-long" : "invalid";
        return false;
    }
    image_ = std::move(image);
    return true;
}

bool WebSession::Start(const std::optional<cli::ResetPulse>& reset, double nowMs) {
    if (!image_)
        return false;
    // The old run was built on link_, so it is dropped before the link is replaced. The fresh link
    // also clears leftover bytes, queued moves and the hang-up flag.
    run_.reset();
    link_ = WebLink();
    cli::RunTiming timing;
    timing.reset = reset;
    run_ = std::make_unique<cli::FlashRun>(*image_, timing, link_);
    run_->Start(FromMs(nowMs));
    return true;
}

void WebSession::Serve(double nowMs) {
    if (!run_)
        return;
    const cli::TimePoint now = FromMs(nowMs);
    // Input goes before the hang-up, so the run sees the last bytes first. Once the run has
    // finished, further bytes stay in the inbox.
    while (link_.HasInput() && !run_->Finished())
        run_->OnReadable(now);
    if (link_.HungUp())
        run_->OnHangUp(now);
    if (run_->WantsToWrite() && link_.Outbox().empty())
        run_->OnWritable(now);
    // The deadline is asked for last, after the steps above have had their chance to move it.
    if (now >= run_->NextDeadline())
        run_->OnTime(now);
}

double WebSession::NextDeadlineMs() const {
    // TimePoint::max() stands for no deadline and becomes -1 here.
    if (!run_ || run_->NextDeadline() == cli::TimePoint::max())
        return -1;
    return std::chrono::duration<double, std::milli>(run_->NextDeadline().time_since_epoch())
        .count();
}

std::string WebSession::StateJson(double nowMs) const {
    if (!run_)
        return "{}";
    cli::PortReport report;
    report.port = "port";
    report.status = run_->Status(FromMs(nowMs));
    return RunStateJson(report);
}

}  // namespace web
