// Where the panel and its information strip stand beside their dialog, and how the panel lays out
// its side bar and group bar: the arithmetic of docking, of the width sizer, of the strip that
// carries the dialog when it is dragged, of the closed panel's window region and of the side bar.
// Pure functions over numbers; the panel's window code reads its controls, calls these and applies
// what they answer.
#pragma once

#include "hooklib/Windowtree.h"

#include "classlib/core/AnsiString.h"

#include <cstdint>
#include <functional>

class vFoldPlace;

// The panel form as designed.
constexpr int32_t panelStartOpenWidth = 210; // every new panel opens this wide
constexpr int32_t panelMinOpenWidth = 90;    // the sizer makes the open panel no narrower
constexpr int32_t panelSideBarWidth = 25;    // pnlMain
constexpr int32_t panelEdgeWidth = 2;        // imgL and imgR, on both sides of the side bar
constexpr int32_t groupBarRowHeight = 18;    // rows of sg1
constexpr int32_t groupBarNarrowWidth = 34;  // the group bar and category strip over an open side bar
constexpr int32_t categoryStripWideWidth = 71;
constexpr int32_t infoStripDesignHeight = 66; // the information strip's client height as designed

// What the panel's width depends on: open, the width the user gave the open panel; closed, the side
// bar between its two edges.
struct PanelMeasures {
    bool open = false;
    int32_t openWidth = panelStartOpenWidth;
    int32_t sideBarWidth = panelSideBarWidth;
    int32_t leftEdgeWidth = panelEdgeWidth;
    int32_t rightEdgeWidth = panelEdgeWidth;
};

// Open: openWidth. Closed: side bar + both edges + 1 (30 with the designed sizes).
int32_t GetPanelWidth(const PanelMeasures& panel);

// The panel docked to the dialog's window rectangle: its left edge on the dialog's right edge, the
// dialog's top and height.
vWindowRect PanelRectForDialog(const vWindowRect& dialog, int32_t panelWidth);
// The information strip under the dialog, spanning the dialog and the panel, at its own height.
vWindowRect InfoStripRectForDialog(const vWindowRect& dialog, int32_t panelWidth, int32_t stripHeight);
// The dialog after the user dragged its information strip: standing on the strip (its bottom on the
// strip's top) with its own height, as wide as the strip less the panel.
// With the panel left of the dialog, the dialog is the strip's right part.
vWindowRect DialogRectOnInfoStrip(const vWindowRect& strip, int32_t dialogHeight, int32_t panelWidth,
                                  bool panelOnLeft = false);

// The width sizer at the panel's right edge. Sizing lasts from a press on the sizer to its release,
// wherever on the screen the press was (a screen point may be negative on a monitor left of or above
// the primary one).
class vPanelSizer {
public:
    // What a move of the cursor while sizing changes.
    struct Step {
        enum What : uint8_t {
            nothing,     // not sizing
            panelWidth,  // the open panel takes width (and stays startPanelHeight high)
            dialogWidth, // the closed panel widens or narrows its dialog to width
        };
        What what = nothing;
        int32_t width = 0;
    };

    // A press at the screen point, with the panel body's size and the dialog's width at that moment;
    // largestPanelWidth: the widest the open panel may be made (the room its dialog can give).
    void Press(int32_t screenX, int32_t screenY, int32_t panelWidth, int32_t panelHeight, int32_t dialogWidth,
               int32_t largestPanelWidth = INT32_MAX);
    void Release();
    bool Sizing() const { return sizing_; }
    // The cursor at screen X: open, the panel's new width (start + the cursor's way, at least
    // panelMinOpenWidth, at most the largest width given at the press unless that is below the
    // least); closed, the dialog's new width (its width at the press + the way).
    Step Move(int32_t screenX, bool panelOpen) const;

    int32_t StartX() const { return startX_; }
    int32_t StartY() const { return startY_; }
    int32_t StartPanelHeight() const { return startPanelHeight_; }

private:
    bool sizing_ = false;
    int32_t startX_ = 0;
    int32_t startY_ = 0;
    int32_t startPanelWidth_ = 0;
    int32_t startPanelHeight_ = 0;
    int32_t startDialogWidth_ = 0;
    int32_t largestPanelWidth_ = INT32_MAX;
};

// The widest the open panel can be beside its dialog on the work area: the work area's width less
// the narrowest the dialog can be made (smallestDialogWidth for a dialog the user may size, its own
// width for one that cannot be sized); never below panelMinOpenWidth.
int32_t LargestOpenPanelWidth(const vWindowRect& workArea, int32_t dialogWidth, int32_t smallestDialogWidth,
                              bool dialogSizable);

// The window region of the panel: the whole window when it is open; closed, only the side strip
// (the side bar with its edges, the form's height), the group bar frame and the category strip, so
// that clicks elsewhere reach the window below.
struct PanelRegion {
    bool wholeWindow = true;
    vWindowRect parts[3];
};
PanelRegion GetPanelRegion(bool panelOpen, int32_t sideStripWidth, int32_t formHeight,
                           const vWindowRect& groupBar, const vWindowRect& categoryStrip);

