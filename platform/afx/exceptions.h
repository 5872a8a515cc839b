// SPDX-License-Identifier: MIT
// The framework's exceptions. A handler that lets one escape has it reported in a message box
// by the window procedure, as the framework does; the program goes on.
#ifndef KORVANE_PLATFORM_AFX_EXCEPTIONS_H
#define KORVANE_PLATFORM_AFX_EXCEPTIONS_H

#include "platform/afx/cstring.h"
#include <windows.h>

class CException {
public:
    virtual ~CException() = default;
    // The reason in the UI's language.
    virtual CString GetErrorText() const = 0;
    int ReportError(UINT nType = MB_OK | MB_ICONEXCLAMATION) const;
    void Delete() { delete this; }
};

#endif
