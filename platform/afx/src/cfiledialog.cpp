// SPDX-License-Identifier: MIT
#include "platform/afx/cfiledialog.h"

#include <cstring>
#include <string>
#include <vector>

#include "platform/afx/cwinapp.h"

namespace {

// "Flash(*.bin)|*.bin||", as the framework writes a filter, to the API's "Flash(*.bin)\0*.bin\0\0".
std::string ApiFilter(const CString& filter) {
    std::string text = filter.Std();
    for (char& c : text) {
        if (c == '|')
            c = '\0';
    }
    return text + std::string(2, '\0');
}

// The box belongs to the parent given, else to the active modal window, else the main window.
HWND OwnerWindow(CWnd* parent) {
    if (parent)
        return parent->m_hWnd;
    if (HWND active = ::GetActiveWindow())
        return active;
    CWnd* main = AfxGetMainWnd();
    return main ? main->m_hWnd : nullptr;
}

}  // namespace

CFileDialog::CFileDialog(BOOL bOpenFileDialog, LPCTSTR lpszDefExt, LPCTSTR lpszFileName, DWORD,
                         LPCTSTR lpszFilter, CWnd* pParentWnd, DWORD)
    : m_bOpenFileDialog(bOpenFileDialog),
      m_strDefExt(lpszDefExt),
      m_strFileName(lpszFileName),
      m_strFilter(lpszFilter),
      m_pParentWnd(pParentWnd) {}

INT_PTR CFileDialog::DoModal() {
    if (!m_bOpenFileDialog)
        return IDCANCEL;
    std::string filter = ApiFilter(m_strFilter);
    std::vector<char> path(4096, '\0');  // PATH_MAX
    m_strFileName.Std().copy(path.data(), path.size() - 1);
    OPENFILENAMEA ofn;
    std::memset(&ofn, 0, sizeof ofn);  // a record of the system's: zeroed, and it carries its size
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = OwnerWindow(m_pParentWnd);
    ofn.lpstrFilter = m_strFilter.IsEmpty() ? nullptr : filter.c_str();
    ofn.lpstrFile = path.data();
    ofn.nMaxFile = static_cast<DWORD>(path.size());
    ofn.lpstrDefExt = m_strDefExt.IsEmpty() ? nullptr : static_cast<LPCTSTR>(m_strDefExt);
    if (!::GetOpenFileNameA(&ofn))
        return IDCANCEL;
    m_strPathName = CString(path.data());
    m_nFileOffset = ofn.nFileOffset;
    return IDOK;
}

CString CFileDialog::GetFileName() const {
    // The dialog says where the name begins: after the last slash, or backslash on Windows,
    // whichever the system separates folders with.
    const std::string& path = m_strPathName.Std();
    return CString(m_nFileOffset < path.size() ? path.substr(m_nFileOffset) : path);
}
