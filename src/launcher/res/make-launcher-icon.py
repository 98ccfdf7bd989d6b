#!/usr/bin/env python3
"""Writes the launcher's icon (Qlvn.ico) beside this script: the folder of the product's logo
(data/glyphs/logo.bmp, a 24-bit picture whose magenta is transparent), as it stands there at 32 x 32
and halved to 16 x 16, 32 bits with alpha and the mask. Run it again after changing the logo."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
LOGO = os.path.join(HERE, '..', '..', '..', 'data', 'glyphs', 'logo.bmp')
TRANSPARENT = (255, 0, 255)
# The folder stands within the logo's first 45 columns; the name follows.
FOLDER_COLUMNS = 45


def read_bmp(path):
    """The pixels of a 24-bit BMP as rows of (r, g, b), top row first."""
    data = open(path, 'rb').read()
    offset = struct.unpack_from('<I', data, 10)[0]
    width, height = struct.unpack_from('<ii', data, 18)
    if struct.unpack_from('<H', data, 28)[0] != 24:
        raise SystemExit('the logo is not a 24-bit picture')
    stride = (width * 3 + 3) & ~3
    rows = []
    for y in range(abs(height)):
        line = data[offset + y * stride:offset + y * stride + width * 3]
        rows.append([(line[x * 3 + 2], line[x * 3 + 1], line[x * 3]) for x in range(width)])
    return rows[::-1] if height > 0 else rows


def folder(rows):
    """The folder's bounding box of opaque pixels: left, top, width, height."""
    opaque = [(x, y) for y, row in enumerate(rows) for x in range(min(FOLDER_COLUMNS, len(row)))
              if row[x] != TRANSPARENT]
    xs = [x for x, _ in opaque]
    ys = [y for _, y in opaque]
    return min(xs), min(ys), max(xs) - min(xs) + 1, max(ys) - min(ys) + 1


def image(rows, box, size):
    """One icon image: the folder at most at its own size, centred, as the resource stores it."""
    left, top, width, height = box
    scale = min(1.0, size / width, size / height)
    out_w, out_h = max(1, round(width * scale)), max(1, round(height * scale))
    off_x, off_y = (size - out_w) // 2, (size - out_h) // 2
    pixels = [[None] * size for _ in range(size)]
    for y in range(out_h):
        for x in range(out_w):
            colour = rows[top + min(height - 1, int(y / scale))][left + min(width - 1, int(x / scale))]
            pixels[off_y + y][off_x + x] = None if colour == TRANSPARENT else colour
    header = struct.pack('<IiiHHIIiiII', 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    colours = b''.join(bytes((p[2], p[1], p[0], 255)) if p else bytes(4)
                       for row in reversed(pixels) for p in row)
    mask_stride = ((size + 31) // 32) * 4
    mask = b''
    for row in reversed(pixels):
        bits = bytearray(mask_stride)
        for x, p in enumerate(row):
            if p is None:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bytes(bits)
    return header + colours + mask


def main():
    rows = read_bmp(LOGO)
    box = folder(rows)
    images = [(size, image(rows, box, size)) for size in (32, 16)]
    out = struct.pack('<HHH', 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, data in images:
        out += struct.pack('<BBBBHHII', size, size, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    for _, data in images:
        out += data
    with open(os.path.join(HERE, 'Qlvn.ico'), 'wb') as f:
        f.write(out)


if __name__ == '__main__':
    main()
