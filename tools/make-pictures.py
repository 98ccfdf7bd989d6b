#!/usr/bin/env python3
"""Writes the pictures the program folder ships with: the group images, the side-button glyphs and
the skins with their strip images. Python 3 standard library only; the same run gives the same bytes.

    tools/make-pictures.py [--out DIR] [--sheet FILE.png]

--out is the data folder to write into (default: data/ of this tree); --sheet also writes a contact
sheet of everything at 4x as a PNG.

What it writes below the data folder (the build copies data/ into the program folder):
  images/img0.bmp ... img56.bmp  the group images, 16 x 16, 24 bits per pixel; the user's images
                                 folder (the data folder + "\\images") takes its copies from here
  images/img0.ico ... img56.ico  the same pictures as icons: one 16 x 16 image, 32 bits with alpha
                                 and the AND mask (shortcuts and folder icons use these)
  glyphs/*.bmp                   the glyphs of the panel's side buttons, and the two pictures of
                                 the launcher's windows: glyphs/logo.bmp (181 x 41, the about
                                 window's logo) and glyphs/droptarget.bmp (32 x 32, the image the
                                 settings window's user drags onto a program)
  skin/<name>.skn                the skins, with skin/<name>_h.bmp (the header strip, tiled
                                 sideways, 64 x 13) and skin/<name>_v.bmp (the side bar, 25 x 64)

Transparency of the .bmp pictures: every pixel that is not part of the picture is magenta (0xFF00FF)
and the bottom left pixel is always such a pixel, so a bitmap made transparent by its bottom left
pixel (the class library's default) and one made transparent by magenta leave out the same pixels.
No picture uses magenta for anything else. In the icons those pixels have alpha 0 and their AND mask
bit set.

Every picture is drawn from a small pixel map: one character a pixel, '.' for none. A lower-case
letter is a part painted with a colour ramp of the shared palette and shaded by the light from the top
left (its top and left rim lighter, its bottom and right rim darker); an upper-case letter or a digit
is a flat detail colour, which does not break the rim of the part it lies on. Every empty pixel that
touches the picture (left, right, above or below) becomes the dark outline.
"""

import argparse
import os
import struct
import sys
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
DATA = os.path.join(os.path.dirname(HERE), "data")

TRANSPARENT = (0xFF, 0x00, 0xFF)
OUTLINE = (0x2A, 0x2F, 0x3A)

def rgb(text):
    """RRGGBB as (r, g, b)."""
    return tuple(bytes.fromhex(text))


# The shared palette: each ramp is light, base and dark, as RRGGBB.
RAMPS = {key: tuple(map(rgb, ramp.split())) for key, ramp in [
    ("y", "FFE48A F4C24E D2972A"),  # folder yellow
    ("b", "9CC8FF 4E92E8 2C66BE"),  # blue
    ("g", "B0E88E 64BE46 3A8A2C"),  # green
    ("r", "FF9E94 E44C44 AA2A26"),  # red
    ("p", "D6B0F2 9E6CD6 6E42A6"),  # purple
    ("o", "FFC68A F49234 C2661A"),  # orange
    ("a", "ECEEF2 B8BEC8 848C9A"),  # grey
    ("w", "FFFFFF F2F4F7 CCD3DD"),  # paper
    ("d", "6A7486 485060 343A46"),  # dark grey
    ("n", "DCAA76 B07844 7E502A"),  # brown
    ("l", "FFF096 F6C82C C69214"),  # gold
    ("s", "D4ECFF 98CCF6 64A2DC"),  # sky
    ("e", "FFE0C4 F2BE92 CC9266"),  # skin
]}


def darker(ramp):
    """The same hue one step darker: the back of a folder, the body under a lid."""
    hi, base, lo = ramp
    return (base, lo, tuple(c * 4 // 5 for c in lo))


# Flat detail colours: the base of each ramp in upper case, and a few more.
FLAT = {key.upper(): ramp[1] for key, ramp in RAMPS.items()}
FLAT.update({
    "K": OUTLINE,
    "W": (0xFF, 0xFF, 0xFF),
    "1": RAMPS["a"][2],  # dark grey
    "2": RAMPS["w"][2],  # paper shadow
    "3": RAMPS["g"][2],  # dark green
    "4": RAMPS["y"][2],  # dark yellow
    "5": RAMPS["n"][2],  # dark brown
    "6": RAMPS["b"][2],  # dark blue
    "9": RAMPS["s"][0],  # pale sky
    ":": (0xB4, 0xBC, 0xC8),  # steam: drawn without an outline
})
UNOUTLINED = ":"


class Picture:
    """A width x height grid of RGB tuples, None where the picture is transparent."""

    def __init__(self, width, height, pixels):
        self.width, self.height, self.pixels = width, height, pixels

    def at(self, x, y):
        return self.pixels[y][x]


def render(rows, legend=None, outline=True):
    """The picture of a pixel map (see the module's text); legend adds or replaces ramps (a tuple of
    three colours) and flat colours (one colour) for this map's characters."""
    height, width = len(rows), len(rows[0])
    assert all(len(row) == width for row in rows), rows
    ramps, flats = dict(RAMPS), dict(FLAT)
    for key, value in (legend or {}).items():
        (ramps if isinstance(value[0], tuple) else flats)[key] = value

    def char(x, y):
        return rows[y][x] if 0 <= x < width and 0 <= y < height else "."

    pixels = [[None] * width for _ in range(height)]
    for y in range(height):
        for x in range(width):
            c = char(x, y)
            if c == ".":
                continue
            if c in flats:
                pixels[y][x] = flats[c]
                continue
            assert c in ramps, "no colour for %r" % c

            def inside(dx, dy):
                n = char(x + dx, y + dy)
                return n == c or (n != "." and n not in UNOUTLINED and n in flats)

            light = (not inside(0, -1)) + (not inside(-1, 0)) - (not inside(0, 1)) - (not inside(1, 0))
            pixels[y][x] = ramps[c][0 if light > 0 else 2 if light < 0 else 1]
    if outline:
        for y in range(height):
            for x in range(width):
                if char(x, y) == "." and any(char(x + dx, y + dy) not in "." + UNOUTLINED
                                             for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1))):
                    pixels[y][x] = OUTLINE
    assert pixels[height - 1][0] is None, "the bottom left pixel must stay transparent"
    assert all(p != TRANSPARENT for row in pixels for p in row), "magenta stands for transparent"
    return Picture(width, height, pixels)


