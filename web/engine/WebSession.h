// SPDX-License-Identifier: MIT
// What the page holds of the engine: the image it has read and the one run on its port. The
// page calls in with the time of its own clock (milliseconds), so that the sync period, the
// wait for the chip and the watchdog run as they do in the command-line tool.
#ifndef KORVANE_WEB_ENGINE_WEBSESSION_H
#define KORVANE_WEB_ENGINE_WEBSESSION_H

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/image/FirmwareImage.h"
#include "cli/run/FlashRun.h"
#include "web/engine/WebLink.h"

namespace web {

class WebSession {
public:
    // Reads an image as the tool reads a file: `name` is what the user knows it by (a file's
    // name, a URL). False with RefusalText() saying why.
    bool LoadImage(const std::string& name, const std::vector<uint8_t>& content);
    const std::string& RefusalText() const { return refusal_; }
    // "empty", "too-long" (a binary longer than the chip) or "invalid" (anything else).
    const char* RefusalKind() const { return refusalKind_; }
    const cli::FirmwareImage* Image() const { return image_ ? &*image_ : nullptr; }

    // A new run on the port; the last one, if any, is gone. False without an image.
    bool Start(const std::optional<cli::ResetPulse>& reset, double nowMs);
    cli::FlashRun* Run() { return run_.get(); }
    WebLink& Link() { return link_; }

    // Hands the run whatever its port and clock have for it: input, room to write, a hang-up,
    // a deadline come.
    void Serve(double nowMs);
    // The next moment Serve() has something to do, in ms; a negative number for never.
    double NextDeadlineMs() const;
    // Where the run stands, as JSON for the page.
    std::string StateJson(double nowMs) const;

private:
    std::optional<cli::FirmwareImage> image_;
    std::string refusal_;
    const char* refusalKind_ = "";
    WebLink link_;
    std::unique_ptr<cli::FlashRun> run_;
};

cli::TimePoint FromMs(double ms);

}  // namespace web

#endif
