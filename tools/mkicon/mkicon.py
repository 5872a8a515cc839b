#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Draws Korvane's icon: a chip (dark package with pins on four sides) with a green download
arrow on its face, at 48, 32 and 16 pixels, each as a 4, 8 and 24 bits-per-pixel image.

Each size is laid out on its own pixel grid so that edges stay sharp at 16 px. The result is a
classic .ico (BMP images with an XOR bitmap and an AND mask); optional PNG previews are for
looking at the picture only.

Usage: mkicon.py OUTPUT.ico [--preview-dir DIR]   draw the icon, optionally with previews
       mkicon.py --from ICON.ico --preview-dir DIR  PNGs of an existing icon (16, 32, 48 px)
"""

import argparse
import os
import struct
import sys
import zlib

SIZES = (48, 32, 16)
BIT_COUNTS = (4, 8, 24)

# Flat colours: the 4 bpp images use exactly these, the others shade around them.
BODY = (0x2E, 0x33, 0x3B)
BODY_LIGHT = (0x55, 0x5D, 0x69)
BODY_DARK = (0x17, 0x1A, 0x1F)
PIN = (0xC9, 0xCE, 0xD4)
PIN_DARK = (0x86, 0x8D, 0x95)
ARROW = (0x34, 0xC7, 0x59)
ARROW_LIGHT = (0x9B, 0xF0, 0xAA)
ARROW_DARK = (0x12, 0x6B, 0x2C)
MARK = (0x6C, 0x75, 0x82)

# Per size: pin length, pin count per side, pin width, pin period, arrow shaft width and the
# arrow's rows (shaft top, head top, tip), all in pixels of that size.
LAYOUTS = {
    48: dict(pin_len=5, pins=7, pin_w=2, pin_p=4, shaft=6, top=14, head=23, tip=33, mark=4),
    32: dict(pin_len=4, pins=5, pin_w=2, pin_p=4, shaft=4, top=10, head=15, tip=22, mark=3),
    16: dict(pin_len=2, pins=4, pin_w=1, pin_p=3, shaft=2, top=4, head=8, tip=12, mark=0),
}


class Canvas:
    """A square of pixels; None is transparent."""

    def __init__(self, size):
        self.size = size
        self.pixels = [[None] * size for _ in range(size)]

    def put(self, x, y, colour):
        if 0 <= x < self.size and 0 <= y < self.size:
            self.pixels[y][x] = colour

    def fill(self, x0, y0, x1, y1, colour):
        """Fills the rectangle with corners (x0, y0) and (x1, y1), both inclusive."""
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                self.put(x, y, colour)


def mix(a, b, t):
    return tuple(round(a[i] + (b[i] - a[i]) * t) for i in range(3))


def pin_starts(size, layout):
    """First pixel of each pin along a side, centred on the side."""
    span = (layout["pins"] - 1) * layout["pin_p"] + layout["pin_w"]
    first = (size - span) // 2
    return [first + k * layout["pin_p"] for k in range(layout["pins"])]


def draw_pins(canvas, layout, shaded):
    size, length, width = canvas.size, layout["pin_len"], layout["pin_w"]
    for start in pin_starts(size, layout):
        for along in range(start, start + width):
            for depth in range(length):
                # Shaded pins darken towards their tips and on their far edge.
                colour = PIN
                if shaded:
                    colour = mix(PIN, PIN_DARK, depth / max(1, length - 1) * 0.6)
                    if width > 1 and along == start + width - 1:
                        colour = mix(colour, PIN_DARK, 0.5)
                tip_near, tip_far = depth, size - 1 - depth
                canvas.put(along, tip_near, colour)  # top
                canvas.put(along, tip_far, colour)  # bottom
                canvas.put(tip_near, along, colour)  # left
                canvas.put(tip_far, along, colour)  # right


def draw_body(canvas, layout, shaded):
    lo, hi = layout["pin_len"], canvas.size - 1 - layout["pin_len"]
    for y in range(lo, hi + 1):
        colour = mix(BODY_LIGHT, BODY_DARK, 0.25 + 0.5 * (y - lo) / (hi - lo)) if shaded else BODY
        canvas.fill(lo, y, hi, y, colour)
    # A bevel: lit from the top left.
    canvas.fill(lo, lo, hi, lo, BODY_LIGHT)
    canvas.fill(lo, lo, lo, hi, BODY_LIGHT)
    canvas.fill(lo, hi, hi, hi, BODY_DARK)
    canvas.fill(hi, lo, hi, hi, BODY_DARK)
    if canvas.size > 16:  # cut corners read as a moulded package
        for x, y in ((lo, lo), (hi, lo), (lo, hi), (hi, hi)):
            canvas.put(x, y, None)
    mark = layout["mark"]
    if mark:  # the pin-1 dot, its corners softened into the body
        first = lo + 1 + mark // 2
        last = first + mark - 1
        for y in range(first, last + 1):
            for x in range(first, last + 1):
                corner = x in (first, last) and y in (first, last)
                under = canvas.pixels[y][x]
                if not corner:
                    canvas.put(x, y, MARK)
                elif shaded:
                    canvas.put(x, y, mix(under, MARK, 0.4))


def arrow_rows(canvas, layout):
    """(row, first column, last column) of each row of the arrow, top to bottom."""
    centre_left = canvas.size // 2 - 1  # left of the two middle columns
    half_shaft = layout["shaft"] // 2
    rows = []
    for y in range(layout["top"], layout["head"]):
        rows.append((y, centre_left + 1 - half_shaft, centre_left + half_shaft))
    head_rows = layout["tip"] - layout["head"] + 1
    for k in range(head_rows):
        half = head_rows - k  # the head narrows by one pixel a side per row
        rows.append((layout["head"] + k, centre_left + 1 - half, centre_left + half))
    return rows


def draw_arrow(canvas, layout, shaded):
    rows = arrow_rows(canvas, layout)
    outlined = canvas.size > 16
    for index, (y, x0, x1) in enumerate(rows):
        colour = ARROW
        if shaded:
            colour = mix(ARROW_LIGHT, ARROW, min(1.0, 0.35 + index / len(rows)))
        canvas.fill(x0, y, x1, y, colour)
        if outlined:
            canvas.put(x0 - 1, y, ARROW_DARK)
            canvas.put(x1 + 1, y, ARROW_DARK)
    if outlined:
        top_y, top_x0, top_x1 = rows[0]
        canvas.fill(top_x0 - 1, top_y - 1, top_x1 + 1, top_y - 1, ARROW_DARK)
        head_y, head_x0, head_x1 = rows[len(rows) - (layout["tip"] - layout["head"] + 1)]
        shaft_x0, shaft_x1 = top_x0, top_x1
        canvas.fill(head_x0 - 1, head_y - 1, shaft_x0 - 1, head_y - 1, ARROW_DARK)
        canvas.fill(shaft_x1 + 1, head_y - 1, head_x1 + 1, head_y - 1, ARROW_DARK)
        tip_y, tip_x0, tip_x1 = rows[-1]
        canvas.fill(tip_x0, tip_y + 1, tip_x1, tip_y + 1, ARROW_DARK)


def draw_icon(size, shaded):
    layout = LAYOUTS[size]
    canvas = Canvas(size)
    draw_pins(canvas, layout, shaded)
    draw_body(canvas, layout, shaded)
    draw_arrow(canvas, layout, shaded)
    return canvas


def palette_of(canvas, capacity):
    """The canvas's colours in first-seen order, padded with black to the capacity."""
    colours = []
    for row in canvas.pixels:
        for colour in row:
            if colour is not None and colour not in colours:
                colours.append(colour)
    if len(colours) > capacity:
        sys.exit(f"{canvas.size}px: {len(colours)} colours do not fit a {capacity}-entry palette")
    # Index 0 stays black: transparent pixels carry 0 in the XOR bitmap.
    colours = [(0, 0, 0)] + [c for c in colours if c != (0, 0, 0)]
    return colours + [(0, 0, 0)] * (capacity - len(colours))