# --- The group images -------------------------------------------------------------------------------

def circle_rows(fill="x"):
    """A round shape 14 pixels across (columns and rows 1 to 14)."""
    spans = [None, (5, 10), (3, 12), (2, 13), (2, 13), (1, 14), (1, 14), (1, 14), (1, 14), (1, 14), (1, 14),
             (2, 13), (2, 13), (3, 12), (5, 10), None]
    return ["." * 16 if s is None else "." * s[0] + fill * (s[1] - s[0] + 1) + "." * (15 - s[1])
            for s in spans]


def overlay(base, top):
    """The rows of base with every character of top that is not a space put over it."""
    top = top + [""] * (len(base) - len(top))
    return ["".join(t if t != " " else b for b, t in zip(brow, trow.ljust(len(brow))))
            for brow, trow in zip(base, top)]


def folder_rows():
    return [
        "................",
        "................",
        ".sssss..........",
        ".ssssss.........",
        ".ssssssssssssss.",
        ".ssssssssssssss.",
        ".ffffffffffffff.",
        ".ffffffffffffff.",
        ".ffffffffffffff.",
        ".ffffffffffffff.",
        ".ffffffffffffff.",
        ".ffffffffffffff.",
        ".ffffffffffffff.",
        ".ffffffffffffff.",
        "................",
        "................",
    ]


def folder(ramp):
    return folder_rows(), {"f": ramp, "s": darker(ramp)}


PALE_YELLOW = ((0xFF, 0xFA, 0xCC), (0xFF, 0xEA, 0x8A), (0xE2, 0xC2, 0x52))

