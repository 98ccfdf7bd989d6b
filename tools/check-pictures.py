#!/usr/bin/env python3
"""Checks the pictures and skins below data/ that tools/make-pictures.py writes: that the tool gives
them again byte for byte, that every .bmp and .ico parses with the size it is meant to have (the icon's
directory, header and AND mask included), that the transparent pixels agree between each group image's
.bmp (magenta, the bottom left pixel among them) and its .ico (alpha 0, mask bit set), and that every
skin names its strip images and gives its six colours in the class library's 0x00BBGGRR form.
Python 3 standard library only.

    tools/check-pictures.py [--data DIR] [--sheet FILE.png]

--sheet also writes the generator's contact sheet there. Prints what is wrong and fails when anything
is; first it makes sure that its own checks refuse damaged files.
"""

import argparse
import filecmp
import os
import re
import struct
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
GENERATOR = os.path.join(HERE, "make-pictures.py")
MAGENTA = (0xFF, 0x00, 0xFF)
GROUP_IMAGES = 57
FOLDERS = ("images", "glyphs", "skin")
GLYPH_SIZES = {"panel.bmp": (12, 14), "infostrip.bmp": (12, 14), "logo.bmp": (181, 41),
               "droptarget.bmp": (32, 32)}  # the others are 16 x 16
SKIN_KEYS = ("imgH", "imgV", "panelBkColor", "panelOutlineColor", "panelOutlineDarkColor", "fontColorOnDark",
             "fontColorOnLight", "panelOutlineBorderColor")
STRIP_SIZES = {"imgH": (64, 13), "imgV": (25, 64)}
REQUIRED_SKINS = ("xpblue.skn", "vistaBlack4.skn")


class Refused(Exception):
    pass


def need(condition, what):
    if not condition:
        raise Refused(what)


def read_bmp(data, width, height):
    """The pixels (rows from the top, (r, g, b)) of a bottom-up 24-bit BMP of that size."""
    need(len(data) >= 54 and data[:2] == b"BM", "not a BMP file")
    file_size, offset = struct.unpack_from("<I", data, 2)[0], struct.unpack_from("<I", data, 10)[0]
    (header, w, h, planes, bits, compression, image_size) = struct.unpack_from("<IiiHHII", data, 14)
    need(file_size == len(data), "file size %d in the header, %d bytes in the file" % (file_size, len(data)))
    need(header == 40 and offset == 54, "not a plain BITMAPINFOHEADER bitmap")
    need((w, h) == (width, height), "%d x %d, not %d x %d" % (w, h, width, height))
    need(planes == 1 and bits == 24 and compression == 0, "not 24 bits per pixel, uncompressed")
    stride = (w * 3 + 3) & ~3
    need(image_size == stride * h and offset + image_size == len(data), "pixel data of the wrong size")
    rows = []
    for y in range(h):
        at = offset + (h - 1 - y) * stride
        rows.append([tuple(data[at + 3 * x + 2 - i] for i in range(3)) for x in range(w)])
        need(data[at + 3 * w:at + stride] == bytes(stride - 3 * w), "row padding not zero")
    return rows


