/*
 * Converts between pixels and stored thousandths of the screen and builds a dialog's rectangle
 * from them. PlaceDialogPerMille turns the set into pixels, lets FitAxis fit each axis on its own
 * in 64 bits, and narrows the edges with Clamped. No state is kept between calls.
 */
#include "hooklib/Placement.h"

#include "hooklib/Foldsettings.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

int32_t Clamped(double value)
{
    // Both tests are negated so that a NaN fails the first and becomes the minimum; the cast then
    // gets only values that fit.
    if (!(value > double(std::numeric_limits<int32_t>::min())))
        return std::numeric_limits<int32_t>::min();
    if (!(value < double(std::numeric_limits<int32_t>::max())))
        return std::numeric_limits<int32_t>::max();
    return int32_t(value);
}

// One axis: the size (shrunk to the room when it may be sized) and the start, kept within the room.
void FitAxis(int64_t room, bool sizable, int64_t& size, int64_t& start)
{
    // A negative room would give std::clamp an upper bound below its lower one, which is
    // undefined.
    room = std::max<int64_t>(room, 0);
    if (sizable)
        size = std::clamp<int64_t>(size, 0, room);
    // Needs the size already shrunk: with room 800, size 1000 and start 100 become 800 and 0. The
    // outer max comes last, so an unsizable dialog wider than the room starts at 0 and sticks out
    // at the far end.
    start = std::max<int64_t>(std::min(start, room - size), 0);
}

} // namespace

vPerMilleRect PlacementSetOf(const vFoldApplication& a, bool folderBrowser)
{
    if (folderBrowser)
        return {a.wScreenPercFoldSizeFS, a.hScreenPercFoldSizeFS, a.xPosPercFS, a.yPosPercFS};
    return {a.wScreenPercFoldSize, a.hScreenPercFoldSize, a.xPosPerc, a.yPosPerc};
}

int32_t PerMilleOfScreen(int32_t pixels, int32_t screen)
{
    if (screen <= 0)
        return 0;
    // Truncation loses under one thousandth: 100 pixels of 1366 give 73, which PixelsOfPerMille
    // turns back into 100.
    return Clamped(std::trunc(pixels * 100.0 / screen * 10.0));
}

int32_t PixelsOfPerMille(int32_t perMille, int32_t screen)
{
    return Clamped(std::trunc(double(screen) * perMille / 1000.0 + 0.5));
}

vWindowRect PlaceDialogPerMille(const PlacementRequest& r)
{
    int64_t width = r.sizable ? PixelsOfPerMille(r.set.w, r.screenWidth) : r.currentWidth;
    int64_t height = r.sizable ? PixelsOfPerMille(r.set.h, r.screenHeight) : r.currentHeight;
    int64_t left = PixelsOfPerMille(r.set.x, r.screenWidth);
    int64_t top = PixelsOfPerMille(r.set.y, r.screenHeight);
    FitAxis(int64_t(r.screenWidth) - std::max(r.panelWidth, 0), r.sizable, width, left);
    FitAxis(int64_t(r.screenHeight) - std::max(r.stripHeight, 0), r.sizable, height, top);
    return {Clamped(double(left)), Clamped(double(top)), Clamped(double(left + width)),
            Clamped(double(top + height))};
}
