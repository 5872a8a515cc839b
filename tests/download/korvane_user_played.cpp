// SPDX-License-Identifier: MIT
// The program as it ships (its entry, its application object, its end), with a user played
// in-process: it chooses the image named by KORVANE_TEST_IMAGE and presses 开始下载, through the
// window's own input, then leaves the program alone. On stdout it tells what a watcher would see:
// "running" once the run holds the port, "box <text>" for each message box, so that a test can
// send a signal at the right moment. Message boxes stay open.
#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

#include "platform/afx/cwinapp.h"
#include "res/resource.h"
#include "tests/support/modal_driver.h"

namespace {

void Tell(const QString& line) {
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

QAbstractButton* Button(int id) {
    CWnd* main = AfxGetMainWnd();
    return main ? qobject_cast<QAbstractButton*>(testsupport::DialogItemWidget(main->m_hWnd, id))
                : nullptr;
}

// A click as the display server delivers it: to the top-level window, at the button.
void Click(QAbstractButton* button) {
    QWidget* window = button->window();
    QPoint at = button->mapTo(window, button->rect().center());
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
}

void TellOpenBoxes() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* box = qobject_cast<QMessageBox*>(w);
        if (box && box->isVisible() && !box->property("told").toBool()) {
            box->setProperty("told", true);
            Tell(QStringLiteral("box ") + box->text());
        }
    }
}

void StartARun() {
    using testsupport::PumpUntil;
    auto ready = [](int id) {
        return Button(id) && Button(id)->isVisible() && Button(id)->isEnabled();
    };
    if (!PumpUntil([&] { return ready(IDC_BTN_ADDFILE); }, 20000))
        return Tell("no window");
    {
        testsupport::FileDialogAnswerer files(std::getenv("KORVANE_TEST_IMAGE"));
        Click(Button(IDC_BTN_ADDFILE));
        if (!PumpUntil([&] { return ready(IDC_BTN_START); }, 20000))
            return Tell("no file");
    }
    Click(Button(IDC_BTN_START));
    if (!PumpUntil([&] { return ready(IDC_BTN_STOP); }, 20000))
        return Tell("no run");
    Tell("running");
}

void PlayTheUser() {
    QTimer::singleShot(0, qApp, &StartARun);
    auto* boxes = new QTimer(qApp);
    QObject::connect(boxes, &QTimer::timeout, &TellOpenBoxes);
    boxes->start(10);
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(PlayTheUser)
