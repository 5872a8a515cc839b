// SPDX-License-Identifier: MIT
// A second, plainer statement of the wire rules, for the fuzzer to hold the library against:
// which device frame received bytes hold, what the engine makes of it, and which command frame
// each state sends. Written as straight-line checks rather than the library's own structure.
#ifndef KORVANE_TESTS_FUZZ_PROTOCOL_ORACLE_H
#define KORVANE_TESTS_FUZZ_PROTOCOL_ORACLE_H

#include <climits>
#include <vector>

#include "protocol/LoaderProtocol.h"
#include "tests/protocol/protocol_fixtures.h"

namespace protocol_oracle {

using protocol_fixtures::Bytes;

// Offset of the accepted device frame, or -1.
inline int AcceptedFrameAt(const BYTE* pData, int nLen) {
    if (nLen < 8) {
        return -1;
    }
    int p = 0;
    while (p < nLen && pData[p] != 0x46) {
        ++p;
    }
    if (nLen - p < 5) {
        return -1;
    }
    const int nLength = pData[p + 4];
    if (nLen - p < nLength + 2) {
        return -1;
    }
    unsigned nSum = 1;
    for (int k = 0; k < nLength; ++k) {
        nSum += pData[p + k];
    }
    const bool bFramed =
        pData[p + nLength + 1] == 0x16 && pData[p + 2] == 0x68 && pData[p + 1] == 0xB9;
    return bFramed && pData[p + nLength] == static_cast<BYTE>(nSum) ? p : -1;
}

struct EngineView {
    int nState = PS_INFO;
    int nRepeat = 5;
    BYTE byBlockSum = 0;
};

inline bool operator==(const EngineView& a, const EngineView& b) {
    return a.nState == b.nState && a.nRepeat == b.nRepeat && a.byBlockSum == b.byBlockSum;
}

inline EngineView ViewOf(const CLoaderProtocol& engine) {
    return {engine.GetState(), engine.GetRepeat(), engine.GetBlockSum()};
}

// The result ParseReply must give; *pView is moved to the state it must leave behind.
inline int ExpectedParse(EngineView* pView, const BYTE* pData, int nLen) {
    const int p = AcceptedFrameAt(pData, nLen);
    if (p < 0) {
        return PR_NEED_MORE;
    }
    if (pView->nState == PS_DATA &&
        (nLen - p < 7 || pData[p + 6] != pView->byBlockSum || pData[p + 5] == 0x81)) {
        return PR_NEED_MORE;
    }
    if (pData[p + 4] == 33) {
        pView->nState = PS_INFO;
        return PR_SEND_COMMAND;
    }
    if (pView->nState == PS_SETUP2) {
        if (pView->nRepeat == 0) {
            pView->nState = PS_PREPARE;
        }
        pView->nRepeat = pView->nRepeat == INT_MIN ? INT_MIN : pView->nRepeat - 1;
    } else if (pView->nState == PS_WAIT_READY) {
        pView->nState = PS_DATA;
    }
    return pView->nState == PS_DATA ? PR_SEND_BLOCK : PR_SEND_COMMAND;
}

// The command frame a state sends and the state after it; an empty frame where none is due.
inline Bytes ExpectedCommandFrame(int nState, int* pnNextState) {
    using namespace protocol_fixtures;
    struct Step {
        int nState;
        const Bytes* pFrame;
        int nNextState;
    };
    const Step steps[] = {{PS_INFO, &kSetup1Frame, PS_SETUP1},
                          {PS_SETUP1, &kSetup2Frame, PS_SETUP2},
                          {PS_SETUP2, &kRepeatFrame, PS_SETUP2},
                          {PS_PREPARE, &kPrepareFrame, PS_WAIT_READY},
                          {PS_FINISH, &kFinishFrame, PS_DONE}};
    for (const Step& step : steps) {
        if (step.nState == nState) {
            *pnNextState = step.nNextState;
            return *step.pFrame;
        }
    }
    *pnNextState = nState;
    return {};
}

}  // namespace protocol_oracle

#endif
