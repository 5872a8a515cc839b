/*
 * Shows a framework exception to the user, and runs a window's procedure so that an escaping
 * exception ends in that box with result 0.
 */
#include "platform/afx/exceptions.h"

#include "platform/afx/cwnd.h"
#include "platform/afx/cwinapp.h"

int CException::ReportError(UINT nType) const {
    return AfxMessageBox(GetErrorText(), nType);
}

LRESULT AfxCallWindowProcGuarded(CWnd* wnd, UINT message, WPARAM wParam, LPARAM lParam) {
    try {
        return wnd->WindowProc(message, wParam, lParam);
    } catch (CException* e) {
        e->ReportError();
        e->Delete();
        return 0;
    }
}
