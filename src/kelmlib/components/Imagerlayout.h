// Where the image box puts its picture, without the system: the place of a positioned picture, the
// bands that fill the room around it, and how many copies of a tiled picture cover the box.
#pragma once

#include <cstdint>
#include <vector>

// How the image box places its picture.
enum TImagerShowMode : uint8_t { tismTile, tismManualPos, tismStretch, tismNone };
// How the room around a positioned picture is filled: with the picture's left and right edge colours
// over full-height bands, with its top and bottom edge colours over full-width bands, or with the
// background colour only.
enum TImagerBreakLineType : uint8_t { ibltVert, ibltHorz, ibltNone };

// A rectangle: left and top inclusive, right and bottom exclusive.
struct vImagerRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;

    friend bool operator==(const vImagerRect&, const vImagerRect&) = default;
};

struct vImagerPoint {
    int32_t x = 0;
    int32_t y = 0;

    friend bool operator==(const vImagerPoint&, const vImagerPoint&) = default;
};

// The top left corner of a picture of picWidth by picHeight whose centre sits at the fractions xPos
// and yPos of a box of width by height, moved right and down by shift: width * xPos - picWidth / 2
// (the half by integer division), truncated toward zero, + shift; likewise down. Results beyond 32
// bits are held to the range, a position that is no number counts as 0.
vImagerPoint ImagerManualPos(int32_t width, int32_t height, float xPos, float yPos, int32_t picWidth,
                             int32_t picHeight, int32_t shift = 0);

// The rectangle the picture takes with its corner at `at`: with vertStretch from the top to the
// bottom of the box, else with horzStretch from its left to its right, else the picture's own size.
// Sums beyond 32 bits are held to the range.
vImagerRect ImagerPictureRect(bool vertStretch, bool horzStretch, vImagerPoint at, int32_t picWidth,
                              int32_t picHeight, int32_t width, int32_t height);

// How far a button's picture moves right and down: 2 while it is pressed, or while it is down and
// shows no external image; 0 for a box that is no button.
int32_t ImagerButtonShift(bool isButton, bool pressed, bool down, bool externalImage);

// One band of the room around a positioned picture, in the background colour or in the colour of
// the source picture's pixel (sourceX, sourceY).
struct vImagerBand {
    vImagerRect rect;
    bool fromSource = false;
    int32_t sourceX = 0;
    int32_t sourceY = 0;

    friend bool operator==(const vImagerBand&, const vImagerBand&) = default;
};

// The bands that fill the room around the picture rectangle `picture` (placed with its corner's
// top at y before any stretching) in a box of width by height, in the order left, right, above,
// below; none when there is no background colour. The source picture is picWidth by picHeight; an
// empty source has no edge pixels, and its bands take the background colour.
//   ibltNone: left (0, t, l, b) when l > 0, right (r, t, W, b) when W > r, above (0, 0, W, t) when
//             y > 0, below (0, b, W, H) when H > b, all in the background colour;
//   ibltHorz: as ibltNone, above in the pixel (w/2, 0), below in the pixel (w/2, h - 1);
//   ibltVert: left (0, 0, l, H) in the pixel (0, h/2) when l > 0, right (r, 0, W, H) in the pixel
//             (w - 1, h/2) when W > r, above (l, 0, r, t) when t > 0 and below (l, b, r, H) when
//             H > b in the background colour.
std::vector<vImagerBand> ImagerEdgeBands(TImagerBreakLineType type, bool hasBkColor,
                                         const vImagerRect& picture, int32_t y, int32_t width, int32_t height,
                                         int32_t picWidth, int32_t picHeight);

// How many copies of a tile of the given length a line of `extent` takes: one at each multiple of
// the tile from 0 to extent / tile (both included); none for a tile without length.
int64_t ImagerTileCount(int32_t extent, int32_t tile);
