// SPDX-License-Identifier: MIT
// The bytes that pass between the program and the device's boot loader on the serial line:
// the sync byte, the framed messages in both directions, their checksum and the rule by which
// received bytes are accepted as a device frame. Pure byte layout: no window, port, file or timer.
//
// A frame is  46 B9 <direction> <L high> <L low> <command> <parameters...> <checksum> 16.
// L is the offset of the checksum byte, so a frame has L + 2 bytes in all. Numbers wider than a
// byte go high byte first; every sum is taken modulo 256.
#ifndef KORVANE_PROTOCOL_LOADERFRAME_H
#define KORVANE_PROTOCOL_LOADERFRAME_H

#include <windef.h>

// Byte values on the wire.
constexpr BYTE SYNC_BYTE = 0x7F;      // sent alone, unframed, until the device answers
constexpr BYTE FRAME_HEAD_1 = 0x46;   // byte 0 of every frame
constexpr BYTE FRAME_HEAD_2 = 0xB9;   // byte 1 of every frame
constexpr BYTE DIR_HOST = 0x6A;       // byte 2 of a frame from the program to the device
constexpr BYTE DIR_DEVICE = 0x68;     // byte 2 of a frame from the device to the program
constexpr BYTE FRAME_END = 0x16;      // last byte of every frame, after the checksum
constexpr BYTE CMD_SETUP1 = 0x8F;     // first handshake frame, carries all three parameter bytes
constexpr BYTE CMD_SETUP2 = 0x8E;     // second handshake frame, carries the first two
constexpr BYTE CMD_REPEAT = 0x80;     // handshake frame sent several times in a row
constexpr BYTE CMD_PREPARE = 0x84;    // last handshake frame before the data
constexpr BYTE CMD_DATA = 0x00;       // one block of the image
constexpr BYTE CMD_FINISH = 0x82;     // closing frame after the whole image
constexpr BYTE REPLY_REFUSED = 0x81;  // reply code of a device frame that refuses the last block
constexpr int GREETING_LENGTH = 33;   // length value of the device's greeting frame

// Offsets of the fields within a frame, in the order they go out.
constexpr int FRAME_OFS_HEAD_1 = 0;
constexpr int FRAME_OFS_HEAD_2 = 1;
constexpr int FRAME_OFS_DIRECTION = 2;
constexpr int FRAME_OFS_LENGTH_HIGH = 3;  // never examined in a device frame
constexpr int FRAME_OFS_LENGTH_LOW = 4;   // the only length byte a device frame is judged by
constexpr int FRAME_OFS_COMMAND = 5;      // command byte of a host frame
constexpr int FRAME_OFS_PARAMS = 6;       // first parameter byte of a host frame
constexpr int FRAME_OFS_REPLY_CODE = 5;   // device frame: REPLY_REFUSED refuses the last block
constexpr int FRAME_OFS_ECHO = 6;         // device frame: the block sum of the last data frame
constexpr int FRAME_HEADER_BYTES = 6;     // the five leading bytes and the command byte
constexpr int FRAME_TRAILER_BYTES = 2;    // checksum and end byte

// Fewer received bytes than this never yield a device frame, however they look.
constexpr int DEVICE_FRAME_MIN_RECEIVED = 8;

// The image and its blocks.
constexpr int IMAGE_MAX_BYTES = 5120;  // image capacity; every complete run sends this many bytes
constexpr int BLOCK_BYTES = 128;       // image bytes carried by one data frame
constexpr int BLOCK_COUNT = IMAGE_MAX_BYTES / BLOCK_BYTES;  // the data frames of every run
constexpr int HANDSHAKE_REPEATS = 5;  // CMD_REPEAT frames between CMD_SETUP2 and CMD_PREPARE

// Data frame: the header, then the block, then checksum and end byte.
constexpr int DATA_OFS_ADDRESS = 6;          // 32-bit offset of the block within the image
constexpr int DATA_OFS_PAYLOAD_LENGTH = 10;  // 16-bit payload length, always BLOCK_BYTES
constexpr int DATA_OFS_PAYLOAD = 12;
constexpr int DATA_FRAME_LENGTH = DATA_OFS_PAYLOAD + BLOCK_BYTES;          // L = 140
constexpr int DATA_FRAME_BYTES = DATA_FRAME_LENGTH + FRAME_TRAILER_BYTES;  // 142

// The longest command frame (CMD_SETUP1) and so the room BuildCommandFrame needs.
constexpr int COMMAND_FRAME_MAX_BYTES = 14;

// Sum of pData[0] to pData[nLen - 1] modulo 256; 0 for nLen of 0 or less. This is the block sum
// the device echoes when nLen is BLOCK_BYTES.
BYTE CalcByteSum(const BYTE* pData, int nLen);

// The frame checksum: the byte sum of pData[0] to pData[nLen - 1] plus 1, modulo 256.
// For nLen of 0 or less the result is 1.
BYTE CalcChecksum(const BYTE* pData, int nLen);

// Offset within pData of the first accepted device frame, or -1 when none is accepted.
// Only the frame starting at the first 0x46 is tried; bytes in front of it are skipped and bytes
// after an accepted frame are not looked at. No byte at or beyond nLen is read.
int FindDeviceFrame(const BYTE* pData, int nLen);

#endif
