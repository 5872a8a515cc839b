// SPDX-License-Identifier: MIT
// A whole download through the real dialog, the real serial port and worker, and the simulated
// device on a pseudo-terminal that COM 1 points at.
#ifndef KORVANE_TESTS_DOWNLOAD_DOWNLOAD_FIXTURE_H
#define KORVANE_TESTS_DOWNLOAD_DOWNLOAD_FIXTURE_H

#include <gtest/gtest.h>

#include <QProgressBar>
#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/app/loader_dialog_fixture.h"
#include "tools/devsim/line.h"
#include "tools/devsim/simulator.h"

// While it lives, a reader left waiting in the open of the FIFO at `path` (a program that
// opens it without O_NONBLOCK) is let go after a few seconds: that program then reads an empty
// file instead of hanging the test for good.
class FifoUnblocker {
public:
    explicit FifoUnblocker(std::string path);
    ~FifoUnblocker();
    FifoUnblocker(const FifoUnblocker&) = delete;
    FifoUnblocker& operator=(const FifoUnblocker&) = delete;

private:
    void Run();
    std::string m_path;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

class DownloadDialog : public TestLoaderDialog {
public:
    using CLoaderDialog::m_bRxPartial;
    using CLoaderDialog::m_nBytesSent;
    using CLoaderDialog::m_nIdleTicks;
    using CLoaderDialog::m_nImageLength;
    using CLoaderDialog::m_nRxChunkLen;
    using CLoaderDialog::m_nRxFrameLen;
    using CLoaderDialog::m_port;
    using CLoaderDialog::m_protocol;
    using CLoaderDialog::m_rxChunk;
    using CLoaderDialog::OnStart;
    using CLoaderDialog::OnStop;
};

class DownloadTest : public testing::Test {
public:
    // Whether the thread is one the program started, not one of Qt's or of a port's.
    static bool IsProgramThread(pid_t tid);

protected:
    void SetUp() override;
    void TearDown() override;

    // Starts the simulated device and points COM 1 at it.
    void StartDevice(devsim::Options options = {});
    // A pseudo-terminal of the test's own, with COM 1 pointed at it, in place of the device.
    std::unique_ptr<devsim::Line> OpenOwnLine();
    std::string WriteImage(const std::vector<uint8_t>& bytes,
                           const std::string& name = "image.bin");
    static std::vector<uint8_t> Pattern(size_t size);

    // Inside a dialog's modal loop: choose a file, press start, wait for the end of the run.
    void AddFile(DownloadDialog& dlg, const std::string& path);
    void PressStart(DownloadDialog& dlg);
    void PressStop(DownloadDialog& dlg);
    bool WaitForBox(size_t count, int timeoutMs);
    // Records every position the progress bar takes, and the bytes sent when it took it.
    void RecordProgress(DownloadDialog& dlg);
    // Writes the image, chooses it and presses start.
    void StartRun(DownloadDialog& dlg, const std::vector<uint8_t>& image);
    void PressEscape(DownloadDialog& dlg);
    // Window timers the dialog still has running.
    static size_t LiveTimers(DownloadDialog& dlg);
    std::vector<std::string> BoxTexts() const;
    // The state after a stop: every control given back, the bar reset, no timer, not running.
    void ExpectIdle(DownloadDialog& dlg);
    // Threads of this process that the program started, to see a worker come and go.
    static size_t ThreadCount();

    std::string StatusText(DownloadDialog& dlg) { return WindowText(dlg.m_staticPort.m_hWnd); }
    bool Enabled(DownloadDialog& dlg, int id) {
        return ::IsWindowEnabled(::GetDlgItem(dlg.m_hWnd, id)) != FALSE;
    }

    // The device reads on a thread of its own: waits until it has seen the end of the last
    // download (the closing frame or the host closing the line), so that its record holds
    // every byte the host sent.
    bool WaitForTheDeviceToSeeTheEnd() const;
    devsim::Download LastDownload() const;
    std::vector<std::vector<uint8_t>> HostFrames() const;
    // Hands the dialog one chunk the way the receive worker does.
    static void DeliverChunk(DownloadDialog& dlg, const std::vector<uint8_t>& chunk);
    // Sync bytes the device has received, over all downloads.
    int TotalSyncs() const;
    // The device has written reply `number` of the last download.
    bool ReplyWritten(int number) const;
    // Handles no message until the device has written reply `number` and the receive worker
    // has read it and waits in handing it over: the reply is then queued behind whatever the
    // test does next on the UI thread.
    bool HoldUntilTheWorkerHasReply(DownloadDialog& dlg, int number);

    std::string m_dir;
    std::unique_ptr<devsim::Simulator> m_device;
    std::unique_ptr<testsupport::BoxWatcher> m_boxes;
    std::unique_ptr<testsupport::FileDialogAnswerer> m_files;
    std::vector<int> m_progress;
    std::vector<DWORD> m_progressBytesSent;  // m_nBytesSent at each entry of m_progress
};

#endif
