// SPDX-License-Identifier: MIT
// The port box tells which device each COM number names, where a user and a screen reader look:
// the tooltip and the accessible description of each item, and of the box for its choice.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <QAccessible>
#include <QAbstractItemView>
#include <QComboBox>
#include <map>

#include "platform/serial_ports/com_numbers.h"
#include "tests/app/loader_dialog_fixture.h"

namespace {

using testsupport::RunModal;

// A pseudo-terminal whose slave stands in for a serial device.
class Pty {
public:
    Pty() : master_(posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC)) {
        if (master_ >= 0 && grantpt(master_) == 0 && unlockpt(master_) == 0)
            slave_ = ptsname(master_);
    }
    ~Pty() {
        if (master_ >= 0)
            close(master_);
    }
    const std::string& Slave() const { return slave_; }

private:
    int master_;
    std::string slave_;
};

// Sets KORVANE_COM1 to 4 for the life of the object; an empty value leaves one unset.
class PortVariables {
public:
    explicit PortVariables(const std::vector<std::string>& devices) {
        for (int number = 1; number <= 4; ++number) {
            const std::string name = "KORVANE_COM" + std::to_string(number);
            if (const char* old = getenv(name.c_str()))
                saved_[name] = old;
            const std::string& device = devices[number - 1];
            device.empty() ? unsetenv(name.c_str()) : setenv(name.c_str(), device.c_str(), 1);
        }
    }
    ~PortVariables() {
        for (int number = 1; number <= 4; ++number)
            unsetenv(("KORVANE_COM" + std::to_string(number)).c_str());
        for (const auto& [name, value] : saved_)
            setenv(name.c_str(), value.c_str(), 1);
    }

private:
    std::map<std::string, std::string> saved_;
};

QComboBox* PortBox(TestLoaderDialog& dlg) {
    return qobject_cast<QComboBox*>(testsupport::Widget(dlg.m_comboPort.m_hWnd));
}

// What an accessibility client reads for the items of the box's list, in order.
std::vector<std::string> AccessibleItemDescriptions(QComboBox* box) {
    std::vector<std::string> descriptions;
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(box->view());
    for (int i = 0; list && i < list->childCount(); ++i)
        descriptions.push_back(list->child(i)->text(QAccessible::Description).toStdString());
    return descriptions;
}

std::vector<std::string> ItemTips(QComboBox* box) {
    std::vector<std::string> tips;
    for (int i = 0; i < box->count(); ++i)
        tips.push_back(box->itemData(i, Qt::ToolTipRole).toString().toStdString());
    return tips;
}

// What the window's own numbering says COMn names now: the same code path opening it takes.
std::string MachinesOwn(int number) {
    const auto ports = serial_ports::ListSerialPorts();
    return serial_ports::DescribeComPort(serial_ports::ChooseComPort(number, ports));
}

TEST(PortBox, EachItemTellsWhichDeviceItNames) {
    Pty pty;
    ASSERT_FALSE(pty.Slave().empty());
    PortVariables variables({pty.Slave(), "/nonexistent/ttyUSB9", "", "/dev/null"});
    TestLoaderDialog dlg;
    RunModal(dlg, [&] {
        QComboBox* box = PortBox(dlg);
        ASSERT_TRUE(testsupport::PumpUntil([&] { return !box->toolTip().isEmpty(); }));
        const std::vector<std::string> expected = {
            pty.Slave() + " (set by KORVANE_COM1)",
            "/nonexistent/ttyUSB9 (set by KORVANE_COM2), not present",
            MachinesOwn(3),
            "/dev/null (set by KORVANE_COM4)",
        };
        EXPECT_EQ(ComboItems(dlg.m_comboPort.m_hWnd),
                  (std::vector<std::string>{"COM 1", "COM 2", "COM 3", "COM 4"}));
        EXPECT_EQ(ItemTips(box), expected);
        EXPECT_EQ(AccessibleItemDescriptions(box), expected);
        EXPECT_EQ(box->toolTip().toStdString(), expected[0]) << "the box tells its choice";
        QAccessibleInterface* boxInterface = QAccessible::queryAccessibleInterface(box);
        EXPECT_EQ(boxInterface->text(QAccessible::Description).toStdString(), expected[0]);
        EXPECT_EQ(boxInterface->text(QAccessible::Value).toStdString(), "COM 1");
    });
}

TEST(PortBox, TheBoxDescribesTheChosenItem) {
    PortVariables variables({"/dev/null", "/dev/zero", "/dev/full", "/dev/random"});
    TestLoaderDialog dlg;
    RunModal(dlg, [&] {
        QComboBox* box = PortBox(dlg);
        ::SetFocus(dlg.m_comboPort.m_hWnd);
        testsupport::PressKey(dlg.m_hWnd, Qt::Key_Down);
        ASSERT_TRUE(testsupport::PumpUntil([&] { return dlg.m_comboPort.GetCurSel() == 1; }));
        EXPECT_EQ(box->toolTip().toStdString(), "/dev/zero (set by KORVANE_COM2)");
        EXPECT_EQ(box->accessibleDescription().toStdString(), "/dev/zero (set by KORVANE_COM2)");
    });
}

// An adapter plugged in, or a variable changed, after the window opened: the box tells the new
// device when the user comes to it again.
TEST(PortBox, DescriptionsAreLookedUpAgainWhenTheUserComesBack) {
    PortVariables variables({"/dev/null", "/dev/zero", "/dev/full", "/dev/random"});
    TestLoaderDialog dlg;
    RunModal(dlg, [&] {
        QComboBox* box = PortBox(dlg);
        ASSERT_TRUE(testsupport::PumpUntil([&] { return !box->toolTip().isEmpty(); }));
        setenv("KORVANE_COM1", "/dev/tty", 1);
        setenv("KORVANE_COM3", "/dev/urandom", 1);
        EXPECT_EQ(box->toolTip().toStdString(), "/dev/null (set by KORVANE_COM1)");
        testsupport::PressKey(dlg.m_hWnd, Qt::Key_Tab);  // from the add-file button to the box
        ASSERT_EQ(FocusId(), IDC_COMBO_PORT);
        EXPECT_EQ(box->toolTip().toStdString(), "/dev/tty (set by KORVANE_COM1)");
        EXPECT_EQ(ItemTips(box)[2], "/dev/urandom (set by KORVANE_COM3)");

        setenv("KORVANE_COM4", "/dev/ptmx", 1);
        ::SendMessageA(dlg.m_comboPort.m_hWnd, CB_SHOWDROPDOWN, TRUE, 0);
        EXPECT_EQ(AccessibleItemDescriptions(box)[3], "/dev/ptmx (set by KORVANE_COM4)");
        ::SendMessageA(dlg.m_comboPort.m_hWnd, CB_SHOWDROPDOWN, FALSE, 0);
    });
}

}  // namespace
