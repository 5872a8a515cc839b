// SPDX-License-Identifier: MIT
// The main window as the user first sees it, and the keyboard around it.
#include <QAbstractButton>
#include <QTest>
#include <QTimer>

#include "app/LoaderApp.h"

#include "tests/app/loader_dialog_fixture.h"

using testsupport::RunModal;

// Drives the real main dialog and checks its first state, its keyboard navigation, the ways to
// close it and its indifference to stray messages. The dialog tests hand a TestLoaderDialog and a
// callback to RunModal: the callback acts and checks while the window is up, and the value
// RunModal returns tells how the dialog ended. IDOK or IDCANCEL is expected where the dialog must
// end by itself, -2 where it must outlast the callback. Navigation and closing take their cases
// from tables; the last test goes through the application object instead.
TEST(MainWindow, StartsInItsInitialState) {
    TestLoaderDialog dlg;
    RunModal(dlg, [&] {
        HWND h = dlg.m_hWnd;
        EXPECT_EQ(WindowText(h), "Korvane-V1.0  korvane@example.com");
        // The texts are padded to six characters and keep the order of g_dwBaudRates, so a box
        // index is also a table index; the table's 128000 and 256000 are not offered.
        EXPECT_EQ(ComboItems(dlg.m_comboBaud.m_hWnd),
                  (std::vector<std::string>{"  1200", "  2400", "  4800", "  9600", " 19200",
                                            " 38400", " 57600", "115200"}));
        // Counted from 0, entry 4 is " 19200", the same rate as g_dwBaudRates[4].
        EXPECT_EQ(dlg.m_comboBaud.GetCurSel(), 4);
        // A disabled box is no tab stop, which is why the TabInitial case goes from the add-file
        // button straight to the port box.
        EXPECT_FALSE(dlg.m_comboBaud.IsWindowEnabled());
        EXPECT_EQ(ComboItems(dlg.m_comboPort.m_hWnd),
                  (std::vector<std::string>{"COM 1", "COM 2", "COM 3", "COM 4"}));
        EXPECT_EQ(dlg.m_comboPort.GetCurSel(), 0);
        EXPECT_TRUE(dlg.m_comboPort.IsWindowEnabled());
        EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(h, IDC_BTN_ADDFILE)));
        EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(h, IDC_BTN_START)));
        EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(h, IDC_BTN_STOP)));
        EXPECT_FALSE(dlg.m_progress.IsWindowEnabled());
        EXPECT_EQ(dlg.m_progress.GetPos(), 0);
        EXPECT_EQ(WindowText(dlg.m_staticFile.m_hWnd), "尚未添加文件!");
        EXPECT_EQ(WindowText(dlg.m_staticPort.m_hWnd), "尚未打开串口!");
        EXPECT_EQ(dlg.m_bFileReady, FALSE);
        EXPECT_EQ(dlg.m_bRunning, FALSE);
        EXPECT_NE(dlg.m_hAccel, nullptr);
        EXPECT_NE(dlg.m_hIcon, nullptr);
        EXPECT_EQ(FocusId(), IDC_BTN_ADDFILE);
    });
}

TEST(MainWindow, BaudBoxCannotBeOpened) {
    TestLoaderDialog dlg;
    RunModal(dlg, [&] {
        testsupport::ClickAt(dlg.m_comboBaud.m_hWnd);
        // The click's events get time to be handled; without this the list could count as closed
        // merely because nothing had happened yet.
        testsupport::Pump(20);
        EXPECT_FALSE(dlg.m_comboBaud.SendMessage(CB_GETDROPPEDSTATE));
        EXPECT_EQ(dlg.m_comboBaud.GetCurSel(), 4);
    });
}

// Tab and Shift+Tab follow the template order and skip disabled controls; so does Enter.
struct NavigationCase {
    // Becomes the last part of the test's name, so it must be unique in the table and hold only
    // letters, digits and underscores.
    const char* name;
    int qtKey;
    Qt::KeyboardModifiers modifiers;
    // Whether the three controls that start disabled are enabled before the first key.
    bool allEnabled;
    std::vector<int> visits;  // focus after each press, starting on the add-file button
};

class Navigation : public testing::TestWithParam<NavigationCase> {};

