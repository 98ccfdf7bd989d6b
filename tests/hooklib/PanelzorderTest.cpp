#include "hooklib/Panelzorder.h"

#include <gtest/gtest.h>

namespace {

using A = ZOrderAction;
using P = ActivationPeer;

constexpr uint32_t plain = 0x00000100;    // WS_EX_WINDOWEDGE only
constexpr uint32_t topmost = 0x00000108;  // with WS_EX_TOPMOST
constexpr uint32_t modal = 0x00000101;    // with WS_EX_DLGMODALFRAME
constexpr uint32_t toolWindow = 0x000080; // WS_EX_TOOLWINDOW: not a reason to raise

struct Case {
    bool activated;
    uint32_t exStyle;
    P other;
    bool explorer;
    A onDialog; // the dialog's WM_ACTIVATE
    A onPanel;  // WM_ACTIVATE of the panel or the strip
};

const Case cases[] = {
    // Activated: behind the dialog, or raised topmost over a dialog that stays on top.
    {true, plain, P::elsewhere, false, A::placeBehind, A::placeBehind},
    {true, toolWindow, P::elsewhere, false, A::placeBehind, A::placeBehind},
    {true, topmost, P::elsewhere, false, A::raiseTopmost, A::raiseTopmost},
    {true, modal, P::elsewhere, false, A::raiseTopmost, A::raiseTopmost},
    // ... never over an Explorer window.
    {true, topmost, P::elsewhere, true, A::nothing, A::nothing},
    {true, plain, P::elsewhere, true, A::placeBehind, A::placeBehind},
    // The dialog activated from its own panel or strip.
    {true, plain, P::panel, false, A::placeBehind, A::placeBehind},
    {true, modal, P::infoStrip, false, A::raiseTopmost, A::nothing},
    // The panel or strip activated from the dialog or the strip: left where it is.
    {true, plain, P::dialog, false, A::placeBehind, A::nothing},
    {true, topmost, P::dialog, false, A::raiseTopmost, A::nothing},
    // Deactivated: behind the dialog, unless the activation goes to the panel or the strip (dialog),
    // or comes from the dialog or goes to the strip (panel).
    {false, plain, P::elsewhere, false, A::placeBehind, A::placeBehind},
    {false, topmost, P::elsewhere, false, A::placeBehind, A::placeBehind},
    {false, plain, P::panel, false, A::nothing, A::placeBehind},
    {false, plain, P::infoStrip, false, A::nothing, A::nothing},
    {false, plain, P::dialog, false, A::placeBehind, A::nothing},
};

TEST(PanelZOrder, ActivationKeepsPanelAndStripBesideTheDialog)
{
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        const ZOrderFacts facts{c.activated, c.exStyle, c.other, true, c.explorer};
        EXPECT_EQ(ZOrderOnDialogActivate(facts), c.onDialog) << "case " << i;
        EXPECT_EQ(ZOrderOnPanelActivate(facts), c.onPanel) << "case " << i;
    }
}

TEST(PanelZOrder, NothingMovesWithoutBothPanelAndStrip)
{
    for (const Case& c : cases) {
        const ZOrderFacts facts{c.activated, c.exStyle, c.other, false, c.explorer};
        EXPECT_EQ(ZOrderOnDialogActivate(facts), A::nothing);
        EXPECT_EQ(ZOrderOnPanelActivate(facts), A::nothing);
    }
}

TEST(PanelZOrder, StripIsInsertedTopmostOnlyForADialogThatStaysOnTop)
{
    EXPECT_FALSE(DialogStaysOnTop(plain));
    EXPECT_FALSE(DialogStaysOnTop(toolWindow));
    EXPECT_TRUE(DialogStaysOnTop(topmost));
    EXPECT_TRUE(DialogStaysOnTop(modal));
}

} // namespace
