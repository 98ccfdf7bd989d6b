// The panel's skins: a skin is a text file (".skn" in the program's skin folder) in the structured
// settings text, whose top-level keys name the two strip images and the six colours of the panel.
// The reader is portable; loading the pictures and colouring the controls is the panel's.
#pragma once

#include "classlib/core/AnsiString.h"

#include <cstdint>

// The colour of every value a skin leaves out or leaves empty: pure red, so that it shows.
constexpr int32_t skinMissingColor = 0xFF;

struct vPanelSkin {
    // The strip images, relative to the skin folder; empty: none. The horizontal picture is cleared
    // before its file is loaded, so that it stays empty without one; the vertical one keeps its
    // previous picture.
    AnsiString imgH;
    AnsiString imgV;
    int32_t bk = skinMissingColor;      // panelBkColor: background of panels
    int32_t outline = skinMissingColor; // panelOutlineColor
    int32_t dark = skinMissingColor;    // panelOutlineDarkColor
    int32_t onDark = skinMissingColor;  // fontColorOnDark: text on dark areas
    int32_t onLight = skinMissingColor; // fontColorOnLight: text on light areas
    int32_t border = skinMissingColor;  // panelOutlineBorderColor: the outer border; the outline colour
                                        // when the skin gives none or 0
};

// Reads a skin text; any text reads, an empty one (a missing file) as a skin of defaults. A colour is a
// number written with "0x" (its low 32 bits) or a colour name of the class library (clRed,
// clBtnFace, clNone ...) with the class library's value; an absent or empty value is
// skinMissingColor, except the border, which is read with the default 0 and then takes the outline
// colour.
vPanelSkin ReadPanelSkin(const AnsiString& text);
