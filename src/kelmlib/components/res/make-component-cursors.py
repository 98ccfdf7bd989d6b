#!/usr/bin/env python3
"""Writes every cursor of the libraries beside this script: a double arrow with a bar across its middle,
upwards and downwards (Updowntune.cur) and to the left and right (Leftrighttune.cur), and the grid's
cross (Gridcross.cur); 32 x 32, one bit per pixel, white with a black outline, hot spot in the middle.
Run it again after changing a picture."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
SIZE, CENTRE = 32, 15


def up_down_inside(x, y, grow):
    """The shape drawn upwards and downwards; grow widens it by that many pixels for the outline."""
    dx, dy = abs(x - CENTRE), abs(y - CENTRE)
    shaft = dx <= 1 + grow and dy <= 10 + grow
    # Heads: seven rows from each tip, one pixel wider on each side per row.
    depth = 13 - dy  # 0 at the tip row
    head = 0 <= depth + grow <= 6 + 2 * grow and dx <= depth + grow
    bar = dy <= 1 + grow and dx <= 5 + grow
    return shaft or head or bar


def cross_inside(x, y, grow):
    """The grid's cross: two bars of three pixels, eleven pixels from the middle each way."""
    dx, dy = abs(x - CENTRE), abs(y - CENTRE)
    return (dx <= 1 + grow and dy <= 11 + grow) or (dy <= 1 + grow and dx <= 11 + grow)


def pixels(inside, transposed=False):
    # 0 transparent, 1 black, 2 white.
    rows = [[0] * SIZE for _ in range(SIZE)]
    for y in range(SIZE):
        for x in range(SIZE):
            px, py = (y, x) if transposed else (x, y)
            if inside(px, py, 0):
                rows[y][x] = 2
            elif inside(px, py, 1):
                rows[y][x] = 1
    return rows


def image(picture):
    """The cursor's image: BITMAPINFOHEADER (height doubled), palette, colour plane, mask plane."""
    def plane(bit_of):
        data = b""
        for y in reversed(range(SIZE)):  # bottom-up
            value = 0
            for x in range(SIZE):
                value = value << 1 | bit_of(picture[y][x])
            data += struct.pack(">I", value)
        return data

    colour = plane(lambda p: 1 if p == 2 else 0)
    mask = plane(lambda p: 1 if p == 0 else 0)
    header = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE * 2, 1, 1, 0, len(colour) + len(mask), 0, 0, 2, 0)
    palette = struct.pack("<BBBBBBBB", 0, 0, 0, 0, 255, 255, 255, 0)
    return header + palette + colour + mask


def cursor_file(bits):
    directory = struct.pack("<HHH", 0, 2, 1)
    entry = struct.pack("<BBBBHHII", SIZE, SIZE, 2, 0, CENTRE, CENTRE, len(bits), 6 + 16)
    return directory + entry + bits


def main():
    for name, picture in (("Updowntune", pixels(up_down_inside)),
                          ("Leftrighttune", pixels(up_down_inside, transposed=True)),
                          ("Gridcross", pixels(cross_inside))):
        with open(os.path.join(HERE, name + ".cur"), "wb") as out:
            out.write(cursor_file(image(picture)))


if __name__ == "__main__":
    main()
