// SPDX-License-Identifier: MIT
// Plays the user at the program's framework dialogs: chooses the image in the file dialog and
// confirms every message box, noting the moment each box opened. An application-wide event
// filter sees a box at its show event, so the moment does not depend on any polling.
#ifndef KORVANE_BENCH_UI_WATCHER_H
#define KORVANE_BENCH_UI_WATCHER_H

#include <QObject>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

class QEvent;
class QFileDialog;
class QMessageBox;

namespace bench {

struct BoxSeen {
    std::chrono::steady_clock::time_point shown;
    std::string text;
};

class UiWatcher : public QObject {
public:
    // Installs itself on the application; `imagePath` is what every file dialog is answered with.
    explicit UiWatcher(std::string imagePath);
    ~UiWatcher() override;

    // Called at the show event of each box, on the UI thread, once its moment has been noted.
    void OnBoxShown(std::function<void(const BoxSeen&)> callback) {
        onShown_ = std::move(callback);
    }
    // Called once a box has gone again.
    void OnBoxClosed(std::function<void()> callback) { onClosed_ = std::move(callback); }

    const std::vector<BoxSeen>& Boxes() const { return boxes_; }
    int FileDialogsAnswered() const { return fileDialogs_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BoxShown(QMessageBox* box);
    void AnswerFileDialog(QFileDialog* dialog);

    std::string imagePath_;
    std::vector<BoxSeen> boxes_;
    int fileDialogs_ = 0;
    std::function<void(const BoxSeen&)> onShown_;
    std::function<void()> onClosed_;
};

}  // namespace bench

#endif
