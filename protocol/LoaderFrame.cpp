// SPDX-License-Identifier: MIT
#include "protocol/LoaderFrame.h"

BYTE CalcByteSum(const BYTE* pData, int nLen) {
    BYTE bySum = 0;
    for (int i = 0; i < nLen; ++i) {
        bySum = static_cast<BYTE>(bySum + pData[i]);
    }
    return bySum;
}

BYTE CalcChecksum(const BYTE* pData, int nLen) {
    return static_cast<BYTE>(CalcByteSum(pData, nLen) + 1);
}

namespace {

int FindFirstHead(const BYTE* pData, int nLen) {
    for (int i = 0; i < nLen; ++i) {
        if (pData[i] == FRAME_HEAD_1) {
            return i;
        }
    }
    return -1;
}

// pFrame points at a 0x46 with nAvailable bytes received from there on, at least five.
bool IsCompleteDeviceFrame(const BYTE* pFrame, int nAvailable) {
    const int nLength = pFrame[FRAME_OFS_LENGTH_LOW];
    // The end byte sits at offset L + 1; compare without forming an offset past the buffer.
    if (nLength + 1 >= nAvailable) {
        return false;
    }
    // The end byte is tested first: it is what tells a complete frame from a torn one.
    return pFrame[nLength + 1] == FRAME_END && pFrame[FRAME_OFS_DIRECTION] == DIR_DEVICE &&
           pFrame[FRAME_OFS_HEAD_2] == FRAME_HEAD_2 &&
           pFrame[nLength] == CalcChecksum(pFrame, nLength);
}

}  // namespace

int FindDeviceFrame(const BYTE* pData, int nLen) {
    if (pData == nullptr || nLen < DEVICE_FRAME_MIN_RECEIVED) {
        return -1;
    }
    const int nStart = FindFirstHead(pData, nLen);
    if (nStart < 0 || nLen - nStart <= FRAME_OFS_LENGTH_LOW) {
        return -1;
    }
    return IsCompleteDeviceFrame(pData + nStart, nLen - nStart) ? nStart : -1;
}
