// SPDX-License-Identifier: MIT
// The port box: COM 1 to COM 4, each naming one of the machine's ports by the rule of
// serial/ComPortList.h. A tooltip control tells, for each item and for the box's choice, which
// port that is; screen readers read the same text as the item's description. The ports are
// looked up again whenever the user comes to the box (it gets the focus, drops its list down,
// or is given back after a run), since adapters come and go while the window is open.
#include "app/LoaderDialog.h"

// After <windows.h>, which the common controls' header needs first.
#include <commctrl.h>

#include <cstring>

namespace {
const char* const kPortItems[PORT_BOX_NUMBERS] = {"COM 1", "COM 2", "COM 3", "COM 4"};
}  // namespace

void CLoaderDialog::FillPortBox() {
    for (const char* item : kPortItems)
        m_comboPort.SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
    m_comboPort.SendMessage(CB_SETCURSEL, 0, 0);
    m_hPortTips = ::CreateWindowExA(0, TOOLTIPS_CLASSA, nullptr, WS_POPUP | TTS_ALWAYSTIP,
                                    CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                                    m_hWnd, nullptr, AfxGetInstanceHandle(), nullptr);
    if (!m_hPortTips)
        return;
    const RECT none{};
    AddPortTip(m_hWnd, reinterpret_cast<UINT_PTR>(m_comboPort.m_hWnd), TTF_IDISHWND, none);
    COMBOBOXINFO info;
    memset(&info, 0, sizeof info);
    info.cbSize = sizeof info;
    if (::GetComboBoxInfo(m_comboPort.m_hWnd, &info)) {
        for (int i = 0; i < PORT_BOX_NUMBERS; ++i) {
            RECT item{};
            if (::SendMessage(info.hwndList, LB_GETITEMRECT, i, reinterpret_cast<LPARAM>(&item)) !=
                LB_ERR)
                AddPortTip(info.hwndList, static_cast<UINT_PTR>(i), 0, item);
        }
    }
    DescribePorts();
}

// A tool of the port tooltip control: the box itself (TTF_IDISHWND) or an item of its list.
void CLoaderDialog::AddPortTip(HWND hWindow, UINT_PTR nId, UINT nFlags, const RECT& rect) {
    TTTOOLINFOA tool;
    memset(&tool, 0, sizeof tool);
    tool.cbSize = TTTOOLINFOA_V2_SIZE;  // the size every version of the control takes
    tool.uFlags = nFlags | TTF_SUBCLASS;
    tool.hwnd = hWindow;
    tool.uId = nId;
    tool.rect = rect;
    tool.lpszText = const_cast<LPSTR>("");
    ::SendMessage(m_hPortTips, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&tool));
}

void CLoaderDialog::SetPortTip(HWND hWindow, UINT_PTR nId, const CString& strText) {
    TTTOOLINFOA tool;
    memset(&tool, 0, sizeof tool);
    tool.cbSize = TTTOOLINFOA_V2_SIZE;
    tool.hwnd = hWindow;
    tool.uId = nId;
    tool.lpszText = const_cast<LPSTR>(static_cast<LPCSTR>(strText));
    ::SendMessage(m_hPortTips, TTM_UPDATETIPTEXTA, 0, reinterpret_cast<LPARAM>(&tool));
}

void CLoaderDialog::DescribePorts() {
    if (!m_hPortTips)
        return;
    m_comPorts.Refresh(PORT_BOX_NUMBERS);
    COMBOBOXINFO info;
    memset(&info, 0, sizeof info);
    info.cbSize = sizeof info;
    const BOOL bList = ::GetComboBoxInfo(m_comboPort.m_hWnd, &info);
    for (int i = 0; i < PORT_BOX_NUMBERS; ++i) {
        m_strPortTexts[i] = m_comPorts.Describe(i + 1);
        if (bList)
            SetPortTip(info.hwndList, static_cast<UINT_PTR>(i), m_strPortTexts[i]);
    }
    OnPortBoxChange();
}

// The COM number behind the box's choice, as the machine's ports stand now.
int CLoaderDialog::ChosenPortNumber() {
    const int nNumber = static_cast<int>(m_comboPort.SendMessage(CB_GETCURSEL, 0, 0)) + 1;
    m_comPorts.Refresh(PORT_BOX_NUMBERS);
    return m_comPorts.PortNumberOf(nNumber);
}

void CLoaderDialog::OnPortBoxFocus() {
    DescribePorts();
}

void CLoaderDialog::OnPortBoxDropDown() {
    DescribePorts();
}

// The box itself tells what its choice opens.
void CLoaderDialog::OnPortBoxChange() {
    const int nIndex = static_cast<int>(m_comboPort.SendMessage(CB_GETCURSEL, 0, 0));
    const CString strText =
        nIndex >= 0 && nIndex < PORT_BOX_NUMBERS ? m_strPortTexts[nIndex] : CString();
    SetPortTip(m_hWnd, reinterpret_cast<UINT_PTR>(m_comboPort.m_hWnd), strText);
}
