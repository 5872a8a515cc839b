// SPDX-License-Identifier: MIT
// Device frames and engine set-ups shared by the protocol tests and the protocol fuzzer.
// Device frames are summed here on their own, not with the library's checksum, so that a fault
// in CalcChecksum cannot hide itself.
#ifndef KORVANE_TESTS_PROTOCOL_PROTOCOL_FIXTURES_H
#define KORVANE_TESTS_PROTOCOL_PROTOCOL_FIXTURES_H

#include <utility>
#include <vector>

#include "protocol/LoaderProtocol.h"
#include "tests/wire/host_frames.h"

namespace protocol_fixtures {

using Bytes = std::vector<BYTE>;

// The host's command frames, byte for byte.
inline const Bytes& kSetup1Frame = hostframes::kSetup1;
inline const Bytes& kSetup2Frame = hostframes::kSetup2;
inline const Bytes& kRepeatFrame = hostframes::kRepeat;
inline const Bytes& kPrepareFrame = hostframes::kPrepare;
inline const Bytes& kFinishFrame = hostframes::kFinish;

inline BYTE SumOf(const BYTE* pBytes, size_t nCount) {
    unsigned nSum = 0;
    for (size_t i = 0; i < nCount; ++i) {
        nSum += pBytes[i];
    }
    return static_cast<BYTE>(nSum);
}

// A well-formed device frame with length value nLength (at least 5): byte 5 carries byReply and
// byte 6 byEcho where the frame reaches that far, further content is zero.
inline Bytes MakeDeviceFrame(int nLength, BYTE byReply = 0x00, BYTE byEcho = 0x00,
                             BYTE byLengthHigh = 0x00) {
    Bytes frame = {0x46, 0xB9, 0x68, byLengthHigh, static_cast<BYTE>(nLength)};
    frame.resize(static_cast<size_t>(nLength), 0x00);
    if (nLength > 5) {
        frame[5] = byReply;
    }
    if (nLength > 6) {
        frame[6] = byEcho;
    }
    frame.push_back(static_cast<BYTE>(SumOf(frame.data(), frame.size()) + 1));
    frame.push_back(0x16);
    return frame;
}

// The device's plain answer: 46 B9 68 00 06 00 6E 16.
inline Bytes Ack() {
    return MakeDeviceFrame(6);
}

inline Bytes Greeting(BYTE byEcho = 0x00) {
    return MakeDeviceFrame(33, 0x00, byEcho);
}

inline Bytes Concat(Bytes first, const Bytes& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

inline int Parse(CLoaderProtocol& engine, const Bytes& bytes) {
    return engine.ParseReply(bytes.data(), static_cast<int>(bytes.size()));
}

// The data frame for a block: nAddress big-endian, the payload padded with zeros to 128 bytes.
inline Bytes ExpectedDataFrame(DWORD nAddress, Bytes payload) {
    return hostframes::DataFrameAt(nAddress, std::move(payload));
}

// Resets the engine and walks it along the normal handshake, answering every frame with Ack(),
// until it is in nTarget (PS_INFO to PS_DONE). PS_FINISH and PS_DONE are reached from PS_DATA by
// MarkFinished. The block sum stays 0: no data frame is built on the way.
inline void DriveTo(CLoaderProtocol& engine, int nTarget) {
    engine.Reset();
    BYTE abyFrame[DATA_FRAME_BYTES] = {};
    const Bytes ack = Ack();
    while (engine.GetState() != nTarget) {
        if (engine.GetState() == PS_DATA) {
            engine.MarkFinished();
        } else if (Parse(engine, ack) == PR_SEND_COMMAND && engine.GetState() != nTarget) {
            engine.BuildCommandFrame(abyFrame);
        }
    }
}

// Puts the engine in PS_DATA with the given block sum, by building one data frame.
inline void DriveToDataWithBlockSum(CLoaderProtocol& engine, BYTE byBlockSum) {
    DriveTo(engine, PS_DATA);
    BYTE abyFrame[DATA_FRAME_BYTES] = {byBlockSum};
    engine.BuildDataFrame(abyFrame, 1, 0);
}

}  // namespace protocol_fixtures

#endif
