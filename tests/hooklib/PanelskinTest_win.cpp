// Skin colour names read as the class library's own colours, name for name.
#include "hooklib/Panelskin.h"

#include "classlib/win/Graphics.h"

#include <gtest/gtest.h>

namespace {

// Builds one table row from a single identifier, in the field order name, colour. The # operator
// turns the argument into text exactly as written, so the name looked up in the skin and the
// constant it is compared with cannot drift apart through a typing slip.
#define COLOUR(name)                                                                                         \
    {                                                                                                        \
#name, name                                                                                          \
    }

// Takes the expected values from the class library's header instead of repeating numbers. The
// table is written by hand, so a colour added to the library is covered only once it has a row
// here.
TEST(PanelSkin, EveryColourNameOfTheClassLibraryReadsAsItsValue)
{
    const struct {
        const char* name;
        TColor colour;
    } colours[] = {
        COLOUR(clBlack),        COLOUR(clMaroon),      COLOUR(clGreen),         COLOUR(clOlive),
        COLOUR(clNavy),         COLOUR(clPurple),      COLOUR(clTeal),          COLOUR(clGray),
        COLOUR(clSilver),       COLOUR(clRed),         COLOUR(clLime),          COLOUR(clYellow),
        COLOUR(clBlue),         COLOUR(clFuchsia),     COLOUR(clAqua),          COLOUR(clLtGray),
        COLOUR(clDkGray),       COLOUR(clWhite),       COLOUR(clNone),          COLOUR(clDefault),
        COLOUR(clScrollBar),    COLOUR(clBackground),  COLOUR(clActiveCaption), COLOUR(clInactiveCaption),
        COLOUR(clMenu),         COLOUR(clWindow),      COLOUR(clWindowFrame),   COLOUR(clMenuText),
        COLOUR(clWindowText),   COLOUR(clCaptionText), COLOUR(clActiveBorder),  COLOUR(clInactiveBorder),
        COLOUR(clAppWorkSpace), COLOUR(clHighlight),   COLOUR(clHighlightText), COLOUR(clBtnFace),
        COLOUR(clBtnShadow),    COLOUR(clGrayText),    COLOUR(clBtnText),       COLOUR(clInactiveCaptionText),
        COLOUR(clBtnHighlight), COLOUR(cl3DDkShadow),  COLOUR(cl3DLight),       COLOUR(clInfoText),
        COLOUR(clInfoBk),
    };
    // The cast brings the library's colour to a signed 32-bit number, so system colours with the
    // top bit set, such as clBtnFace, compare bit for bit. The name is printed on failure because
    // one loop serves the whole table.
    for (const auto& c : colours)
        EXPECT_EQ(ReadPanelSkin(AnsiString("fontColorOnLight=") + c.name + ";").onLight, int32_t(c.colour))
            << c.name;
}

#undef COLOUR

} // namespace
