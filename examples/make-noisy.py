#!/usr/bin/env python3
"""Derive astronaut-noisy.ppm from astronaut.ppm (Python standard library only).

Each sample, in file order (row by row, left to right, R G B), gets
  value + shift[channel] + round(SIGMA * g)
clamped to 0..255, where g is an approximately standard normal number:
the sum of 12 uniform numbers in [0, 1) minus 6. The uniform numbers come
from splitmix64 started at SEED, each one being (next >> 11) / 2**53.
Rounding is floor(x + 0.5). The output is the same on every platform.

Usage: python3 examples/make-noisy.py [INPUT [OUTPUT]]
"""
import math
import os
import sys

SEED = 1995            # year of STS-63, Eileen Collins' first flight
SIGMA = 12.0           # standard deviation of the noise, per channel
SHIFT = (8, 0, -4)     # added to R, G, B
MASK = (1 << 64) - 1


def uniforms(seed):
    state = seed & MASK
    while True:
        state = (state + 0x9E3779B97F4A7C15) & MASK
        z = state
        z = ((z ^ (z >> 30)) * 0xBF58476D1CE4E5B9) & MASK
        z = ((z ^ (z >> 27)) * 0x94D049BB133111EB) & MASK
        z ^= z >> 31
        yield (z >> 11) / 9007199254740992.0


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    src = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "astronaut.ppm")
    dst = sys.argv[2] if len(sys.argv) > 2 else os.path.join(here, "astronaut-noisy.ppm")
    data = open(src, "rb").read()
    magic, size, maxval, pixels = data.split(b"\n", 3)
    width, height = map(int, size.split())
    if magic != b"P6" or maxval != b"255" or len(pixels) != width * height * 3:
        sys.exit("expected a binary PPM with header 'P6\\nW H\\n255\\n'")
    u = uniforms(SEED)
    out = bytearray(len(pixels))
    for i, v in enumerate(pixels):
        g = sum(next(u) for _ in range(12)) - 6.0
        x = v + SHIFT[i % 3] + math.floor(SIGMA * g + 0.5)
        out[i] = min(255, max(0, x))
    with open(dst, "wb") as f:
        f.write(b"P6\n%d %d\n255\n" % (width, height) + bytes(out))


if __name__ == "__main__":
    main()