// The side bar's layout: the group bar (pnlCHold) below the category strip, as many whole rows of
// groups as there is room for, its scroll strips, and the menu button below it.
struct SideBarInput {
    int32_t rowCount = 0;                  // rows of sg1
    int32_t rowHeight = groupBarRowHeight; // of sg1
    int32_t topRow = 0;                    // sg1's first visible row
    int32_t sideBarHeight = 0;             // pnlMain
    int32_t menuButtonHeight = 23;         // pnlMenu
    int32_t groupBarTop = 0;               // pnlCHold
    int32_t upStripHeight = 11;            // pnlT
    int32_t downStripHeight = 11;          // pnlDn
    bool downStripVisible = false;         // pnlDn as it is now
};
struct SideBarLayout {
    int32_t groupBarHeight = 0; // pnlCHold, never below 0
    bool upStripVisible = false;
    bool downStripVisible = false;
    bool setTopRow = false; // all groups fit: sg1's first visible row becomes topRow
    int32_t topRow = 0;
    int32_t menuButtonTop = 0; // pnlMenu: 2 below the group bar
};
SideBarLayout LayoutSideBar(const SideBarInput& input);

// Widths of the group bar (pnlCHold) and the category strip (pnlCAT) as they are shown: wide beside a
// closed panel at the dialog's right and on the settings page, groupBarNarrowWidth over the side bar
// of an open one and beside a closed one at the dialog's left (there they would stick out over the
// dialog, or stand the side bar away from it).
struct GroupBarWidths {
    int32_t groupBar = 0;
    int32_t categoryStrip = 0;
};
GroupBarWidths ShownGroupBarWidths(bool panelOpen, bool settingsPageActive, int32_t groupBarWidth,
                                   int32_t categoryStripWidth, bool panelOnLeft = false);

// A group's caption is measured in bold when the group holds at least two places.
bool GroupCaptionBold(int32_t placeCount);
// A group's width in the bar: the caption, 16 more for an image (index 0 or above), and 6.
int32_t GroupCaptionWidth(int32_t textWidth, int32_t imageIndex);
// The wide group bar: the widest group of the root bookmark's groups, at least groupBarNarrowWidth.
// textWidth measures a caption in the bar's font, bold or regular.
using CaptionMeasure = std::function<int32_t(const AnsiString& caption, bool bold)>;
int32_t MeasureGroupBarWidth(vFoldPlace& root, const CaptionMeasure& textWidth);

// A row of a bar on the panel's pages: a control that stretches from `left` towards the bar's right
// edge, and at its right (when rightWidth is above 0) a control of that width, `gap` apart, `margin`
// from the bar's right edge. The right control keeps its width while the stretching one keeps
// stretchMin; in a narrower bar the two share the room. Both always lie inside the bar (a width is
// never below 0, a right edge never past the bar's width), however narrow it is.
struct BarSpan {
    int32_t left = 0;
    int32_t width = 0;
    int32_t Right() const { return left + width; }
    bool operator==(const BarSpan&) const = default;
};
struct BarRowInput {
    int32_t barWidth = 0;
    int32_t left = 0;
    int32_t rightWidth = 0;
    int32_t gap = 0;
    int32_t margin = 0;
    int32_t stretchMin = 0;
};
struct BarRow {
    BarSpan stretch;
    BarSpan right;
};
BarRow LayoutBarRow(const BarRowInput& input);
// Two buttons side by side sharing the bar's width between the margins, gap apart.
BarRow LayoutButtonPair(int32_t barWidth, int32_t margin, int32_t gap);

// The text as it shows in `width` pixels: whole when it fits, else its longest start that fits with
// "..." after it, else nothing. measure gives a text's width in the font it is drawn in (never less
// for a longer start).
using TextMeasure = std::function<int32_t(const AnsiString& text)>;
AnsiString EllipsizedToWidth(const AnsiString& text, int32_t width, const TextMeasure& measure);

// Where the panel stands beside its dialog so that it never lies over the dialog, on the work area
// of the dialog's monitor:
// 1. at the dialog's right edge, where the panel's window fits on the monitor there;
// 2. else at its left edge (the window's right edge on the dialog's left edge), where it fits there;
// 3. else the dialog is moved across, by the least way, until the panel fits beside it (a dialog
//    and its panel that fit the monitor's width together): at its right when the way is the same;
// 4. else (a dialog about as wide as the monitor) a dialog the user may size is made as wide as the
//    monitor less the panel, from the monitor's left edge, the panel at its right; one that cannot be
//    sized (a fixed or maximized one), or cannot be made that narrow (smallestWidth: the narrowest it
//    lets itself be made), keeps its place and width and the panel stands beside its right edge,
//    past the monitor (on the next one when there is one there).
// The panel's window keeps the dialog's top and height. windowWidth is the panel's window, which
// reaches past the panel's own width where the group bar sticks out beside a closed panel.
struct PanelPlacement {
    vWindowRect panel;  // the panel's window
    vWindowRect dialog; // the dialog where it has to be (as it was unless it made room)
    bool panelOnLeft = false;
};
// A dialog that may not be moved (a window manager kept it where it was when it was asked to make
// room) is neither moved nor sized: where neither side has room, the panel stands past its right
// edge as beside a fixed dialog.
PanelPlacement PlacePanelBesideDialog(const vWindowRect& dialog, int32_t windowWidth,
                                      const vWindowRect& workArea, bool dialogSizable,
                                      bool dialogMovable = true, int32_t smallestWidth = 0);
// The dialog moved up (a sizable one shortened when moving is not enough, never below smallestHeight)
// so that the information strip under it, stripHeight high, ends on the work area; never above the
// work area's top. A strip of no height leaves the dialog where it is.
vWindowRect DialogAboveInfoStrip(const vWindowRect& dialog, int32_t stripHeight, const vWindowRect& workArea,
                                 bool dialogSizable, int32_t smallestHeight = 0);
// The information strip under the dialog and the panel standing beside it (panelWidth: the width of
// the panel seen at the dialog's edge), at its own height.
vWindowRect InfoStripRectBeside(const PanelPlacement& placement, int32_t panelWidth, int32_t stripHeight);
