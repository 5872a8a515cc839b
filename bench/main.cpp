// SPDX-License-Identifier: MIT
// korvane-bench: whole downloads through the program's own main dialog against the simulated
// device, timed against the line's limit. Runs offscreen; see --help.
#include <stdlib.h>
#include <unistd.h>

#include <QApplication>
#include <QTimer>
#include <fstream>
#include <iostream>

#include "app/LoaderApp.h"
#include "bench/bench_options.h"
#include "bench/bench_session.h"
#include "bench/machine_info.h"
#include "platform/win32/user/user_interface.h"
#include "res/module.h"

namespace {

constexpr int kExitMissed = 1;
constexpr int kExitFailed = 2;

// A 5120-byte image whose blocks all differ, so a block sent twice or out of place shows.
devsim::Bytes Image() {
    devsim::Bytes bytes(devsim::kImageBytes);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>((i * 7 + i / 256 + 1) & 0xFF);
    return bytes;
}

// A folder of its own for the image, removed again at the end.
class ImageFolder {
public:
    ImageFolder() {
        const char* tmp = getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/korvane-bench-XXXXXX";
        if (mkdtemp(pattern.data()))
            dir_ = pattern;
    }
    ~ImageFolder() {
        if (dir_.empty())
            return;
        unlink(Path().c_str());
        rmdir(dir_.c_str());
    }
    bool Write(const devsim::Bytes& image) const {
        if (dir_.empty())
            return false;
        std::ofstream out(Path(), std::ios::binary);
        out.write(reinterpret_cast<const char*>(image.data()),
                  static_cast<std::streamsize>(image.size()));
        return static_cast<bool>(out);
    }
    std::string Path() const { return dir_ + "/image.bin"; }

private:
    std::string dir_;
};

// The bare host on the same line as a mode of the program; null for the bare host itself.
const bench::ModeResult* BareHostOf(const bench::BenchSession& session,
                                    const bench::ModeResult& mode) {
    if (!mode.program)
        return nullptr;
    for (const bench::ModeResult& other : session.Modes()) {
        if (!other.program && other.paced == mode.paced)
            return &other;
    }
    return nullptr;
}

int Report(const bench::BenchSession& session, const bench::BenchContext& context) {
    if (!session.SetupError().empty()) {
        std::cerr << "korvane-bench: " << session.SetupError() << "\n";
        return kExitFailed;
    }
    bench::PrintHeader(std::cout, context);
    bool met = true;
    bool failed = false;
    for (const bench::ModeResult& mode : session.Modes()) {
        const bool modeMet = bench::PrintMode(std::cout, mode, BareHostOf(session, mode));
        if (mode.paced && mode.program)
            met = modeMet;  // the targets are the program's on the paced line
        failed = failed || !mode.failures.empty() || mode.counted.empty();
    }
    met = bench::PrintSyncing(std::cout, session.Syncing(), session.Runs()) && met;
    bench::PrintRuns(std::cout, session.Modes());
    return failed ? kExitFailed : met ? 0 : kExitMissed;
}

// The offscreen platform says so for every window it cannot raise or size by hints.
void QuietOffscreenWarnings(QtMsgType type, const QMessageLogContext& context,
                            const QString& message) {
    if (type == QtWarningMsg && message.startsWith(QLatin1String("This plugin does not support")))
        return;
    std::cerr << qFormatLogMessage(type, context, message).toStdString() << "\n";
}

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    bench::BenchOptions options;
    std::string error;
    if (!bench::ParseBenchOptions(argc, argv, &options, &error) || options.help) {
        (options.help ? std::cout : std::cerr)
            << (error.empty() ? "" : error + "\n") << bench::kUsage;
        return options.help ? 0 : kExitFailed;
    }
    ImageFolder folder;
    const devsim::Bytes image = Image();
    if (!folder.Write(image)) {
        std::cerr << "korvane-bench: cannot write the image file\n";
        return kExitFailed;
    }
    bench::BenchContext context{options.runs, bench::BenchSession::Setup(true),
                                bench::LoadAverage()};
    qInstallMessageHandler(QuietOffscreenWarnings);
    QApplication app(argc, argv);
    win32::SetResourceModule(win32::ProgramResources());
    win32::AttachUserInterface();
    AfxInitApplication("korvane");  // the boxes carry the program's name
    bench::UiWatcher watcher(folder.Path());
    bench::BenchSession session(options.runs, image, &watcher);
    QTimer::singleShot(0, [&session] { session.Run(); });
    theApp.InitInstance();  // the program's own start: the main dialog, modal
    context.loadAfter = bench::LoadAverage();
    return Report(session, context);
}
