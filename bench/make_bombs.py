#!/usr/bin/env python3
"""Small files that promise large pictures, for bench/memory_peak.sh.

make_bombs.py FOLDER writes:
  grey8192.png, grey16384.png  grey PNGs of zeros, 8192 and 16384 pixels square
                               (65 KB and 261 KB)
  rgb12000.png                 a 12000 x 12000 RGB PNG, every row the same
                               colour ramp (1.7 MB)
  webp16384.webp               a 72-byte lossless WebP whose header claims
                               16384 x 16384 pixels
Only the standard library is used (zlib for the PNG data).
"""
import struct
import sys
import zlib


def chunk(kind, data):
    crc = zlib.crc32(kind + data) & 0xFFFFFFFF
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", crc)


def png(path, width, height, colour, row):
    """colour 0 is grey, 2 RGB; every row holds the same bytes behind filter 0."""
    packer = zlib.compressobj(9)
    line = b"\x00" + row
    data = b"".join(packer.compress(line) for _ in range(height)) + packer.flush()
    header = struct.pack(">IIBBBBB", width, height, 8, colour, 0, 0, 0)
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", data) + chunk(b"IEND", b""))


def webp(path, width, height):
    """A lossless WebP: signature byte 0x2F, then 14 bits width - 1, 14 bits
    height - 1, one alpha bit and three version bits, little-endian; the
    rest of its 52 bytes are zeros."""
    bits = (width - 1) | ((height - 1) << 14)
    payload = b"\x2f" + struct.pack("<I", bits) + bytes(47)
    body = b"WEBP" + b"VP8L" + struct.pack("<I", len(payload)) + payload
    with open(path, "wb") as out:
        out.write(b"RIFF" + struct.pack("<I", len(body)) + body)


def main():
    folder = sys.argv[1]
    png(f"{folder}/grey8192.png", 8192, 8192, 0, bytes(8192))
    png(f"{folder}/grey16384.png", 16384, 16384, 0, bytes(16384))
    png(f"{folder}/rgb12000.png", 12000, 12000, 2, bytes((i * 7) & 255 for i in range(3 * 12000)))
    webp(f"{folder}/webp16384.webp", 16384, 16384)


if __name__ == "__main__":
    main()
