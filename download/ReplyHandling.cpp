// Every batch of received bytes: gather them into a device frame, let the engine judge it, and
// answer with the next command frame, the next block of the image, or nothing yet.
#include <cstring>

#include "app/LoaderDialog.h"

LRESULT CLoaderDialog::OnRxData(WPARAM, LPARAM) {
    DWORD nChunk = m_nRxChunkLen < RX_BUFFER_BYTES ? m_nRxChunkLen : RX_BUFFER_BYTES;
    // A chunk that would not fit behind the bytes gathered so far starts a new accumulation.
    if (!m_bRxPartial || static_cast<DWORD>(m_nRxFrameLen) + nChunk > RX_BUFFER_BYTES)
        m_nRxFrameLen = 0;
    memcpy(m_rxFrame + m_nRxFrameLen, m_rxChunk, nChunk);
    m_nRxFrameLen += static_cast<int>(nChunk);

    int nStateBefore = m_protocol.GetState();
    int nResult = m_protocol.ParseReply(m_rxFrame, m_nRxFrameLen);
    // The run is finished once the device has echoed the sum of the last block; from then on
    // every batch keeps it finished (a greeting would otherwise restart the handshake).
    bool bLastBlockEchoed = nStateBefore == PS_DATA && nResult == PR_SEND_BLOCK &&
                            m_nBytesSent == static_cast<DWORD>(IMAGE_MAX_BYTES);
    if (bLastBlockEchoed || nStateBefore == PS_FINISH)
        m_protocol.MarkFinished();

    switch (nResult) {
        case PR_SEND_COMMAND: {
            m_bTransferStarted = TRUE;
            m_bRxPartial = FALSE;
            int n = m_protocol.BuildCommandFrame(m_txFrame);
            m_port.Write(m_txFrame, static_cast<DWORD>(n));
            m_nIdleTicks = 0;
            break;
        }
        case PR_SEND_BLOCK:
            m_bRxPartial = FALSE;
            SendBlock();
            break;
        default:  // PR_NEED_MORE
            m_bRxPartial = TRUE;
            break;
    }

    if (m_protocol.TakeDone()) {
        KillTimer(TIMER_PROGRESS);
        AfxMessageBox("下载完成！校验无误！", MB_OK);
        m_staticPort.SetWindowText("下载完成！校验无误！");
        OnStop();
    }
    return 0;
}

// The block lands at the start of the transmit buffer and becomes a data frame in place.
void CLoaderDialog::SendBlock() {
    UINT nBlock = ReadBlock(m_txFrame);
    if (nBlock == READ_BLOCK_FAILED) {
        EndOnImageFailure();
        return;
    }
    int n = m_protocol.BuildDataFrame(m_txFrame, static_cast<int>(nBlock), m_nBytesSent);
    if (n == 0)
        return;  // refused: nothing is sent and no count changes
    m_port.Write(m_txFrame, static_cast<DWORD>(n));
    m_nBytesSent += BLOCK_BYTES;  // always a whole block: short blocks go out zero-filled
    m_nIdleTicks = 0;
}

// The image changed under the run (vanished or shrank): no bytes it did not give go out.
void CLoaderDialog::EndOnImageFailure() {
    KillTimer(TIMER_PROGRESS);
    m_staticPort.SetWindowText("flash下载失败！");
    AfxMessageBox("文件无法打开!", MB_OK);
    OnStop();
}
