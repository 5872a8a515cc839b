// SPDX-License-Identifier: MIT
#include "tests/download/download_fixture.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAbstractButton>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "platform/win32/user/src/window_table.h"

using testsupport::PumpUntil;

// Supplies the steps of a download test: it prepares a scratch folder and a port, presses the
// dialog's controls, and afterwards reads what the device recorded. SetUp must run before any
// helper that touches files or message boxes, and StartDevice or OpenOwnLine must point
// KORVANE_COM1 at a line before Start is pressed. The pressing helpers and message-pumping waits
// work on the UI thread inside the modal loop, while the simulator is queried through snapshots or
// predicates over its report. A separate thread releases readers stuck opening a FIFO.
FifoUnblocker::FifoUnblocker(std::string path)
    : m_path(std::move(path)), m_thread([this] { Run(); }) {}

FifoUnblocker::~FifoUnblocker() {
    // Run leaves its loops only on this flag, so setting it must come before the join, which would
    // otherwise never return.
    m_stop = true;
    m_thread.join();
}

// Starts from the constructor's initializer list; m_thread is declared last, so m_path and m_stop
// already exist when this reads them.
void FifoUnblocker::Run() {
    // Far longer than a program that never waits takes to refuse the FIFO.
    auto start = std::chrono::steady_clock::now();
    // Waiting in 20 ms slices instead of one 3 s sleep lets the destructor finish promptly.
    while (!m_stop && std::chrono::steady_clock::now() - start < std::chrono::seconds(3))
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    while (!m_stop) {
        struct stat info;
        // Checked afresh on each pass because a test may put a FIFO at this path mid-run; a
        // regular file there is never opened for writing.
        if (stat(m_path.c_str(), &info) == 0 && S_ISFIFO(info.st_mode)) {
            // Succeeds only while a reader waits in its open; closing at once gives it an EOF.
            int fd = open(m_path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0)
                close(fd);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

void DownloadTest::SetUp() {
    // A writable array, since mkdtemp replaces the X's in place.
    char pattern[] = "/tmp/korvane-download-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    m_dir = pattern;
    m_boxes = std::make_unique<testsupport::BoxWatcher>();
    m_files = std::make_unique<testsupport::FileDialogAnswerer>("");
}

void DownloadTest::TearDown() {
    m_files.reset();
    m_boxes.reset();
    // Null in tests that use OpenOwnLine or need no port.
    if (m_device)
        m_device->Stop();
    std::string command = "rm -rf '" + m_dir + "'";
    if (std::system(command.c_str()) != 0)
        ADD_FAILURE() << "could not remove " << m_dir;
}

void DownloadTest::StartDevice(devsim::Options options) {
    m_device = std::make_unique<devsim::Simulator>(std::move(options));
    std::string error;
    ASSERT_TRUE(m_device->Start(&error)) << error;
    setenv("KORVANE_COM1", m_device->PortPath().c_str(), 1);
}

// Returns null on failure, after recording it, because an ASSERT cannot be used in a function that
// returns a value; callers check the result.
std::unique_ptr<devsim::Line> DownloadTest::OpenOwnLine() {
    std::string error;
    std::unique_ptr<devsim::Line> line = devsim::Line::OpenPty(&error);
    EXPECT_NE(line, nullptr) << error;
    if (line)
        setenv("KORVANE_COM1", line->path().c_str(), 1);
    return line;
}

std::string DownloadTest::WriteImage(const std::vector<uint8_t>& bytes, const std::string& name) {
    std::string path = m_dir + "/" + name;
    // The stream is flushed and closed when this function returns, so the file is complete before
    // the caller uses the path.
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    return path;
}

std::vector<uint8_t> DownloadTest::Pattern(size_t size) {
    std::vector<uint8_t> bytes(size);
    // The i / 256 term keeps the pattern from repeating every 256 bytes: offsets 0, 128 and 256
    // hold 1, 129 and 2. Each of the 40 blocks of a 5120-byte image thus starts with a different
    // byte, and a misplaced block shows.
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<uint8_t>((i * 7 + i / 256 + 1) & 0xFF);
    return bytes;
}

static void Click(DownloadDialog& dlg, int id) {
    testsupport::ClickAt(::GetDlgItem(dlg.m_hWnd, id));
}

void DownloadTest::AddFile(DownloadDialog& dlg, const std::string& path) {
    // Set before the click, which brings up the file dialog that takes this answer.
    m_files->SetPath(path);
    Click(dlg, IDC_BTN_ADDFILE);
}

void DownloadTest::PressStart(DownloadDialog& dlg) {
    Click(dlg, IDC_BTN_START);
}
void DownloadTest::PressStop(DownloadDialog& dlg) {
    Click(dlg, IDC_BTN_STOP);
}

// The count is the total recorded since SetUp, not new boxes: after one rejection, the box ending
// the run is awaited with 2. Waiting also for no open box means the last one has been answered.
bool DownloadTest::WaitForBox(size_t count, int timeoutMs) {
    return PumpUntil([&] { return m_boxes->Boxes().size() >= count && !m_boxes->AnyBoxOpen(); },
                     timeoutMs);
}

void DownloadTest::RecordProgress(DownloadDialog& dlg) {
    auto* bar = qobject_cast<QProgressBar*>(testsupport::Widget(dlg.m_progress.m_hWnd));
    // The connection holds dlg by reference, so dlg must outlive the bar's signals. Only
    // consecutive repeats are dropped: 5, 5, 0, 5 is kept as 5, 0, 5.
    QObject::connect(bar, &QProgressBar::valueChanged, [this, &dlg](int value) {
        if (!m_progress.empty() && m_progress.back() == value)
            return;
        m_progress.push_back(value);
        m_progressBytesSent.push_back(dlg.m_nBytesSent);
    });
}

void DownloadTest::StartRun(DownloadDialog& dlg, const std::vector<uint8_t>& image) {
    AddFile(dlg, WriteImage(image));
    // A rejected image leaves Start disabled; the ASSERT then ends this helper, not the calling
    // test.
    ASSERT_TRUE(Enabled(dlg, IDC_BTN_START));
    PressStart(dlg);
}

void DownloadTest::PressEscape(DownloadDialog& dlg) {
    testsupport::PressKey(dlg.m_hWnd, Qt::Key_Escape);
}

size_t DownloadTest::LiveTimers(DownloadDialog& dlg) {
    win32::WindowRecord* record = win32::FindWindowRecord(dlg.m_hWnd);
    return record ? record->timers.size() : 0;
}

void DownloadTest::ExpectIdle(DownloadDialog& dlg) {
    EXPECT_FALSE(dlg.m_bRunning);
    EXPECT_TRUE(Enabled(dlg, IDC_BTN_START));
    EXPECT_FALSE(Enabled(dlg, IDC_BTN_STOP));
    EXPECT_TRUE(Enabled(dlg, IDC_BTN_ADDFILE));
    EXPECT_TRUE(Enabled(dlg, IDC_COMBO_PORT));
    EXPECT_FALSE(Enabled(dlg, IDC_COMBO_BAUD));
    EXPECT_EQ(dlg.m_comboBaud.SendMessage(CB_GETCURSEL, 0, 0), 4) << "the baud box stays on 19200";
    EXPECT_FALSE(Enabled(dlg, IDC_PROGRESS));
    EXPECT_EQ(dlg.m_progress.GetPos(), 0);
    EXPECT_EQ(LiveTimers(dlg), 0u) << "a stopped run leaves no timer";
}

static std::string ThreadName(const std::string& taskDir) {
    std::ifstream comm(taskDir + "/comm");
    std::string name;
    std::getline(comm, name);
    return name;
}

// Qt's own threads come and go on their own (the file dialog's file-info gatherer, the pool's),
// and so do those on which a port's overlapped transfers go on; both name their threads, while
// a thread the program starts keeps the name of the program.
bool DownloadTest::IsProgramThread(pid_t tid) {
    // A thread that has already ended gives an empty name, which does not match and so is not
    // counted.
    return ThreadName("/proc/self/task/" + std::to_string(tid)) == ThreadName("/proc/self");
}

size_t DownloadTest::ThreadCount() {
    DIR* tasks = opendir("/proc/self/task");
    if (!tasks)
        return 0;
    size_t count = 0;
    while (dirent* entry = readdir(tasks)) {
        // Skips "." and ".."; the other entries are thread ids. The main thread counts too, so
        // compare with a baseline, not with zero.
        if (entry->d_name[0] != '.' && IsProgramThread(std::atoi(entry->d_name)))
            ++count;
    }
    closedir(tasks);
    return count;
}

std::vector<std::string> DownloadTest::BoxTexts() const {
    std::vector<std::string> texts;
    for (const auto& box : m_boxes->Boxes())
        texts.push_back(box.text);
    return texts;
}

bool DownloadTest::WaitForTheDeviceToSeeTheEnd() const {
    auto ended = [](const devsim::Report& report) {
        return !report.downloads.empty() && report.downloads.back().end != devsim::EndReason::kNone;
    };
    return m_device->WaitUntil(ended, std::chrono::seconds(10));
}

devsim::Download DownloadTest::LastDownload() const {
    devsim::Report report = m_device->Snapshot();
    // Prefers the newest download that started, so a later entry that never did cannot hide it.
    // Without one, the newest entry is returned, or a default Download if there are none.
    for (auto it = report.downloads.rbegin(); it != report.downloads.rend(); ++it) {
        if (it->Started())
            return *it;
    }
    return report.downloads.empty() ? devsim::Download{} : report.downloads.back();
}

int DownloadTest::TotalSyncs() const {
    int syncs = 0;
    for (const auto& d : m_device->Snapshot().downloads)
        syncs += d.sync_count;
    return syncs;
}

std::vector<std::vector<uint8_t>> DownloadTest::HostFrames() const {
    std::vector<std::vector<uint8_t>> frames;
    // Binding to the member keeps the whole temporary Download alive for the loop.
    for (const auto& f : LastDownload().frames)
        frames.push_back(f.bytes);
    return frames;
}

bool DownloadTest::ReplyWritten(int number) const {
    devsim::Download d = LastDownload();
    for (const auto& reply : d.replies) {
        if (reply.number == number)
            return true;
    }
    return false;
}

bool DownloadTest::HoldUntilTheWorkerHasReply(DownloadDialog& dlg, int number) {
    auto written = [number](const devsim::Report& report) {
        if (report.downloads.empty())
            return false;
        // Looks at the newest entry even if it has not started, unlike ReplyWritten, which goes
        // through LastDownload.
        for (const auto& reply : report.downloads.back().replies) {
            if (reply.number == number)
                return true;
        }
        return false;
    };
    if (!m_device->WaitUntil(written, std::chrono::seconds(20)))
        return false;
    // The worker reads without pause and leaves the count at 0 while nothing has come.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // A reply written by the device may not have been read by the host yet, hence this second
    // wait. It sleeps without pumping, so the worker's message stays unhandled; the atomic load is
    // needed because the worker sets the length on its own thread.
    while (__atomic_load_n(&dlg.m_nRxChunkLen, __ATOMIC_ACQUIRE) == 0) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

bool DownloadTest::WaitForTheWorkerToEnd(DownloadDialog& dlg) {
    if (!dlg.m_pReceiveThread)
        return false;
    // Copied before pumping, as handled messages may change the dialog's thread pointer. The zero
    // timeout only polls: blocking here would stall a worker that is waiting for the UI thread to
    // take its chunk.
    const HANDLE worker = dlg.m_pReceiveThread->m_hThread;
    return PumpUntil([worker] { return ::WaitForSingleObject(worker, 0) == WAIT_OBJECT_0; });
}

void DownloadTest::DeliverChunk(DownloadDialog& dlg, const std::vector<uint8_t>& chunk) {
    // The chunk must fit m_rxChunk, as nothing checks it here. Data and length go in first because
    // the message carries neither; SendMessage returns once the handler has run, so callers can
    // check the dialog's state at once.
    std::memcpy(dlg.m_rxChunk, chunk.data(), chunk.size());
    dlg.m_nRxChunkLen = static_cast<DWORD>(chunk.size());
    dlg.SendMessage(WM_RXDATA, 0, 0);
}