def read_ico(data, size=16):
    """The pixels (rows from the top, (r, g, b, a)) of an icon file of one size x size image with 32
    bits and its AND mask; the mask must be set exactly where alpha is 0."""
    need(len(data) >= 22, "cut short")
    reserved, kind, count = struct.unpack_from("<HHH", data, 0)
    need(reserved == 0 and kind == 1 and count == 1, "not an icon file of one image")
    w, h, colours, zero, planes, bits, length, offset = struct.unpack_from("<BBBBHHII", data, 6)
    need((w, h) == (size % 256, size % 256), "directory says %d x %d" % (w, h))
    need(colours == 0 and zero == 0 and planes == 1 and bits == 32, "directory entry not of a 32-bit image")
    mask_stride = (size + 31) // 32 * 4
    need(length == 40 + size * size * 4 + size * mask_stride, "directory gives the image %d bytes" % length)
    need(offset == 22 and offset + length == len(data), "image not where the directory puts it")
    header, bw, bh, bplanes, bbits, compression, image_size = struct.unpack_from("<IiiHHII", data, offset)
    need(header == 40 and (bw, bh) == (size, 2 * size), "image header is not %d x %d doubled" % (size, size))
    need(bplanes == 1 and bbits == 32 and compression == 0, "image is not 32 bits, uncompressed")
    need(image_size == size * size * 4 + size * mask_stride, "image header gives the wrong size")
    colour_at, mask_at = offset + 40, offset + 40 + size * size * 4
    rows = []
    for y in range(size):
        line = size - 1 - y
        row = []
        for x in range(size):
            b, g, r, a = data[colour_at + (line * size + x) * 4:][:4]
            masked = data[mask_at + line * mask_stride + x // 8] & (0x80 >> (x % 8))
            need(a in (0, 255), "alpha %d: the pictures are either opaque or transparent" % a)
            need(bool(masked) == (a == 0), "AND mask and alpha disagree at %d, %d" % (x, y))
            row.append((r, g, b, a))
        rows.append(row)
    return rows


def read_skin(text):
    """The keys of a skin file: key='value'; lines, // comments and empty lines between."""
    values = {}
    for line in text.split("\r\n"):
        if not line or line.startswith("//"):
            continue
        m = re.fullmatch(r"(\w+)='([^']*)';", line)
        need(m, "line not of the form key='value';: %r" % line)
        need(m.group(1) not in values, "key %s twice" % m.group(1))
        values[m.group(1)] = m.group(2)
    need(text.endswith("\r\n") and "\n" not in text.replace("\r\n", ""), "lines not ended by CR LF")
    need(set(values) == set(SKIN_KEYS), "keys %s, wanted %s" % (sorted(values), sorted(SKIN_KEYS)))
    colours = {}
    for key in SKIN_KEYS[2:]:
        need(re.fullmatch(r"0x00[0-9A-F]{6}", values[key]), "%s=%r is not 0x00BBGGRR" % (key, values[key]))
        colours[key] = [int(values[key][i:i + 2], 16) for i in (8, 6, 4)]  # r, g, b
    # The panel adds 0x101010 to the outline and takes it from the background as one number: no channel
    # may carry into the next. A border of 0 would mean "the outline colour".
    need(max(colours["panelOutlineColor"]) <= 0xEF, "panelOutlineColor + 0x101010 carries")
    need(min(colours["panelBkColor"]) >= 0x10, "panelBkColor - 0x101010 borrows")
    need(any(colours["panelOutlineBorderColor"]), "panelOutlineBorderColor 0 stands for the outline colour")
    return values


def self_test(sample_bmp, sample_ico, sample_skin):
    """The checks refuse files damaged as files get damaged."""
    def patched(data, at, fmt, value):
        data = bytearray(data)
        struct.pack_into(fmt, data, at, value)
        return bytes(data)

    mask_first_opaque = None
    pixels = read_ico(sample_ico)
    for y in range(16):
        for x in range(16):
            if mask_first_opaque is None and pixels[y][x][3] == 255:
                at = 22 + 40 + 16 * 16 * 4 + (15 - y) * 4 + x // 8
                mask_first_opaque = bytearray(sample_ico)
                mask_first_opaque[at] |= 0x80 >> (x % 8)
    damaged = [
        ("bmp cut short", read_bmp, sample_bmp[:-1]),
        ("bmp of 32 bits", read_bmp, patched(sample_bmp, 28, "<H", 32)),
        ("bmp top-down", read_bmp, patched(sample_bmp, 22, "<i", -16)),
        ("bmp of another width", read_bmp, patched(sample_bmp, 18, "<i", 15)),
        ("ico of two images", read_ico, patched(sample_ico, 4, "<H", 2)),
        ("ico directory of 32 x 32", read_ico, patched(sample_ico, 6, "<B", 32)),
        ("ico image size off", read_ico, patched(sample_ico, 14, "<I", 1128 - 4)),
        ("ico header height not doubled", read_ico, patched(sample_ico, 22 + 8, "<i", 16)),
        ("ico mask set over an opaque pixel", read_ico, bytes(mask_first_opaque)),
        ("ico cut short", read_ico, sample_ico[:-1]),
        ("skin without a key", read_skin, re.sub(r"fontColorOnDark=[^\n]*\n", "", sample_skin)),
        ("skin colour of 6 digits", read_skin, sample_skin.replace("panelBkColor='0x00", "panelBkColor='0x")),
        ("skin outline that carries", read_skin,
         re.sub(r"panelOutlineColor='[^']*'", "panelOutlineColor='0x00F0F0F0'", sample_skin)),
        ("skin with LF lines", read_skin, sample_skin.replace("\r\n", "\n")),
    ]
    failures = []
    for what, check, data in damaged:
        try:
            check(data, 16, 16) if check is read_bmp else check(data)
            failures.append("the check takes a damaged file: " + what)
        except (Refused, struct.error):
            pass
    return failures


def listing(folder):
    """The names in a folder, sorted; none for a folder that is not there."""
    return sorted(os.listdir(folder)) if os.path.isdir(folder) else []


def check(data_dir, sheet=None):
    problems = []

    def report(where, error):
        problems.append("%s: %s" % (where, error))

    # The generator gives the committed files again, and nothing else lies beside them.
    with tempfile.TemporaryDirectory() as fresh:
        subprocess.run([sys.executable, GENERATOR, "--out", fresh] + (["--sheet", sheet] if sheet else []),
                       check=True)
        for folder in FOLDERS:
            made = listing(os.path.join(fresh, folder))
            there = listing(os.path.join(data_dir, folder))
            for leaf in sorted(set(made) - set(there)):
                report(folder + "/" + leaf, "missing (run tools/make-pictures.py)")
            for leaf in sorted(set(there) - set(made)):
                report(folder + "/" + leaf, "not made by tools/make-pictures.py")
            for leaf in sorted(set(made) & set(there)):
                ours, theirs = os.path.join(fresh, folder, leaf), os.path.join(data_dir, folder, leaf)
                if not filecmp.cmp(ours, theirs, shallow=False):
                    report(folder + "/" + leaf, "differs from what tools/make-pictures.py makes")

    def load(path):
        with open(os.path.join(data_dir, path), "rb") as f:
            return f.read()

    def picture(path, width, height, transparent):
        try:
            rows = read_bmp(load(path), width, height)
        except (Refused, OSError) as error:
            report(path, error)
            return None
        if transparent:
            if rows[height - 1][0] != MAGENTA:
                report(path, "bottom left pixel is not the transparent magenta")
            if all(p == MAGENTA for row in rows for p in row):
                report(path, "nothing but transparent pixels")
        return rows

    names = set(listing(os.path.join(data_dir, "images")))
    wanted = {"img%d.%s" % (n, kind) for n in range(GROUP_IMAGES) for kind in ("bmp", "ico")}
    if names != wanted:
        report("images", "holds %d files, wanted img0 to img%d as .bmp and .ico"
               % (len(names), GROUP_IMAGES - 1))
    for n in range(GROUP_IMAGES):
        bmp = picture("images/img%d.bmp" % n, 16, 16, True)
        try:
            ico = read_ico(load("images/img%d.ico" % n))
        except (Refused, OSError) as error:
            report("images/img%d.ico" % n, error)
            continue
        pairs = [(p, q) for row, irow in zip(bmp or [], ico) for p, q in zip(row, irow)]
        if any((p == MAGENTA) != (q[3] == 0) or (q[3] and p != q[:3]) for p, q in pairs):
            report("images/img%d.ico" % n, "not the same picture as img%d.bmp" % n)

    glyph_dir = os.path.join(data_dir, "glyphs")
    for leaf in listing(glyph_dir):
        picture("glyphs/" + leaf, *GLYPH_SIZES.get(leaf, (16, 16)), transparent=True)

    skin_dir = os.path.join(data_dir, "skin")
    skins = [leaf for leaf in listing(skin_dir) if leaf.endswith(".skn")]
    for leaf in REQUIRED_SKINS:
        if leaf not in skins:
            report("skin/" + leaf, "missing")
    for leaf in skins:
        try:
            values = read_skin(load("skin/" + leaf).decode("ascii"))
        except (Refused, UnicodeDecodeError) as error:
            report("skin/" + leaf, error)
            continue
        for key, (width, height) in STRIP_SIZES.items():
            picture("skin/" + values[key], width, height, False)
    return problems


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--data", default=os.path.join(os.path.dirname(HERE), "data"))
    parser.add_argument("--sheet", help="also write the contact sheet there")
    args = parser.parse_args()
    with open(os.path.join(args.data, "images", "img0.bmp"), "rb") as f:
        sample_bmp = f.read()
    with open(os.path.join(args.data, "images", "img0.ico"), "rb") as f:
        sample_ico = f.read()
    with open(os.path.join(args.data, "skin", "xpblue.skn"), "rb") as f:
        sample_skin = f.read().decode("ascii")
    problems = self_test(sample_bmp, sample_ico, sample_skin) + check(args.data, args.sheet)
    for problem in problems:
        print(problem)
    verdict = "%d problems" % len(problems) if problems else "every picture and skin is whole"
    print("check-pictures: " + verdict)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
