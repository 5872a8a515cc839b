// SPDX-License-Identifier: MIT
#include "bench/ui_watcher.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>

namespace bench {
namespace {

// As a quick hand would: a click at once would keep the UI thread busy right after the closing
// frame, beyond what the program itself does then.
constexpr int kConfirmDelayMs = 20;

}  // namespace

UiWatcher::UiWatcher(std::string imagePath) : imagePath_(std::move(imagePath)) {
    qApp->installEventFilter(this);
}

UiWatcher::~UiWatcher() {
    qApp->removeEventFilter(this);
}

bool UiWatcher::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::Show && type != QEvent::Hide)
        return false;
    if (auto* box = qobject_cast<QMessageBox*>(watched)) {
        if (type == QEvent::Show)
            BoxShown(box);
        if (type == QEvent::Hide && onClosed_)
            onClosed_();
    } else if (auto* dialog = qobject_cast<QFileDialog*>(watched)) {
        if (type == QEvent::Show)
            AnswerFileDialog(dialog);
    }
    return false;
}

// The moment comes first: whatever the callback does must not delay it.
void UiWatcher::BoxShown(QMessageBox* box) {
    BoxSeen seen{std::chrono::steady_clock::now(), box->text().toStdString()};
    boxes_.push_back(seen);
    if (onShown_)
        onShown_(seen);
    const QList<QAbstractButton*> buttons = box->buttons();
    if (buttons.isEmpty())
        return;
    QAbstractButton* first = buttons.front();
    QTimer::singleShot(kConfirmDelayMs, first, [first] { first->click(); });
}

// As a user would: the full path typed into the name field, then confirmed.
void UiWatcher::AnswerFileDialog(QFileDialog* dialog) {
    ++fileDialogs_;
    const QString path = QString::fromStdString(imagePath_);
    QTimer::singleShot(0, dialog, [dialog, path] {
        if (auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) {
            edit->setText(path);
        } else {
            dialog->selectFile(path);
        }
        QMetaObject::invokeMethod(dialog, "accept");
    });
}

}  // namespace bench