TEST_P(Navigation, MovesFocusAlongTheTabStops) {
    const NavigationCase& c = GetParam();
    TestLoaderDialog dlg;
    INT_PTR result = RunModal(dlg, [&] {
        HWND h = dlg.m_hWnd;
        if (c.allEnabled) {
            for (int id : {IDC_COMBO_BAUD, IDC_BTN_START, IDC_BTN_STOP})
                ::EnableWindow(::GetDlgItem(h, id), TRUE);
        }
        int clicks = 0;
        for (int id : {IDC_BTN_ADDFILE, IDC_BTN_START, IDC_BTN_STOP}) {
            auto* button = qobject_cast<QAbstractButton*>(testsupport::DialogItemWidget(h, id));
            QObject::connect(button, &QAbstractButton::clicked, [&clicks] { ++clicks; });
        }
        // A failed ASSERT leaves only this callback, not the test, so the check of the result
        // below still runs.
        ASSERT_EQ(FocusId(), IDC_BTN_ADDFILE);
        std::vector<int> seen;
        for (size_t i = 0; i < c.visits.size(); ++i) {
            // One press for each expected stop. In TabInitial only add-file and the port box are
            // enabled, so three presses give port, add-file, port: the order wraps round.
            testsupport::PressKey(h, c.qtKey, c.modifiers);
            testsupport::Pump(5);
            seen.push_back(FocusId());
        }
        EXPECT_EQ(seen, c.visits);
        EXPECT_EQ(clicks, 0) << "a navigation key pressed a button";
        EXPECT_TRUE(::IsWindowVisible(h));
    });
    EXPECT_EQ(result, -2) << "the dialog ended on a navigation key";
}

// With all five enabled the forward cycle is A, B, P, S, T and back to A; Shift+Tab from A runs it
// in reverse: T, S, P, B, A.
const int A = IDC_BTN_ADDFILE, B = IDC_COMBO_BAUD, P = IDC_COMBO_PORT, S = IDC_BTN_START,
          T = IDC_BTN_STOP;

// Qt reports Shift+Tab as a key of its own, Key_Backtab, and tells the keypad's Enter (Key_Enter)
// from the main one (Key_Return), so each needs its own case.
INSTANTIATE_TEST_SUITE_P(
    Keys, Navigation,
    testing::Values(
        NavigationCase{"TabInitial", Qt::Key_Tab, Qt::NoModifier, false, {P, A, P}},
        NavigationCase{"TabAll", Qt::Key_Tab, Qt::NoModifier, true, {B, P, S, T, A}},
        NavigationCase{"BacktabAll", Qt::Key_Backtab, Qt::ShiftModifier, true, {T, S, P, B, A}},
        NavigationCase{"EnterInitial", Qt::Key_Return, Qt::NoModifier, false, {P, A, P, A}},
        NavigationCase{"EnterAll", Qt::Key_Return, Qt::NoModifier, true, {B, P, S, T, A}},
        NavigationCase{"KeypadEnter", Qt::Key_Enter, Qt::KeypadModifier, false, {P, A}}),
    [](const testing::TestParamInfo<NavigationCase>& info) {
        return std::string(info.param.name);
    });

// Enter with a modifier is no accelerator: it reaches the dialog manager, which presses the
// focused push button, or elsewhere the default command IDOK, as Windows does.
TEST(MainWindow, EnterWithModifierIsLeftToTheDialogManager) {
    // Each modifier needs a fresh dialog, because the second key press below ends it.
    for (Qt::KeyboardModifier modifier : {Qt::ShiftModifier, Qt::ControlModifier}) {
        TestLoaderDialog dlg;
        INT_PTR result = RunModal(dlg, [&] {
            HWND h = dlg.m_hWnd;
            ::EnableWindow(::GetDlgItem(h, IDC_BTN_STOP), TRUE);
            ::SetFocus(::GetDlgItem(h, IDC_BTN_STOP));
            testsupport::PressKey(h, Qt::Key_Return, modifier);
            testsupport::Pump(5);
            // Had the accelerator for plain Enter taken the key, the focus would have gone on from
            // Stop to the add-file button, as in the EnterAll case.
            EXPECT_EQ(FocusId(), IDC_BTN_STOP) << "Enter with a modifier moved the focus";
            ::SetFocus(::GetDlgItem(h, IDC_COMBO_PORT));
            testsupport::PressKey(h, Qt::Key_Return, modifier);
            testsupport::Pump(5);
        });
        EXPECT_EQ(result, IDOK) << "on the port box, the dialog's default command";
    }
}

TEST(MainWindow, AltEnterNeitherMovesFocusNorCloses) {
    TestLoaderDialog dlg;
    INT_PTR result = RunModal(dlg, [&] {
        testsupport::PressKey(dlg.m_hWnd, Qt::Key_Return, Qt::AltModifier);
        testsupport::Pump(5);
        EXPECT_EQ(FocusId(), IDC_BTN_ADDFILE);
    });
    EXPECT_EQ(result, -2);
}

