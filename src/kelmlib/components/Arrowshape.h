// The geometry and the small arithmetic of the arrow control, without the system: the outline of an
// arrow between two points, its bounding box, the centre image's rectangle, the handles under the
// pointer, the colour ramps of the handles' fades and the activity bar.
//
// Coordinates are the control's own unless said otherwise. Everything the control draws is shifted
// by arrowShift pixels right and down from the points it keeps, so the window is the bounding box
// plus that margin.
#pragma once

#include <array>
#include <cstdint>

struct vArrowPt {
    int32_t x = 0;
    int32_t y = 0;
    friend bool operator==(const vArrowPt&, const vArrowPt&) = default;
};

// Left and top inclusive, right and bottom exclusive.
struct vArrowRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    bool Contains(int32_t x, int32_t y) const { return left <= x && x < right && top <= y && y < bottom; }
    friend bool operator==(const vArrowRect&, const vArrowRect&) = default;
};

constexpr int arrowPointCount = 17;
using vArrowOutline = std::array<vArrowPt, arrowPointCount>;

// What drawing adds to the kept points, and the half-size of the square end-point handles.
constexpr int32_t arrowShift = 3;
constexpr int32_t arrowHandleHalfSize = 4;

// The outline of an arrow of the length along the x axis from 0: a shaft of half-width lineWidth with
// two forward-pointing barbs of half-width arrowWidth on each side, one near the tail (x 6) and one
// near the head (x length - 15); the last point closes it.
vArrowOutline CreateArrow(int32_t length, int32_t arrowWidth, int32_t lineWidth);
// The same outline one pixel wider on each side: the arrow as drawn.
vArrowOutline WidenArrow(const vArrowOutline& outline);
// The shaft's half-width: the given one, or for 0 (and below) a quarter of arrowWidth, at least 1.
int32_t ShaftHalfWidth(int32_t arrowWidth, int32_t arrowLineWidth);

// The point turned by the direction (c, s) = (cos, sin), each coordinate rounded half up and cut
// toward zero, then moved by (dx, dy).
vArrowPt RotatePoint(vArrowPt p, double c, double s, int32_t dx, int32_t dy);

// An arrow placed between two points: the outlines, the points and the centre rectangle relative to
// the bounding box's top-left corner, and the box itself in the coordinates the points were given in.
struct vArrowPlacement {
    vArrowOutline outline{};
    vArrowOutline wide{};
    vArrowPt start;
    vArrowPt end;
    vArrowRect box; // right and bottom are the largest coordinates reached
    int32_t Width() const { return box.right - box.left + arrowShift; }
    int32_t Height() const { return box.bottom - box.top + arrowShift; }
};

// The size of the centre image, or none (0 by 0 with present false).
struct vArrowCenter {
    bool present = false;
    int32_t width = 0;
    int32_t height = 0;
};

// Places the arrow from start to end: false (and nothing written) when the points are equal. The box
// holds the wider outline, both handle squares and the centre rectangle (without the drawing shift).
bool PlaceArrowShape(vArrowPt start, vArrowPt end, int32_t arrowWidth, int32_t arrowLineWidth,
                     vArrowCenter center, vArrowPlacement& placed);

// The centre image's rectangle as drawn (the shift included): the image's size, centred on
// ((start x + end x + 2 half-size - 1) / 2, likewise y), halves cut toward zero.
vArrowRect CenterRect(vArrowPt start, vArrowPt end, int32_t width, int32_t height);
// A handle's square as drawn.
vArrowRect HandleRect(vArrowPt point);
// The handle under the drawn point: 0 start (looked at first), 1 end, -1 none.
int HandleAt(vArrowPt start, vArrowPt end, int32_t x, int32_t y);

// The parts a press can land on.
enum vArrowPart : int { apStartHandle = 0, apCenter = 1, apEndHandle = 2, apBody = 3 };

// 16 colours 0x00BBGGRR: the first given, each next one with each of red, green and blue lowered by
// 12 while the result stays above 0 (a component that would reach 0 or less keeps its value).
constexpr int arrowRampSteps = 16;
using vArrowRamp = std::array<uint32_t, arrowRampSteps>;
vArrowRamp MakeColorRamp(uint32_t rgb);

// The fades of the two handles: the step of each into its ramp (15 darkest, 0 the colour itself).
struct vArrowFades {
    std::array<int, 2> steps{0, 0};
    bool animated = false;

    // The chosen handles to step 15; animated set when asked.
    void Prepare(bool start, bool end, bool animate);
    // Each step above 0 down by one; animated cleared once both are 0.
    void Advance();
};

// The activity bar inside the centre rectangle (as drawn): a vertical line at x, passive (dark) from
// top to the level and active (lit) from below the level to bottom; the mark is the two pixels the
// latch adds.
struct vActivityBar {
    int32_t x = 0;
    int32_t top = 0;
    int32_t bottom = 0;
    int32_t level = 0;
    bool passive = false; // draw top .. level
    bool active = false;  // draw level + 1 .. bottom
    int32_t markTop = 0;  // the latch's mark, markTop .. markTop + 1
};
// The bar for the level; a level above 1 draws as 1 and one below 0 as 0.
vActivityBar ActivityBarOf(vArrowRect center, int32_t penWidth, float level);
// One animation step of the activity level: down by 0.2, never below 0.
float DecayActivity(float level);
