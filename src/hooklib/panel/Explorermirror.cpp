#include "hooklib/panel/Explorermirror.h"

#include "hooklib/Bookmarks.h"
#include "hooklib/Foldvalues.h"
#include "hooklib/Shellmirror.h"
#include "hooklib/panel/Panelform.h"
#include "hooklib/panel/Panelsetup.h"

#include "kelmlib/base/Kelms.h"

#include "platform/Entryguard.h"

#include <windows.h>

#include <objbase.h>
#include <shlobj.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace {

const wchar_t* W(const std::u16string& s)
{
    return reinterpret_cast<const wchar_t*>(s.c_str());
}

// The mirror's folders and files on disk, its attributes and shortcuts through the system.
class vShellMirrorWriter : public vDiskMirrorWriter {
public:
    bool SetAttributes(const std::u16string& path, uint32_t attributes) override
    {
        return SetFileAttributesW(W(path), attributes ? DWORD(attributes) : DWORD(FILE_ATTRIBUTE_NORMAL));
    }
    bool WriteShortcut(const std::u16string& path, const MirrorShortcut& shortcut) override
    {
        return SUCCEEDED(CreateShellLink(WideString(shortcut.target), WideString(path), shortcut.description,
                                         AnsiString(), WideString(shortcut.iconFile), shortcut.iconIndex));
    }
};

// The category's name: the file's name without its folder and its ".qlb".
AnsiString CategoryNameOf(const AnsiString& fileName)
{
    std::string leaf = fileName.str();
    const size_t cut = leaf.find_last_of("\\/:");
    if (cut != std::string::npos)
        leaf.erase(0, cut + 1);
    const size_t dot = leaf.rfind('.');
    if (dot != std::string::npos)
        leaf.resize(dot);
    return AnsiString(leaf);
}

MirrorIcons IconsOf(const vMirrorSources& sources)
{
    return MirrorIcons{sources.imagesFolder.str(), sources.imagesFolderUnexpanded};
}

// The mirror folder of one category file below the mirror's root.
void BuildCategoryFolder(const std::u16string& root, const AnsiString& fileName, vMirrorNames& categoryNames,
                         const MirrorIcons& icons)
{
    const std::u16string folder = root + u'\\' + categoryNames.Take(CategoryNameOf(fileName), u"");
    // A tree of its own: the panel's is not touched. A file that does not read gives an empty folder.
    vFoldPlace tree;
    ReadCategoryPlaces(fileName, tree, mirrorMaxDepth + 2);
    vShellMirrorWriter writer;
    WriteMirrorPlan(PlanShellFolder(tree, folder, icons), root, writer);
}

// Removes the mirror of the mode (0 favourites, 1 send-to) and writes it again from the category
// files. With a panel, the panel's mode follows, and a panel whose dialog is gone builds nothing;
// without one (a rebuild left for after a dialog's close) everything it needs is in the sources.
void RebuildShellMirror(uint8_t mode, const vMirrorSources& sources, TfrmA* panel)
{
    WideString shellFolder;
    if (!GetSpecialFolderLocation(mode == 0 ? CSIDL_FAVORITES : CSIDL_SENDTO, shellFolder))
        return;
    const std::u16string root = MirrorRoot(shellFolder.str());
    if (root.empty())
        return;
    vShellMirrorWriter writer;
    RemoveMirror(root, writer);
    if (panel)
        panel->shellFolderMode = mode;
    if (sources.bookmarksFolder.IsEmpty() || (panel && !panel->GetDialogRecord()))
        return;
    // Both mirrors are built only while there is a favourites folder.
    WideString favourites;
    if (mode != 0 && !GetSpecialFolderLocation(CSIDL_FAVORITES, favourites))
        return;
    const MirrorIcons icons = IconsOf(sources);
    vMirrorNames categoryNames;
    for (const AnsiString& name : ListCategories(sources.bookmarksFolder))
        BuildCategoryFolder(root, sources.bookmarksFolder + "\\" + name + ".qlb", categoryNames, icons);
}

void RebuildShellMirror(TfrmA* panel, uint8_t mode)
{
    if (panel)
        RebuildShellMirror(mode, CurrentMirrorSources(), panel);
}

// The rebuild threads of this process: how many run, and the lock that makes their rebuilds follow
// one another. Constant-initialised: nothing runs when the library loads.
std::atomic<int> runningRebuilds{0};
SRWLOCK rebuildLock = SRWLOCK_INIT;

