#include "hooklib/Dialogstate.h"

#include "hooklib/Attach.h"
#include "hooklib/Foldvalues.h"
#include "hooklib/Gotofolder.h"
#include "hooklib/Intfgetter_win.h"
#include "hooklib/Shareddata.h"
#include "platform/Codepage.h"

#include <windows.h>

#include <commdlg.h>
#include <shlobj.h>
#include <shlwapi.h>
#include <shobjidl.h>

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace {

HWND Handle(uintptr_t window)
{
    return reinterpret_cast<HWND>(window);
}

WideString FromWide(const wchar_t* text)
{
    return WideString(reinterpret_cast<const char16_t*>(text));
}

// A folder view among the window's children, or among those of its child dialog.
bool HoldsFolderView(HWND window)
{
    if (FindWindowExW(window, nullptr, L"SHELLDLL_DefView", nullptr))
        return true;
    for (HWND child = FindWindowExW(window, nullptr, L"#32770", nullptr); child;
         child = FindWindowExW(window, child, L"#32770", nullptr))
        if (FindWindowExW(child, nullptr, L"SHELLDLL_DefView", nullptr))
            return true;
    return false;
}

} // namespace

bool MayAskShellBrowser(uintptr_t window, uint8_t kind)
{
    HWND handle = Handle(window);
    wchar_t className[64] = {};
    GetClassNameW(handle, className, 64);
    ShellBrowserFacts facts;
    facts.kind = kind;
    facts.className = AnsiString(platform::WideToAnsi(reinterpret_cast<const char16_t*>(className)).c_str());
    facts.holdsFolderView = HoldsFolderView(handle);
    facts.officeDialog = IsOfficeFileDialog(window);
    return MaySendShellBrowserQuery(facts);
}

namespace {

// The dialog's shell browser and the interfaces of its folder view, as far as it has them.
struct ShellInterfaces {
    InterfaceRef<IShellBrowser> browser;
    std::unique_ptr<IntfGetter> shell;

