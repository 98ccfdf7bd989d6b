// The window tests by which the hooks and the launcher recognise a dialog that may get a panel: its
// class, the layout of a standard Open/Save dialog, the shape of a Browse-for-folder dialog and the
// marks of an Office-style file dialog. They ask the window tree in use (Windowtree.h), so they run
// on the host with synthetic windows. Every test gives false for window 0 or a window that is gone.
#pragma once

#include "classlib/core/AnsiString.h"

#include <cstdint>

// The class name contains "#32770" anywhere or begins with "bosa_sdm_".
bool IsDialogClass(uintptr_t window);
bool IsDialogClassName(const char* className);
// The class name is exactly "ExploreWClass" or "CabinetWClass".
bool IsExplorerWindow(uintptr_t window);
bool IsExplorerClassName(const char* className);
// The class name is exactly the given one; with visibleOnly the window must also have WS_VISIBLE.
bool IsWindowOfClass(uintptr_t window, const char* className, bool visibleOnly);
// A direct child of the window has exactly this class name.
bool HasDirectChildOfClass(uintptr_t window, const char* className);

// The layout of the standard Open/Save dialog: a top-level "#32770" window at least 400 x 250 whose
// list view ("SHELLDLL_DefView") is followed by the file-name label and box and the type label and
// box, all visible; or whose child dialog holds the list view.
bool HasFileDialogLayout(uintptr_t window);
// Narrower than high with a direct "SysTreeView32" child: how a Browse-for-folder dialog looks.
bool HasFolderBrowserShape(uintptr_t window);

// What the window's own marks say about an Office-style file dialog: not one, one, or one only if
// the launcher finds one of the user's additional titles in its title.
enum class OfficeDialogVerdict { notOffice, office, askLauncher };
OfficeDialogVerdict ClassifyOfficeDialog(uintptr_t window);
