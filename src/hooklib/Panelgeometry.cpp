/*
 * Rectangles and widths for the panel, its information strip and its bars are computed here from
 * plain numbers. Apart from the sizer, which remembers the press that started a drag, the
 * functions keep nothing between calls. Sums run in 64 bits and pass through Clamped when they
 * become coordinates again. For docking, PlacePanelBesideDialog picks the side and may shift or
 * narrow the dialog, and InfoStripRectBeside then takes that placement to lay the strip under both
 * windows.
 */
#include "hooklib/Panelgeometry.h"

#include "hooklib/Foldvalues.h"

#include <algorithm>
#include <limits>

namespace {

// Sums of coordinates are made in 64 bits and kept within what a coordinate holds.
int32_t Clamped(int64_t value)
{
    return int32_t(
        std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// The right and bottom edges come from the unclamped left and top, so each edge is limited on its
// own and a clamped left does not shift the right one.
vWindowRect RectAt(int64_t left, int64_t top, int64_t width, int64_t height)
{
    return {Clamped(left), Clamped(top), Clamped(left + width), Clamped(top + height)};
}

int64_t Width(const vWindowRect& r)
{
    return int64_t(r.right) - r.left;
}

int64_t Height(const vWindowRect& r)
{
    return int64_t(r.bottom) - r.top;
}

} // namespace

int32_t GetPanelWidth(const PanelMeasures& panel)
{
    if (panel.open)
        return panel.openWidth;
    return Clamped(int64_t(panel.sideBarWidth) + panel.leftEdgeWidth + panel.rightEdgeWidth + 1);
}

vWindowRect PanelRectForDialog(const vWindowRect& dialog, int32_t panelWidth)
{
    return RectAt(dialog.right, dialog.top, panelWidth, Height(dialog));
}

vWindowRect InfoStripRectForDialog(const vWindowRect& dialog, int32_t panelWidth, int32_t stripHeight)
{
    return RectAt(dialog.left, dialog.bottom, Width(dialog) + panelWidth, stripHeight);
}

// Undoes InfoStripRectForDialog for a panel at the right: a dialog from 100 to 500 with a panel of
// 30 gives a strip from 100 to 530, and that strip gives back a dialog 430 - 30 = 400 wide
// starting at 100.
vWindowRect DialogRectOnInfoStrip(const vWindowRect& strip, int32_t dialogHeight, int32_t panelWidth,
                                  bool panelOnLeft)
{
    const int64_t left = panelOnLeft ? int64_t(strip.left) + panelWidth : strip.left;
    return RectAt(left, int64_t(strip.top) - dialogHeight, Width(strip) - panelWidth, dialogHeight);
}

void vPanelSizer::Press(int32_t screenX, int32_t screenY, int32_t panelWidth, int32_t panelHeight,
                        int32_t dialogWidth, int32_t largestPanelWidth)
{
    largestPanelWidth_ = largestPanelWidth;
    sizing_ = true;
    startX_ = screenX;
    startY_ = screenY;
    startPanelWidth_ = panelWidth;
    startPanelHeight_ = panelHeight;
    startDialogWidth_ = dialogWidth;
}

void vPanelSizer::Release()
{
    sizing_ = false;
}

// Each step is measured from the press, not from the previous move, so rounding and limits do not
// add up and the width follows the cursor back after it overshoots. Pressed at X 500 with an open
// width of 210, a cursor at 450 gives 160, and one at 350 gives 60, raised to 90.
vPanelSizer::Step vPanelSizer::Move(int32_t screenX, bool panelOpen) const
{
    if (!sizing_)
        return {};
    const int64_t way = int64_t(screenX) - startX_;
    if (panelOpen) {
        // std::clamp needs its lower bound not above its upper one, so a largest width below the
        // minimum is raised to it first.
        const int64_t largest = std::max<int64_t>(largestPanelWidth_, panelMinOpenWidth);
        return {Step::panelWidth,
                Clamped(std::clamp<int64_t>(startPanelWidth_ + way, panelMinOpenWidth, largest))};
    }
    return {Step::dialogWidth, Clamped(startDialogWidth_ + way)};
}

int32_t LargestOpenPanelWidth(const vWindowRect& workArea, int32_t dialogWidth, int32_t smallestDialogWidth,
                              bool dialogSizable)
{
    // The smallest width is held between 0 and the dialog's present width, so a dialog already
    // narrower than its stated minimum counts with the width it has. On a work area 1920 wide, a
    // dialog of 800 that may shrink to 500 leaves 1420 for the panel, a fixed one 1120.
    const int64_t narrowest =
        dialogSizable ? std::clamp<int64_t>(smallestDialogWidth, 0, std::max(dialogWidth, 0)) : dialogWidth;
    return Clamped(std::max<int64_t>(Width(workArea) - narrowest, panelMinOpenWidth));
}

PanelRegion GetPanelRegion(bool panelOpen, int32_t sideStripWidth, int32_t formHeight,
                           const vWindowRect& groupBar, const vWindowRect& categoryStrip)
{
    PanelRegion region;
    if (panelOpen)
        return region;
    region.wholeWindow = false;
    region.parts[0] = {0, 0, sideStripWidth, formHeight};
    region.parts[1] = groupBar;
    region.parts[2] = categoryStrip;
    return region;
}

// With 20 rows of 18, a side bar of 400, a menu button of 23 and the group bar at 50, the room is
// 259 and the 362 wanted do not fit. With no strip showing, 259 % 18 = 7, so the height is 254: 14
// rows and 2 more. The strip states come from the input, so the down strip turned on here takes
// its share at the next call: 248 % 18 = 14 and the height becomes 247, which is 13 rows, the
// strip's 11 and 2.
SideBarLayout LayoutSideBar(const SideBarInput& in)
{
    SideBarLayout out;
    const int64_t rows = int64_t(in.rowCount) * in.rowHeight;
    int64_t height = rows + 2;
    const int64_t room = int64_t(in.sideBarHeight) - 60 - in.menuButtonHeight - 8 - in.groupBarTop;
    if (height > room && in.rowHeight > 0) {
        const int64_t usable =
            room - (in.topRow != 0 ? in.upStripHeight : 0) - (in.downStripVisible ? in.downStripHeight : 0);
        // Whole rows: what the strips leave, less the part of a row that would not fit.
        height = room - usable % in.rowHeight + 2;
    }
    height = std::max<int64_t>(height, 0);
    out.groupBarHeight = Clamped(height);
    // Compared with the final height rather than the room, because cutting to whole rows can still
    // leave space for all of them: 14 rows of 18 in a room of 253 get a height of 254 and need no
    // strips.
    if (rows >= height) {
        out.upStripVisible = in.topRow != 0;
        out.downStripVisible = true;
    } else {
        out.setTopRow = true;
        // Rows are lower than the bar in this branch, so the quotient is at least rowCount and the
        // result is 0: a list that was scrolled returns to its first row.
        out.topRow =
            in.rowHeight > 0 ? Clamped(std::max<int64_t>(0, in.rowCount - height / in.rowHeight)) : 0;
    }
    out.menuButtonTop = Clamped(int64_t(in.groupBarTop) + height + 2);
    return out;
}

GroupBarWidths ShownGroupBarWidths(bool panelOpen, bool settingsPageActive, int32_t groupBarWidth,
                                   int32_t categoryStripWidth, bool panelOnLeft)
{
    // The settings page counts only for an open panel and the side only for a closed one.
    if (panelOpen ? !settingsPageActive : panelOnLeft)
        return {groupBarNarrowWidth, groupBarNarrowWidth};
    return {groupBarWidth, categoryStripWidth};
}

bool GroupCaptionBold(int32_t placeCount)
{
    return placeCount >= 2;
}

int32_t GroupCaptionWidth(int32_t textWidth, int32_t imageIndex)
{
    return Clamped(int64_t(textWidth) + (imageIndex >= 0 ? 16 : 0) + 6);
}

// Only the direct children of the root are measured, not the places inside them. Empty list items
// are skipped, and a root without groups gives the narrow width.
int32_t MeasureGroupBarWidth(vFoldPlace& root, const CaptionMeasure& textWidth)
{
    int32_t widest = groupBarNarrowWidth;
    for (auto* n = root.subPlaces.Head; n; n = n->Next) {
        vFoldPlace* group = n->Item;
        if (!group)
            continue;
        const int32_t text = textWidth(group->caption, GroupCaptionBold(group->subPlaces.Count));
        widest = std::max(widest, GroupCaptionWidth(text, group->imageIndex));
    }
    return widest;
}

// With left 10, right width 60, gap 4, margin 6 and stretchMin 50, a bar of 200 has a room of 184:
// the stretching control gets 120 and the right one starts at 134. A bar of 100 has a room of 84,
// which would leave only 20 to stretch, so both get 40 and the right one spans 54 to 94.
BarRow LayoutBarRow(const BarRowInput& input)
{
    const int64_t bar = std::max<int64_t>(0, input.barWidth);
    const int64_t left = std::clamp<int64_t>(input.left, 0, bar);
    // The room from the stretching control's left edge to the right margin.
    const int64_t room = std::max<int64_t>(0, bar - std::max<int64_t>(0, input.margin) - left);
    BarRow row;
    if (input.rightWidth <= 0) {
        row.stretch = {Clamped(left), Clamped(room)};
        row.right = {Clamped(left + room), 0};
        return row;
    }
    // Holding the gap within the room keeps room - gap from going below 0, which the halving
    // further down relies on.
    const int64_t gap = std::clamp<int64_t>(input.gap, 0, room);
    const int64_t wanted = input.rightWidth;
    int64_t right = wanted;
    if (room - gap - wanted < std::max<int64_t>(0, input.stretchMin))
        right = std::min<int64_t>(wanted, (room - gap) / 2);
    right = std::max<int64_t>(0, right);
    const int64_t stretch = std::max<int64_t>(0, room - gap - right);
    row.stretch = {Clamped(left), Clamped(stretch)};
    row.right = {Clamped(left + stretch + gap), Clamped(right)};
    return row;
}

BarRow LayoutButtonPair(int32_t barWidth, int32_t margin, int32_t gap)
{
    const int64_t bar = std::max<int64_t>(0, barWidth);
    // A margin of at most half the bar keeps the inner width from going negative. An odd remainder
    // stays unused at the right: a bar of 101 with margin 5 and gap 4 gives two buttons of 43, the
    // second ending at 95 instead of 96.
    const int64_t side = std::clamp<int64_t>(margin, 0, bar / 2);
    const int64_t inner = bar - 2 * side;
    const int64_t between = std::clamp<int64_t>(gap, 0, inner);
    const int64_t each = (inner - between) / 2;
    BarRow row;
    row.stretch = {Clamped(side), Clamped(each)};
    row.right = {Clamped(side + each + between), Clamped(each)};
    return row;
}

AnsiString EllipsizedToWidth(const AnsiString& text, int32_t width, const TextMeasure& measure)
{
    if (measure(text) <= width)
        return text;
    const std::string& whole = text.str();
    const auto shortened = [&whole](size_t length) {
        return AnsiString((whole.substr(0, length) + "...").c_str());
    };
    // The longest start that fits, found by halving: a start's width grows with its length.
    size_t fits = 0, tooLong = whole.size();
    if (measure(shortened(0)) > width)
        return AnsiString();
    // Throughout the loop the start of length fits is known to fit and the one of length tooLong
    // is not. The check of the bare dots proves the first for length 0; the second holds at the
    // outset because the whole text was too wide even without dots.
    while (tooLong - fits > 1) {
        const size_t middle = fits + (tooLong - fits) / 2;
        if (measure(shortened(middle)) <= width)
            fits = middle;
        else
            tooLong = middle;
    }
    return shortened(fits);
}

// The tests run from the least disturbance to the greatest, and the first that succeeds decides.
// In a work area from 0 to 1000 with a panel of 210, a dialog from 100 to 800 has room on neither
// side, but 910 fits in total. Moving left costs 10 and moving right 110, so the dialog goes to 90
// to 790 and the panel ends at 1000.
PanelPlacement PlacePanelBesideDialog(const vWindowRect& dialog, int32_t windowWidth,
                                      const vWindowRect& workArea, bool dialogSizable, bool dialogMovable,
                                      int32_t smallestWidth)
{
    const int64_t width = std::max<int32_t>(0, windowWidth);
    const int64_t dialogWidth = Width(dialog);
    PanelPlacement out;
    out.dialog = dialog;
    const auto right = [&](const vWindowRect& d) {
        out.dialog = d;
        out.panel = RectAt(d.right, d.top, width, Height(d));
        out.panelOnLeft = false;
        return out;
    };
    const auto left = [&](const vWindowRect& d) {
        out.dialog = d;
        out.panel = RectAt(int64_t(d.left) - width, d.top, width, Height(d));
        out.panelOnLeft = true;
        return out;
    };
    if (int64_t(dialog.right) + width <= workArea.right)
        return right(dialog);
    if (int64_t(dialog.left) - width >= workArea.left)
        return left(dialog);
    // This has to come before both remaining cases, since narrowing also moves the dialog to the
    // work area's left edge.
    if (!dialogMovable)
        return right(dialog);
    if (dialogWidth + width <= Width(workArea)) {
        // The way left that leaves room at the right edge, the way right that leaves it at the left.
        const int64_t leftWay = int64_t(dialog.right) + width - workArea.right;
        const int64_t rightWay = int64_t(workArea.left) + width - dialog.left;
        if (leftWay <= rightWay)
            return right(RectAt(int64_t(dialog.left) - leftWay, dialog.top, dialogWidth, Height(dialog)));
        return left(RectAt(int64_t(dialog.left) + rightWay, dialog.top, dialogWidth, Height(dialog)));
    }
    // Reached only when dialog and panel together are wider than the work area, so the new width
    // is always less than the present one.
    const int64_t narrowed = Width(workArea) - width;
    if (!dialogSizable || narrowed < std::max<int64_t>(smallestWidth, 0))
        return right(dialog);
    return right(RectAt(workArea.left, dialog.top, std::max<int64_t>(0, narrowed), Height(dialog)));
}

vWindowRect DialogAboveInfoStrip(const vWindowRect& dialog, int32_t stripHeight, const vWindowRect& workArea,
                                 bool dialogSizable, int32_t smallestHeight)
{
    const int64_t strip = std::max<int32_t>(0, stripHeight);
    const int64_t over = int64_t(dialog.bottom) + strip - workArea.bottom;
    if (strip == 0 || over <= 0)
        return dialog;
    // With a work area down to 1000 and a strip of 66, a dialog from 100 to 980 is 46 too low and
    // moves to 54, ending at 934. One from 20 to 980 can only rise to 0; if sizable it is cut from
    // 960 to 934, otherwise the strip still reaches past the bottom.
    const int64_t top = std::max<int64_t>(int64_t(dialog.top) - over, workArea.top);
    int64_t height = Height(dialog);
    if (dialogSizable) {
        const int64_t room = int64_t(workArea.bottom) - strip - top;
        // Limiting the smallest height to the present one means the dialog is never made taller
        // here.
        const int64_t smallest = std::clamp<int64_t>(smallestHeight, 0, height);
        height = std::min<int64_t>(height, std::max<int64_t>(room, smallest));
    }
    return RectAt(dialog.left, top, Width(dialog), height);
}

vWindowRect InfoStripRectBeside(const PanelPlacement& placement, int32_t panelWidth, int32_t stripHeight)
{
    const vWindowRect& dialog = placement.dialog;
    if (!placement.panelOnLeft)
        return InfoStripRectForDialog(dialog, panelWidth, stripHeight);
    // With the panel on the left the strip begins at the panel window's own left edge, and
    // panelWidth plays no part.
    const int64_t left = std::min<int64_t>(placement.panel.left, dialog.left);
    return RectAt(left, dialog.bottom, int64_t(dialog.right) - left, stripHeight);
}
