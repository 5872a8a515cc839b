// SPDX-License-Identifier: MIT
// Message maps: commands by id and notification code, ON_MESSAGE with its result, a derived
// class's entries before its base's, the default window procedure for the rest, Default() and an
// exception escaping a handler.
#include <gtest/gtest.h>

#include <QAbstractButton>

#include "res/resource.h"
#include "tests/support/modal_driver.h"
#include "tests/support/platform_fixture.h"

namespace {

constexpr UINT WM_SHARED = WM_USER + 300;     // in both maps
constexpr UINT WM_BASE_ONLY = WM_USER + 301;  // in the base's map alone
constexpr UINT WM_THROWS = WM_USER + 302;
constexpr UINT WM_UNMAPPED = WM_USER + 303;
constexpr int ID_BASE_COMMAND = 2001;
// Any code other than BN_CLICKED, which is 0, serves here: the same button then sends a
// notification that its ON_BN_CLICKED entry must not take.
constexpr WORD BN_DOUBLECLICKED_CODE = 5;

// Its text is what the box must show when the exception leaves a handler.
class OpenFailure : public CException {
public:
    CString GetErrorText() const override { return "无法打开文件：image.bin"; }
};

class BaseMapDialog : public CDialog {
public:
    BaseMapDialog() : CDialog(IDD_ABOUT) {}
    // The log both classes' handlers append to, in the order they run. Tests compare it whole, so
    // an extra, missing or repeated call fails as surely as a wrong one.
    std::vector<std::string> calls;

protected:
    // Returns 1 where the derived handler for the same message returns 2, so the result alone
    // tells which one ran.
    afx_msg LRESULT OnSharedInBase(WPARAM, LPARAM) {
        calls.push_back("base shared");
        return 1;
    }
    // The sum shows that both parameters arrived and that the result got back to the sender: 40
    // and 2 give 42.
    afx_msg LRESULT OnBaseOnly(WPARAM wParam, LPARAM lParam) {
        calls.push_back("base only");
        return static_cast<LRESULT>(wParam + lParam);
    }
    afx_msg void OnBaseCommand() { calls.push_back("base command"); }
    DECLARE_MESSAGE_MAP()
};

// clang-format off
BEGIN_MESSAGE_MAP(BaseMapDialog, CDialog)
ON_MESSAGE(WM_SHARED, &BaseMapDialog::OnSharedInBase)
ON_MESSAGE(WM_BASE_ONLY, &BaseMapDialog::OnBaseOnly)
ON_COMMAND(ID_BASE_COMMAND, &BaseMapDialog::OnBaseCommand)
END_MESSAGE_MAP()
// clang-format on

class DerivedMapDialog : public BaseMapDialog {
protected:
    afx_msg LRESULT OnSharedInDerived(WPARAM, LPARAM) {
        calls.push_back("derived shared");
        return 2;
    }
    afx_msg void OnOkClicked() { calls.push_back("ok clicked"); }
    afx_msg void OnNextField() { calls.push_back("next field"); }
    // Looks at the text, sends another message, then lets the default procedure set the text.
    afx_msg LRESULT OnSetText(WPARAM, LPARAM lParam) {
        // For WM_SETTEXT, lParam points to the new text, which belongs to the sender, so the log
        // takes a copy of it.
        calls.push_back(std::string("set text ") + reinterpret_cast<LPCSTR>(lParam));
        // This nested send makes another message the current one for a while. Once it returns,
        // Default() must again mean WM_SETTEXT with its own lParam, not WM_BASE_ONLY with 1 and 1.
        SendMessage(WM_BASE_ONLY, 1, 1);
        return Default();
    }
    // Thrown as a pointer to a heap object, the MFC way, in which whoever catches it disposes of
    // it.
    afx_msg LRESULT OnThrows(WPARAM, LPARAM) { throw new OpenFailure; }
    DECLARE_MESSAGE_MAP()
};

// clang-format off
BEGIN_MESSAGE_MAP(DerivedMapDialog, BaseMapDialog)
ON_MESSAGE(WM_SHARED, &DerivedMapDialog::OnSharedInDerived)
ON_BN_CLICKED(IDOK, &DerivedMapDialog::OnOkClicked)
ON_COMMAND(ID_NEXT_FIELD, &DerivedMapDialog::OnNextField)
ON_MESSAGE(WM_SETTEXT, &DerivedMapDialog::OnSetText)
ON_MESSAGE(WM_THROWS, &DerivedMapDialog::OnThrows)
END_MESSAGE_MAP()
// clang-format on

class MessageMap : public testing::Test {
protected:
    // Creating and showing the window must leave the log empty, since the tests expect nothing in
    // it but their own messages.
    void SetUp() override { ptest::CreateShown(dialog, ptest::LoadTemplate(IDD_ABOUT)); }
    std::vector<std::string>& Calls() { return dialog.calls; }
    // Goes through the window rather than calling a handler, so the map lookup is part of what is
    // tested.
    LRESULT Send(UINT msg, WPARAM w = 0, LPARAM l = 0) {
        return ::SendMessageA(dialog.m_hWnd, msg, w, l);
    }
    HWND OkButton() { return ::GetDlgItem(dialog.m_hWnd, IDOK); }

