// SPDX-License-Identifier: MIT
#include "platform/win32/user/src/com_port_items.h"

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
    explicit ComPortItems(QComboBox* combo) : QObject(combo), m_pCombo(combo) {
        setObjectName(kWatcherName);
        combo->installEventFilter(this);
        // The list's frame is what shows when the box opens.
        combo->view()->parentWidget()->installEventFilter(this);
        connect(combo, &QComboBox::currentIndexChanged, this, [this] { DescribeBox(); });
    }

    // Lists the ports once for every request made before the event loop comes round.
    void RequestRefresh() {
        if (m_bRefreshPending)
            return;
        m_bRefreshPending = true;
        QMetaObject::invokeMethod(
            this, [this] { Refresh(); }, Qt::QueuedConnection);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const bool aboutToBeSeen = (watched == m_pCombo && event->type() == QEvent::FocusIn) ||
                                   (watched == m_pCombo && event->type() == QEvent::EnabledChange &&
                                    m_pCombo->isEnabled()) ||
                                   (watched != m_pCombo && event->type() == QEvent::Show);
        if (aboutToBeSeen)
            Refresh();
        return false;
    }

private:
    void Refresh() {
        m_bRefreshPending = false;
        const std::vector<serial_ports::PortInfo> ports = serial_ports::ListSerialPorts();
        for (int i = 0; i < m_pCombo->count(); ++i) {
            const int number = ComNumberOfItem(m_pCombo->itemText(i));
            if (number == 0)
                continue;
            const QString text = QString::fromStdString(
                serial_ports::DescribeComPort(serial_ports::ChooseComPort(number, ports)));
            m_pCombo->setItemData(i, text, Qt::ToolTipRole);
            m_pCombo->setItemData(i, text, Qt::AccessibleDescriptionRole);
        }
        DescribeBox();
    }

    // The box itself tells what its chosen item names.
    void DescribeBox() {
        const int index = m_pCombo->currentIndex();
        const QString text =
            index < 0 ? QString()
                      : m_pCombo->itemData(index, Qt::AccessibleDescriptionRole).toString();
        m_pCombo->setToolTip(text);
        m_pCombo->setAccessibleDescription(text);
    }

    QComboBox* m_pCombo;
    bool m_bRefreshPending = false;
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
