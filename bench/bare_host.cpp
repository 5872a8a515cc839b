// SPDX-License-Identifier: MIT
#include "bench/bare_host.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "protocol/LoaderProtocol.h"

namespace bench {
namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kSyncPeriod = std::chrono::milliseconds(10);
constexpr auto kRunLimit = std::chrono::seconds(30);
// One byte more than Run reads at a time, so a chunk of up to 1024 bytes fits whenever gathering
// starts again at the front.
constexpr int kBufferBytes = 1025;

// Returns the descriptor, or -1 if the open fails; the caller closes it. O_NONBLOCK lets Run's
// loop keep its sync schedule while nothing arrives, and raw mode keeps the terminal layer from
// echoing or translating binary bytes.
int OpenRaw(const std::string& path) {
    const int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    termios tio{};
    if (fd < 0 || tcgetattr(fd, &tio) != 0)
        return fd;
    cfmakeraw(&tio);
    tcsetattr(fd, TCSANOW, &tio);
    return fd;
}

// Drives the engine from a single loop: Run sends sync bytes until the first command frame and
// hands what it reads to Take, which answers each complete reply with one frame. The image is held
// by reference, so it must outlive the object, and it must hold at least IMAGE_MAX_BYTES, as
// SendBlock copies up to that offset.
class BareHost {
public:
    BareHost(int fd, const devsim::Bytes& image) : fd_(fd), image_(image) {}

    // Until the closing frame has been written (true, with its moment) or the time is up.
    bool Run(Clock::time_point* closed) {
        const Clock::time_point limit = Clock::now() + kRunLimit;
        Clock::time_point nextSync = Clock::now() + kSyncPeriod;
        BYTE chunk[kBufferBytes - 1];
        while (Clock::now() < limit) {
            if (!commandSent_ && Clock::now() >= nextSync) {
                Send(&SYNC_BYTE, 1);
                // Advances from the planned moment, not from now, so delays do not add up: a sync
                // due at 10 ms but sent at 13 ms is still followed by one due at 20 ms.
                nextSync += kSyncPeriod;
            }
            const ssize_t n = read(fd_, chunk, sizeof chunk);
            if (n > 0 && Take(chunk, static_cast<int>(n))) {
                *closed = Clock::now();
                return true;
            }
        }
        return false;
    }

private:
    // As the program's reply handling: gather, judge, answer; true once the closing frame is out.
    bool Take(const BYTE* chunk, int n) {
        // Bytes are appended only while the last parse wanted more. A chunk that would overflow
        // drops what was gathered: 1000 bytes held plus 30 new make 1030, above 1025, so the 30
        // start at the front.
        if (!partial_ || rxLength_ + n > kBufferBytes)
            rxLength_ = 0;
        std::memcpy(rx_ + rxLength_, chunk, static_cast<size_t>(n));
        rxLength_ += n;
        // Read before ParseReply, which may change the state; the test for the last block needs
        // the state in which the reply arrived.
        const int stateBefore = engine_.GetState();
        const int result = engine_.ParseReply(rx_, rxLength_);
        partial_ = result == PR_NEED_MORE;
        if (result == PR_NEED_MORE)
            return false;
        // The answer to the last data frame confirms the image: close at once.
        if (stateBefore == PS_DATA && sent_ == static_cast<DWORD>(IMAGE_MAX_BYTES))
            engine_.MarkFinished();
        if (result == PR_SEND_COMMAND || engine_.GetState() == PS_FINISH) {
            commandSent_ = true;
            Send(tx_, engine_.BuildCommandFrame(tx_));
        } else {
            SendBlock();
        }
        return engine_.TakeDone();
    }

    void SendBlock() {
        if (sent_ >= static_cast<DWORD>(IMAGE_MAX_BYTES))
            return;
        std::memcpy(tx_, image_.data() + sent_, BLOCK_BYTES);
        // The frame is built in place around the block already in tx_, with sent_ as its offset,
        // so sent_ moves on only afterwards. If no frame is built it stays, and the next reply
        // tries the same block. Take compares sent_ with IMAGE_MAX_BYTES for equality, so that
        // size must be a multiple of BLOCK_BYTES.
        const int n = engine_.BuildDataFrame(tx_, BLOCK_BYTES, sent_);
        if (n == 0)
            return;
        Send(tx_, n);
        sent_ += BLOCK_BYTES;
    }

    void Send(const BYTE* data, int count) {
        // A write may take only part of the frame: if 5 of 8 bytes go out, the next pass offers
        // the last 3. A full line is retried at once, without sleeping.
        for (int done = 0; done < count;) {
            const ssize_t n = write(fd_, data + done, static_cast<size_t>(count - done));
            if (n > 0) {
                done += static_cast<int>(n);
            } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
                return;  // the line is gone; the run ends at its time limit
            }
        }
    }

    int fd_;
    const devsim::Bytes& image_;
    CLoaderProtocol engine_;
    BYTE rx_[kBufferBytes] = {};
    BYTE tx_[kBufferBytes] = {};
    int rxLength_ = 0;
    bool partial_ = false;
    bool commandSent_ = false;
    DWORD sent_ = 0;
};

}  // namespace

RunRecord RunBareHost(const RunSetup& setup, const devsim::Bytes& image) {
    SimulatedLine line(setup, image);
    RunRecord record = line.Start();
    if (!record.failure.empty())
        return record;
    const int fd = OpenRaw(line.PortPath());
    Clock::time_point closed;
    // A failed open skips the run and ends in the same failure text as a run that hit its time
    // limit. Finish is called in both cases, so the record still holds what the device saw.
    const bool done = fd >= 0 && BareHost(fd, image).Run(&closed);
    if (done)
        record.boxMs = line.DeviceMs(closed);
    record.download = line.Finish();
    if (fd >= 0)
        close(fd);
    record.failure = done ? CheckDownload(record.download) : "the bare host did not finish";
    return record;
}

}  // namespace bench
