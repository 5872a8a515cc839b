#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Writes the seed corpus of the protocol fuzzer (see protocol_fuzzer.cpp for the input format).

Usage: make_seeds.py <corpus-dir>. The seeds are kept in the repository; rerun this only to
change them.
"""
import os
import sys

PARSE, BUILD_COMMAND, BUILD_DATA, MARK_FINISHED, TAKE_DONE, RESET, PARSE_REST = range(7)
STATES = range(8)
PS_DATA = 5


def device_frame(length, reply=0, echo=0, length_high=0):
    frame = [0x46, 0xB9, 0x68, length_high, length] + [0] * max(0, length - 5)
    if length > 5:
        frame[5] = reply
    if length > 6:
        frame[6] = echo
    frame = frame[:length]
    return frame + [(sum(frame) + 1) & 0xFF, 0x16]


ACK = device_frame(6)
GREETING = device_frame(33)
TINY = [0x46, 0xB9, 0x68, 0x9C, 0x04, 0x16]


def parse(frame):
    return [PARSE, len(frame)] + frame


def build_data(length, address, block):
    return [BUILD_DATA, length & 0xFF, (length >> 8) & 0xFF] + \
        [(address >> (8 * i)) & 0xFF for i in range(4)] + block


def full_download(image_size):
    ops = parse(GREETING[:20]) + parse(GREETING) + [BUILD_COMMAND]
    for _ in range(8):
        ops += parse(ACK) + [BUILD_COMMAND]
    image = [(i * 7 + 1) & 0xFF for i in range(image_size)]
    for block in range(40):
        chunk = image[block * 128:block * 128 + 128]
        ops += build_data(len(chunk), block * 128, chunk)
        ops += parse(device_frame(7, 0, sum(chunk + [0] * (128 - len(chunk))) & 0xFF))
    return [0, 0] + ops + [MARK_FINISHED] + parse(ACK) + [BUILD_COMMAND, TAKE_DONE, TAKE_DONE]


def seeds():
    out = {}
    for state in STATES:
        out[f"ack-in-{state}"] = [state, 0, PARSE_REST] + ACK
        out[f"greeting-in-{state}"] = [state, 0, PARSE_REST] + GREETING
        out[f"build-in-{state}"] = [state, 0, BUILD_COMMAND, BUILD_COMMAND]
    out["echo"] = [PS_DATA, 0x3C, PARSE_REST] + device_frame(7, 0, 0x3C)
    out["echo-refused"] = [PS_DATA, 0x3C, PARSE_REST] + device_frame(7, 0x81, 0x3C)
    out["echo-wrong"] = [PS_DATA, 0x3C, PARSE_REST] + device_frame(7, 0, 0x3D)
    out["echo-greeting"] = [PS_DATA, 0x3C, PARSE_REST] + device_frame(33, 0, 0x3C)
    out["echo-not-received"] = [PS_DATA, 0x3C, PARSE_REST, 0x7F, 0x7F] + TINY
    out["tiny-frame"] = [0, 0, PARSE_REST] + TINY + [0, 0]
    out["free-byte-3"] = [0, 0, PARSE_REST] + device_frame(6, length_high=1)
    out["skipped-bytes"] = [0, 0, PARSE_REST, 0x7F, 0x7F, 0x00] + ACK
    out["stray-head"] = [4, 0, PARSE_REST, 0x46] + ACK
    out["torn-frame"] = [4, 0, PARSE_REST, 0x7F] + ACK[:-1]
    out["checksum-off"] = [0, 0, PARSE_REST] + ACK[:6] + [0x6F, 0x16]
    out["end-byte-wrong"] = [0, 0, PARSE_REST] + ACK[:7] + [0x17]
    out["host-frame"] = [0, 0, PARSE_REST, 0x46, 0xB9, 0x6A, 0x00, 0x06, 0x80, 0xF0, 0x16]
    out["byte-1-wrong"] = [0, 0, PARSE_REST, 0x46, 0xBA, 0x68, 0x00, 0x06, 0x00, 0x6F, 0x16]
    out["longest-frame"] = [0, 0, PARSE_REST] + device_frame(255)
    out["two-frames"] = [4, 0, PARSE_REST] + ACK + GREETING
    out["data-full"] = [PS_DATA, 0] + build_data(128, 0, list(range(128)))
    out["data-short"] = [PS_DATA, 0] + build_data(44, 4992, [0x11] * 44)
    out["data-last-address"] = [PS_DATA, 0] + build_data(0, 5119, [])
    out["data-refused-length"] = [PS_DATA, 0] + build_data(129, 0, [1] * 128)
    out["data-refused-negative"] = [PS_DATA, 0] + build_data(-1, 0, [1] * 8)
    out["data-refused-address"] = [PS_DATA, 0] + build_data(128, 5120, [1] * 128)
    out["finish-and-done"] = [2, 0, MARK_FINISHED] + parse(ACK) + [BUILD_COMMAND, TAKE_DONE,
                                                                   TAKE_DONE, RESET]
    out["download-5120"] = full_download(5120)
    out["download-300"] = full_download(300)
    return out


def main():
    target = sys.argv[1]
    os.makedirs(target, exist_ok=True)
    for name, data in seeds().items():
        with open(os.path.join(target, name), "wb") as f:
            f.write(bytes(data))


if __name__ == "__main__":
    main()