def row_stride(width, bit_count):
    return ((width * bit_count + 31) // 32) * 4


def pack_indices(indices, bit_count, stride):
    out = bytearray(stride)
    per_byte = 8 // bit_count
    for i, value in enumerate(indices):
        shift = 8 - bit_count * (i % per_byte + 1)
        out[i // per_byte] |= value << shift
    return bytes(out)


def xor_row(row, bit_count, palette):
    size = len(row)
    if bit_count == 24:
        data = bytearray()
        for colour in row:
            r, g, b = colour if colour is not None else (0, 0, 0)
            data += bytes((b, g, r))
        return bytes(data) + bytes(row_stride(size, 24) - len(data))
    indices = [0 if c is None else palette.index(c) for c in row]
    return pack_indices(indices, bit_count, row_stride(size, bit_count))


def and_row(row):
    return pack_indices([1 if c is None else 0 for c in row], 1, row_stride(len(row), 1))


def encode_image(canvas, bit_count):
    """One icon image: BITMAPINFOHEADER (double height), palette, XOR bitmap, AND mask."""
    size = canvas.size
    palette = palette_of(canvas, 1 << bit_count) if bit_count <= 8 else []
    bottom_up = list(reversed(canvas.pixels))
    xor_bits = b"".join(xor_row(row, bit_count, palette) for row in bottom_up)
    and_bits = b"".join(and_row(row) for row in bottom_up)
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, bit_count, 0,
                         len(xor_bits) + len(and_bits), 0, 0, len(palette), 0)
    colours = b"".join(bytes((b, g, r, 0)) for r, g, b in palette)
    return header + colours + xor_bits + and_bits


def encode_ico(entries):
    """entries: (size, bit_count, image bytes). ICONDIR, ICONDIRENTRY each, then the images."""
    out = struct.pack("<HHH", 0, 1, len(entries))
    offset = 6 + 16 * len(entries)
    for size, bit_count, image in entries:
        colour_count = 16 if bit_count == 4 else 0
        out += struct.pack("<BBBBHHII", size, size, colour_count, 0, 1, bit_count, len(image),
                           offset)
        offset += len(image)
    return out + b"".join(image for _, _, image in entries)


def png_chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))


