// SPDX-License-Identifier: MIT
#include "platform/win32/user/com_port_items.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>

#include "platform/serial_ports/com_numbers.h"

namespace win32 {
namespace {

constexpr char kWatcherName[] = "korvane-com-port-items";

// "COM 1" as the port box writes it, or "COM1": the COM number, else 0.
int ComNumberOfItem(const QString& text) {
    QString name = text.trimmed();
    name.remove(' ');
    return serial_ports::ParseComName(name.toUtf8().constData());
}

class ComPortItems : public QObject {
public:
    explicit ComPortItems(QComboBox* combo) : QObject(combo), combo_(combo) {
        setObjectName(kWatcherName);
        combo->installEventFilter(this);
        // The list's frame is what shows when the box opens.
        combo->view()->parentWidget()->installEventFilter(this);
        connect(combo, &QComboBox::currentIndexChanged, this, [this] { DescribeBox(); });
    }

    // Lists the ports once for every request made before the event loop comes round.
    void RequestRefresh() {
        if (refreshPending_)
            return;
        refreshPending_ = true;
        QMetaObject::invokeMethod(
            this, [this] { Refresh(); }, Qt::QueuedConnection);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const bool aboutToBeSeen =
            (watched == combo_ && event->type() == QEvent::FocusIn) ||
            (watched == combo_ && event->type() == QEvent::EnabledChange && combo_->isEnabled()) ||
            (watched != combo_ && event->type() == QEvent::Show);
        if (aboutToBeSeen)
            Refresh();
        return false;
    }

private:
    void Refresh() {
        refreshPending_ = false;
        const std::vector<serial_ports::PortInfo> ports = serial_ports::ListSerialPorts();
        for (int i = 0; i < combo_->count(); ++i) {
            const int number = ComNumberOfItem(combo_->itemText(i));
            if (number == 0)
                continue;
            const QString text = QString::fromStdString(
                serial_ports::DescribeComPort(serial_ports::ChooseComPort(number, ports)));
            combo_->setItemData(i, text, Qt::ToolTipRole);
            combo_->setItemData(i, text, Qt::AccessibleDescriptionRole);
        }
        DescribeBox();
    }

    // The box itself tells what its chosen item names.
    void DescribeBox() {
        const int index = combo_->currentIndex();
        const QString text =
            index < 0 ? QString()
                      : combo_->itemData(index, Qt::AccessibleDescriptionRole).toString();
        combo_->setToolTip(text);
        combo_->setAccessibleDescription(text);
    }

    QComboBox* combo_;
    bool refreshPending_ = false;
};

}  // namespace

void WatchComPortItem(QComboBox* combo, int index) {
    if (ComNumberOfItem(combo->itemText(index)) == 0)
        return;
    // Qt 6.8 finds by type only classes with Q_OBJECT; the name is the watcher's alone.
    auto* items = static_cast<ComPortItems*>(
        combo->findChild<QObject*>(kWatcherName, Qt::FindDirectChildrenOnly));
    if (items == nullptr)
        items = new ComPortItems(combo);
    items->RequestRefresh();
}

}  // namespace win32
