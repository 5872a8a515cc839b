// SPDX-License-Identifier: MIT
// The port of a run in the page: a Web Serial port, reached through the page's script. Reads
// come from what the script has handed in, writes go into an outbox the script sends on, one
// write at a time, and the reset line's moves are queued for the script's setSignals.
#ifndef KORVANE_WEB_ENGINE_WEBLINK_H
#define KORVANE_WEB_ENGINE_WEBLINK_H

#include <cstdint>
#include <deque>
#include <vector>

#include "cli/link/PortLink.h"

namespace web {

struct SignalMove {
    cli::ModemLine line;
    bool raised;
};

class WebLink : public cli::PortLink {
public:
    serial_line::WaitPoint Waitable() const override { return {}; }
    serial_line::Status Read(uint8_t* buffer, size_t capacity, size_t* got) override;
    serial_line::Status Write(const uint8_t* data, size_t count, size_t* sent) override;
    serial_line::Status SetModemLine(cli::ModemLine line, bool raised) override;
    serial_line::Status ReadModemInputs(serial_line::ModemStatus* inputs) override;
    // The browser hands every byte on as it reads it.
    bool LowLatency() const override { return true; }

    // The script's side: bytes the port gave, the port gone, a write of the outbox done.
    void Receive(const uint8_t* data, size_t count);
    void HangUp() { hungUp_ = true; }
    bool HasInput() const { return !inbox_.empty(); }
    bool HungUp() const { return hungUp_; }
    // The bytes to write next; the line takes nothing more until WriteDone().
    const std::vector<uint8_t>& Outbox() const { return outbox_; }
    void WriteDone() { outbox_.clear(); }
    bool TakeSignal(SignalMove* move);

private:
    std::deque<uint8_t> inbox_;
    std::vector<uint8_t> outbox_;
    std::deque<SignalMove> signals_;
    bool hungUp_ = false;
};

}  // namespace web

#endif
