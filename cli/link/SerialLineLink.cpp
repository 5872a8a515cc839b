// SPDX-License-Identifier: MIT
// A board's port on the program's serial line layer.
#include <string>
#include <utility>

#include "cli/link/PortOpener.h"
#include "cli/ports/PortRefusals.h"
#include "cli/run/RunFailures.h"
#include "platform/serial_line/line.h"
#include "protocol/LoaderLine.h"

namespace cli {
namespace {

// The boot loader's line, as the window sets it: no parity, one stop bit, no flow control.
static_assert(!LINE_PARITY_BIT && LINE_STOP_BITS == 1, "the format below says no parity, 1 stop");
// Parity and stop bits are fixed values because the assertion above stops the build if the
// protocol constants ever ask for others. Baud rate and data bits follow the constants, so a
// change there reaches both the line and the error text below.
serial_line::LineFormat BootLoaderFormat() {
    serial_line::LineFormat format;
    format.baudRate = LINE_BAUD_RATE;
    format.dataBits = LINE_DATA_BITS;
    format.parity = serial_line::Parity::kNone;
    format.stopBits = serial_line::StopBits::kOne;
    return format;
}

// "19200 baud 8N1"
std::string BootLoaderFormatText() {
    return std::to_string(LINE_BAUD_RATE) + " baud " + std::to_string(LINE_DATA_BITS) + "N" +
           std::to_string(LINE_STOP_BITS);
}

// Owns the open line and forwards each PortLink call to it, handing its Status back unchanged, so
// the flash loop sees the serial layer's own errors.
class SerialLineLink : public PortLink {
public:
    explicit SerialLineLink(std::unique_ptr<serial_line::Line> line) : line_(std::move(line)) {}

    serial_line::WaitPoint Waitable() const override { return line_->Waitable(); }

    serial_line::Status Read(uint8_t* buffer, size_t capacity, size_t* got) override {
        return line_->ReadQueued(buffer, capacity, got);
    }

    serial_line::Status Write(const uint8_t* data, size_t count, size_t* sent) override {
        return line_->WriteQueued(data, count, sent);
    }

    serial_line::Status SetModemLine(ModemLine which, bool raised) override {
        // Anything other than kDtr is taken as RTS, so a third ModemLine value would need a case
        // of its own here.
        return which == ModemLine::kDtr ? line_->SetDtr(raised) : line_->SetRts(raised);
    }

    serial_line::Status ReadModemInputs(serial_line::ModemStatus* inputs) override {
        return line_->GetModemStatus(inputs);
    }

    bool LowLatency() const override { return line_->LowLatency(); }

private:
    std::unique_ptr<serial_line::Line> line_;  // closing it restores the line and its lock
};

// Builds the message in stages: the layer's words first, then the group hint for a refused
// permission. For a busy port the text so far goes into BusyText, whose result replaces it.
std::string OpenFailureText(const std::string& device, const serial_line::Status& status) {
    if (status.error == serial_line::Error::kNotATerminal)
        return serial_line::ErrorText(status.error);  // the errno's words would only puzzle
    std::string text = serial_line::StatusText(status);
    if (status.error == serial_line::Error::kNoPermission)
        text += PermissionHint(DeviceAccessOf(device));
    if (status.error == serial_line::Error::kBusy)
        text = BusyText(BusyFactsOf(device, status.sysErrno), text);
    return text;
}

// Asking the driver for the lines changes none of them: the pulse is the run's business.
bool HasModemLines(serial_line::Line& line, std::string* error) {
    // The two levels are read only because the call needs somewhere to put them; whether the
    // driver answers at all is the test.
    bool dtr = false, rts = false;
    const serial_line::Status status = line.GetModemLines(&dtr, &rts);
    if (!status.ok())
        *error = DescribeFailure(RunFailure::kResetFailed, serial_line::StatusText(status));
    return status.ok();
}

}  // namespace

// Runs the checks from cheapest to most demanding: before opening, opening, format, modem lines.
// Each failure fills `error` and returns null.
std::unique_ptr<PortLink> OpenFlashPort(const std::string& device, const PortNeeds& needs,
                                        std::string* error) {
    *error = CheckBeforeOpen(device, needs);
    // The string itself is the verdict: empty means go on. The assignment also wipes any message
    // left from an earlier call.
    if (!error->empty())
        return nullptr;
    serial_line::Status status;
    std::unique_ptr<serial_line::Line> line = serial_line::Line::Open(device, &status);
    if (!line) {
        *error = OpenFailureText(device, status);
        return nullptr;
    }
    status = line->SetFormat(BootLoaderFormat());
    if (!status.ok()) {
        *error = "cannot set " + BootLoaderFormatText() + ": " + serial_line::StatusText(status);
        // Leaving here destroys `line`, so a port that opened but cannot be used is not kept.
        return nullptr;
    }
    // The modem lines are asked for only when a reset was requested, so an adapter without them
    // still serves other runs.
    if (needs.resetLine && !HasModemLines(*line, error))
        return nullptr;
    return std::make_unique<SerialLineLink>(std::move(line));
}

}  // namespace cli
