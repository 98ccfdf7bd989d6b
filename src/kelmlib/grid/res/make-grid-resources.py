#!/usr/bin/env python3
"""Writes the grid's pictures beside this script: the cross cursor (Gridcross.cur, 32 x 32, one bit
per pixel, hot spot in the middle) and the sheet movement arrows (Gridleft.bmp, Gridright.bmp,
16 x 16, four bits per pixel, black on the button face). Run it again after changing a picture."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def cross_cursor():
    size, centre, arm, half = 32, 15, 11, 1
    # 0 transparent, 1 black, 2 white: a white cross with a black outline.
    pixels = [[0] * size for _ in range(size)]

    def inside(x, y, grow):
        across = abs(x - centre) <= half + grow and abs(y - centre) <= arm + grow
        along = abs(y - centre) <= half + grow and abs(x - centre) <= arm + grow
        return across or along

    for y in range(size):
        for x in range(size):
            if inside(x, y, 0):
                pixels[y][x] = 2
            elif inside(x, y, 1):
                pixels[y][x] = 1

    def rows(bit_of):
        data = b""
        for y in reversed(range(size)):  # bottom-up
            value = 0
            for x in range(size):
                value = value << 1 | bit_of(pixels[y][x])
            data += struct.pack(">I", value)
        return data

    colour = rows(lambda p: 1 if p == 2 else 0)
    mask = rows(lambda p: 1 if p == 0 else 0)
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 1, 0, len(colour) + len(mask), 0, 0, 2, 0)
    palette = struct.pack("<BBBBBBBB", 0, 0, 0, 0, 255, 255, 255, 0)
    image = header + palette + colour + mask
    directory = struct.pack("<HHH", 0, 2, 1)
    entry = struct.pack("<BBBBHHII", size, size, 2, 0, centre, centre, len(image), 6 + 16)
    return directory + entry + image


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
    for name, content in (("Gridcross.cur", cross_cursor()), ("Gridleft.bmp", arrow_bitmap(True)),
                          ("Gridright.bmp", arrow_bitmap(False))):
        with open(os.path.join(HERE, name), "wb") as out:
            out.write(content)


if __name__ == "__main__":
    main()
