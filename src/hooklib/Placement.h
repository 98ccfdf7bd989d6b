// A dialog's remembered placement in thousandths of the primary screen, and where it puts the dialog:
// stored when the dialog's state is saved, applied when the dialog shows again. Multi-monitor
// placement is not handled: the screen is the primary one.
#pragma once

#include "hooklib/Windowtree.h"

#include <cstdint>

class vFoldApplication;

// Width, height, left and top in thousandths of the screen's width or height. Values come from the
// settings file: any value is taken, none wraps.
struct vPerMilleRect {
    int32_t w = 0;
    int32_t h = 0;
    int32_t x = 0;
    int32_t y = 0;
};

// The application record's set for Browse-for-folder dialogs (the "FS" keys) or for the others.
vPerMilleRect PlacementSetOf(const vFoldApplication& application, bool folderBrowser);

// Pixels as thousandths of the screen, truncated toward zero as they are stored; 0 for a screen of
// no size.
int32_t PerMilleOfScreen(int32_t pixels, int32_t screen);
// Thousandths of the screen as pixels, to the nearest pixel (halves up).
int32_t PixelsOfPerMille(int32_t perMille, int32_t screen);

struct PlacementRequest {
    vPerMilleRect set;
    int32_t screenWidth = 0;
    int32_t screenHeight = 0;
    // A dialog that cannot be sized (no sizing frame) keeps its current size.
    bool sizable = true;
    int32_t currentWidth = 0;
    int32_t currentHeight = 0;
    // What stands beside the dialog: the panel at its right edge, the information strip below it.
    int32_t panelWidth = 0;
    int32_t stripHeight = 0;
};

// The dialog's window rectangle from the set, kept on the screen with its panel and strip: a sizable
// dialog is made no larger than the room they leave (and no smaller than nothing), then moved left
// and up as far as it sticks out, but never beyond the screen's left or top edge, so that its caption
// can always be reached.
vWindowRect PlaceDialogPerMille(const PlacementRequest& request);
