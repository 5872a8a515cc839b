// SPDX-License-Identifier: MIT
// Windows, dialogs and threads for the window-layer tests: dialog templates built in the test,
// a window whose procedure the test writes, a framework dialog shown without a modal loop, and a
// worker thread that the UI thread can wait for without servicing anything.
#ifndef KORVANE_TESTS_SUPPORT_PLATFORM_FIXTURE_H
#define KORVANE_TESTS_SUPPORT_PLATFORM_FIXTURE_H

#include <atomic>
#include <functional>
#include <initializer_list>
#include <string>
#include <thread>
#include <vector>

#include "platform/afx/afxwin.h"
#include "platform/win32/resources/resources.h"

namespace ptest {

// One control of a template built by a test; controls are stacked top to bottom in order.
struct ControlItem {
    WORD classAtom = win32::ATOM_BUTTON;
    DWORD style = 0;  // WS_VISIBLE is added unless `hidden`
    int id = 0;
    std::string text;
    bool hidden = false;
};

ControlItem Button(int id, const char* text, DWORD style = WS_TABSTOP | BS_PUSHBUTTON);
ControlItem Label(int id, const char* text);
ControlItem Combo(int id, DWORD style = WS_TABSTOP | CBS_DROPDOWNLIST);

// A dialog template of 200 x 160 dialog units, captioned "测试窗口", with the given controls.
win32::DialogTemplate MakeTemplate(std::initializer_list<ControlItem> items);
// A template of the program's resources; fails the test when it is missing.
win32::DialogTemplate LoadTemplate(int id);

// A dialog window of the layer whose window procedure belongs to the test, as a dialog of a
// class of its own: every message is recorded, then answered by `handler` when set, else by the
// dialog manager (DefDlgProc). It is a
// CWnd, so that whatever the framework looks up for the window is what it expects.
class TestWindow : public CWnd {
public:
    using Handler = std::function<LRESULT(HWND, UINT, WPARAM, LPARAM)>;
    explicit TestWindow(const win32::DialogTemplate& tpl = MakeTemplate({}));
    ~TestWindow() override;

    // The handle stays readable after Destroy, as a stale handle the layer must cope with.
    HWND Hwnd() const { return m_hWnd; }
    void Destroy();
    // Records of the messages of one kind, in the order they came (UI thread only).
    std::vector<MSG> Received(UINT message) const;

    Handler handler;

private:
    static LRESULT Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    std::vector<MSG> m_received;
};

// Creates the window of a framework dialog from a template, without a modal loop, and shows
// it active, as a running modal dialog would be.
void CreateShown(CDialog& dialog, const win32::DialogTemplate& tpl);

// A framework dialog on a test template that records the id of every command it gets (a
// button's click, a menu's or accelerator's command; not what else a control notifies), then
// handles it as any dialog does (IDOK and IDCANCEL end it).
class CommandLogDialog : public CDialog {
public:
    explicit CommandLogDialog(const win32::DialogTemplate& tpl);
    std::vector<int> commands;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};

// A thread of the test. The UI thread may wait for it without servicing sends, to show that a
// call did not need the UI thread; its destructor pumps until the thread has ended.
class Worker {
public:
    explicit Worker(std::function<void()> body);
    ~Worker();
    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;

    bool Finished() const { return m_finished.load(); }
    // Blocks without handling any event; true when the thread ended within the time.
    bool WaitWithoutPumping(int timeoutMs) const;
    // Handles events meanwhile; true when the thread ended within the time.
    bool PumpUntilFinished(int timeoutMs = 5000) const;

private:
    std::atomic<bool> m_finished{false};
    std::thread m_thread;
};

// The text of a window through GetWindowTextA, as the program reads it.
std::string WindowText(HWND hwnd);

}  // namespace ptest

#endif
