#!/usr/bin/env python3
"""Writes the seed corpus of the fuzz targets into fuzz/corpus/<target>/.

The seeds are small files that reach the readers' paths: well-formed files, each refusal, and one
file for each known fault that an input can reach. Run it again after changing it; the files it
writes are kept in the repository, so the fuzz build needs no Python. Reproducers that a fuzzing
session found are kept in the same folders under names of their own; this script leaves them be.
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def write(target, name, data):
    folder = os.path.join(HERE, "corpus", target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def pnm(magic, w, h, raster, maxval=b"255"):
    return magic + b"\n" + b"%d %d\n" % (w, h) + maxval + b"\n" + bytes(raster)


def ppm(w, h, rgb):
    """A P6 image whose pixel (x, y) is rgb(x, y)."""
    return pnm(b"P6", w, h, [c for y in range(h) for x in range(w) for c in rgb(x, y)])


def floats(values):
    return struct.pack("<%df" % len(values), *values)


def ngb(entries, comments=()):
    lines = [b"[neighbourhood]"] + [b"# " + c for c in comments] + [b"%d" % len(entries)]
    lines += [b"%d %d" % e for e in entries]
    return b"\n".join(lines) + b"\n"


SQUARE = [(-1, -1), (0, -1), (1, -1), (-1, 0), (1, 0), (-1, 1), (0, 1), (1, 1), (0, 0)]

# --- PPM reader -----------------------------------------------------------------------------
write("ppm", "two-pixels", pnm(b"P6", 2, 1, [10, 20, 30, 40, 50, 60]))
write("ppm", "comments", b"P6\n# made by hand\n3 2\n# maxval next\n255\n" + bytes(range(18)))
write("ppm", "size-with-sign-and-text", b"P6\n +2  1 trailing text\n255\n" + bytes(6))
write("ppm", "maxval-16-bit", pnm(b"P6", 1, 1, [0] * 6, b"65535"))
write("ppm", "zero-width", b"P6\n0 480\n255\n")
write("ppm", "negative-width", b"P6\n-3 2\n255\n" + bytes(18))
write("ppm", "width-alone", b"P6\n3\n2\n255\n" + bytes(18))
write("ppm", "truncated-raster", b"P6\n4 4\n255\n" + bytes(5))
write("ppm", "magic-with-cr", b"P6\r\n1 1\n255\n" + bytes(3))
write("ppm", "header-on-one-line", b"P6 1 1 255\n" + bytes(3))
write("ppm", "long-comment", b"P6\n#" + b"c" * 299 + b"\n1 1\n255\n" + bytes(3))
write("ppm", "pgm-given", pnm(b"P5", 1, 1, [7]))
write("ppm", "empty", b"")
write("ppm", "bytes-after-raster", pnm(b"P6", 1, 1, [1, 2, 3]) + b"tail")
# Known fault: the sample count of this size does not fit 64 bits in the size test.
write("ppm", "size-beyond-64-bits", b"P6\n2147483647 2147483647\n255\n")
# Known fault: a NUL byte in the magic line is taken for its end.
write("ppm", "nul-in-magic", b"P6\0junk\n2 1\n255\n" + bytes(6))

# --- PGM readers ----------------------------------------------------------------------------
write("pgm", "three-by-two", b"P5\n# comment\n3 2\n# another\n255\n" + bytes([1, 2, 3, 4, 5, 6]))
write("pgm", "zero-by-zero", b"P5\n0 0\n255\n")
write("pgm", "zero-width", b"P5\n0 480\n255\n")
write("pgm", "truncated-raster", b"P5\n3 3\n255\n" + bytes(4))
write("pgm", "maxval-16-bit", pnm(b"P5", 2, 1, [1, 2], b"65535"))
write("pgm", "comment-after-maxval", b"P5\n2 1\n255\n#x")
write("pgm", "product-beyond-int", b"P5\n65536 32768\n255\n")
write("pgm", "size-beyond-64-bits", b"P5\n2147483647 2147483647\n255\n")
write("pgm", "magic-with-cr", b"P5\r\n1 1\n255\n" + bytes(1))
write("pgm", "ppm-given", pnm(b"P6", 1, 1, [1, 2, 3]))
# Known fault: a NUL byte in the magic line is taken for its end.
write("pgm", "nul-in-magic", b"P5\0junk\n3 2\n255\n" + bytes(6))

# --- PF readers -----------------------------------------------------------------------------
write("pf", "two-by-one", b"PF\n2 1\n255\n" + floats([1.5, -2.0]))
write("pf", "low-bytes", b"PF\n9 1\n255\n"
      + floats([200.7, 255.9, 256.0, 300.0, -0.7, -1.0, float("nan"), float("inf"), 1e10]))
write("pf", "header-on-one-line", b"PF 2 1 255 " + floats([3.0, 4.0]))
write("pf", "third-line-with-cr", b"PF\n1 1\n255\r\n" + floats([5.0]))
write("pf", "zero-width", b"PF\n0 5\n255\n")
write("pf", "negative-height", b"PF\n2 -1\n255\n" + floats([1.0, 2.0]))
write("pf", "missing-numbers", b"PF\n2\n")
write("pf", "lower-case-magic", b"Pf\n1 1\n255\n" + floats([1.0]))
write("pf", "long-magic", b"PFX\n1 1\n255\n" + floats([1.0]))
write("pf", "short-samples", b"PF\n3 1\n255\n" + floats([1.0])[:3])
write("pf", "product-beyond-int", b"PF\n65536 65536\n255\n")
# Known fault: a header that promises 2 GiB of samples the file does not hold (19 bytes).
write("pf", "raster-not-held", b"PF\n23170 23170\n255\n")

# --- Neighbourhood files --------------------------------------------------------------------
write("ngb", "square", ngb(SQUARE, [b"the 3 by 3 square", b"centre last"]))
write("ngb", "cross", ngb([(0, 0), (-1, 0), (1, 0), (0, -1), (0, 1)]))
write("ngb", "count-zero", ngb([]))
write("ngb", "lines-after-count", b"[neighbourhood]\n2\n1 0\n0 1\n5 5\n")
write("ngb", "blanks-and-text", b"[neighbourhood]\n 1\n  -1\t 2 trailing\n")
write("ngb", "far-offsets", ngb([(2147483647, 0), (0, 2147483647), (-2147483648, -2147483648), (4, -3)]))
write("ngb", "bad-count", b"[neighbourhood]\nmany\n")
write("ngb", "negative-count", b"[neighbourhood]\n-1\n")
write("ngb", "bad-offset", b"[neighbourhood]\n1\n# not a comment here\n")
write("ngb", "unexpected-end", b"[neighbourhood]\n3\n0 0\n")
write("ngb", "header-with-cr", b"[neighbourhood]\r\n1\n0 0\n")
write("ngb", "capital-header", b"[Neighbourhood]\n1\n0 0\n")
# Known fault: the list grows one entry at a time (quadratic copying).
write("ngb", "many-entries", ngb([((i % 81) - 40, (i // 81) - 30) for i in range(5000)]))

# --- File-type probe ------------------------------------------------------------------------
for name, data in [("p5", b"P5"), ("p6", b"P6\n1 1\n255\n" + bytes(3)), ("pf", b"PF\n"), ("p-alone", b"P"),
                   ("empty", b""), ("blank-before-pf", b" PF"), ("p3", b"P3\n"), ("lower-pf", b"pf"),
                   ("p5-cr", b"P5\r")]:
    write("filetype", name, data)

# --- Whole comparison -----------------------------------------------------------------------
OPERATORS = ["lum", "chro", "emerg", "corr", "cont", "fisher"]
SPACES = ["I1I2I3", "LAB", "LUV", "O1O2O3", "RGB", "XYZ"]


def compare(op, space, reference, compared, neighbourhood=None):
    head = bytes([OPERATORS.index(op), SPACES.index(space), 0 if neighbourhood is None else 1])
    head += struct.pack("<HH", len(reference), len(compared))
    return head + reference + compared + (neighbourhood or b"")


def textured(x, y):
    return ((37 * x + 11 * y) % 256, (13 * x * y + 50) % 256, (200 - 17 * y + 5 * x) % 256)


def shifted(x, y):
    r, g, b = textured(x, y)
    return ((r + 9 * (x % 3)) % 256, g, (b + 40) % 256)


A = ppm(6, 6, textured)
B = ppm(6, 6, shifted)
for op, space in zip(OPERATORS, ["LUV", "LAB", "XYZ", "RGB", "O1O2O3", "I1I2I3"]):
    write("compare", "%s-%s" % (op, space.lower()), compare(op, space, A, B))
write("compare", "same-image-lum", compare("lum", "LUV", A, A))
write("compare", "flat-corr", compare("corr", "LUV", ppm(4, 4, lambda x, y: (90, 90, 90)), ppm(4, 4, lambda x, y: (90, 90, 90))))
write("compare", "one-pixel-cont", compare("cont", "LUV", ppm(1, 1, lambda x, y: (1, 2, 3)), ppm(1, 1, lambda x, y: (3, 2, 1))))
write("compare", "cross-emerg", compare("emerg", "LUV", A, B, ngb([(0, 0), (-1, 0), (1, 0), (0, -1), (0, 1)])))
write("compare", "far-offsets-chro", compare("chro", "LAB", A, B, ngb([(2147483647, 0), (0, -2147483648), (1, 1)])))
write("compare", "centre-only-fisher", compare("fisher", "RGB", A, B, ngb([(0, 0)])))
write("compare", "not-square", compare("lum", "LUV", ppm(3, 2, textured), ppm(3, 2, textured)))
write("compare", "sizes-differ", compare("lum", "LUV", ppm(3, 3, textured), ppm(2, 2, textured)))
write("compare", "bad-reference", compare("lum", "LUV", b"P5\n1 1\n255\n\0", A))
write("compare", "bad-neighbourhood", compare("lum", "LUV", A, B, b"[neighbourhood]\n2\n0 0\n"))
# Known fault: correlation and Fisher with an empty neighbourhood (a count of 0 is valid).
write("compare", "count-zero-corr", compare("corr", "LUV", A, B, ngb([])))
write("compare", "count-zero-fisher", compare("fisher", "LUV", A, B, ngb([])))
