// Matching a window against the detection templates: the dialog kind the launcher answers, the
// per-template test with the mismatch texts the template editor shows, the child-window counts, the
// title-mask lists that tell Open from Save dialogs, and the class specs ("prev,class,next") by which
// the navigation finds a dialog's file-name box. Every window query goes through the window tree in
// use (Windowtree.h).
#pragma once

#include "hooklib/Windowtree.h"

#include "kelmlib/base/kl.h"

#include "classlib/core/AnsiString.h"
#include "classlib/core/WideString.h"

#include <cstdint>
#include <vector>

class vDKCore;
class vDialogDetectorSet;
class vOneDetectClass;

// DetectDialogKind answers 0 at once for a window with none of these style bits.
constexpr uint32_t DialogStyleMask = wsPopup | wsBorder | wsSysMenu;
// A Browse-for-folder template never matches a window this wide or wider.
constexpr int32_t BrowseFolderMaxWidth = 525;
// The launcher's kind query gives no kind to a window lower than this, nor to a file dialog narrower
// than the other limit.
constexpr int32_t DialogMinHeight = 267;
constexpr int32_t FileDialogMinWidth = 420;

// The kind of the window (dk... of Shareddata.h): type + 1 of the first template, in list order, that
// matches; else 4 when the class contains "xplore", else 0. Sets the settings object's matched
// template name (empty when none matched); mismatch texts go to its matcher notes.
uint8_t DetectDialogKind(vDKCore& settings, uintptr_t window);
// The launcher's answer to a dialog's kind query: 0 for a window lower than DialogMinHeight, else
// DetectDialogKind, made 0 when the window then fails HasMinimumDialogSize for that kind. The matched
// template name stays in the settings object either way.
uint8_t QueryDialogKind(vDKCore& settings, uintptr_t window);

// Whether the template fits the window whose process runs exeName (the executable's base name, as
// WindowTree::ExeName gives it). The template's application mask, a text of the system code page,
// is matched in UTF-16 with both sides lower-cased. The first failing test replaces the report with
// its text; a Browse-for-folder template on a window too wide fails without a report.
bool MatchDetectorSet(vDialogDetectorSet& detector, uintptr_t window, const WideString& exeName, kl& report);
// Counts the visible descendants of the rule's class (or a class beginning with it) into the rule's
// currentCount, keeps the window's rectangle in it, and answers whether the count is within bounds.
bool CountMatchingChildren(vOneDetectClass& rule, uintptr_t window);

// Whether the text matches one of the ";"-separated masks, letter case ignored; a mask without '*'
// matches the texts that begin with it.
bool MatchMaskList(const AnsiString& text, const AnsiString& maskList);

// One visible descendant of a dialog and its class.
struct vClassedWindow {
    AnsiString className;
    uintptr_t window = 0;
};
// The visible descendants of the window in enumeration order.
void CollectVisibleChildren(uintptr_t window, std::vector<vClassedWindow>& list);

// The visible descendant of the dialog described by a spec "prev,class,next"; 0 when none fits or the
// spec is not three pieces.
uintptr_t FindChildByClassSpec(uintptr_t dialog, const AnsiString& spec);
// "*" as prev or next accepts any neighbour, an empty one stands for the start or end of the list.
uintptr_t FindChildByClassTriple(uintptr_t dialog, const AnsiString& prev, const AnsiString& className,
                                 const AnsiString& next);
// The spec of a window among the visible descendants of its parent; prev and next (when given)
// receive the neighbours' classes, empty at the start or end.
AnsiString BuildClassSpec(uintptr_t window, AnsiString* prev = nullptr, AnsiString* next = nullptr);

// At most WindowTextLimit characters each.
AnsiString GetWindowTextAsString(uintptr_t window);
AnsiString GetWindowClassAsString(uintptr_t window);
WideString GetWindowTextAsWide(uintptr_t window);

// The window is at least DialogMinHeight high (window rectangle).
bool HasMinimumDialogHeight(uintptr_t window);
// ... and, for a file dialog (kind 1) only, at least FileDialogMinWidth wide.
bool HasMinimumDialogSize(uintptr_t window, uint8_t kind);