# The group images, in the order of their numbers (img0 is the plain folder): name, pixel map, legend.
GROUP_IMAGES = [
    ("folder",) + folder(RAMPS["y"]),
    ("folder-blue",) + folder(RAMPS["b"]),
    ("folder-green",) + folder(RAMPS["g"]),
    ("folder-red",) + folder(RAMPS["r"]),
    ("folder-purple",) + folder(RAMPS["p"]),
    ("folder-orange",) + folder(RAMPS["o"]),
    ("folder-grey",) + folder(RAMPS["a"]),
    ("home", [
        "................",
        ".......rr.......",
        "......rrrr.nn...",
        ".....rrrrrrnn...",
        "....rrrrrrrrn...",
        "...rrrrrrrrrr...",
        "..rrrrrrrrrrrr..",
        ".rrrrrrrrrrrrrr.",
        "...wwwwwwwwww...",
        "...wwwwwwwwww...",
        "...wSSwwwnnnw...",
        "...wSSwwwnnnw...",
        "...wwwwwwnnnw...",
        "...wwwwwwnnnw...",
        "................",
        "................",
    ], None),
    ("desktop", [
        "................",
        "................",
        ".aaaaaaaaaaaaaa.",
        ".aSSSSSSSSSSSSa.",
        ".aSSSSSSSSS9SSa.",
        ".aSSSSSSSS999Sa.",
        ".aSSSSSGSSSSSSa.",
        ".aSSSSGGGSSSSSa.",
        ".aSSSGGGGGSSSSa.",
        ".aGGGGGGGGGGGGa.",
        ".aaaaaaaaaaaaaa.",
        "......mmmm......",
        "....mmmmmmmm....",
        "................",
        "................",
        "................",
    ], {"m": RAMPS["a"]}),
    ("documents", [
        "................",
        "...wwwwwwwf.....",
        "...wwwwwwwff....",
        "...wwwwwwwfff...",
        "...wwwwwwwwww...",
        "...wwwwwwwwww...",
        "...ww111111ww...",
        "...wwwwwwwwww...",
        "...ww111111ww...",
        "...wwwwwwwwww...",
        "...ww111111ww...",
        "...wwwwwwwwww...",
        "...ww1111wwww...",
        "...wwwwwwwwww...",
        "...wwwwwwwwww...",
        "................",
    ], {"f": RAMPS["a"]}),
    ("pictures", [
        "................",
        "................",
        ".wwwwwwwwwwwwww.",
        ".wSSSSSSSSSSSSw.",
        ".wSSSSSSSSSLLSw.",
        ".wSSSSSSSSSLLSw.",
        ".wSSSSSgSSSSSSw.",
        ".wSSSSgggSSSSSw.",
        ".wSSSgggggSSgSw.",
        ".wSSgggggggggSw.",
        ".wSgggggggggggw.",
        ".wggggggggggggw.",
        ".wwwwwwwwwwwwww.",
        "................",
        "................",
        "................",
    ], None),
    ("music", [
        "................",
        "................",
        "......pppppppp..",
        "......pppppppp..",
        "......pp....pp..",
        "......pp....pp..",
        "......pp....pp..",
        "......pp....pp..",
        "......pp....pp..",
        "......pp..pppp..",
        "...ppppp.ppppp..",
        "..pppppp.ppppp..",
        "..pppppp..ppp...",
        "...pppp.........",
        "................",
        "................",
    ], None),
    ("video", [
        "................",
        "................",
        ".dddddddddddddd.",
        ".ddWWddWWddWWdd.",
        ".dddddddddddddd.",
        ".dSSSSSSSSSSSSd.",
        ".dSSSSSWSSSSSSd.",
        ".dSSSSSWWSSSSSd.",
        ".dSSSSSWWWSSSSd.",
        ".dSSSSSWWSSSSSd.",
        ".dSSSSSWSSSSSSd.",
        ".dSSSSSSSSSSSSd.",
        ".dddddddddddddd.",
        ".ddWWddWWddWWdd.",
        ".dddddddddddddd.",
        "................",
    ], None),
    ("downloads", [
        "................",
        "......gggg......",
        "......gggg......",
        "......gggg......",
        "......gggg......",
        "...gggggggggg...",
        "....gggggggg....",
        ".....gggggg.....",
        "......gggg......",
        ".......gg.......",
        "................",
        ".aa..........aa.",
        ".aaaaaaaaaaaaaa.",
        ".aaaaaaaaaaaaaa.",
        "................",
        "................",
    ], None),
    ("star", [
        "................",
        ".......ll.......",
        "......llll......",
        "......llll......",
        ".....llllll.....",
        ".llllllllllllll.",
        "..llllllllllll..",
        "...llllllllll...",
        "....llllllll....",
        "....llllllll....",
        "...llllllllll...",
        "...llll..llll...",
        "..lll......lll..",
        "..ll........ll..",
        "................",
        "................",
    ], None),
    ("heart", [
        "................",
        "................",
        "................",
        "..rrrr....rrrr..",
        ".rrWrrr..rrrrrr.",
        ".rWrrrrrrrrrrrr.",
        ".rrrrrrrrrrrrrr.",
        ".rrrrrrrrrrrrrr.",
        "..rrrrrrrrrrrr..",
        "...rrrrrrrrrr...",
        "....rrrrrrrr....",
        ".....rrrrrr.....",
        "......rrrr......",
        ".......rr.......",
        "................",
        "................",
    ], None),
    ("flag", [
        "................",
        "..aa............",
        "..aarrrrrr......",
        "..aarrrrrrrrrrr.",
        "..aarrrrrrrrrrr.",
        "..aarrrrrrrrrrr.",
        "..aarrrrrrrrrrr.",
        "..aarrrrrrrrrrr.",
        "..aa......rrrrr.",
        "..aa............",
        "..aa............",
        "..aa............",
        "..aa............",
        "..aa............",
        "..aa............",
        "................",
    ], None),
    ("disk", [
        "................",
        "................",
        "................",
        "................",
        "..aaaaaaaaaaaa..",
        ".aaaaaaaaaaaaaa.",
        ".aaaaaaaaaaaaaa.",
        ".mmmmmmmmmmmmmm.",
        ".mmmmmmmmmmmmmm.",
        ".m11111111mmGGm.",
        ".mmmmmmmmmmmmmm.",
        ".mmmmmmmmmmmmmm.",
        "................",
        "................",
        "................",
        "................",
    ], {"m": darker(RAMPS["a"])}),
    ("network", [
        "................",
        "................",
        ".....bbbbbb.....",
        ".....bbbbbb.....",
        ".....bbbbbb.....",
        ".......aa.......",
        ".......aa.......",
        "..aaaaaaaaaaaa..",
        "..aa........aa..",
        "..aa........aa..",
        ".bbbbb....bbbbb.",
        ".bbbbb....bbbbb.",
        ".bbbbb....bbbbb.",
        "................",
        "................",
        "................",
    ], None),
    ("computer", [
        "................",
        "................",
        "................",
        ".aaaaaaaaa.mmmm.",
        ".abbbbbbba.mmmm.",
        ".abbbbbbba.m11m.",
        ".abbbbbbba.mmmm.",
        ".abbbbbbba.m11m.",
        ".abbbbbbba.mmmm.",
        ".abbbbbbba.mmmm.",
        ".aaaaaaaaa.mmGm.",
        "....aaa....mmmm.",
        "...aaaaa...mmmm.",
        "................",
        "................",
        "................",
    ], {"m": RAMPS["a"]}),
    ("mail", [
        "................",
        "................",
        "................",
        ".wwwwwwwwwwwwww.",
        ".w1wwwwwwwwww1w.",
        ".ww1wwwwwwww1ww.",
        ".www1wwwwww1www.",
        ".wwww1wwww1wwww.",
        ".wwwww1111wwwww.",
        ".wwwwwwwwwwwwww.",
        ".wwwwwwwwwwwwww.",
        ".wwwwwwwwwwwwww.",
        ".wwwwwwwwwwwwww.",
        "................",
        "................",
        "................",
    ], None),
    ("globe", overlay(circle_rows("b"), [
        "",
        "",
        "",
        "    GG",
        "   GGGG    G",
        "   GGGGG  GG",
        "    GGGG",
        "     GGG",
        "      GG   GG",
        "          GGGG",
        "         GGGG",
        "          GG",
    ]), None),
    ("gear", [
        "................",
        "......aaaa......",
        "..aa..aaaa..aa..",
        "..aaaaaaaaaaaa..",
        "...aaaaaaaaaa...",
        "...aaaaaaaaaa...",
        ".aaaaaa..aaaaaa.",
        ".aaaaa....aaaaa.",
        ".aaaaa....aaaaa.",
        ".aaaaaa..aaaaaa.",
        "...aaaaaaaaaa...",
        "...aaaaaaaaaa...",
        "..aaaaaaaaaaaa..",
        "..aa..aaaa..aa..",
        "......aaaa......",
        "................",
    ], None),
    ("clock", overlay(circle_rows("b"), [
        "",
        "",
        "",
        "     WWWWWW",
        "    WWWKWWWW",
        "   WWWWKWWWWW",
        "   WWWWKWWWWW",
        "   WWWWKWWWWW",
        "   WWWWKKKKWW",
        "   WWWWWWWWWW",
        "   WWWWWWWWWW",
        "    WWWWWWWW",
        "     WWWWWW",
    ]), None),
    ("calendar", [
        "................",
        "....aa....aa....",
        ".rrraarrrraarrr.",
        ".rrrrrrrrrrrrrr.",
        ".rrrrrrrrrrrrrr.",
        ".wwwwwwwwwwwwww.",
        ".ww11ww11ww11ww.",
        ".wwwwwwwwwwwwww.",
        ".ww11ww11ww11ww.",
        ".wwwwwwwwwwwwww.",
        ".ww11wwRRww11ww.",
        ".wwwwwwwwwwwwww.",
        ".ww11ww11wwwwww.",
        ".wwwwwwwwwwwwww.",
        "................",
        "................",
    ], None),
    ("lock", [
        "................",
        "................",
        ".....aaaaaa.....",
        "....aa....aa....",
        "....aa....aa....",
        "....aa....aa....",
        "..llllllllllll..",
        "..llllllllllll..",
        "..lllllKKlllll..",
        "..lllllKKlllll..",
        "..lllllKKlllll..",
        "..llllllllllll..",
        "..llllllllllll..",
        "................",
        "................",
        "................",
    ], None),
    ("key", [
        "................",
        "................",
        "................",
        "................",
        "..llll..........",
        ".llllll.........",
        ".ll..llllllllll.",
        ".ll..llllllllll.",
        ".llllll...l.ll..",
        "..llll....l.ll..",
        "................",
        "................",
        "................",
        "................",
        "................",
        "................",
    ], None),
    ("book", [
        "................",
        "...mrrrrrrrrrr..",
        "...mrrrrrrrrrr..",
        "...mrrWWWWWWrr..",
        "...mrrWWWWWWrr..",
        "...mrrrrrrrrrr..",
        "...mrrrrrrrrrr..",
        "...mrrrrrrrrrr..",
        "...mrrrrrrrrrr..",
        "...mrrrrrrrrrr..",
        "...mrrrrrrrrrr..",
        "...mwwwwwwwwww..",
        "...m2222222222..",
        "...mmmmmmmmmmm..",
        "................",
        "................",
    ], {"m": darker(RAMPS["r"])}),
    ("note", [
        "................",
        "................",
        ".yyyyyyyyyyyyyy.",
        ".yyyyyyyyyyyyyy.",
        ".yy44444444yyyy.",
        ".yyyyyyyyyyyyyy.",
        ".yy4444444444yy.",
        ".yyyyyyyyyyyyyy.",
        ".yy4444444444yy.",
        ".yyyyyyyyyyyyyy.",
        ".yy444444yyyyyy.",
        ".yyyyyyyyyyyyyy.",
        ".yyyyyyyyyyyff..",
        ".yyyyyyyyyyyf...",
        "................",
        "................",
    ], {"y": PALE_YELLOW, "f": darker(PALE_YELLOW), "4": PALE_YELLOW[2]}),
    ("briefcase", [
        "................",
        "................",
        "................",
        ".....nnnnnn.....",
        ".....n....n.....",
        ".nnnnnnnnnnnnnn.",
        ".nnnnnnnnnnnnnn.",
        ".nnnnnnnnnnnnnn.",
        ".555555LL555555.",
        ".nnnnnnnnnnnnnn.",
        ".nnnnnnnnnnnnnn.",
        ".nnnnnnnnnnnnnn.",
        ".nnnnnnnnnnnnnn.",
        "................",
        "................",
        "................",
    ], None),
    ("cart", [
        "................",
        "................",
        ".aa.............",
        "..a.............",
        "..bbbbbbbbbbbbb.",
        "...bbbbbbbbbbbb.",
        "...b6666666666b.",
        "....bbbbbbbbbb..",
        "....b66666666b..",
        ".....bbbbbbbb...",
        ".....a..........",
        ".....aaaaaaaaa..",
        "......dd....dd..",
        "......dd....dd..",
        "................",
        "................",
    ], None),
    ("camera", [
        "................",
        "................",
        "................",
        "....dddd........",
        ".dddddddddddddd.",
        ".dddddddddddLLd.",
        ".dddddaaaaddddd.",
        ".dddda6666adddd.",
        ".dddda6966adddd.",
        ".dddda6666adddd.",
        ".dddddaaaaddddd.",
        ".dddddddddddddd.",
        "................",
        "................",
        "................",
        "................",
    ], None),
    ("phone", [
        "................",
        "....dddddddd....",
        "....dSSSSSSd....",
        "....dSS9SSSd....",
        "....dS9SSSSd....",
        "....dSSSSSSd....",
        "....dSSSSSSd....",
        "....dSSSSSSd....",
        "....dSSSSSSd....",
        "....dSSSSSSd....",
        "....dSSSSSSd....",
        "....dddddddd....",
        "....ddd11ddd....",
        "....dddddddd....",
        "................",
        "................",
    ], None),
    ("chart", [
        "................",
        "................",
        "................",
        "......gggg......",
        "......gggg......",
        "......gggg......",
        "......gggg.oooo.",
        "......gggg.oooo.",
        "......gggg.oooo.",
        ".bbbb.gggg.oooo.",
        ".bbbb.gggg.oooo.",
        ".bbbb.gggg.oooo.",
        ".bbbb.gggg.oooo.",
        ".bbbb.gggg.oooo.",
        "................",
        "................",
    ], None),
    ("code", [
        "................",
        "................",
        ".bbbbbbbbbbbbbb.",
        ".bbbbbbbbbbbbbb.",
        ".wwwwwwwwwwwwww.",
        ".wwwwwwwwwwwwww.",
        ".wwww6wwww6wwww.",
        ".www6wwwwww6www.",
        ".ww6wwwwwwww6ww.",
        ".www6wwwwww6www.",
        ".wwww6wwww6wwww.",
        ".wwwwwwwwwwwwww.",
        ".wwwwwwwwwwwwww.",
        ".wwwwwwwwwwwwww.",
        "................",
        "................",
    ], None),
    ("terminal", [
        "................",
        "................",
        ".aaaaaaaaaaaaaa.",
        ".dddddddddddddd.",
        ".dddddddddddddd.",
        ".ddGddddddddddd.",
        ".dddGdddddddddd.",
        ".ddddGddddddddd.",
        ".dddGdddddddddd.",
        ".ddGdddGGGGdddd.",
        ".dddddddddddddd.",
        ".dddddddddddddd.",
        ".dddddddddddddd.",
        ".dddddddddddddd.",
        "................",
        "................",
    ], None),
    ("database", [
        "................",
        "................",
        "....ssssssss....",
        "..ssssssssssss..",
        "..bbssssssssbb..",
        "..bbbbbbbbbbbb..",
        "..bbbbbbbbbbbb..",
        "..66bbbbbbbb66..",
        "..bb66666666bb..",
        "..bbbbbbbbbbbb..",
        "..bbbbbbbbbbbb..",
        "..66bbbbbbbb66..",
        "..bb66666666bb..",
        "..bbbbbbbbbbbb..",
        "....bbbbbbbb....",
        "................",
    ], None),
    ("cloud", [
        "................",
        "................",
        "................",
        "................",
        ".......wwww.....",
        "......wwwwww....",
        "..www.wwwwwww...",
        ".wwwwwwwwwwwww..",
        ".wwwwwwwwwwwwww.",
        ".wwwwwwwwwwwwww.",
        ".wwwwwwwwwwwwww.",
        "..wwwwwwwwwwww..",
        "................",
        "................",
        "................",
        "................",
    ], None),
    ("printer", [
        "................",
        "....wwwwwwww....",
        "....wwwwwwww....",
        "....wwwwwwww....",
        "..aaaaaaaaaaaa..",
        ".aaaaaaaaaaaaaa.",
        ".aaaaaaaaaaaGGa.",
        ".aaaaaaaaaaaaaa.",
        ".aaaaaaaaaaaaaa.",
        ".aa1111111111aa.",
        ".aaaaaaaaaaaaaa.",
        "...wwwwwwwwww...",
        "...ww111111ww...",
        "...wwwwwwwwww...",
        "................",
        "................",
    ], None),
    ("archive", [
        "................",
        "................",
        "................",
        ".nnnnnnnnnnnnnn.",
        ".nnnnnnnnnnnnnn.",
        "..uuuuuuuuuuuu..",
        "..uuuuuuuuuuuu..",
        "..uuuu1111uuuu..",
        "..uuuuuuuuuuuu..",
        "..uuuuuuuuuuuu..",
        "..uuuuuuuuuuuu..",
        "..uuuuuuuuuuuu..",
        "..uuuuuuuuuuuu..",
        "................",
        "................",
        "................",
    ], {"u": darker(RAMPS["n"])}),
    ("trash", [
        "................",
        "......aaaa......",
        "..aaaaaaaaaaaa..",
        "..aaaaaaaaaaaa..",
        "...mmmmmmmmmm...",
        "...mm1mmmm1mm...",
        "...mm1mmmm1mm...",
        "...mm1mmmm1mm...",
        "...mm1mmmm1mm...",
        "...mm1mmmm1mm...",
        "...mm1mmmm1mm...",
        "...mmmmmmmmmm...",
        "....mmmmmmmm....",
        "................",
        "................",
        "................",
    ], {"m": RAMPS["a"]}),
    ("pin", [
        "................",
        "....rrrrrrrr....",
        "....rrrrrrrr....",
        "......rrrr......",
        "......rrrr......",
        "......rrrr......",
        "....rrrrrrrr....",
        "...rrrrrrrrrr...",
        ".......aa.......",
        ".......aa.......",
        ".......aa.......",
        ".......aa.......",
        ".......aa.......",
        "................",
        "................",
        "................",
    ], None),
    ("tag", [
        "................",
        "................",
        "................",
        "................",
        "....ooooooooooo.",
        "...oooooooooooo.",
        "..ooooooooooooo.",
        ".ooo.oooooooooo.",
        ".ooo.oooooooooo.",
        "..ooooooooooooo.",
        "...oooooooooooo.",
        "....ooooooooooo.",
        "................",
        "................",
        "................",
        "................",
    ], None),
    ("lightbulb", [
        "................",
        ".....llllll.....",
        "....llllllll....",
        "...lWllllllll...",
        "...lWllllllll...",
        "...llllllllll...",
        "...llllllllll...",
        "....llllllll....",
        ".....llllll.....",
        ".....llllll.....",
        ".....aaaaaa.....",
        ".....111111.....",
        ".....aaaaaa.....",
        "......1111......",
        "................",
        "................",
    ], None),
    ("floppy", [
        "................",
        "................",
        ".bbbaaaaaaaabb..",
        ".bbbaaaa11aabbb.",
        ".bbbaaaa11aabbb.",
        ".bbbaaaaaaaabbb.",
        ".bbbbbbbbbbbbbb.",
        ".bbwwwwwwwwwwbb.",
        ".bbw11111111wbb.",
        ".bbwwwwwwwwwwbb.",
        ".bbw11111111wbb.",
        ".bbwwwwwwwwwwbb.",
        ".bbwwwwwwwwwwbb.",
        ".bbbbbbbbbbbbbb.",
        "................",
        "................",
    ], None),
    ("cd", overlay(circle_rows("a"), [
        "",
        "",
        "",
        "     WW",
        "    WW",
        "   WW WWWW",
        "     WW..WW",
        "     WW..WW",
        "      WWWW 99",
        "          99",
        "         99",
    ]), None),
    ("search", [
        "................",
        "...aaaaa........",
        "..aaSSSaa.......",
        ".aaSWSSSaa......",
        ".aSWSSSSSa......",
        ".aSSSSSSSa......",
        ".aSSSSSSSa......",
        ".aaSSSSSaa......",
        "..aaSSSaa.......",
        "...aaaaadd......",
        "........ddd.....",
        ".........ddd....",
        "..........ddd...",
        "...........ddd..",
        "............dd..",
        "................",
    ], None),
    ("user", [
        "................",
        "................",
        "......nnnn......",
        ".....nnnnnn.....",
        ".....eeeeee.....",
        ".....eeeeee.....",
        ".....eeeeee.....",
        "......eeee......",
        "................",
        "....bbbbbbbb....",
        "...bbbbbbbbbb...",
        "..bbbbbbbbbbbb..",
        "..bbbbbbbbbbbb..",
        "..bbbbbbbbbbbb..",
        "................",
        "................",
    ], None),
    ("bookmark", [
        "................",
        "....bbbbbbbb....",
        "....bbbbbbbb....",
        "....bbbbbbbb....",
        "....bbbbbbbb....",
        "....bbbbbbbb....",
        "....bbbbbbbb....",
        "....bbbbbbbb....",
        "....bbbbbbbb....",
        "....bbbbbbbb....",
        "....bbbbbbbb....",
        "....bbbbbbbb....",
        "....bbb..bbb....",
        "....bb....bb....",
        "....b......b....",
        "................",
    ], None),
    ("palette", overlay(circle_rows("e"), [
        "",
        "",
        "",
        "        LL",
        "   RR   LL",
        "   RR      BB",
        "           BB",
        "",
        "  GG",
        "  GG",
        "         ..",
        "         ..",
    ]), None),
    ("wrench", [
        "................",
        "................",
        ".........aaa....",
        "........aaa.....",
        "........aa....a.",
        "........aaa..aa.",
        ".......aaaaaaaa.",
        "......aaaaaaa...",
        ".....aaaa.......",
        "....aaaa........",
        "...aaaa.........",
        "..aaaa..........",
        ".aaaa...........",
        ".aaa............",
        "................",
        "................",
    ], None),
    ("shield", overlay([
        "................",
        "..bbbbbbbbbbbb..",
        "..bbbbbbbbbbbb..",
        "..bbbbbbbbbbbb..",
        "..bbbbbbbbbbbb..",
        "..bbbbbbbbbbbb..",
        "..bbbbbbbbbbbb..",
        "..bbbbbbbbbbbb..",
        "...bbbbbbbbbb...",
        "...bbbbbbbbbb...",
        "....bbbbbbbb....",
        ".....bbbbbb.....",
        "......bbbb......",
        ".......bb.......",
        "................",
        "................",
    ], [
        "",
        "",
        "",
        "",
        "           W",
        "          WW",
        "    W    WW",
        "    WW  WW",
        "     WWWW",
        "      WW",
    ]), None),
    ("bell", [
        "................",
        ".......ll.......",
        ".....llllll.....",
        "....llllllll....",
        "....llllllll....",
        "....llllllll....",
        "...llllllllll...",
        "...llllllllll...",
        "...llllllllll...",
        "..llllllllllll..",
        ".llllllllllllll.",
        ".llllllllllllll.",
        "......nnnn......",
        ".......nn.......",
        "................",
        "................",
    ], None),
    ("gift", [
        "................",
        "....ll....ll....",
        "...llll..llll...",
        "....llllllll....",
        ".rrrrrrLLrrrrrr.",
        ".rrrrrrLLrrrrrr.",
        "..qqqqqLLqqqqq..",
        "..qqqqqLLqqqqq..",
        "..qqqqqLLqqqqq..",
        "..qqqqqLLqqqqq..",
        "..qqqqqLLqqqqq..",
        "..qqqqqLLqqqqq..",
        "..qqqqqLLqqqqq..",
        "................",
        "................",
        "................",
    ], {"q": darker(RAMPS["r"])}),
    ("cup", [
        "................",
        "....:..:........",
        "...:..:.........",
        "....:..:........",
        "..rrrrrrrrr.....",
        "..rrrrrrrrrrrr..",
        "..rrrrrrrrr..r..",
        "..rrrrrrrrr..r..",
        "..rrrrrrrrrrrr..",
        "..rrrrrrrrr.....",
        "..rrrrrrrrr.....",
        "...rrrrrrr......",
        ".aaaaaaaaaaa....",
        "................",
        "................",
        "................",
    ], None),
    ("leaf", overlay([
        "................",
        "................",
        "...........ggg..",
        ".........ggggg..",
        "........gggggg..",
        ".......ggggggg..",
        "......gggggggg..",
        ".....gggggggg...",
        "....gggggggg....",
        "....ggggggg.....",
        "....gggggg......",
        "....ggggg.......",
        "...ggg..........",
        "................",
        "................",
        "................",
    ], [
        "",
        "",
        "",
        "",
        "            3",
        "           3",
        "          3",
        "         3",
        "        3",
        "       3",
        "      3",
        "     3",
        "    3",
        "  3",
    ]), None),
    ("trophy", [
        "................",
        "...llllllllll...",
        ".l.llllllllll.l.",
        ".l.llllllllll.l.",
        "..llllllllllll..",
        "....llllllll....",
        ".....llllll.....",
        "......llll......",
        ".......ll.......",
        ".......ll.......",
        ".....llllll.....",
        "....nnnnnnnn....",
        "....nnnnnnnn....",
        "................",
        "................",
        "................",
    ], None),
]


