// Test dialogs built from an in-memory template: a "#32770" window whose controls come in the order
// of the standard Windows Open dialog (the list view followed by the name and type labels and
// boxes), so that it passes the layout test and matches the shipped Open/Save template; and a small
// dialog that is no file dialog at all.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace test_dialogs {

// The list view of the standard dialog, registered under its class name in the test program.
inline const wchar_t* RegisterListViewStandIn()
{
    static const wchar_t name[] = L"SHELLDLL_DefView";
    static bool registered = false;
    if (!registered) {
        WNDCLASSW wc = {};
        wc.lpfnWndProc = DefWindowProcW;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = name;
        registered = RegisterClassW(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
    }
    return name;
}

class DialogTemplate {
public:
    DialogTemplate(DWORD style, short cx, short cy, const wchar_t* title)
    {
        Dword(style);
        Dword(0); // extended style
        countAt = words.size();
        Word(0); // item count, filled in by Add
        Word(0);
        Word(0);
        Word(uint16_t(cx));
        Word(uint16_t(cy));
        Word(0); // no menu
        Word(0); // the dialog class
        Text(title);
        Word(8); // DS_SETFONT: point size and face
        Text(L"MS Shell Dlg");
    }
    void Add(const wchar_t* className, const wchar_t* text, DWORD style, short x, short y, short cx, short cy,
             WORD id)
    {
        Align();
        Dword(style | WS_CHILD);
        Dword(0);
        Word(uint16_t(x));
        Word(uint16_t(y));
        Word(uint16_t(cx));
        Word(uint16_t(cy));
        Word(id);
        Text(className);
        Text(text);
        Word(0); // no creation data
        ++words[countAt];
    }
    const DLGTEMPLATE* Get() const { return reinterpret_cast<const DLGTEMPLATE*>(words.data()); }

private:
    std::vector<WORD> words;
    size_t countAt = 0;

    void Word(uint16_t w) { words.push_back(w); }
    void Dword(DWORD d)
    {
        Word(LOWORD(d));
        Word(HIWORD(d));
    }
    void Text(const wchar_t* s)
    {
        for (; *s; ++s)
            Word(uint16_t(*s));
        Word(0);
    }
    void Align()
    {
        if (words.size() % 2)
            Word(0);
    }
};

// The dialog with the standard Open dialog's layout; sizable, not yet visible.
inline DialogTemplate StandardFileDialogTemplate(const wchar_t* title = L"Open test file")
{
    DialogTemplate t(DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | DS_MODALFRAME, 400,
                     260, title);
    const DWORD visible = WS_VISIBLE;
    t.Add(RegisterListViewStandIn(), L"", visible | WS_BORDER, 5, 20, 390, 150, 1121);
    t.Add(L"Static", L"File name:", visible, 5, 180, 60, 10, 1090);
    t.Add(L"Edit", L"", visible | WS_BORDER | WS_TABSTOP, 70, 178, 200, 12, 1152);
    t.Add(L"Static", L"Files of type:", visible, 5, 200, 60, 10, 1089);
    t.Add(L"ComboBox", L"", visible | CBS_DROPDOWNLIST | WS_TABSTOP, 70, 198, 200, 80, 1136);
    t.Add(L"ComboBox", L"", visible | CBS_DROPDOWNLIST | WS_TABSTOP, 70, 4, 200, 80, 1137);
    t.Add(L"Button", L"&Open", visible | BS_DEFPUSHBUTTON | WS_TABSTOP, 290, 178, 50, 14, IDOK);
    t.Add(L"Button", L"Cancel", visible | WS_TABSTOP, 290, 198, 50, 14, IDCANCEL);
    return t;
}

// A small dialog with one button: a message box as far as the hooks can tell.
inline DialogTemplate SmallDialogTemplate()
{
    DialogTemplate t(DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 150, 60, L"Note");
    t.Add(L"Button", L"OK", WS_VISIBLE | BS_DEFPUSHBUTTON, 50, 40, 50, 14, IDOK);
    return t;
}

} // namespace test_dialogs
