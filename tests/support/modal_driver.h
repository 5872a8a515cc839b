// SPDX-License-Identifier: MIT
// Driving modal dialogs and message boxes from a test: a script runs inside the dialog's modal
// loop, and a watcher answers message boxes as a user would, recording what they said.
#ifndef KORVANE_TESTS_SUPPORT_MODAL_DRIVER_H
#define KORVANE_TESTS_SUPPORT_MODAL_DRIVER_H

#include <QRect>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "platform/win32/api/windef.h"
#include "tools/pump/pump_until.h"

class CDialog;

namespace testsupport {

// Runs dlg.DoModal() with `script` running inside its modal loop once the window is up. When
// the script returns and the dialog is still open, it is ended with -2 (a failed test, not a
// hang). Returns DoModal's result.
INT_PTR RunModal(CDialog& dlg, const std::function<void()>& script);

// Processes events for `ms` milliseconds (inside whatever loop runs).
void Pump(int ms);
using pump::PumpUntil;

struct BoxRecord {
    std::string title;
    std::string text;
    std::vector<std::string> buttons;  // in order
    QRect frame;                       // where the box stood on the screen
};

// Answers every message box that opens while it lives, pressing the button whose text starts
// with `answer` (the first button when empty), and records each box.
class BoxWatcher {
public:
    explicit BoxWatcher(std::string answer = "");
    ~BoxWatcher();
    BoxWatcher(const BoxWatcher&) = delete;
    BoxWatcher& operator=(const BoxWatcher&) = delete;

    const std::vector<BoxRecord>& Boxes() const { return m_boxes; }
    void SetAnswer(std::string answer) { m_answer = std::move(answer); }
    // Boxes stay open until released (to test what happens while one is open).
    void Hold(bool hold) { m_hold = hold; }
    bool AnyBoxOpen() const;

private:
    void Poll();
    std::string m_answer;
    bool m_hold = false;
    std::vector<BoxRecord> m_boxes;
    QObject* m_timer = nullptr;
};

// Answers every file dialog that opens while it lives: chooses `path` (or cancels when empty).
class FileDialogAnswerer {
public:
    explicit FileDialogAnswerer(std::string path);
    ~FileDialogAnswerer();
    FileDialogAnswerer(const FileDialogAnswerer&) = delete;
    FileDialogAnswerer& operator=(const FileDialogAnswerer&) = delete;
    void SetPath(std::string path) { m_path = std::move(path); }
    int Answered() const { return m_answered; }
    // What the last dialog offered: its name filters, title and the suffix it appends.
    QStringList LastFilters() const { return m_filters; }
    QString LastTitle() const { return m_title; }

private:
    void Poll();
    std::string m_path;
    int m_answered = 0;
    QStringList m_filters;
    QString m_title;
    QObject* m_timer = nullptr;
};

// The Qt widget of a window, for sending real input to it.
QWidget* Widget(HWND hwnd);
QWidget* DialogItemWidget(HWND dialog, int id);

// Presses a key in the top-level window of `dialog`, which hands it to its focus widget.
void PressKey(HWND dialog, int qtKey, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
// Clicks the top-level window at `pos` of the window `hwnd` (its centre when pos is left out).
void ClickAt(HWND hwnd, QPoint pos = QPoint(-1, -1), Qt::MouseButton button = Qt::LeftButton);

}  // namespace testsupport

#endif