def place(rows, left, top, width=16, height=16):
    """rows put on an empty width x height map with its top left corner at (left, top)."""
    out = ["." * width for _ in range(height)]
    for dy, row in enumerate(rows):
        line = out[top + dy]
        out[top + dy] = line[:left] + row + line[left + len(row):]
    return out


CLOCK_BADGE = [
    "..bbb..",
    ".bWKWb.",
    "bWWKWWb",
    "bWWKKWb",
    "bWWWWWb",
    ".bWWWb.",
    "..bbb..",
]

DOCUMENT_ROWS = [
    "................",
    "..wwwwwwwf......",
    "..wwwwwwwff.....",
    "..wwwwwwwfff....",
    "..wwwwwwwwww....",
    "..ww111111ww....",
    "..wwwwwwwwww....",
    "..ww111111ww....",
    "..wwwwwwwwww....",
    "..ww1111wwww....",
    "..wwwwwwwwww....",
    "..wwwwwwwwww....",
    "..wwwwwwwwww....",
    "..wwwwwwwwww....",
    "................",
    "................",
]


def glyphs():
    """The glyphs of the panel's side buttons: file name and picture."""
    search = next(rows for name, rows, legend in GROUP_IMAGES if name == "search")
    disk = next((rows, legend) for name, rows, legend in GROUP_IMAGES if name == "disk")
    menu = [
        "................",
        "................",
        "................",
        "..bbbbbbbbbbbb..",
        "..bbbbbbbbbbbb..",
        "................",
        "................",
        "..bbbbbbbbbbbb..",
        "..bbbbbbbbbbbb..",
        "................",
        "................",
        "..bbbbbbbbbbbb..",
        "..bbbbbbbbbbbb..",
        "................",
        "................",
        "................",
    ]
    panel = [
        "............",
        "............",
        "............",
        "....w.......",
        "....ww......",
        "....www.....",
        "....wwww....",
        "....wwww....",
        "....www.....",
        "....ww......",
        "....w.......",
        "............",
        "............",
        "............",
    ]
    strip = [
        "............",
        "............",
        "............",
        "............",
        "............",
        "..wwwwwwww..",
        "...wwwwww...",
        "....wwww....",
        ".....ww.....",
        "............",
        "............",
        "............",
        "............",
        "............",
    ]
    return [
        ("recentfiles.bmp", badged(DOCUMENT_ROWS, CLOCK_BADGE, 8, 8, {"f": RAMPS["a"]})),
        ("recentfolders.bmp", badged(folder_rows(), CLOCK_BADGE, 8, 8, folder(RAMPS["y"])[1])),
        ("menu.bmp", render(menu)),
        ("drives.bmp", render(*disk)),
        ("find.bmp", render(search)),
        ("panel.bmp", render(panel)),
        ("infostrip.bmp", render(strip)),
    ]


