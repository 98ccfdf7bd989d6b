/*
 * Broadcasts a message through a window tree, reads or sets a list control's selection by text,
 * and resizes a graphic. The broadcast hands its callback the address of the message, while the
 * selection functions work through ItemIndex. No state is kept between calls.
 */
#include "kelmlib/base/Vclutil_win.h"

#include "platform/Entryguard.h"

void SendMessageToChildren(HWND window, UINT message)
{
    SendMessageW(window, message, 0, 0);
    // The address of the parameter stays valid because EnumChildWindows returns only after the
    // walk ends.
    EnumChildWindows(window, &SendMessageEnumProc, reinterpret_cast<LPARAM>(&message));
}

BOOL CALLBACK SendMessageEnumProc(HWND child, LPARAM messageAddress)
{
    // The walk goes on whatever one child does.
    return platform::GuardEntry("SendMessageEnumProc", BOOL(TRUE), [&]() -> BOOL {
        SendMessageW(child, *reinterpret_cast<const UINT*>(messageAddress), 0, 0);
        return TRUE;
    });
}

AnsiString GetComboBoxText(TCustomListControl* list)
{
    int n = list->Items->Count;
    int i = list->ItemIndex;
    // An empty list with index -1 passes this test (0 <= -1 is false), so typed text is still read
    // below.
    if (n <= i)
        return AnsiString();
    if (i == -1)
        return list->ClassNameIs("TComboBox") ? list->GetText() : AnsiString();
    if (i < 0)
        return AnsiString();
    return list->Items->Strings[i];
}

bool SelectComboBoxText(const AnsiString& text, TCustomListControl* list)
{
    if (text.IsEmpty())
        return false;
    // Both reserved words are handled before the search, so they are never looked up as item
    // texts.
    if (text == "_last") {
        list->ItemIndex = list->Items->Count - 1;
        return true;
    }
    if (text == "_first") {
        if (list->Items->Count == 0)
            return false;
        list->ItemIndex = 0;
        return true;
    }
    int n = list->Items->Count;
    for (int i = 0; i < n; ++i) {
        if (AnsiString(list->Items->Strings[i]) == text) {
            list->ItemIndex = i;
            return true;
        }
    }
    return false;
}

void SetGraphicSize(TGraphic* graphic, int width, int height)
{
    graphic->Height = height;
    graphic->Width = width;
}
