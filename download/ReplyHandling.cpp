// SPDX-License-Identifier: MIT
// Every batch of received bytes: gather them into a device frame, let the engine judge it, and
// answer with the next command frame, the next block of the image, or nothing yet.
//
// How a run ends here. The device's answer to the 40th data frame, once complete and echoing
// the block sum (a plain echo, or a greeting that carries the sum), confirms the whole image: the
// closing frame goes out at once, then the box and status line "下载完成！校验无误！", then the
// stop. Whether that answer came in one piece or many, and whatever the device sends after it,
// changes neither the outcome nor its timing. A greeting earlier, once the handshake is through,
// means the device has restarted and lost the run: it ends at once with the failure texts.
#include <cstring>

#include "app/LoaderDialog.h"

LRESULT CLoaderDialog::OnRxData(WPARAM, LPARAM) {
    // A chunk handed over after the stop, or after the run's outcome was decided, belongs to a
    // run that is over: it is not looked at.
    if (!IsRunning() || m_bRunDecided)
        return 0;
    AccumulateChunk();
    int nStateBefore = m_protocol.GetState();
    int nResult = m_protocol.ParseReply(m_rxFrame, m_nRxFrameLen);
    m_bRxPartial = nResult == PR_NEED_MORE ? TRUE : FALSE;
    if (nResult == PR_NEED_MORE)
        return 0;
    if (IsLastBlockConfirmed(nStateBefore))
        CloseConfirmedRun();
    else if (HasDeviceRestarted())
        EndAsFailure();
    else if (nResult == PR_SEND_COMMAND)
        SendCommandFrame();
    else
        SendBlock();
    return 0;
}

// A chunk that would not fit behind the bytes gathered so far starts a new accumulation.
void CLoaderDialog::AccumulateChunk() {
    DWORD nChunk = m_nRxChunkLen < RX_BUFFER_BYTES ? m_nRxChunkLen : RX_BUFFER_BYTES;
    if (!m_bRxPartial || static_cast<DWORD>(m_nRxFrameLen) + nChunk > RX_BUFFER_BYTES)
        m_nRxFrameLen = 0;
    memcpy(m_rxFrame + m_nRxFrameLen, m_rxChunk, nChunk);
    m_nRxFrameLen += static_cast<int>(nChunk);
}

// An accepted answer in the data state after the 40th data frame passed the echo test, so the
// device holds every block. A run left finished (its closing frame could not be written) takes
// any later frame as the cue to try the closing frame again.
BOOL CLoaderDialog::IsLastBlockConfirmed(int nStateBefore) const {
    if (nStateBefore == PS_FINISH)
        return TRUE;
    return nStateBefore == PS_DATA && m_nBytesSent == static_cast<DWORD>(IMAGE_MAX_BYTES);
}

// A greeting once the handshake has used up its repeats: the engine would start a handshake it
// can no longer finish, answering every frame with a repeat for ever.
BOOL CLoaderDialog::HasDeviceRestarted() const {
    return m_protocol.GetState() == PS_INFO && m_protocol.GetRepeat() < 0;
}

void CLoaderDialog::CloseConfirmedRun() {
    m_protocol.MarkFinished();
    BOOL bWritten = SendCommandFrame();
    if (m_protocol.TakeDone() && bWritten) {
        DecideRun();
        AfxMessageBox(RUN_TEXT_VERIFIED, MB_OK);
        m_staticPort.SetWindowText(RUN_TEXT_VERIFIED);
        OnStop();
        return;
    }
    // The device has every block but the closing frame did not go out: the run stays finished,
    // the next device frame gets the closing frame again, and without one the watchdog reports
    // the success with the shorter status text.
    m_protocol.MarkFinished();
}

// TRUE when the whole frame went out.
BOOL CLoaderDialog::SendCommandFrame() {
    m_bTransferStarted = TRUE;
    int n = m_protocol.BuildCommandFrame(m_txFrame);
    DWORD nWritten = m_port.Write(m_txFrame, static_cast<DWORD>(n));
    m_nIdleTicks = 0;
    return n > 0 && nWritten == static_cast<DWORD>(n) ? TRUE : FALSE;
}

// The block lands at the start of the transmit buffer and becomes a data frame in place.
void CLoaderDialog::SendBlock() {
    UINT nBlock = ReadBlock(m_txFrame);
    int n = m_protocol.BuildDataFrame(m_txFrame, static_cast<int>(nBlock), m_nBytesSent);
    if (n == 0)
        return;  // refused: nothing is sent and no count changes
    m_port.Write(m_txFrame, static_cast<DWORD>(n));
    m_nBytesSent += BLOCK_BYTES;  // always a whole block: short blocks go out zero-filled
    m_nIdleTicks = 0;
}
