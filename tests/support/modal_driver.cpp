// SPDX-License-Identifier: MIT
#include "tests/support/modal_driver.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include "platform/afx/cdialog.h"
#include "platform/afx/cwinapp.h"
#include "platform/win32/user/src/window_table.h"

namespace testsupport {

// Drives modal UI from inside its own event loop. RunModal queues the script on a zero-delay timer
// before DoModal blocks, so the script runs within the nested loop. The two answerers rely on that
// same loop: their repeating timers scan the application's top-level widgets, mark each box or
// dialog they have handled, and queue the reply for a later pass. Key and mouse helpers turn a
// window handle into its Qt widget and send input to the top-level window.
INT_PTR RunModal(CDialog& dlg, const std::function<void()>& script) {
    QTimer::singleShot(0, [&dlg, &script] {
        PumpUntil(
            [&] { return dlg.m_hWnd && Widget(dlg.m_hWnd) && Widget(dlg.m_hWnd)->isVisible(); });
        script();
        // The script may have closed the dialog itself, in which case its own result must stand.
        if (dlg.m_hWnd && ::IsWindowVisible(dlg.m_hWnd))
            dlg.EndDialog(-2);
    });
    // As at start-up, the first dialog is the application's main window.
    CWinApp* app = AfxGetApp();
    // Only a dialog that finds the slot empty claims it, so a RunModal nested in a script leaves
    // the outer dialog as main window and does not clear it on return.
    bool isMain = app && !app->m_pMainWnd;
    if (isMain)
        app->m_pMainWnd = &dlg;
    INT_PTR result = dlg.DoModal();
    if (isMain)
        app->m_pMainWnd = nullptr;
    return result;
}

void Pump(int ms) {
    QTest::qWait(ms);
}

BoxWatcher::BoxWatcher(std::string answer) : m_answer(std::move(answer)) {
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [this] { Poll(); });
    timer->start(5);
    m_timer = timer;
}

BoxWatcher::~BoxWatcher() {
    // Deleting the timer also drops its connection, whose lambda holds this object's address.
    delete m_timer;
}

static QMessageBox* OpenBox() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* box = qobject_cast<QMessageBox*>(w);
        if (box && box->isVisible())
            return box;
    }
    return nullptr;
}

bool BoxWatcher::AnyBoxOpen() const {
    return OpenBox() != nullptr;
}

void BoxWatcher::Poll() {
    QMessageBox* box = OpenBox();
    // A held box is left unmarked, so the first tick after release still records and answers it.
    if (!box || m_hold || box->property("korvaneSeen").toBool())
        return;
    box->setProperty("korvaneSeen", true);
    BoxRecord record{
        box->windowTitle().toStdString(), box->text().toStdString(), {}, box->frameGeometry()};
    QAbstractButton* press = nullptr;
    for (QAbstractButton* b : box->buttons()) {
        std::string text = b->text().toStdString();
        record.buttons.push_back(text);
        // An empty answer is a prefix of every text, so the first button wins. Text is compared as
        // stored, mnemonic ampersand included. With no match the box is recorded but stays open,
        // and being marked, it ignores a later SetAnswer.
        if (!press && text.rfind(m_answer, 0) == 0)
            press = b;
    }
    m_boxes.push_back(record);
    // The click waits until Poll has returned, and is dropped if the button is destroyed first.
    if (press)
        QTimer::singleShot(0, press, [press] { press->click(); });
}

FileDialogAnswerer::FileDialogAnswerer(std::string path) : m_path(std::move(path)) {
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [this] { Poll(); });
    timer->start(5);
    m_timer = timer;
}

FileDialogAnswerer::~FileDialogAnswerer() {
    delete m_timer;
}

void FileDialogAnswerer::Poll() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* dialog = qobject_cast<QFileDialog*>(w);
        if (!dialog || !dialog->isVisible() || dialog->property("korvaneSeen").toBool())
            continue;
        dialog->setProperty("korvaneSeen", true);
        m_filters = dialog->nameFilters();
        m_title = dialog->windowTitle();
        ++m_answered;
        QString path = QString::fromStdString(m_path);
        // The path is captured by value, so a later SetPath affects only dialogs not yet seen.
        // Accept is invoked by name because QFileDialog declares it protected.
        QTimer::singleShot(0, dialog, [dialog, path] {
            if (path.isEmpty()) {
                dialog->reject();
                return;
            }
            // As a user would: type the full path into the name field and confirm.
            if (auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
                edit->setText(path);
            else
                dialog->selectFile(path);
            QMetaObject::invokeMethod(dialog, "accept");
        });
    }
}

QWidget* Widget(HWND hwnd) {
    return win32::WidgetOf(hwnd);
}

QWidget* DialogItemWidget(HWND dialog, int id) {
    return Widget(::GetDlgItem(dialog, id));
}

void PressKey(HWND dialog, int qtKey, Qt::KeyboardModifiers modifiers) {
    QWidget* widget = Widget(dialog);
    QWindow* window = widget ? widget->window()->windowHandle() : nullptr;
    // ASSERT_NE returns from this function only; the calling test runs on with the failure
    // recorded.
    ASSERT_NE(window, nullptr) << "no window to type into";
    // As a display server delivers it: to the top-level window, which hands it to the focus.
    QTest::keyClick(window, static_cast<Qt::Key>(qtKey), modifiers);
}

void ClickAt(HWND hwnd, QPoint pos, Qt::MouseButton button) {
    QWidget* widget = Widget(hwnd);
    QWindow* window = widget ? widget->window()->windowHandle() : nullptr;
    ASSERT_NE(window, nullptr) << "no window to click on";
    // Only x is tested, so any negative x selects the centre, whatever y holds.
    if (pos.x() < 0)
        pos = widget->rect().center();
    // The event goes to the top-level window, so the position is translated: (5, 5) in a widget
    // placed at (20, 30) becomes (25, 35).
    QTest::mouseClick(window, button, Qt::NoModifier, widget->mapTo(widget->window(), pos));
}

}  // namespace testsupport
