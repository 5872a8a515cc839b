// SPDX-License-Identifier: MIT
#include "web/engine/WebLink.h"

#include <algorithm>

namespace web {

// Carries bytes and reset-line moves between the run and the page's script, all in memory. Receive
// fills the inbox that Read drains; Write fills the outbox and takes nothing more until it is
// emptied; SetModemLine queues moves that TakeSignal hands out oldest first. No call waits.
serial_line::Status WebLink::Read(uint8_t* buffer, size_t capacity, size_t* got) {
    *got = std::min(capacity, inbox_.size());
    std::copy_n(inbox_.begin(), *got, buffer);
    inbox_.erase(inbox_.begin(), inbox_.begin() + static_cast<long>(*got));
    // The hang-up shows only once the inbox is empty, so bytes received before it are still read.
    if (*got == 0 && hungUp_)
        return {serial_line::Error::kHungUp, 0};
    return {};
}

// One write on its way at a time: a line that has not sent the last sync byte gets no second.
serial_line::Status WebLink::Write(const uint8_t* data, size_t count, size_t* sent) {
    *sent = 0;
    if (hungUp_)
        return {serial_line::Error::kHungUp, 0};
    // Success with *sent at 0 means nothing was taken and the caller still has its bytes.
    if (!outbox_.empty())
        return {};
    outbox_.assign(data, data + count);
    *sent = count;
    return {};
}

serial_line::Status WebLink::SetModemLine(cli::ModemLine line, bool raised) {
    if (hungUp_)
        return {serial_line::Error::kHungUp, 0};
    signals_.push_back({line, raised});
    return {};
}

serial_line::Status WebLink::ReadModemInputs(serial_line::ModemStatus*) {
    return {serial_line::Error::kNoModemLines, 0};
}

void WebLink::Receive(const uint8_t* data, size_t count) {
    inbox_.insert(inbox_.end(), data, data + count);
}

bool WebLink::TakeSignal(SignalMove* move) {
    if (signals_.empty())
        return false;
    *move = signals_.front();
    signals_.pop_front();
    return true;
}

}  // namespace web
