// SPDX-License-Identifier: MIT
// Device contexts: CDC and CPaintDC, which begins painting on construction and ends it with
// its scope.
#ifndef KORVANE_PLATFORM_AFX_CDC_H
#define KORVANE_PLATFORM_AFX_CDC_H

#include "platform/afx/cwnd.h"

class CDC : public CObject {
public:
    HDC m_hDC = nullptr;
    HDC GetSafeHdc() const { return m_hDC; }
    operator HDC() const { return m_hDC; }  // NOLINT
    BOOL DrawIcon(int x, int y, HICON hIcon) { return ::DrawIcon(m_hDC, x, y, hIcon); }
};

class CPaintDC : public CDC {
public:
    explicit CPaintDC(CWnd* pWnd);
    ~CPaintDC() override;
    CPaintDC(const CPaintDC&) = delete;
    CPaintDC& operator=(const CPaintDC&) = delete;

    PAINTSTRUCT m_ps;

private:
    HWND m_hWnd;
};

#endif
