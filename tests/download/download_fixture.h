// A whole download through the real dialog, the real serial port and worker, and the simulated
// device on a pseudo-terminal that COM 1 points at.
#ifndef KORVANE_TESTS_DOWNLOAD_DOWNLOAD_FIXTURE_H
#define KORVANE_TESTS_DOWNLOAD_DOWNLOAD_FIXTURE_H

#include <gtest/gtest.h>

#include <QProgressBar>
#include <memory>
#include <string>
#include <vector>

#include "tests/app/loader_dialog_fixture.h"
#include "tools/devsim/simulator.h"

class DownloadDialog : public TestLoaderDialog {
public:
    using CLoaderDialog::m_nBytesSent;
    using CLoaderDialog::m_nIdleTicks;
    using CLoaderDialog::m_nImageLength;
    using CLoaderDialog::m_nRxFrameLen;
    using CLoaderDialog::m_port;
    using CLoaderDialog::m_protocol;
    using CLoaderDialog::m_rxChunk;
    using CLoaderDialog::m_nRxChunkLen;
    using CLoaderDialog::m_bRxPartial;
};

class DownloadTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Starts the simulated device and points COM 1 at it.
    void StartDevice(devsim::Options options = {});
    std::string WriteImage(const std::vector<uint8_t>& bytes, const std::string& name = "image.bin");
    static std::vector<uint8_t> Pattern(size_t size);

    // Inside a dialog's modal loop: choose a file, press start, wait for the end of the run.
    void AddFile(DownloadDialog& dlg, const std::string& path);
    void PressStart(DownloadDialog& dlg);
    void PressStop(DownloadDialog& dlg);
    bool WaitForBox(size_t count, int timeoutMs);
    // Records every position the progress bar takes.
    void RecordProgress(DownloadDialog& dlg);

    std::string StatusText(DownloadDialog& dlg) { return WindowText(dlg.m_staticPort.m_hWnd); }
    bool Enabled(DownloadDialog& dlg, int id) { return ::IsWindowEnabled(::GetDlgItem(dlg.m_hWnd, id)) != FALSE; }

    devsim::Download LastDownload() const;
    std::vector<std::vector<uint8_t>> HostFrames() const;

    std::string m_dir;
    std::unique_ptr<devsim::Simulator> m_device;
    std::unique_ptr<testsupport::BoxWatcher> m_boxes;
    std::unique_ptr<testsupport::FileDialogAnswerer> m_files;
    std::vector<int> m_progress;
};

#endif
