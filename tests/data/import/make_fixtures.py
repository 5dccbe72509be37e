#!/usr/bin/env python3
"""Writes the small BMP fixtures of the import tests (run once; the files
are committed). Every picture is 5 pixels wide and 3 high, an odd width so
that rows need padding, with known pixel values:

  1 bit: rows from the top 10101 / 01010 / 11000 (1 = a set file bit)
  4 bit: rows from the top 0 1 2 3 4 / 5 6 7 8 9 / 10 11 12 13 14
"""
import struct
from pathlib import Path

HERE = Path(__file__).resolve().parent
W, H = 5, 3
MONO = [[1, 0, 1, 0, 1], [0, 1, 0, 1, 0], [1, 1, 0, 0, 0]]
NIBBLES = [[0, 1, 2, 3, 4], [5, 6, 7, 8, 9], [10, 11, 12, 13, 14]]


def rows_1bit():
    out = []
    for row in MONO:
        v = 0
        for x, bit in enumerate(row):
            v |= bit << (7 - x)
        out.append(bytes([v]))
    return out


def rows_4bit():
    out = []
    for row in NIBBLES:
        padded = row + [0]
        out.append(bytes((padded[i] << 4) | padded[i + 1] for i in range(0, len(padded), 2)))
    return out


def pixel_data(rows):
    data = b""
    for r in reversed(rows):  # bottom-up
        data += r + b"\0" * ((-len(r)) % 4)
    return data


def table(bits, entry):
    n = 1 << bits
    out = b""
    for i in range(n):
        g = 255 * i // (n - 1)
        out += bytes([g, g, g]) + (b"\0" if entry == 4 else b"")
    return out


def windows(bits, rows):
    info = struct.pack("<IiiHHIIiiII", 40, W, H, 1, bits, 0, 0, 2835, 2835, 0, 0)
    tab = table(bits, 4)
    data = pixel_data(rows)
    off = 14 + len(info) + len(tab)
    size = off + len(data)
    return b"BM" + struct.pack("<IIII", size, 0, off, 0)[:12] + info + tab + data


def os2(bits, rows):
    info = struct.pack("<IHHHH", 12, W, H, 1, bits)
    tab = table(bits, 3)
    data = pixel_data(rows)
    off = 14 + len(info) + len(tab)
    size = off + len(data)
    return b"BM" + struct.pack("<III", size, 0, off) + info + tab + data


def windows_truecolor():
    info = struct.pack("<IiiHHIIiiII", 40, 2, 2, 1, 24, 0, 16, 2835, 2835, 0, 0)
    data = (b"\x00\x00\xff" * 2 + b"\0\0") * 2
    off = 54
    return b"BM" + struct.pack("<III", off + len(data), 0, off) + info + data


def windows_8bit():
    info = struct.pack("<IiiHHIIiiII", 40, 2, 2, 1, 8, 0, 8, 2835, 2835, 256, 0)
    tab = table(8, 4)
    data = b"\x01\x02\0\0\x03\x04\0\0"
    off = 14 + 40 + len(tab)
    return b"BM" + struct.pack("<III", off + len(data), 0, off) + info + tab + data


files = {
    "mono_win_5x3.bmp": windows(1, rows_1bit()),
    "mono_os2_5x3.bmp": os2(1, rows_1bit()),
    "nibble_win_5x3.bmp": windows(4, rows_4bit()),
    "nibble_os2_5x3.bmp": os2(4, rows_4bit()),
    "rgb24_win_2x2.bmp": windows_truecolor(),
    "indexed8_win_2x2.bmp": windows_8bit(),
}
for name, data in files.items():
    (HERE / name).write_bytes(data)
