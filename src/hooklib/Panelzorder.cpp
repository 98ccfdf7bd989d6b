#include "hooklib/Panelzorder.h"

namespace {

// Activated: the dialog takes the two windows behind it, or, when it stays on top, they are raised
// topmost (never for an Explorer window).
ZOrderAction OnActivated(const ZOrderFacts& facts)
{
    if (!DialogStaysOnTop(facts.dialogExStyle))
        return ZOrderAction::placeBehind;
    return facts.explorerWindow ? ZOrderAction::nothing : ZOrderAction::raiseTopmost;
}

} // namespace

bool DialogStaysOnTop(uint32_t dialogExStyle)
{
    return (dialogExStyle & (wsExTopmostStyle | wsExModalFrameStyle)) != 0;
}

ZOrderAction ZOrderOnDialogActivate(const ZOrderFacts& facts)
{
    if (!facts.hasPanelAndStrip)
        return ZOrderAction::nothing;
    if (facts.activated)
        return OnActivated(facts);
    if (facts.other == ActivationPeer::panel || facts.other == ActivationPeer::infoStrip)
        return ZOrderAction::nothing;
    return ZOrderAction::placeBehind;
}

ZOrderAction ZOrderOnPanelActivate(const ZOrderFacts& facts)
{
    if (!facts.hasPanelAndStrip || facts.other == ActivationPeer::dialog ||
        facts.other == ActivationPeer::infoStrip)
        return ZOrderAction::nothing;
    return facts.activated ? OnActivated(facts) : ZOrderAction::placeBehind;
}