def encode_png(canvas, scale):
    """RGBA PNG of the canvas, each pixel drawn as a scale × scale block."""
    raw = bytearray()
    for row in canvas.pixels:
        line = bytearray()
        for colour in row:
            rgba = (0, 0, 0, 0) if colour is None else colour + (255,)
            line += bytes(rgba) * scale
        for _ in range(scale):
            raw += b"\0" + line
    side = canvas.size * scale
    header = struct.pack(">IIBBBBB", side, side, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", header) +
            png_chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + png_chunk(b"IEND", b""))


def decode_image(image):
    """Reads one icon image back into a canvas, the way an icon reader would."""
    (_, width, height, _, bit_count, _, _, _, _, used, _) = struct.unpack_from("<IiiHHIIiiII",
                                                                              image)
    size, offset = width, 40
    entries = used or (1 << bit_count if bit_count <= 8 else 0)
    palette = [tuple(image[offset + 4 * i + 2 - k] for k in range(3)) for i in range(entries)]
    offset += 4 * entries
    xor_stride, and_stride = row_stride(size, bit_count), row_stride(size, 1)
    and_offset = offset + xor_stride * size
    canvas = Canvas(size)
    for row in range(size):
        y = size - 1 - row
        for x in range(size):
            masked = image[and_offset + row * and_stride + x // 8] >> (7 - x % 8) & 1
            if masked:
                continue
            base = offset + row * xor_stride
            if bit_count == 24:
                b, g, r = image[base + 3 * x:base + 3 * x + 3]
                canvas.put(x, y, (r, g, b))
            else:
                per_byte = 8 // bit_count
                shift = 8 - bit_count * (x % per_byte + 1)
                index = image[base + x // per_byte] >> shift & ((1 << bit_count) - 1)
                canvas.put(x, y, palette[index])
    return canvas


def contact_sheet(canvases, scale, background):
    """All images side by side (one row per bit count) at the given scale."""
    gap = 4 * scale
    width = sum(SIZES) * scale + gap * (len(SIZES) + 1)
    height = max(SIZES) * scale * len(BIT_COUNTS) + gap * (len(BIT_COUNTS) + 1)
    sheet = Canvas(max(width, height))
    sheet.fill(0, 0, sheet.size - 1, sheet.size - 1, background)
    top = gap
    for bit_count in BIT_COUNTS:
        left = gap
        for size in SIZES:
            image = canvases[(size, bit_count)]
            for y in range(size * scale):
                for x in range(size * scale):
                    colour = image.pixels[y // scale][x // scale]
                    if colour is not None:
                        sheet.put(left + x, top + y, colour)
            left += size * scale + gap
        top += max(SIZES) * scale + gap
    return sheet


def read_ico(data):
    """(size, bit count, image bytes) of each image of a .ico file."""
    _, kind, count = struct.unpack_from("<HHH", data)
    if kind != 1:
        sys.exit("not an icon file")
    entries = []
    for i in range(count):
        width, _, _, _, _, bit_count, length, offset = struct.unpack_from("<BBBBHHII", data,
                                                                          6 + 16 * i)
        entries.append((width or 256, bit_count, data[offset:offset + length]))
    return entries


def write_previews(directory, entries):
    """PNGs decoded from the .ico images: each image, the deepest image of each size as
    korvane-<size>.png (for desktop themes), and contact sheets to look at."""
    os.makedirs(directory, exist_ok=True)
    canvases = {(size, bit_count): decode_image(image) for size, bit_count, image in entries}
    deepest = {}
    for (size, bit_count), canvas in canvases.items():
        with open(os.path.join(directory, f"korvane-{size}-{bit_count}bpp.png"), "wb") as f:
            f.write(encode_png(canvas, 1))
        if bit_count >= deepest.get(size, (0, None))[0]:
            deepest[size] = (bit_count, canvas)
    for size, (_, canvas) in deepest.items():
        with open(os.path.join(directory, f"korvane-{size}.png"), "wb") as f:
            f.write(encode_png(canvas, 1))
    if all((size, bits) in canvases for size in SIZES for bits in BIT_COUNTS):
        for name, scale, background in (("sheet-x1", 1, (0xF0, 0xF0, 0xF0)),
                                         ("sheet-x4", 4, (0xF0, 0xF0, 0xF0)),
                                         ("sheet-dark-x2", 2, (0x30, 0x30, 0x30))):
            with open(os.path.join(directory, f"korvane-{name}.png"), "wb") as f:
                f.write(encode_png(contact_sheet(canvases, scale, background), 1))


def draw_entries():
    entries = []
    for size in SIZES:
        for bit_count in BIT_COUNTS:
            canvas = draw_icon(size, shaded=bit_count > 4)
            entries.append((size, bit_count, encode_image(canvas, bit_count)))
    return entries


def main():
    parser = argparse.ArgumentParser(description="Draw Korvane's icon.")
    parser.add_argument("output", nargs="?", help="the .ico file to write")
    parser.add_argument("--from", dest="source", help="read this .ico instead of drawing one")
    parser.add_argument("--preview-dir", help="write PNG previews into this directory")
    args = parser.parse_args()
    if not args.source and not args.output:
        parser.error("give the .ico to write, or --from an existing one")

    if args.source:
        with open(args.source, "rb") as f:
            entries = read_ico(f.read())
    else:
        entries = draw_entries()
    if args.output:
        with open(args.output, "wb") as f:
            f.write(encode_ico(entries))
    if args.preview_dir:
        write_previews(args.preview_dir, entries)


if __name__ == "__main__":
    main()