def badged(rows, badge, left, top, legend=None):
    """The picture of rows with a badge over it at (left, top), the badge outlined on its own."""
    below = render(rows, legend)
    above = render(place(badge, left, top))
    pixels = [[a if a is not None else b for a, b in zip(arow, brow)]
              for arow, brow in zip(above.pixels, below.pixels)]
    return Picture(16, 16, pixels)


# --- The launcher's windows -------------------------------------------------------------------------

# A 5 x 7 pixel font, only the letters of the product's name.
LETTERS = {
    "Q": [".###.", "#...#", "#...#", "#...#", "#.#.#", "#..#.", ".##.#"],
    "u": [".....", ".....", "#...#", "#...#", "#...#", "#..##", ".##.#"],
    "i": ["..#..", ".....", ".##..", "..#..", "..#..", "..#..", ".###."],
    "l": [".##..", "..#..", "..#..", "..#..", "..#..", "..#..", ".###."],
    "v": [".....", ".....", "#...#", "#...#", "#...#", ".#.#.", "..#.."],
    "a": [".....", ".....", ".###.", "....#", ".####", "#...#", ".####"],
    "n": [".....", ".....", "#.##.", "##..#", "#...#", "#...#", "#...#"],
    "e": [".....", ".....", ".###.", "#...#", "#####", "#....", ".###."],
}


