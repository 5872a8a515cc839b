// SPDX-License-Identifier: MIT
// The loader protocol from the host's side: judges the first device frame of each batch of
// received bytes and builds the next host frame into the caller's transmit buffer.
// Holds a few plain fields, allocates nothing and knows no window, port, file or timer.
#ifndef KORVANE_PROTOCOL_LOADERPROTOCOL_H
#define KORVANE_PROTOCOL_LOADERPROTOCOL_H

#include <windef.h>
#include "protocol/LoaderFrame.h"

// Engine states, in the order a download passes through them.
enum {
    PS_INFO = 0,     // waiting for the device; the next command frame is CMD_SETUP1
    PS_SETUP1 = 1,   // CMD_SETUP1 built; next is CMD_SETUP2
    PS_SETUP2 = 2,   // CMD_SETUP2 or a CMD_REPEAT built; next is CMD_REPEAT while the count lasts
    PS_PREPARE = 3,  // the repeats are done; next is CMD_PREPARE
    PS_WAIT_READY = 4,  // CMD_PREPARE built; the device's answer opens the data phase
    PS_DATA = 5,        // data frames going out; every answer must echo the block sum
    PS_FINISH = 6,      // the whole image has been sent; next is CMD_FINISH
    PS_DONE = 7,        // CMD_FINISH built; TakeDone reports the end of the run
};

// What ParseReply asks the caller to do next.
enum {
    PR_SEND_COMMAND = 0,  // build the next command frame and send it
    PR_SEND_BLOCK = 1,    // read the next block and send it as a data frame
    PR_NEED_MORE = 100,   // keep accumulating received bytes
};

class CLoaderProtocol {
public:
    CLoaderProtocol() = default;
    ~CLoaderProtocol() = default;

    // Back to PS_INFO with the full repeat count and a zero block sum, at each download start.
    void Reset();

    // Judges the first device frame in pData[0] to pData[nLen - 1]; returns a PR_ code.
    // Never writes pData and never reads at or beyond nLen.
    int ParseReply(const BYTE* pData, int nLen);

    // Writes the command frame the state calls for (room for COMMAND_FRAME_MAX_BYTES) and moves
    // on; returns its length. In PS_WAIT_READY, PS_DATA and PS_DONE no command frame is due:
    // nothing is written and the result is 0.
    int BuildCommandFrame(BYTE* pFrame);

    // Turns the nBlockLen image bytes at the start of pFrame (room for DATA_FRAME_BYTES) into a
    // data frame for the block at nAddress, in place. Returns DATA_FRAME_BYTES, or 0 when refused
    // (not in PS_DATA, address past the image, length outside 0 to BLOCK_BYTES); a refusal leaves
    // the buffer and the block sum as they were.
    int BuildDataFrame(BYTE* pFrame, int nBlockLen, DWORD nAddress);

    // The whole image has gone out: the next device frame is answered with CMD_FINISH.
    void MarkFinished() { m_nState = PS_FINISH; }

    // TRUE once after CMD_FINISH has been built, going back to PS_INFO; FALSE otherwise.
    BOOL TakeDone();

    int GetState() const { return m_nState; }
    int GetRepeat() const { return m_nRepeat; }
    BYTE GetBlockSum() const { return m_byBlockSum; }

private:
    bool IsBlockEchoed(const BYTE* pReply, int nAvailable) const;
    void AdvanceOnReply();

    // Counts the CMD_REPEAT answers down; ends at -1 when the handshake moves on.
    int m_nRepeat = HANDSHAKE_REPEATS;
    int m_nState = PS_INFO;
    // Byte sum of the payload of the last data frame built; the device must echo it.
    BYTE m_byBlockSum = 0;
    // Parameter bytes of the two setup frames; CMD_SETUP1 carries all three, CMD_SETUP2 two.
    BYTE m_abyParam[3] = {0x80, 0xFD, 0x83};
};

#endif
