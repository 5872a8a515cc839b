// SPDX-License-Identifier: MIT
// The receive worker: reads whatever the port has received and hands every non-empty batch to
// the dialog with a synchronous message, so the dialog has consumed it before the next read.
#include "app/LoaderDialog.h"

UINT ReceiveThreadProc(LPVOID pParam) {
    auto* pDlg = static_cast<CLoaderDialog*>(pParam);
    HWND hWnd = pDlg->m_hWnd;
    while (pDlg->IsRunning()) {
        DWORD n = pDlg->m_port.Read(pDlg->m_rxChunk, RX_BUFFER_BYTES - 1);
        pDlg->m_nRxChunkLen = n;
        if (n != 0)
            ::SendMessageA(hWnd, WM_RXDATA, 0, 0);
    }
    return 0;
}
