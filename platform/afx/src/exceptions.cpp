// SPDX-License-Identifier: MIT
#include "platform/afx/exceptions.h"

#include "platform/afx/cwinapp.h"

// Shows GetErrorText() in a message box and returns the button chosen.
int CException::ReportError(UINT nType) const {
    return AfxMessageBox(GetErrorText(), nType);
}
