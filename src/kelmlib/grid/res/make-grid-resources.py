#!/usr/bin/env python3
"""Writes the grid's pictures beside this script: the sheet movement arrows (Gridleft.bmp,
Gridright.bmp, 16 x 16, four bits per pixel, black on the button face). Its cross cursor is made with
the other cursors of the libraries (kelmlib/components/res/make-component-cursors.py). Run it again
after changing a picture."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


VGA = [(0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128), (0, 128, 128),
       (192, 192, 192), (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0), (0, 0, 255),
       (255, 0, 255), (0, 255, 255), (255, 255, 255)]


def arrow_bitmap(left):
    size, face, ink = 16, 7, 0
    pixels = [[face] * size for _ in range(size)]
    # A solid triangle, five columns deep, its point towards the side it moves to.
    for step in range(5):
        x = 5 + step if left else 10 - step
        for y in range(7 - step, 9 + step):
            pixels[y][x] = ink
    data = b""
    for y in reversed(range(size)):
        row = pixels[y]
        data += bytes(row[x] << 4 | row[x + 1] for x in range(0, size, 2))
    palette = b"".join(struct.pack("<BBBB", b, g, r, 0) for (r, g, b) in VGA)
    info = struct.pack("<IiiHHIIiiII", 40, size, size, 1, 4, 0, len(data), 0, 0, 16, 0)
    offset = 14 + len(info) + len(palette)
    return struct.pack("<2sIHHI", b"BM", offset + len(data), 0, 0, offset) + info + palette + data


def main():
    for name, content in (("Gridleft.bmp", arrow_bitmap(True)), ("Gridright.bmp", arrow_bitmap(False))):
        with open(os.path.join(HERE, name), "wb") as out:
            out.write(content)


if __name__ == "__main__":
    main()
