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
constexpr int kBufferBytes = 1025;

int OpenRaw(const std::string& path) {
    const int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    termios tio{};
    if (fd < 0 || tcgetattr(fd, &tio) != 0)
        return fd;
    cfmakeraw(&tio);
    tcsetattr(fd, TCSANOW, &tio);
    return fd;
}

class BareHost {
public:
    BareHost(int fd, const devsim::Bytes& image) : m_fd(fd), m_image(image) {}

    // Until the closing frame has been written (true, with its moment) or the time is up.
    bool Run(Clock::time_point* closed) {
        const Clock::time_point limit = Clock::now() + kRunLimit;
        Clock::time_point nextSync = Clock::now() + kSyncPeriod;
        BYTE chunk[kBufferBytes - 1];
        while (Clock::now() < limit) {
            if (!m_bCommandSent && Clock::now() >= nextSync) {
                Send(&SYNC_BYTE, 1);
                nextSync += kSyncPeriod;
            }
            const ssize_t n = read(m_fd, chunk, sizeof chunk);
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
        if (!m_bPartial || m_nRxLen + n > kBufferBytes)
            m_nRxLen = 0;
        std::memcpy(m_rx + m_nRxLen, chunk, static_cast<size_t>(n));
        m_nRxLen += n;
        const int stateBefore = m_engine.GetState();
        const int result = m_engine.ParseReply(m_rx, m_nRxLen);
        m_bPartial = result == PR_NEED_MORE;
        if (result == PR_NEED_MORE)
            return false;
        // The answer to the last data frame confirms the image: close at once.
        if (stateBefore == PS_DATA && m_nSent == static_cast<DWORD>(IMAGE_MAX_BYTES))
            m_engine.MarkFinished();
        if (result == PR_SEND_COMMAND || m_engine.GetState() == PS_FINISH) {
            m_bCommandSent = true;
            Send(m_tx, m_engine.BuildCommandFrame(m_tx));
        } else {
            SendBlock();
        }
        return m_engine.TakeDone();
    }

    void SendBlock() {
        if (m_nSent >= static_cast<DWORD>(IMAGE_MAX_BYTES))
            return;
        std::memcpy(m_tx, m_image.data() + m_nSent, BLOCK_BYTES);
        const int n = m_engine.BuildDataFrame(m_tx, BLOCK_BYTES, m_nSent);
        if (n == 0)
            return;
        Send(m_tx, n);
        m_nSent += BLOCK_BYTES;
    }

    void Send(const BYTE* data, int count) {
        for (int done = 0; done < count;) {
            const ssize_t n = write(m_fd, data + done, static_cast<size_t>(count - done));
            if (n > 0) {
                done += static_cast<int>(n);
            } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
                return;  // the line is gone; the run ends at its time limit
            }
        }
    }

    int m_fd;
    const devsim::Bytes& m_image;
    CLoaderProtocol m_engine;
    BYTE m_rx[kBufferBytes] = {};
    BYTE m_tx[kBufferBytes] = {};
    int m_nRxLen = 0;
    bool m_bPartial = false;
    bool m_bCommandSent = false;
    DWORD m_nSent = 0;
};

}  // namespace

RunRecord RunBareHost(const RunSetup& setup, const devsim::Bytes& image) {
    SimulatedLine line(setup, image);
    RunRecord record = line.Start();
    if (!record.failure.empty())
        return record;
    const int fd = OpenRaw(line.PortPath());
    Clock::time_point closed;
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
