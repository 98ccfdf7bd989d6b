// The keyboard of an in-place editor or text box of the panel that opens: it takes the focus, and
// while it is open the keys the user types reach it, never the dialog, even where the system hands the
// focus back to the dialog behind the panel's back (a window manager that keeps its own focus does,
// since the panel is no window it manages, and activating the panel gives it to the control it last
// had). A click outside the editor's form, or a click or Tab on to another control of the form, gives
// the keyboard back to whatever has it; an editor that closes
// (Enter, Escape) gives the activation back to the dialog, whose focus is where the user left it.
// Runs on the dialog's thread, one editor at a time.
#pragma once

#include <cstdint>

class TWinControl;

// The control's window takes the focus, its text selected (an edit box's), and keeps the keyboard
// while it shows; dialog: the dialog's
// window, which gets the activation back when the control closes.
void GiveKeyboardTo(TWinControl* control, uintptr_t dialog);
// The same for a window of ours that is no control (the in-place editor of a grid).
void GiveKeyboardToWindow(uintptr_t window, uintptr_t dialog);
// The editor that has the keyboard closed (Escape): the dialog gets the activation back.
void GiveKeyboardBack();
// Whether the window is the editor that has the keyboard now.
bool KeyboardClaimedBy(uintptr_t window);
// An editor losing the focus: true when the user moved it away (a mouse button or Tab is down);
// false when the system took it while the editor still has the keyboard (a window manager moving
// the focus to the dialog it manages), and the editor stays open.
bool EditorLeftByUser(uintptr_t editor);