def scaled(rows, factor):
    """Every pixel of the map factor x factor."""
    return ["".join(c * factor for c in row) for row in rows for _ in range(factor)]


def put(canvas, rows, left, top, char=None):
    """rows drawn onto canvas (a list of lists of characters) at (left, top); '.' leaves it as it was;
    char replaces every other character of rows."""
    for dy, row in enumerate(rows):
        for dx, c in enumerate(row):
            if c != ".":
                canvas[top + dy][left + dx] = char or c


def logo():
    """The about window's logo, 181 x 41: a yellow folder at twice its size and the product's name."""
    width, height = 181, 41
    canvas = [["."] * width for _ in range(height)]
    put(canvas, scaled(folder_rows(), 2), 8, 5)
    x = 50
    for letter in "Quillvane":
        put(canvas, scaled(LETTERS[letter], 2), x, 14, "b")
        x += 12
    rows = ["".join(row) for row in canvas]
    return render(rows, folder(RAMPS["y"])[1])


def drop_target():
    """The settings window's drag image, 32 x 32: a target of red and white rings."""
    rows = []
    for y in range(32):
        row = ""
        for x in range(32):
            d = ((x - 15.5) ** 2 + (y - 15.5) ** 2) ** 0.5
            row += "." if d > 14 else "r" if d > 10.5 else "w" if d > 7 else "r" if d > 3.5 else "W"
        rows.append(row)
    return render(rows)


