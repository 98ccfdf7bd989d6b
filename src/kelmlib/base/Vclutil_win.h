// Control, window and graphic utilities: a message sent to a whole window tree, the selected item of
// a list or combo box by its text, and the resizing of a graphic.
#pragma once

#include "classlib/core/AnsiString.h"
#include "classlib/win/Graphics.h"
#include "classlib/win/StdCtrls.h"

#include <windows.h>

// Sends message (wParam and lParam 0) to the window and then to every descendant of it.
void SendMessageToChildren(HWND window, UINT message);
// The EnumChildWindows callback of SendMessageToChildren: messageAddress points to the message.
BOOL CALLBACK SendMessageEnumProc(HWND child, LPARAM messageAddress);

// The selected item's text; with no selection a TComboBox gives its edit text, any other control
// the empty text, as does an item index at or past the item count.
AnsiString GetComboBoxText(TCustomListControl* list);
// Selects the first item equal to text (case counts) and answers true; "_first" and "_last" select
// the first and last item. An empty text, or no such item, answers false and changes nothing.
bool SelectComboBoxText(const AnsiString& text, TCustomListControl* list);

// Height first, then width, each through the graphic's own size setter.
void SetGraphicSize(TGraphic* graphic, int width, int height);