// A rebuild left for after a dialog's close. It holds a reference to the library while it runs: the
// dialog and its panel are gone, and the hooks may go too.
DWORD WINAPI MirrorThreadProc(LPVOID parameter)
{
    std::unique_ptr<vMirrorSources> sources(static_cast<vMirrorSources*>(parameter));
    HMODULE module = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, reinterpret_cast<LPCWSTR>(&MirrorThreadProc),
                       &module);
    platform::GuardEntry("MirrorThreadProc", [&] {
        // The shell's link objects, made for every shortcut, live in this thread's own apartment.
        struct Apartment {
            const HRESULT init = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
            ~Apartment()
            {
                if (SUCCEEDED(init))
                    CoUninitialize();
            }
        } apartment;
        struct Turn {
            Turn() { AcquireSRWLockExclusive(&rebuildLock); }
            ~Turn() { ReleaseSRWLockExclusive(&rebuildLock); }
        } turn;
        RebuildShellMirror(0, *sources, nullptr);
        RebuildShellMirror(1, *sources, nullptr);
    });
    sources.reset();
    --runningRebuilds;
    // The program's own module needs no reference: it stays while the process runs.
    if (module && module != GetModuleHandleW(nullptr))
        FreeLibraryAndExitThread(module, 0);
    return 0;
}

} // namespace

void BindMirrorHandlers(TfrmA* panel)
{
    panel->miUpdatefavorites1->OnClick = [panel](TObject*) { miUpdatefavorites1Click(panel); };
    panel->miUpdateExplorersendto1->OnClick = [panel](TObject*) { miUpdateExplorersendto1Click(panel); };
}

void RebuildExplorerMirrors(TfrmA* panel, bool favourites, bool sendTo)
{
    if (favourites)
        miUpdatefavorites1Click(panel);
    if (sendTo)
        miUpdateExplorersendto1Click(panel);
}

vMirrorSources CurrentMirrorSources()
{
    return vMirrorSources{GetBookmarksFolder(), WideString(GetImagesFolder()), GetImagesFolderUnexpanded()};
}

bool StartMirrorRebuildThread(const vMirrorSources& sources)
{
    auto* parameter = new vMirrorSources(sources);
    ++runningRebuilds;
    HANDLE thread = CreateThread(nullptr, 0, MirrorThreadProc, parameter, 0, nullptr);
    if (!thread) {
        --runningRebuilds;
        delete parameter;
        return false;
    }
    CloseHandle(thread);
    return true;
}

bool WaitForMirrorRebuildThreads(uint32_t milliseconds)
{
    const DWORD start = GetTickCount();
    while (runningRebuilds.load() > 0) {
        if (GetTickCount() - start >= milliseconds)
            return false;
        Sleep(10);
    }
    return true;
}

void miUpdatefavorites1Click(TfrmA* panel)
{
    RebuildShellMirror(panel, 0);
}

void miUpdateExplorersendto1Click(TfrmA* panel)
{
    RebuildShellMirror(panel, 1);
}

void BuildCategoryShellFolder(TfrmA* panel, const AnsiString& fileName, vMirrorNames& categoryNames)
{
    WideString favourites;
    if (!panel || !panel->GetDialogRecord() || !GetSpecialFolderLocation(CSIDL_FAVORITES, favourites))
        return;
    WideString shellFolder = favourites;
    if (panel->shellFolderMode == 1 && !GetSpecialFolderLocation(CSIDL_SENDTO, shellFolder))
        return;
    const std::u16string root = MirrorRoot(shellFolder.str());
    if (root.empty())
        return;
    BuildCategoryFolder(root, fileName, categoryNames, IconsOf(CurrentMirrorSources()));
}

void BuildShellFolder(const vFoldPlace& bookmark, const WideString& folder, const WideString& mirrorRoot)
{
    const MirrorIcons icons{WideString(GetImagesFolder()).str(), GetImagesFolderUnexpanded()};
    vShellMirrorWriter writer;
    WriteMirrorPlan(PlanShellFolder(bookmark, folder.str(), icons), mirrorRoot.str(), writer);
}

HRESULT CreateShellLink(const WideString& target, const WideString& linkFile, const AnsiString& description,
                        const AnsiString&, const WideString& iconFile, int32_t iconIndex)
{
    // Balanced only when this call initialised (or joined) the thread's apartment: a thread of
    // another model keeps it, and the link object works in either.
    const HRESULT init = CoInitialize(nullptr);
    const bool initialised = init == S_OK || init == S_FALSE;
    IShellLinkW* link = nullptr;
    HRESULT hr = CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                  reinterpret_cast<void**>(&link));
    if (SUCCEEDED(hr) && link) {
        const std::u16string working = ShortcutWorkingFolder(target.str());
        hr = link->SetPath(target.c_bstr());
        if (SUCCEEDED(hr))
            hr = link->SetWorkingDirectory(W(working));
        if (SUCCEEDED(hr))
            hr = link->SetDescription(WideString(description).c_bstr());
        if (SUCCEEDED(hr))
            hr = link->SetIconLocation(iconFile.c_bstr(), iconIndex);
        IPersistFile* file = nullptr;
        if (SUCCEEDED(hr))
            hr = link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file));
        if (SUCCEEDED(hr) && file)
            hr = file->Save(linkFile.c_bstr(), TRUE);
        if (file)
            file->Release();
        link->Release();
    } else if (SUCCEEDED(hr)) {
        hr = E_NOINTERFACE;
    }
    if (initialised)
        CoUninitialize();
    return hr;
}
