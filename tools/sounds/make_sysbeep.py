#!/usr/bin/env python3
"""Writes resources/sysbeep.aif: the system beep of the workbench.

A short two-tone chime (880 Hz then 1320 Hz, 0.16 s together) in 16-bit
mono AIFF at 44100 samples a second, with a soft attack and release so it
does not click. Run it only to remake the file.
"""
import math
import struct
import sys

RATE = 44100


def tone(frequency, seconds, volume=0.35):
    count = int(RATE * seconds)
    fade = int(RATE * 0.008)
    samples = []
    for i in range(count):
        envelope = min(1.0, i / fade, (count - 1 - i) / fade)
        samples.append(int(32767 * volume * envelope * math.sin(2 * math.pi * frequency * i / RATE)))
    return samples


def extended80(value):
    # The sample rate as an IEEE 754 80-bit extended number (AIFF COMM chunk).
    exponent = 16383 + int(math.floor(math.log2(value)))
    mantissa = int(value * (1 << (63 - (exponent - 16383))))
    return struct.pack(">HQ", exponent, mantissa)


def main(path):
    samples = tone(880, 0.07) + tone(1320, 0.09)
    data = b"".join(struct.pack(">h", s) for s in samples)
    comm = struct.pack(">hIh", 1, len(samples), 16) + extended80(RATE)
    ssnd = struct.pack(">II", 0, 0) + data
    body = b"AIFF" + b"COMM" + struct.pack(">I", len(comm)) + comm + b"SSND" + struct.pack(">I", len(ssnd)) + ssnd
    with open(path, "wb") as out:
        out.write(b"FORM" + struct.pack(">I", len(body)) + body)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "resources/sysbeep.aif")