    ShellInterfaces(HWND window, uint8_t kind)
    {
        DWORD_PTR answer = 0;
        if (MayAskShellBrowser(uintptr_t(window), kind) &&
            SendMessageTimeoutW(window, WM_USER + 7, 0, 0, SMTO_NORMAL, 2000, &answer))
            browser = BrowserOfAnswer(answer);
        shell = std::make_unique<IntfGetter>(browser.get());
    }
};

WideString PathOfIdList(LPCITEMIDLIST list)
{
    wchar_t path[MAX_PATH + 1] = {};
    return list && SHGetPathFromIDListW(list, path) ? FromWide(path) : WideString();
}

// The focused item's full name in the folder view, named by the view's folder.
bool FocusedItem(IFolderView* folderView, IShellFolder* shellFolder, WideString& item, int32_t& focusIndex)
{
    int focused = 0;
    if (FAILED(folderView->GetFocusedItem(&focused)) || focused < 0)
        return false;
    focusIndex = focused;
    LPITEMIDLIST child = nullptr;
    if (FAILED(folderView->Item(focused, &child)) || !child)
        return false;
    bool named = false;
    STRRET name = {};
    if (shellFolder && SUCCEEDED(shellFolder->GetDisplayNameOf(child, SHGDN_FORPARSING, &name))) {
        wchar_t* text = nullptr;
        if (SUCCEEDED(StrRetToStrW(&name, child, &text)) && text) {
            item = FromWide(text);
            CoTaskMemFree(text);
            named = true;
        }
    }
    CoTaskMemFree(child);
    return named;
}

// The longest path the system has, in characters. The dialog is asked with buffers this long, so
// that it cuts no path it knows.
constexpr WPARAM longestPath = 32768;

// A path the dialog answers to CDM_GETFOLDERPATH or CDM_GETFILEPATH, in either width.
template <typename Char>
std::basic_string<Char> AskDialog(HWND window, UINT message)
{
    std::vector<Char> text(longestPath, Char(0));
    DWORD_PTR length = 0;
    const LPARAM buffer = LPARAM(text.data());
    const BOOL answered =
        sizeof(Char) == 1
            ? SendMessageTimeoutA(window, message, longestPath, buffer, SMTO_NORMAL, 2000, &length)
            : SendMessageTimeoutW(window, message, longestPath, buffer, SMTO_NORMAL, 2000, &length);
    if (!answered)
        return std::basic_string<Char>();
    text.back() = 0;
    return text.data();
}

bool IsFolder(const std::wstring& path)
{
    const DWORD attributes = path.empty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// What the list told of its view; what it did not tell is absent.
struct ViewAnswer {
    std::optional<int32_t> listType;
    std::optional<int32_t> focusIndex;
    std::optional<int32_t> sortType;

    void ApplyTo(vViewSettings& view) const
    {
        view.listType = listType.value_or(view.listType);
        view.lastFocusIndex = focusIndex.value_or(view.lastFocusIndex);
        view.sortType = sortType.value_or(view.sortType);
    }
};

ViewAnswer AskView(const IntfGetter& shell)
{
    ViewAnswer view;
    if (IFolderView* folderView = shell.folderView.get()) {
        UINT mode = 0;
        if (SUCCEEDED(folderView->GetCurrentViewMode(&mode)))
            view.listType = int32_t(mode);
        int focused = 0;
        if (SUCCEEDED(folderView->GetFocusedItem(&focused)))
            view.focusIndex = focused;
    } else if (IShellView* shellView = shell.shellView.get()) {
        FOLDERSETTINGS current = {};
        if (SUCCEEDED(shellView->GetCurrentInfo(&current)))
            view.listType = int32_t(current.ViewMode);
        view.focusIndex = 0;
    }
    ULONG sort = 0, display = 0;
    if (shell.shellFolder2 && SUCCEEDED(shell.shellFolder2->GetDefaultColumn(0, &sort, &display)))
        view.sortType = int32_t(sort);
    return view;
}

// The dialog's folder, item, focus and view as it answers them now.
struct FolderState {
    WideString folder;
    WideString item;
    int32_t focusIndex = 0;
    bool folderSet = false; // the dialog could be asked: folder and item hold its answers
    ViewAnswer view;
};

FolderState AskDialogFolder(HWND dialog, uint8_t kind)
{
    FolderState state;
    ShellInterfaces interfaces(dialog, kind);
    const IntfGetter& shell = *interfaces.shell;
    state.view = AskView(shell);
    if (IPersistFolder2* folder = shell.persistFolder.get()) {
        LPITEMIDLIST current = nullptr;
        state.folder = SUCCEEDED(folder->GetCurFolder(&current)) ? PathOfIdList(current) : WideString();
        CoTaskMemFree(current);
        if (shell.folderView)
            FocusedItem(shell.folderView.get(), shell.shellFolder.get(), state.item, state.focusIndex);
        state.folderSet = true;
        return state;
    }
    if (kind != dkFileDialog)
        return state;
    // The wide answer when it names a folder; a dialog of an 8-bit program may answer only in its
    // own width.
    const std::wstring wideFolder = AskDialog<wchar_t>(dialog, CDM_GETFOLDERPATH);
    const std::string ansiFolder = AskDialog<char>(dialog, CDM_GETFOLDERPATH);
    if (IsFolder(wideFolder)) {
        state.folder = FromWide(wideFolder.c_str());
        state.item = FromWide(AskDialog<wchar_t>(dialog, CDM_GETFILEPATH).c_str());
    } else {
        state.folder = WideString(AnsiString(ansiFolder.c_str()));
        state.item = WideString(AnsiString(AskDialog<char>(dialog, CDM_GETFILEPATH).c_str()));
    }
    state.folderSet = true;
    return state;
}

// What was taken of closing dialogs, per window. Dialogs of one process may run on several threads.
struct ClosingDialog {
    FolderState state;
    bool taken = false;
    bool closing = false;
};
// Made on first use, as the map is: nothing runs when the library loads.
std::mutex& ClosingLock()
{
    static std::mutex lock;
    return lock;
}
std::map<uintptr_t, ClosingDialog>& ClosingDialogs()
{
    static std::map<uintptr_t, ClosingDialog> dialogs;
    return dialogs;
}

// The dialog's state: what was taken when it was told to close, once it is closing (nothing when
// nothing was taken then), otherwise its answers now. False when there is nothing to tell.
bool CurrentState(uintptr_t window, uint8_t kind, FolderState& state)
{
    HWND dialog = Handle(window);
    if (!window || !IsWindow(dialog))
        return false;
    {
        std::lock_guard<std::mutex> lock(ClosingLock());
        auto found = ClosingDialogs().find(window);
        if (found != ClosingDialogs().end() && found->second.closing) {
            if (!found->second.taken)
                return false;
            state = found->second.state;
            return true;
        }
    }
    state = AskDialogFolder(dialog, kind);
    return true;
}

class SystemSource : public DialogStateSource {
public:
    void QueryDialogFolder(uintptr_t window, WideString& folder, WideString& item, int32_t& focusIndex,
                           uint8_t kind) override
    {
        focusIndex = 0;
        FolderState state;
        if (!CurrentState(window, kind, state) || !state.folderSet)
            return;
        folder = state.folder;
        item = state.item;
        focusIndex = state.focusIndex;
    }

    void ReadViewState(uintptr_t window, uint8_t kind, vViewSettings& view) override
    {
        FolderState state;
        if (CurrentState(window, kind, state))
            state.view.ApplyTo(view);
    }

    void ScreenSize(int32_t& width, int32_t& height) override
    {
        width = GetSystemMetrics(SM_CXSCREEN);
        height = GetSystemMetrics(SM_CYSCREEN);
    }

    bool FileExists(const WideString& path) override
    {
        const DWORD attributes = GetFileAttributesW(path.c_bstr());
        return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
    }
};

} // namespace

void SnapshotDialogFolder(uintptr_t window, uint8_t kind)
{
    HWND dialog = Handle(window);
    if (!window || !IsWindow(dialog))
        return;
    FolderState state = AskDialogFolder(dialog, kind);
    std::lock_guard<std::mutex> lock(ClosingLock());
    ClosingDialog& entry = ClosingDialogs()[window];
    entry.state = std::move(state);
    entry.taken = true;
}

void MarkDialogClosing(uintptr_t window)
{
    if (!window)
        return;
    std::lock_guard<std::mutex> lock(ClosingLock());
    ClosingDialogs()[window].closing = true;
}

void ForgetDialogSnapshot(uintptr_t window)
{
    ForgetChosenFile(window);
    std::lock_guard<std::mutex> lock(ClosingLock());
    ClosingDialogs().erase(window);
}

DialogStateSource& SystemDialogStateSource()
{
    static SystemSource source;
    return source;
}
