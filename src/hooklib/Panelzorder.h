// How the panel and its information strip keep beside their dialog in the z-order when one of the
// three windows is activated or deactivated. The window code gathers the facts, asks these and does
// what they answer.
#pragma once

#include <cstdint>

// Extended window styles the decisions test.
constexpr uint32_t wsExTopmostStyle = 0x00000008;    // WS_EX_TOPMOST
constexpr uint32_t wsExModalFrameStyle = 0x00000001; // WS_EX_DLGMODALFRAME

// A dialog that stays on top (topmost, or with a modal frame): the panel and the strip cannot stand
// behind it, so they are raised topmost instead, and the strip is inserted topmost when it is docked.
bool DialogStaysOnTop(uint32_t dialogExStyle);

enum class ZOrderAction : uint8_t {
    nothing,
    placeBehind,  // the panel directly behind the dialog, the strip directly behind the panel
    raiseTopmost, // post UM_RAISEPANELS to the panel, which makes the panel and the strip topmost
};

// The other window of a WM_ACTIVATE: the one losing or gaining the activation.
enum class ActivationPeer : uint8_t { dialog, panel, infoStrip, elsewhere };

struct ZOrderFacts {
    bool activated = false;     // WA_ACTIVE or WA_CLICKACTIVE; false for WA_INACTIVE
    uint32_t dialogExStyle = 0; // the dialog's extended style
    ActivationPeer other = ActivationPeer::elsewhere;
    bool hasPanelAndStrip = false; // the dialog's record holds both windows
    bool explorerWindow = false;   // the dialog is an Explorer window, never raised topmost
};

// On the dialog's WM_ACTIVATE. Activated: place behind, or raise for a dialog that stays on top.
// Deactivated: place behind, unless the activation goes to the panel or the strip.
ZOrderAction ZOrderOnDialogActivate(const ZOrderFacts& facts);
// On WM_ACTIVATE of the panel or of the strip: nothing when the other window is the dialog or the
// strip; otherwise as on the dialog's activation (deactivated: place behind).
ZOrderAction ZOrderOnPanelActivate(const ZOrderFacts& facts);