    DerivedMapDialog dialog;
};

}  // namespace

TEST_F(MessageMap, TheDerivedClassEntryComesBeforeTheBaseOnesAndTheBaseStillServesTheRest) {
    EXPECT_EQ(Send(WM_SHARED), 2);
    EXPECT_EQ(Send(WM_BASE_ONLY, 40, 2), 42);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"derived shared", "base only"}));
}

TEST_F(MessageMap, OnMessageResultReachesASenderOnAnotherThread) {
    LRESULT result = 0;
    // A send from another thread is served only while the window's own thread handles messages, so
    // the test pumps until the worker is done; a plain join here would leave both waiting. The
    // result is 1000 + 24 = 1024.
    ptest::Worker worker([&] { result = ::SendMessageA(dialog.m_hWnd, WM_BASE_ONLY, 1000, 24); });
    EXPECT_TRUE(worker.PumpUntilFinished());
    EXPECT_EQ(result, 1024);
}

// A command reaches the entry of its id whose notification code matches; a menu or accelerator
// command (no control) counts as a plain command whatever its code.
struct CommandCase {
    const char* name;
    int id;
    WORD code;
    // Decides whether lParam carries the control's handle or null, which is what separates a
    // notification from a menu or accelerator command.
    bool fromControl;
    std::vector<std::string> expected;
    friend void PrintTo(const CommandCase& c, std::ostream* os) { *os << c.name; }
};

class CommandRouting : public MessageMap, public testing::WithParamInterface<CommandCase> {};

TEST_P(CommandRouting, FollowsIdAndCode) {
    const CommandCase& c = GetParam();
    HWND control = c.fromControl ? ::GetDlgItem(dialog.m_hWnd, c.id) : nullptr;
    // The id travels in the low word of wParam and the code in the high word. The accelerator case
    // therefore sends code 1 with a null lParam and must still reach its ON_COMMAND entry.
    Send(WM_COMMAND, MAKEWPARAM(c.id, c.code), reinterpret_cast<LPARAM>(control));
    EXPECT_EQ(Calls(), c.expected);
    EXPECT_TRUE(::IsWindowVisible(dialog.m_hWnd))
        << "a command that is not OK or Cancel ended the dialog";
}

INSTANTIATE_TEST_SUITE_P(
    Commands, CommandRouting,
    testing::Values(
        CommandCase{"ClickOfTheOkButton", IDOK, BN_CLICKED, true, {"ok clicked"}},
        CommandCase{"OtherNotificationOfTheOkButton", IDOK, BN_DOUBLECLICKED_CODE, true, {}},
        CommandCase{"AcceleratorCommand", ID_NEXT_FIELD, 1, false, {"next field"}},
        CommandCase{"MenuCommandOfTheBase", ID_BASE_COMMAND, 0, false, {"base command"}},
        CommandCase{"CommandNoMapHandles", 4321, BN_CLICKED, false, {}}),
    [](const testing::TestParamInfo<CommandCase>& info) { return info.param.name; });

TEST_F(MessageMap, ARealClickOfTheButtonReachesItsEntryOnce) {
    testsupport::ClickAt(OkButton());
    // Lets any events still queued after the click run, so that a second call of the handler would
    // show in the log.
    testsupport::Pump(5);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"ok clicked"}));
}

TEST_F(MessageMap, MessagesNoMapHandlesGoToTheDefaultWindowProcedure) {
    EXPECT_EQ(ptest::WindowText(dialog.m_hWnd), "关于 Korvane");  // WM_GETTEXT, not mapped
    EXPECT_EQ(Send(WM_UNMAPPED, 1, 2), 0);
    // The default dialog answer holds the default button's id in the low word and DC_HASDEFID in
    // the high word.
    EXPECT_EQ(Send(DM_GETDEFID), MAKELPARAM(IDOK, DC_HASDEFID));
    EXPECT_TRUE(Calls().empty());
}

TEST_F(MessageMap, DefaultPassesOnTheMessageBeingHandledEvenAfterANestedSend) {
    ::SetWindowTextA(dialog.m_hWnd, "新标题：下载");
    // The nested message is logged second because it is sent from inside the WM_SETTEXT handler.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"set text 新标题：下载", "base only"}));
    // Read from the Qt widget itself: the title changes only if Default() passed on the original
    // text after the nested send.
    EXPECT_EQ(testsupport::Widget(dialog.m_hWnd)->windowTitle().toStdString(), "新标题：下载");
}

TEST_F(MessageMap, AnExceptionFromAHandlerIsReportedInABoxAndTheWindowGoesOn) {
    // Must exist before the send, because the box comes up while the message is still being
    // handled.
    testsupport::BoxWatcher watcher;
    // A handler that threw has no result of its own, so the sender gets 0.
    EXPECT_EQ(Send(WM_THROWS), 0);
    ASSERT_EQ(watcher.Boxes().size(), 1u);
    EXPECT_EQ(watcher.Boxes()[0].text, "无法打开文件：image.bin");
    EXPECT_EQ(watcher.Boxes()[0].title, "korvane");
    // A later message still finds its derived entry, so the exception did not upset the dispatch.
    EXPECT_EQ(Send(WM_SHARED), 2);
}
