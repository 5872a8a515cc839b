// SPDX-License-Identifier: MIT
#include "tests/support/platform_fixture.h"

#include <gtest/gtest.h>

#include <QWidget>
#include <chrono>

#include "platform/win32/resources/resources.h"
#include "platform/win32/user/src/dialog_window.h"
#include "tests/support/modal_driver.h"

namespace ptest {

// Supplies window-layer tests with dialog templates, live windows and a worker thread. Control
// items are turned into a template, from which either a TestWindow or a framework dialog is
// created without a modal loop. Messages reach the test through a window procedure or an
// overridden WindowProc, which logs them before passing them on. The worker signals its end
// through an atomic flag that the UI thread can wait on with or without handling events.
static ControlItem Item(WORD classAtom, DWORD style, int id, const char* text) {
    ControlItem control;
    control.classAtom = classAtom;
    control.style = style;
    control.id = id;
    control.text = text;
    return control;
}

ControlItem Button(int id, const char* text, DWORD style) {
    return Item(win32::ATOM_BUTTON, style, id, text);
}

ControlItem Label(int id, const char* text) {
    return Item(win32::ATOM_STATIC, SS_LEFT, id, text);
}

ControlItem Combo(int id, DWORD style) {
    return Item(win32::ATOM_COMBOBOX, style, id, "");
}

win32::DialogTemplate MakeTemplate(std::initializer_list<ControlItem> items) {
    win32::DialogTemplate tpl;
    tpl.style = DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU;
    tpl.cx = 200;
    tpl.cy = 160;
    tpl.title = "测试窗口";
    tpl.pointSize = 9;
    int y = 4;
    for (const ControlItem& control : items) {
        win32::DialogItemTemplate item;
        item.classAtom = control.classAtom;
        item.style = control.style | (control.hidden ? 0 : WS_VISIBLE) | WS_CHILD;
        item.id = control.id;
        item.text = control.text;
        item.x = 8;
        item.y = y;
        item.cx = 80;
        // A combo box's template height includes its drop-down list, hence 60. The row step stays
        // 16, so items sit at y = 4, 20, 36 whatever their kind.
        item.cy = control.classAtom == win32::ATOM_COMBOBOX ? 60 : 12;
        y += 16;
        tpl.items.push_back(item);
    }
    return tpl;
}

win32::DialogTemplate LoadTemplate(int id) {
    win32::DialogTemplate tpl;
    // EXPECT_TRUE does not stop the test, so after a failure the caller still receives a template.
    EXPECT_TRUE(win32::CurrentResourceModule().LoadDialog(id, tpl)) << "no dialog template " << id;
    return tpl;
}

TestWindow::TestWindow(const win32::DialogTemplate& tpl) {
    m_hWnd = win32::CreateDialogWindow(tpl, nullptr, &TestWindow::Proc, nullptr, this);
}

TestWindow::~TestWindow() {
    Destroy();
}

void TestWindow::Destroy() {
    // The check makes a second call harmless, such as the destructor's after an explicit Destroy.
    if (::IsWindow(m_hWnd))
        ::DestroyWindow(m_hWnd);
}

std::vector<MSG> TestWindow::Received(UINT message) const {
    std::vector<MSG> found;
    for (const MSG& msg : m_received) {
        if (msg.message == message)
            found.push_back(msg);
    }
    return found;
}

LRESULT TestWindow::Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = static_cast<TestWindow*>(CWnd::FromHandlePermanent(hwnd));
    // Until the handle is mapped to its object, messages get default handling and are not
    // recorded.
    if (!self)
        return ::DefDlgProcA(hwnd, message, wParam, lParam);
    // Recording comes first, so a handler that calls Received already finds the current message
    // there. Time and point are left zero.
    self->m_received.push_back(MSG{hwnd, message, wParam, lParam, 0, {}});
    // A handler replaces default processing entirely; it must call DefDlgProcA itself for messages
    // it does not answer.
    if (self->handler)
        return self->handler(hwnd, message, wParam, lParam);
    return ::DefDlgProcA(hwnd, message, wParam, lParam);
}

void CreateShown(CDialog& dialog, const win32::DialogTemplate& tpl) {
    dialog.m_hWnd = win32::CreateDialogWindow(tpl, nullptr, nullptr, &AfxDlgProc, &dialog);
    QWidget* widget = testsupport::Widget(dialog.m_hWnd);
    ASSERT_NE(widget, nullptr);
    widget->show();
    widget->activateWindow();
    // The wait's result is ignored, so a window that never becomes active delays the test without
    // failing it here.
    testsupport::PumpUntil([widget] { return widget->isVisible() && widget->isActiveWindow(); },
                           2000);
}

CommandLogDialog::CommandLogDialog(const win32::DialogTemplate& tpl) : CDialog(0) {
    CreateShown(*this, tpl);
}

LRESULT CommandLogDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // For WM_COMMAND, lParam is the control's handle, and zero for menus and accelerators. An
    // accelerator (high word 1, lParam 0) is logged, while a combo's CBN_SELCHANGE (also 1, but
    // with a handle) is not.
    const bool control = lParam != 0;
    if (message == WM_COMMAND && (!control || HIWORD(wParam) == BN_CLICKED))
        commands.push_back(LOWORD(wParam));
    return CDialog::WindowProc(message, wParam, lParam);
}

// The thread starts during construction and writes m_finished, so that member must stay declared
// before m_thread.
Worker::Worker(std::function<void()> body)
    : m_thread([this, body = std::move(body)] {
          body();
          m_finished = true;
      }) {}

Worker::~Worker() {
    // Pumping first lets a body that is waiting on the UI thread finish; join alone would handle
    // no events.
    PumpUntilFinished(10000);
    m_thread.join();
}

bool Worker::WaitWithoutPumping(int timeoutMs) const {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!Finished() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // The flag is read again, so a body that ends during the last sleep still counts.
    return Finished();
}

bool Worker::PumpUntilFinished(int timeoutMs) const {
    return testsupport::PumpUntil([this] { return Finished(); }, timeoutMs);
}

std::string WindowText(HWND hwnd) {
    int length = ::GetWindowTextLengthA(hwnd);
    // One extra byte holds the terminator, and resize then drops it: "OK" gives length 2, a buffer
    // of 3 and 2 characters copied.
    std::string text(static_cast<size_t>(length) + 1, '\0');
    int copied = ::GetWindowTextA(hwnd, text.data(), length + 1);
    text.resize(static_cast<size_t>(copied));
    return text;
}

}  // namespace ptest
