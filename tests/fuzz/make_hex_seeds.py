#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Writes the seed corpus of the image reader's fuzzer (hex_fuzzer.cpp): Intel HEX files in the
shapes real toolchains write them, each a few hundred bytes to a few kilobytes, written from the
record format itself.

Usage: make_hex_seeds.py <corpus-dir>. The seeds are kept in the repository; rerun this only to
change them.
"""
import os
import sys

DATA, EOF, SEGMENT, START_SEGMENT, LINEAR, START_LINEAR = range(6)


def record(address, kind, data, lower=False, end="\n", damage=0):
    body = [len(data), (address >> 8) & 0xFF, address & 0xFF, kind] + list(data)
    body.append((-sum(body) + damage) & 0xFF)
    digits = "".join("%02x" % b if lower else "%02X" % b for b in body)
    return ":" + digits + end


def data_records(data, origin, per_record, lower=False, end="\n"):
    return "".join(record(origin + at, DATA, data[at:at + per_record], lower, end)
                   for at in range(0, len(data), per_record))


def end_record(lower=False, end="\n"):
    return record(0, EOF, [], lower, end)


def pattern(count, first):
    return [(first + i * 7) & 0xFF for i in range(count)]


VECTORS = [0x02, 0x01, 0x00]
CODE = pattern(300, 0x11)
TABLE = pattern(1200, 0x40)


def seeds():
    crlf = "\r\n"
    return {
        # SDCC's linker: an area at a time, not in address order, __at() bytes on their own.
        "sdcc-ihx": data_records(CODE, 0x0100, 16) + data_records([0xA5, 0x5A], 0x13F0, 2) +
        data_records(VECTORS, 0, 3) + end_record(),
        "sdcc-packed-crlf": data_records(VECTORS + [0] * 253 + CODE, 0, 16, end=crlf) +
        end_record(end=crlf),
        # objcopy -O ihex: a linear address record first, the entry point before the end.
        "objcopy-entry": record(0, LINEAR, [0, 0]) + data_records(CODE, 0x0100, 16) +
        record(0, START_LINEAR, [0, 0, 1, 0]) + end_record(),
        "start-segment": data_records(VECTORS, 0, 16) + record(0, START_SEGMENT, [0, 0, 0, 0]) +
        end_record(),
        "segments": record(0, SEGMENT, [0, 0]) + data_records(VECTORS, 0, 16) +
        record(0, SEGMENT, [0x01, 0x00]) + data_records([1, 2, 3, 4], 0x03F0, 16) + end_record(),
        "lower-case": data_records(TABLE, 0, 32, lower=True) + end_record(lower=True),
        "records-255": data_records(TABLE, 0, 255) + end_record(),
        "whole-chip": data_records(pattern(5120, 3), 0, 32) + end_record(),
        "cr-line-ends": data_records(VECTORS + CODE[:40], 0, 8, end="\r") + end_record(end="\r"),
        "bom": "\ufeff" + data_records(VECTORS, 0, 16) + end_record(),
        "nul-padding": data_records(VECTORS, 0, 16) + end_record() + "\0" * 16,
        "ctrl-z": data_records(VECTORS, 0, 16) + end_record(end=crlf) + "\x1a",
        "blanks": "\n\t" + data_records(VECTORS, 0, 16) + "  \n\n" + ":00000001FF \n\n",
        "trailing-words": ":020000000102FB  xyz\n" + end_record(),
        "bad-checksum": record(0, DATA, [1, 2], damage=1) + end_record(),
        "past-the-chip": data_records([1, 2], 0x13FF, 16) + end_record(),
        "overlap": data_records([1, 2, 3], 0, 16) + data_records([9], 2, 16) + end_record(),
        "after-the-end": data_records(VECTORS, 0, 16) + end_record() + record(8, DATA, [1]),
        "no-end": data_records(VECTORS, 0, 16),
    }


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    for name, text in seeds().items():
        with open(os.path.join(folder, name), "wb") as seed:
            seed.write(text.encode("utf-8"))
    seed_utf16 = data_records(VECTORS, 0, 16) + end_record()
    with open(os.path.join(folder, "utf-16"), "wb") as seed:
        seed.write(seed_utf16.encode("utf-16"))


if __name__ == "__main__":
    main()
