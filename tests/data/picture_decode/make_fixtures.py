#!/usr/bin/env python3
"""Writes the picture-decoding fixtures (run once; the files are committed).

The JPEG and plain PNG files are made by ImageMagick from one 37 x 23 plasma
picture (an odd size, so that blocks and rows end inside the picture); this
script adds what ImageMagick does not write on request:

  icc_gamma1.jpg / icc_gamma1.png  an embedded ICC profile (sRGB primaries,
                                   linear tone curves), so colours change
                                   when converted to sRGB
  exif_rotated.jpg / exif_rotated.png   Exif orientation 6 (turned a quarter
                                   to the right when shown)
  grey16_ramp.png     16-bit grey, 256 x 256, every value 0 to 65535 once
  rgba16_random.png   16-bit RGBA, 32 x 32, reproducible random components
"""
import struct
import subprocess
import zlib
from pathlib import Path

HERE = Path(__file__).resolve().parent


def magick(*args):
    subprocess.run(["convert", *args], check=True, cwd=HERE)


def s15(v):
    return struct.pack(">i", round(v * 65536))


def xyz(x, y, z):
    return b"XYZ " + b"\0" * 4 + s15(x) + s15(y) + s15(z)


def icc_linear_srgb():
    desc_text = b"linear sRGB\0"
    desc = (b"desc" + b"\0" * 4 + struct.pack(">I", len(desc_text)) + desc_text +
            b"\0" * 8 + b"\0" * 3 + b"\0" * 67)
    curv = b"curv" + b"\0" * 4 + struct.pack(">IH", 1, 0x0100) + b"\0\0"
    tags = [
        (b"desc", desc),
        (b"wtpt", xyz(0.9642, 1.0, 0.8249)),
        (b"rXYZ", xyz(0.4361, 0.2225, 0.0139)),
        (b"gXYZ", xyz(0.3851, 0.7169, 0.0971)),
        (b"bXYZ", xyz(0.1431, 0.0606, 0.7141)),
        (b"rTRC", curv), (b"gTRC", curv), (b"bTRC", curv),
    ]
    offset = 128 + 4 + 12 * len(tags)
    table = struct.pack(">I", len(tags))
    body = b""
    for sig, data in tags:
        while len(data) % 4:
            data += b"\0"
        table += sig + struct.pack(">II", offset + len(body), len(data))
        body += data
    size = offset + len(body)
    header = (struct.pack(">I", size) + b"\0" * 4 + struct.pack(">I", 0x02100000) + b"mntrRGB XYZ " +
              b"\0" * 12 + b"acsp" + b"\0" * 24 + struct.pack(">I", 0) + s15(0.9642) + s15(1.0) + s15(0.8249) +
              b"\0" * 4 + b"\0" * 16 + b"\0" * 28)
    assert len(header) == 128
    return header + table + body


EXIF_ROTATED = b"MM\0*" + struct.pack(">I", 8) + struct.pack(">H", 1) + struct.pack(">HHIHH", 0x0112, 3, 1, 6, 0) + struct.pack(">I", 0)


def jpeg_with_segment(source, target, marker, payload):
    data = (HERE / source).read_bytes()
    assert data[:2] == b"\xff\xd8"
    segment = bytes([0xFF, marker]) + struct.pack(">H", len(payload) + 2) + payload
    (HERE / target).write_bytes(data[:2] + segment + data[2:])


def png_chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


def png_with_chunk(source, target, kind, data):
    png = (HERE / source).read_bytes()
    at = 8 + 8 + 13 + 4  # after the signature and IHDR
    (HERE / target).write_bytes(png[:at] + png_chunk(kind, data) + png[at:])


def write_png(target, width, height, colour_type, rows):
    """A 16-bit PNG, every row filtered with Sub (difference to the pixel
    on the left), which lets a ramp compress to almost nothing."""
    ihdr = struct.pack(">IIBBBBB", width, height, 16, colour_type, 0, 0, 0)
    step = 2 * {0: 1, 6: 4}[colour_type]
    raw = b"".join(b"\1" + bytes((row[i] - (row[i - step] if i >= step else 0)) & 255 for i in range(len(row)))
                   for row in rows)
    data = b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", ihdr) + png_chunk(b"IDAT", zlib.compress(raw, 9)) + png_chunk(b"IEND", b"")
    (HERE / target).write_bytes(data)


def main():
    write_png("grey16_ramp.png", 256, 256, 0,
              [b"".join(struct.pack(">H", y * 256 + x) for x in range(256)) for y in range(256)])
    state = 4711
    rows = []
    for _ in range(32):
        row = b""
        for _ in range(32 * 4):
            state = (state * 1103515245 + 12345) % 2**31
            row += struct.pack(">H", state >> 15)
        rows.append(row)
    write_png("rgba16_random.png", 32, 32, 6, rows)
    magick("-seed", "7", "-size", "37x23", "plasma:fractal", "-depth", "8", "src.ppm")
    magick("src.ppm", "-quality", "90", "-sampling-factor", "2x2", "baseline420.jpg")
    magick("src.ppm", "-quality", "85", "-sampling-factor", "2x1", "baseline422.jpg")
    magick("src.ppm", "-quality", "95", "-sampling-factor", "1x1", "baseline444.jpg")
    magick("src.ppm", "-quality", "90", "-interlace", "Plane", "progressive.jpg")
    magick("src.ppm", "-colorspace", "Gray", "-quality", "90", "grey.jpg")
    magick("src.ppm", "-colorspace", "CMYK", "-quality", "90", "cmyk.jpg")
    # PNG as ImageMagick writes it by default: sRGB with gAMA and cHRM.
    magick("src.ppm", "srgb.png")
    # Straight alpha running across the picture, 8 and 16 bits, plain and
    # interlaced.
    magick("src.ppm", "(", "-size", "23x37", "gradient:white-black", "-rotate", "90", ")",
           "-compose", "CopyOpacity", "-composite", "-depth", "8", "PNG32:alpha8.png")
    magick("alpha8.png", "-interlace", "PNG", "PNG32:alpha8_interlaced.png")
    magick("src.ppm", "(", "-size", "23x37", "gradient:white-black", "-rotate", "90", ")",
           "-compose", "CopyOpacity", "-composite", "-depth", "16", "PNG64:alpha16.png")
    icc = icc_linear_srgb()
    jpeg_with_segment("baseline420.jpg", "icc_gamma1.jpg", 0xE2, b"ICC_PROFILE\0\x01\x01" + icc)
    jpeg_with_segment("baseline420.jpg", "exif_rotated.jpg", 0xE1, b"Exif\0\0" + EXIF_ROTATED)
    magick("src.ppm", "-strip", "plain.png")
    png_with_chunk("plain.png", "icc_gamma1.png", b"iCCP", b"linear\0\0" + zlib.compress(icc))
    png_with_chunk("plain.png", "exif_rotated.png", b"eXIf", EXIF_ROTATED)
    (HERE / "src.ppm").unlink()


if __name__ == "__main__":
    main()
