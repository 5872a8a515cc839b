// SPDX-License-Identifier: MIT
#include "protocol/LoaderProtocol.h"

#include <climits>
#include <cstring>

namespace {

// Which command frame each state sends, and where the state goes once it is built.
struct CommandStep {
    int nState = PS_INFO;
    BYTE byCommand = CMD_SETUP1;
    int nNextState = PS_SETUP1;
};

constexpr CommandStep COMMAND_STEPS[] = {
    {PS_INFO, CMD_SETUP1, PS_SETUP1},   {PS_SETUP1, CMD_SETUP2, PS_SETUP2},
    {PS_SETUP2, CMD_REPEAT, PS_SETUP2}, {PS_PREPARE, CMD_PREPARE, PS_WAIT_READY},
    {PS_FINISH, CMD_FINISH, PS_DONE},
};

const CommandStep* FindCommandStep(int nState) {
    for (const CommandStep& step : COMMAND_STEPS) {
        if (step.nState == nState) {
            return &step;
        }
    }
    return nullptr;
}

void WriteBigEndian(BYTE* pField, DWORD nValue, int nBytes) {
    for (int i = nBytes - 1; i >= 0; --i) {
        pField[i] = static_cast<BYTE>(nValue & 0xFF);
        nValue >>= 8;
    }
}

void WriteHostHead(BYTE* pFrame, int nLength, BYTE byCommand) {
    pFrame[FRAME_OFS_HEAD_1] = FRAME_HEAD_1;
    pFrame[FRAME_OFS_HEAD_2] = FRAME_HEAD_2;
    pFrame[FRAME_OFS_DIRECTION] = DIR_HOST;
    WriteBigEndian(pFrame + FRAME_OFS_LENGTH_HIGH, static_cast<DWORD>(nLength), 2);
    pFrame[FRAME_OFS_COMMAND] = byCommand;
}

// Appends checksum and end byte behind the nLength bytes already written; returns the frame size.
int CloseFrame(BYTE* pFrame, int nLength) {
    pFrame[nLength] = CalcChecksum(pFrame, nLength);
    pFrame[nLength + 1] = FRAME_END;
    return nLength + FRAME_TRAILER_BYTES;
}

void WriteDataHeader(BYTE* pFrame, DWORD nAddress) {
    WriteHostHead(pFrame, DATA_FRAME_LENGTH, CMD_DATA);
    WriteBigEndian(pFrame + DATA_OFS_ADDRESS, nAddress, 4);
    WriteBigEndian(pFrame + DATA_OFS_PAYLOAD_LENGTH, BLOCK_BYTES, 2);
}

}  // namespace

void CLoaderProtocol::Reset() {
    m_nState = PS_INFO;
    m_byBlockSum = 0;
    m_nRepeat = HANDSHAKE_REPEATS;
}

int CLoaderProtocol::ParseReply(const BYTE* pData, int nLen) {
    const int nStart = FindDeviceFrame(pData, nLen);
    if (nStart < 0) {
        return PR_NEED_MORE;
    }
    const BYTE* pReply = pData + nStart;
    // The echo is judged before the greeting: a greeting that does not echo the block sum is not
    // taken as an answer to the data frame, so it does not restart the handshake either.
    if (m_nState == PS_DATA && !IsBlockEchoed(pReply, nLen - nStart)) {
        return PR_NEED_MORE;
    }
    if (pReply[FRAME_OFS_LENGTH_LOW] == GREETING_LENGTH) {
        m_nState = PS_INFO;  // the device has restarted: run the handshake again
        return PR_SEND_COMMAND;
    }
    AdvanceOnReply();
    return m_nState == PS_DATA ? PR_SEND_BLOCK : PR_SEND_COMMAND;
}

bool CLoaderProtocol::IsBlockEchoed(const BYTE* pReply, int nAvailable) const {
    if (nAvailable <= FRAME_OFS_ECHO) {
        return false;  // the echo byte has not been received yet
    }
    return pReply[FRAME_OFS_ECHO] == m_byBlockSum && pReply[FRAME_OFS_REPLY_CODE] != REPLY_REFUSED;
}

void CLoaderProtocol::AdvanceOnReply() {
    if (m_nState == PS_SETUP2) {
        // Compared before the decrease: from 5 this answers five frames with CMD_REPEAT and the
        // sixth moves on, leaving -1. The count stops at INT_MIN rather than wrapping around.
        const int nBefore = m_nRepeat;
        if (m_nRepeat > INT_MIN) {
            --m_nRepeat;
        }
        if (nBefore == 0) {
            m_nState = PS_PREPARE;
        }
    } else if (m_nState == PS_WAIT_READY) {
        m_nState = PS_DATA;
    }
}

int CLoaderProtocol::BuildCommandFrame(BYTE* pFrame) {
    const CommandStep* pStep = FindCommandStep(m_nState);
    if (pFrame == nullptr || pStep == nullptr) {
        return 0;
    }
    BYTE* pParams = pFrame + FRAME_OFS_PARAMS;
    int nParams = 0;
    if (pStep->byCommand == CMD_SETUP1) {
        const BYTE abySetup1[] = {m_abyParam[0], m_abyParam[1], 0x00, 0x00, 0x00, m_abyParam[2]};
        nParams = static_cast<int>(sizeof abySetup1);
        std::memcpy(pParams, abySetup1, sizeof abySetup1);
    } else if (pStep->byCommand == CMD_SETUP2) {
        nParams = 2;
        std::memcpy(pParams, m_abyParam, 2);
    }
    const int nLength = FRAME_HEADER_BYTES + nParams;
    WriteHostHead(pFrame, nLength, pStep->byCommand);
    m_nState = pStep->nNextState;
    return CloseFrame(pFrame, nLength);
}

int CLoaderProtocol::BuildDataFrame(BYTE* pFrame, int nBlockLen, DWORD nAddress) {
    if (pFrame == nullptr || m_nState != PS_DATA || nAddress >= DWORD{IMAGE_MAX_BYTES} ||
        nBlockLen < 0 || nBlockLen > BLOCK_BYTES) {
        return 0;
    }
    // The last block of a short image goes out padded with zero bytes.
    std::memset(pFrame + nBlockLen, 0, static_cast<size_t>(BLOCK_BYTES - nBlockLen));
    m_byBlockSum = CalcByteSum(pFrame, BLOCK_BYTES);
    // The block moves up behind the header; memmove copies the overlap safely.
    std::memmove(pFrame + DATA_OFS_PAYLOAD, pFrame, BLOCK_BYTES);
    WriteDataHeader(pFrame, nAddress);
    return CloseFrame(pFrame, DATA_FRAME_LENGTH);
}

BOOL CLoaderProtocol::TakeDone() {
    if (m_nState != PS_DONE) {
        return FALSE;
    }
    m_nState = PS_INFO;
    return TRUE;
}
