// Files dropped from the shell onto a window (WM_DROPFILES): the names in drop order, each read
// whole, and the point of the drop.
#pragma once

#include "classlib/core/WideString.h"
#include "kelmlib/base/Fobjlist.h"

#include <windows.h>

#include <shellapi.h>

#include <functional>

// The names of the drop, each as long as it is, into names (appended) and the drop point in the
// window's client coordinates into point. The block is read once, within its size (the list ends
// at its first empty name). A drop of no names, a damaged block or a handle that is no drop gives
// nothing (and the point 0, 0). The drop is not finished here.
void ReadDroppedFiles(HDROP drop, POINT& point, FOBJLIST<WideString>& names);

// A control's answer to WM_DROPFILES: reads the drop, hands the whole list to onFiles (once, with
// the point and the list) and then each name to onFile, in drop order, and finishes the drop, also
// when a handler throws (the exception then goes on). Either handler may be empty.
void DeliverDroppedFiles(HDROP drop, const std::function<void(POINT point, void* names)>& onFiles,
                         const std::function<void(WideString& name)>& onFile);
