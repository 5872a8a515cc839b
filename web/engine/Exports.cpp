// SPDX-License-Identifier: MIT
// The engine's calls for the page's script: one session, held for the page's lifetime. Texts
// go out as UTF-8 that stays valid until the next call of the same kind.
#include <emscripten/emscripten.h>

#include <string>
#include <vector>

#include "cli/run/RunFailures.h"
#include "protocol/LoaderFrame.h"
#include "protocol/LoaderLine.h"
#include "web/engine/WebSession.h"

namespace {

web::WebSession& Session() {
    static web::WebSession session;
    return session;
}

const char* Keep(std::string text) {
    static std::string kept;
    kept = std::move(text);
    return kept.c_str();
}

}  // namespace

extern "C" {

// The line and the image, as the engine states them.
EMSCRIPTEN_KEEPALIVE int korvane_line_baud() {
    return static_cast<int>(LINE_BAUD_RATE);
}
EMSCRIPTEN_KEEPALIVE int korvane_line_data_bits() {
    return LINE_DATA_BITS;
}
EMSCRIPTEN_KEEPALIVE int korvane_line_stop_bits() {
    return LINE_STOP_BITS;
}
EMSCRIPTEN_KEEPALIVE int korvane_line_parity() {
    return LINE_PARITY_BIT;
}
EMSCRIPTEN_KEEPALIVE int korvane_block_count() {
    return BLOCK_COUNT;
}

// 1 when the bytes make an image; else 0, and korvane_image_refusal() says why.
EMSCRIPTEN_KEEPALIVE int korvane_image_load(const uint8_t* data, int size, const char* name) {
    return Session().LoadImage(name, std::vector<uint8_t>(data, data + size)) ? 1 : 0;
}
EMSCRIPTEN_KEEPALIVE const char* korvane_image_refusal() {
    return Session().RefusalText().c_str();
}
// What kind of refusal: "empty", "too-long" (a binary over the chip's size) or "invalid".
EMSCRIPTEN_KEEPALIVE const char* korvane_image_refusal_kind() {
    return Session().RefusalKind();
}
EMSCRIPTEN_KEEPALIVE int korvane_image_bytes() {
    const cli::FirmwareImage* image = Session().Image();
    return image ? static_cast<int>(image->bytes.size()) : 0;
}
EMSCRIPTEN_KEEPALIVE const char* korvane_image_format() {
    const cli::FirmwareImage* image = Session().Image();
    if (!image)
        return "";
    return image->format == cli::ImageFormat::kIntelHex ? "Intel HEX" : "binary";
}

// reset: 0 none, 1 DTR, 2 RTS; inverted: the line rests raised and drops for the pulse.
EMSCRIPTEN_KEEPALIVE int korvane_run_start(int reset, int resetMs, int inverted, double nowMs) {
    std::optional<cli::ResetPulse> pulse;
    if (reset != 0) {
        pulse = cli::ResetPulse{reset == 2 ? cli::ModemLine::kRts : cli::ModemLine::kDtr,
                                std::chrono::milliseconds(resetMs), inverted != 0};
    }
    const int started = Session().Start(pulse, nowMs) ? 1 : 0;
    Session().Serve(nowMs);
    return started;
}

EMSCRIPTEN_KEEPALIVE void korvane_run_receive(const uint8_t* data, int size, double nowMs) {
    Session().Link().Receive(data, static_cast<size_t>(size));
    Session().Serve(nowMs);
}
EMSCRIPTEN_KEEPALIVE void korvane_run_hang_up(double nowMs) {
    Session().Link().HangUp();
    Session().Serve(nowMs);
}
EMSCRIPTEN_KEEPALIVE void korvane_run_time(double nowMs) {
    Session().Serve(nowMs);
}
EMSCRIPTEN_KEEPALIVE void korvane_run_stop(double nowMs) {
    if (cli::FlashRun* run = Session().Run())
        run->Interrupt(web::FromMs(nowMs));
}

// The bytes to write now (none while a write is on its way), and the write done.
EMSCRIPTEN_KEEPALIVE int korvane_run_outbox_size() {
    return static_cast<int>(Session().Link().Outbox().size());
}
EMSCRIPTEN_KEEPALIVE const uint8_t* korvane_run_outbox_data() {
    return Session().Link().Outbox().data();
}
EMSCRIPTEN_KEEPALIVE void korvane_run_written(double nowMs) {
    Session().Link().WriteDone();
    Session().Serve(nowMs);
}
// The next move of the reset line: -1 none; else the line (0 DTR, 1 RTS) times 2, plus 1 raised.
EMSCRIPTEN_KEEPALIVE int korvane_run_take_signal() {
    web::SignalMove move;
    if (!Session().Link().TakeSignal(&move))
        return -1;
    return (move.line == cli::ModemLine::kRts ? 2 : 0) + (move.raised ? 1 : 0);
}

EMSCRIPTEN_KEEPALIVE double korvane_run_next_deadline() {
    return Session().NextDeadlineMs();
}
EMSCRIPTEN_KEEPALIVE const char* korvane_run_state(double nowMs) {
    return Keep(Session().StateJson(nowMs));
}
// The browser would not move the reset line: the page stops the run and says so in these words.
EMSCRIPTEN_KEEPALIVE const char* korvane_reset_failed_text() {
    return cli::RunFailureText(cli::RunFailure::kResetFailed);
}

}  // extern "C"