TEST(MainWindow, SpacePressesTheFocusedButton) {
    TestLoaderDialog dlg;
    RunModal(dlg, [&] {
        HWND h = dlg.m_hWnd;
        ::EnableWindow(::GetDlgItem(h, IDC_BTN_STOP), TRUE);
        ::SetFocus(::GetDlgItem(h, IDC_BTN_STOP));
        int clicks = 0;
        auto* stop = qobject_cast<QAbstractButton*>(testsupport::DialogItemWidget(h, IDC_BTN_STOP));
        QObject::connect(stop, &QAbstractButton::clicked, [&] { ++clicks; });
        testsupport::PressKey(h, Qt::Key_Space);
        testsupport::Pump(5);
        // Exactly one: key down and key up together make a single click.
        EXPECT_EQ(clicks, 1);
    });
}

// Every way of closing the window ends the modal loop through the cancel processing.
struct CloseCase {
    const char* name;
    std::function<void(HWND)> close;
};

class Closing : public testing::TestWithParam<CloseCase> {};

TEST_P(Closing, EndsTheDialogWithCancel) {
    TestLoaderDialog dlg;
    INT_PTR result = RunModal(dlg, [&] {
        GetParam().close(dlg.m_hWnd);
        // Hiding may come only after further events, so the wait has a limit; a dialog that stays
        // open then fails on the result instead of hanging here.
        testsupport::PumpUntil([&] { return !::IsWindowVisible(dlg.m_hWnd); }, 2000);
    });
    EXPECT_EQ(result, IDCANCEL);
    // The object outlives its window and must not keep the handle of a destroyed one.
    EXPECT_EQ(dlg.m_hWnd, nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, Closing,
    testing::Values(
        CloseCase{"Escape", [](HWND h) { testsupport::PressKey(h, Qt::Key_Escape); }},
        CloseCase{"EscapeOnCombo",
                  [](HWND h) {
                      ::SetFocus(::GetDlgItem(h, IDC_COMBO_PORT));
                      // A combo box has its own use for Escape while its list is open; with the
                      // list closed the key must reach the dialog.
                      testsupport::PressKey(h, Qt::Key_Escape);
                  }},
        CloseCase{"AltF4", [](HWND h) { testsupport::PressKey(h, Qt::Key_F4, Qt::AltModifier); }},
        CloseCase{"CloseBox", [](HWND h) { testsupport::Widget(h)->close(); }},
        CloseCase{"SystemMenuClose",
                  [](HWND h) { ::SendMessageA(h, WM_SYSCOMMAND, SC_CLOSE, 0); }}),
    [](const testing::TestParamInfo<CloseCase>& info) { return std::string(info.param.name); });

TEST(MainWindow, UnknownMessagesAndCommandsAreHarmless) {
    TestLoaderDialog dlg;
    INT_PTR result = RunModal(dlg, [&] {
        // Each message just misses something handled: an unknown command id, a notification from
        // Start other than BN_CLICKED, system command 0x0020 right after the About range, and a
        // WM_CLOSE for a handle that is not this window's.
        HWND h = dlg.m_hWnd;
        ::SendMessageA(h, WM_USER + 77, 1, 2);
        ::SendMessageA(h, WM_COMMAND, MAKEWPARAM(4242, BN_CLICKED), 0);
        ::SendMessageA(h, WM_COMMAND, MAKEWPARAM(IDC_BTN_START, 7),
                       reinterpret_cast<LPARAM>(::GetDlgItem(h, IDC_BTN_START)));
        ::SendMessageA(h, WM_SYSCOMMAND, 0x0020, 0);
        ::SendMessageA(h, WM_TIMER, 99, 0);
        ::SendMessageA(reinterpret_cast<HWND>(0x1234), WM_CLOSE, 0, 0);
        testsupport::Pump(10);
        EXPECT_TRUE(::IsWindowVisible(h));
    });
    EXPECT_EQ(result, -2);
}

TEST(MainWindow, ApplicationEndsWhenTheDialogCloses) {
    // Queued before InitInstance, which does not return until the dialog has closed. The main
    // window is looked up when the timer fires, since it does not exist yet at this point.
    QTimer::singleShot(100, [] { testsupport::PressKey(AfxGetMainWnd()->m_hWnd, Qt::Key_Escape); });
    // FALSE is the framework's sign that the program is to end instead of entering its message
    // loop.
    EXPECT_FALSE(theApp.InitInstance());
    EXPECT_STREQ(theApp.m_pszRegistryKey, "应用程序向导生成的本地应用程序");
    EXPECT_EQ(AfxGetMainWnd(), nullptr);
}
