#include "kelmlib/components/Folderdialog_win.h"

#include "kelmlib/base/Kelms.h"
#include "kelmlib/base/Usefullib.h"
#include "kelmlib/base/Vmsgbox.h"

#include "classlib/core/FileSys.h"
#include "classlib/win/Forms.h"

#include "platform/Entryguard.h"

#include <string>

namespace {

// The folder of the program's executable.
AnsiString ProgramFolder()
{
    std::string name(MAX_PATH, '\0');
    for (;;) {
        const DWORD got = GetModuleFileNameA(nullptr, name.data(), DWORD(name.size()));
        if (got == 0)
            return AnsiString();
        if (got < name.size())
            return GetFilePathPart(AnsiString(name.substr(0, got)), 0);
        if (name.size() >= 32768)
            return AnsiString();
        name.resize(name.size() * 2);
    }
}

// The chosen item's path when it is a folder of the file system; the list is freed.
AnsiString ChosenFolder(PIDLIST_ABSOLUTE chosen)
{
    if (!chosen)
        return AnsiString();
    char path[MAX_PATH] = {};
    const bool named = SHGetPathFromIDListA(chosen, path);
    CoTaskMemFree(chosen);
    return named && DirectoryExists(AnsiString(path)) ? AnsiString(path) : AnsiString();
}

AnsiString Browse(const AnsiString& title, UINT flags, BFFCALLBACK callback, LPARAM data)
{
    SetCurrentDirectoryA(ProgramFolder().c_str());
    char displayName[MAX_PATH] = {};
    BROWSEINFOA info = {};
    info.hwndOwner = Application->DialogOwner();
    info.pidlRoot = nullptr;
    info.pszDisplayName = displayName;
    info.lpszTitle = title.c_str();
    info.ulFlags = flags;
    info.lpfn = callback;
    info.lParam = data;
    return ChosenFolder(SHBrowseForFolderA(&info));
}

// An item without a path of the file system (a shell folder such as the computer's) shows the empty
// text, so the status line never names a folder that is not the one selected.
void ShowSelectionPath(HWND dialog, LPARAM selected)
{
    char path[MAX_PATH] = {};
    if (!SHGetPathFromIDListA(reinterpret_cast<PCIDLIST_ABSOLUTE>(selected), path))
        path[0] = '\0';
    SendMessageA(dialog, BFFM_SETSTATUSTEXTA, 0, LPARAM(path));
}

// The control's window becomes a child of a window that is no control of ours (the dialog). Its
// class-library parent must already be null, so its window is a hidden top-level one. It takes the
// identifier 0: the one its last parent gave it may be a dialog's button (IDOK is 1), and the
// dialog finds its own controls by their identifiers.
void PlaceInWindow(TWinControl* control, HWND parent)
{
    HWND window = control->Handle;
    const LONG_PTR style = GetWindowLongPtrW(window, GWL_STYLE);
    SetWindowLongPtrW(window, GWL_STYLE, (style & ~LONG_PTR(WS_POPUP)) | WS_CHILD);
    SetWindowLongPtrW(window, GWLP_ID, 0);
    ::SetParent(window, parent);
}

// The control's window, when the dialog has not taken it with it, becomes a hidden top-level window
// again, as the class library keeps a control without a parent.
void TakeOutOfWindow(TWinControl* control)
{
    control->Parent = nullptr;
    if (!control->HandleAllocated())
        return;
    HWND window = control->Handle;
    if (!(GetWindowLongPtrW(window, GWL_STYLE) & WS_CHILD))
        return;
    const LONG_PTR style = GetWindowLongPtrW(window, GWL_STYLE);
    SetWindowLongPtrW(window, GWL_STYLE, (style & ~LONG_PTR(WS_CHILD | WS_VISIBLE)) | WS_POPUP);
    ::SetParent(window, nullptr);
}

void DockControl(HWND dialog, const BRSTRUCT& description)
{
    TWinControl* control = description.Control;
    RECT box{};
    GetWindowRect(dialog, &box);
    HWND tree = FindWindowExA(dialog, nullptr, "SysTreeView32", nullptr);
    if (!tree)
        return;
    RECT treeBox{};
    GetWindowRect(tree, &treeBox);
    POINT corner{description.X, description.Y};
    if (description.X == -1 && !GetCursorPos(&corner))
        corner = POINT{box.left, box.top};
    const int height = box.bottom - box.top;
    const int controlHeight = control->Height;
    SetWindowPos(dialog, nullptr, corner.x, corner.y, box.right - box.left, height + controlHeight + 5,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    control->Parent = nullptr;
    PlaceInWindow(control, dialog);
    SetWindowPos(control->Handle, HWND_TOP, treeBox.left - box.left, height - controlHeight - 5,
                 treeBox.right - treeBox.left, controlHeight, SWP_SHOWWINDOW);
    control->Visible = true;
}

} // namespace

int CALLBACK BrowseForDirectoryCallback(HWND dialog, UINT message, LPARAM param, LPARAM data)
{
    platform::GuardEntry("BrowseForDirectoryCallback", [&] {
        if (message == BFFM_INITIALIZED && data)
            SendMessageA(dialog, BFFM_SETSELECTIONA, TRUE, data);
        else if (message == BFFM_SELCHANGED)
            ShowSelectionPath(dialog, param);
    });
    return 0;
}

int CALLBACK BrowseForDirectoryExtCallback(HWND dialog, UINT message, LPARAM param, LPARAM data)
{
    platform::GuardEntry("BrowseForDirectoryExtCallback", [&] {
        const auto* description = reinterpret_cast<const BRSTRUCT*>(data);
        if (message == BFFM_INITIALIZED && description) {
            if (!description->Folder.IsEmpty())
                SendMessageA(dialog, BFFM_SETSELECTIONA, TRUE, LPARAM(description->Folder.c_str()));
            if (description->Control)
                DockControl(dialog, *description);
        } else if (message == BFFM_SELCHANGED) {
            ShowSelectionPath(dialog, param);
        }
    });
    return 0;
}

AnsiString BrowseForDirectory(const AnsiString& title, const AnsiString& initialFolder, BFFCALLBACK callback,
                              bool editBox)
{
    const AnsiString folder = initialFolder.IsEmpty() ? ProgramFolder() : initialFolder;
    const UINT flags = BIF_STATUSTEXT | BIF_NEWDIALOGSTYLE | BIF_SHAREABLE | (editBox ? BIF_EDITBOX : 0);
    return Browse(title, flags, callback ? callback : BrowseForDirectoryCallback, LPARAM(folder.c_str()));
}

AnsiString BrowseForDirectoryExt(BRSTRUCT* description)
{
    const AnsiString title = description ? description->Title : AnsiString();
    const AnsiString chosen =
        Browse(title, BIF_STATUSTEXT, BrowseForDirectoryExtCallback, LPARAM(description));
    if (description && description->Control)
        TakeOutOfWindow(description->Control);
    return chosen;
}

bool AskCreateFolder(const kl& path)
{
    const AnsiString folder = GetFilePathPart(path.ToAnsiString(), 0);
    // A bare name has no folder part: it lies in the current folder, which exists.
    if (folder.IsEmpty() || DirectoryExists(folder))
        return true;
    if (!AskYesNo("Папка '" + folder + "' не существует, создать ?", "Stop"))
        return true;
    if (ForceDirs(kl(folder)))
        return true;
    StopMessage("невозможно создать папку: " + folder, "Stop");
    return false;
}