def launcher_pictures():
    return [("logo.bmp", logo()), ("droptarget.bmp", drop_target())]


# --- The skins --------------------------------------------------------------------------------------

def gradient(stops, count):
    """count colours through the stops [(index, colour), ...]; two stops at neighbouring indexes make
    a hard edge."""
    out = []
    for i in range(count):
        for (i0, c0), (i1, c1) in zip(stops, stops[1:]):
            if i0 <= i <= i1:
                f = 0 if i1 == i0 else (i - i0) / (i1 - i0)
                out.append(tuple(int(a + (b - a) * f + 0.5) for a, b in zip(c0, c1)))
                break
    assert len(out) == count
    return out


def strip(width, height, stops, across):
    """A strip of the gradient: across the width (the side bar) or down the height (the headers)."""
    if across:
        row = gradient(stops, width)
        return Picture(width, height, [list(row) for _ in range(height)])
    return Picture(width, height, [[c] * width for c in gradient(stops, height)])


def bgr(rgb):
    """A colour as the class library writes it: 0x00BBGGRR."""
    r, g, b = rgb
    return "0x%08X" % (b << 16 | g << 8 | r)


def stops(text):
    """"index:RRGGBB ..." as [(index, (r, g, b)), ...]."""
    return [(int(i), rgb(c)) for i, c in (t.split(":") for t in text.split())]


COLOUR_FIELDS = ("bk", "outline", "dark", "onDark", "onLight", "border")

# name, title, colours (panel background, outline, dark outline, text on dark, text on light, border;
# RRGGBB), the header strip's stops down its 13 rows and the side bar's stops across its 25 columns.
SKINS = [(name, title, dict(zip(COLOUR_FIELDS, map(rgb, colours.split()))), stops(down), stops(across))
         for name, title, colours, down, across in [
    ("xpblue", "XP blue", "EEF3FC 5A7EDC 21429C FFFFFF 102060 1C4CB4",
     "0:A6C6F6 1:7EA8F0 11:3A6CD6 12:224EB4",
     "0:C8DAFA 1:A8C4F4 23:7498E2 24:4A72CE"),
    ("vistaBlack4", "black glass", "E8EAEE 505660 1A1C20 F0F0F0 202020 0C0D10",
     "0:80848C 1:5C6068 5:444850 6:1C1E22 11:2A2C32 12:060608",
     "0:0A0A0C 1:70747C 2:545860 11:3C4048 12:181A1E 23:26282E 24:060608"),
    ("silver", "silver", "F4F4F6 8E92A4 4E5264 FFFFFF 181820 6C7084",
     "0:E4E4EC 1:ACAEC2 11:7E8298 12:62667A",
     "0:FFFFFF 1:E8E8EE 23:BCBECC 24:8E92A4"),
    ("olive", "olive green", "F6F6EA 8CA05C 465822 FFFFFF 2C3410 5E722E",
     "0:D6E2B0 1:A8BA74 11:728840 12:5A6E2C",
     "0:EEF2D8 1:DCE4BC 23:B4C28A 24:8CA05C"),
]]

SKIN_KEYS = [("panelBkColor", "bk"), ("panelOutlineColor", "outline"), ("panelOutlineDarkColor", "dark"),
             ("fontColorOnDark", "onDark"), ("fontColorOnLight", "onLight"),
             ("panelOutlineBorderColor", "border")]


def skin_text(name, title, colours):
    lines = ["// Quillvane skin: %s. Colours are 0x00BBGGRR." % title,
             "imgH='%s_h.bmp';" % name,
             "imgV='%s_v.bmp';" % name]
    lines += ["%s='%s';" % (key, bgr(colours[field])) for key, field in SKIN_KEYS]
    return ("\r\n".join(lines) + "\r\n").encode("ascii")


# --- File formats -----------------------------------------------------------------------------------

