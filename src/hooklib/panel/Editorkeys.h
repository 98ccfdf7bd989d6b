// The keyboard of an in-place editor or text box of the panel that opens: it takes the focus, and
// while it is open the keys the user types reach it, never the dialog, even where the system hands the
// focus back to the dialog behind the panel's back (a window manager that keeps its own focus does,
// since the panel is no window it manages, and activating the panel gives it to the control it last
// had). A click outside the editor's form, or a click or Tab on to another control of the form, gives
// the keyboard back to whatever has it; an editor that closes
// (Enter, Escape) gives the activation back to the dialog, whose focus is where the user left it.
// Under a window manager the focus the user's click moves comes before the click: the manager focuses
// the dialog it manages first, so the editor loses its focus while the claim stands and no button is
// down yet. The click the dialog's thread then takes tells the editor's form that the user left it.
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
// The user closed an editor (Enter, Escape) or clicked the side bar: the claim ends, and the dialog
// gets the activation back when the form has it, whichever of the form's controls holds the keys (the
// user may have moved from the editor to another box of the form).
void GiveKeyboardBackFrom(uintptr_t form, uintptr_t dialog);
// Posted to the editor's form (wParam: the editor's window) when the user clicks elsewhere, in the
// form or outside it, after the editor lost the focus to the system and EditorLeftByUser kept it open
// (a window manager's focus move, which comes before the click it answers): the form ends the editor
// as the user's leaving it.
constexpr uint32_t editorLeftMessage = 0x8052; // WM_APP + 0x52
// A mouse button pressed, or pressed again (a double click's second press), in a client area or not.
bool IsMouseButtonPress(uint32_t message);
// Whether the window is the editor that has the keyboard now.
bool KeyboardClaimedBy(uintptr_t window);
// An editor losing the focus: true when the user moved it away (a mouse button or Tab is down);
// false when the system took it while the editor still has the keyboard (a window manager moving
// the focus to the dialog it manages), and the editor stays open until the user's next click
// elsewhere (editorLeftMessage).
bool EditorLeftByUser(uintptr_t editor);
