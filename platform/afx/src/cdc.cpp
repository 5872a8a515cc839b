// SPDX-License-Identifier: MIT
#include "platform/afx/cdc.h"

CPaintDC::CPaintDC(CWnd* pWnd) : m_hWnd(pWnd ? pWnd->m_hWnd : nullptr) {
    m_hDC = ::BeginPaint(m_hWnd, &m_ps);
}

CPaintDC::~CPaintDC() {
    // BeginPaint may fail and give no DC; EndPaint pairs only with a success.
    if (m_hDC)
        ::EndPaint(m_hWnd, &m_ps);
}