def bmp24(pic):
    """A bottom-up 24-bit BMP; transparent pixels magenta."""
    stride = (pic.width * 3 + 3) & ~3
    data = bytearray()
    for y in reversed(range(pic.height)):
        row = bytearray()
        for x in range(pic.width):
            r, g, b = pic.at(x, y) or TRANSPARENT
            row += bytes((b, g, r))
        data += row + bytes(stride - len(row))
    info = struct.pack("<IiiHHIIiiII", 40, pic.width, pic.height, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    head = struct.pack("<2sIHHI", b"BM", 14 + len(info) + len(data), 0, 0, 14 + len(info))
    return head + info + bytes(data)


def ico32(pic):
    """An icon file of one image: 32 bits with alpha, and the AND mask (set where transparent)."""
    colour, mask = bytearray(), bytearray()
    mask_stride = (pic.width + 31) // 32 * 4
    for y in reversed(range(pic.height)):
        bits = bytearray(mask_stride)
        for x in range(pic.width):
            p = pic.at(x, y)
            if p is None:
                colour += bytes(4)
                bits[x // 8] |= 0x80 >> (x % 8)
            else:
                colour += bytes((p[2], p[1], p[0], 0xFF))
        mask += bits
    info = struct.pack("<IiiHHIIiiII", 40, pic.width, pic.height * 2, 1, 32, 0, len(colour) + len(mask),
                       0, 0, 0, 0)
    image = info + bytes(colour) + bytes(mask)
    head = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", pic.width % 256, pic.height % 256, 0, 0, 1, 32, len(image), 6 + 16)
    return head + entry + image


def png(width, height, rows):
    """An 8-bit RGB PNG of rows of (r, g, b)."""
    raw = b"".join(b"\0" + bytes(c for p in row for c in p) for row in rows)

    def chunk(kind, body):
        crc = zlib.crc32(kind + body) & 0xFFFFFFFF
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", crc)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


# --- Everything -------------------------------------------------------------------------------------

def group_pictures():
    return [(name, render(rows, legend)) for name, rows, legend in GROUP_IMAGES]


def files():
    """Every file this tool writes: path below the data folder and bytes."""
    out = {}
    for number, (name, pic) in enumerate(group_pictures()):
        out["images/img%d.bmp" % number] = bmp24(pic)
        out["images/img%d.ico" % number] = ico32(pic)
    for leaf, pic in glyphs() + launcher_pictures():
        out["glyphs/" + leaf] = bmp24(pic)
    for name, title, colours, h_stops, v_stops in SKINS:
        out["skin/%s.skn" % name] = skin_text(name, title, colours)
        out["skin/%s_h.bmp" % name] = bmp24(strip(64, 13, h_stops, across=False))
        out["skin/%s_v.bmp" % name] = bmp24(strip(25, 64, v_stops, across=True))
    return out


class Sheet:
    def __init__(self, width, height, background):
        self.width, self.height = width, height
        self.rows = [[background] * width for _ in range(height)]

    def fill(self, x, y, w, h, colour):
        for yy in range(max(0, y), min(self.height, y + h)):
            for xx in range(max(0, x), min(self.width, x + w)):
                self.rows[yy][xx] = colour

    def draw(self, pic, x, y, scale, stretch_to=None):
        """pic at (x, y), each pixel scale x scale; transparent pixels leave the sheet as it was. With
        stretch_to=(w, h) the picture is stretched to w x h pixels first (nearest pixel)."""
        w, h = stretch_to or (pic.width, pic.height)
        for py in range(h):
            for px in range(w):
                c = pic.at(px * pic.width // w, py * pic.height // h)
                if c is not None:
                    self.fill(x + px * scale, y + py * scale, scale, scale, c)


def contact_sheet():
    """Every picture at 4x: the group images on a light and a dark ground, the glyphs, and each skin as
    a small mock of the panel at 2x."""
    icons, glyph_list = group_pictures(), glyphs()
    cell, columns = 72, 8
    lines = (len(icons) + columns - 1) // columns
    half = columns * cell + 8
    mock_w, mock_h = 120, 120
    height = lines * cell + 8 + cell + 8 + mock_h * 2 + 16
    sheet = Sheet(half * 2, height, (0xC0, 0xC0, 0xC0))
    for side, ground in enumerate(((0xF4, 0xF4, 0xF4), (0x2C, 0x30, 0x38))):
        sheet.fill(side * half, 0, half, lines * cell + 8 + cell + 8, ground)
        for i, (_, pic) in enumerate(icons):
            sheet.draw(pic, side * half + 8 + (i % columns) * cell, 8 + (i // columns) * cell, 4)
        for i, (_, pic) in enumerate(glyph_list):
            x, y = side * half + 8 + i * cell, 8 + lines * cell + 8
            sheet.draw(pic, x + (16 - pic.width) * 2, y + (16 - pic.height) * 2, 4)
    top = lines * cell + 8 + cell + 16
    for i, (name, title, colours, h_stops, v_stops) in enumerate(SKINS):
        x0, s = 8 + i * (mock_w * 2 + 24), 2
        c = colours
        sheet.fill(x0, top, mock_w * s, mock_h * s, c["border"])
        sheet.fill(x0 + 2 * s, top + 2 * s, (mock_w - 4) * s, (mock_h - 4) * s, c["bk"])
        side = strip(25, 64, v_stops, across=True)
        sheet.draw(side, x0 + 2 * s, top + 2 * s, s, stretch_to=(25, mock_h - 4))
        for n, (_, pic) in enumerate(glyph_list[:5]):
            sheet.draw(pic, x0 + (2 + 1 + (23 - pic.width) // 2) * s, top + (6 + n * 20) * s, s)
        head = strip(64, 13, h_stops, across=False)
        hx = x0 + (2 + 25 + 2) * s
        hw = mock_w - 2 - 25 - 2 - 2
        sheet.draw(head, hx, top + 4 * s, s, stretch_to=(hw, 13))
        sheet.fill(hx + 4 * s, top + 8 * s, 40 * s, 5 * s, c["onDark"])
        sheet.fill(hx, top + 4 * s + 13 * s, hw * s, 60 * s, (0xFF, 0xFF, 0xFF))
        for row in range(5):
            sheet.fill(hx + 4 * s, top + (22 + row * 11) * s, (50 - row * 6) * s, 4 * s, c["onLight"])
        sheet.fill(hx, top + 82 * s, hw * s, 12 * s, c["dark"])
        sheet.fill(hx + 4 * s, top + 86 * s, 30 * s, 4 * s, c["onDark"])
        sheet.fill(hx, top + 96 * s, hw * s, 18 * s, c["outline"])
        sheet.fill(hx + 1 * s, top + 97 * s, (hw - 2) * s, 16 * s, c["bk"])
        for n in range(4):
            sheet.draw(icons[n * 7][1], hx + (3 + n * 20) * s, top + 97 * s, s)
    return png(sheet.width, sheet.height, sheet.rows)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--out", default=DATA, help="the data folder to write into")
    parser.add_argument("--sheet", help="also write a contact sheet of everything (PNG)")
    args = parser.parse_args()
    for path, data in sorted(files().items()):
        target = os.path.join(args.out, path)
        os.makedirs(os.path.dirname(target), exist_ok=True)
        with open(target, "wb") as f:
            f.write(data)
    if args.sheet:
        os.makedirs(os.path.dirname(os.path.abspath(args.sheet)), exist_ok=True)
        with open(args.sheet, "wb") as f:
            f.write(contact_sheet())
    return 0


if __name__ == "__main__":
    sys.exit(main())
