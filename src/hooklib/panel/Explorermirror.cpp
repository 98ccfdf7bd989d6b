/*
 * Keeps shortcut copies of the bookmarks in the shell's favourites and send-to folders. On the
 * panel's side a menu click only sets the panel's mode, records the rebuild as owed in the shared
 * block's data folder and posts a message. SyncExplorerMirrors does the long work: it plans each
 * mirror from the category files and passes the plan to SyncShellMirror, which applies it under
 * that mirror's own lock. Disk and link access goes through one writer class, whose links are
 * written by CreateShellLink. BuildCategoryShellFolder and BuildShellFolder write a plan directly
 * instead, without comparing or waiting.
 */
#include "hooklib/panel/Explorermirror.h"

#include "hooklib/Attach.h"
#include "hooklib/Bookmarks.h"
#include "hooklib/Dispatch_win.h"
#include "hooklib/Foldvalues.h"
#include "hooklib/Mirrorowed.h"
#include "hooklib/Shareddata.h"
#include "hooklib/panel/Panelform.h"
#include "hooklib/panel/Panelsetup.h"

#include "kelmlib/base/Kelms.h"

#include "platform/Codepage.h"
#include "platform/Filelock.h"

#include <windows.h>

#include <objbase.h>
#include <shlobj.h>

#include <string>

namespace {

// How long a rebuild waits for another program's rebuild of the same mirror, in slices between which
// it asks whether to stop.
constexpr uint32_t mirrorLockWaitMs = 60000;
// The wait is counted in tries, not by the clock: waited runs 0, 250, ... 60000, so the lock is
// tried at most 241 times. A longer slice makes a stop request wait longer for its answer.
constexpr uint32_t mirrorLockSliceMs = 250;

// Both character types are 16 bits wide on Windows. The pointer belongs to the string, so it holds
// only while that string lives unchanged.
const wchar_t* W(const std::u16string& s)
{
    return reinterpret_cast<const wchar_t*>(s.c_str());
}

std::u16string Text(const wchar_t* text)
{
    return std::u16string(reinterpret_cast<const char16_t*>(text));
}

// The mirror's folders and files on disk, its attributes and shortcuts through the system.
class vShellMirrorWriter : public vDiskMirrorWriter {
public:
    bool SetAttributes(const std::u16string& path, uint32_t attributes) override
    {
        // Zero is no attribute set of its own to Windows; FILE_ATTRIBUTE_NORMAL is the value that
        // clears the others.
        return SetFileAttributesW(W(path), attributes ? DWORD(attributes) : DWORD(FILE_ATTRIBUTE_NORMAL));
    }
    bool WriteShortcut(const std::u16string& path, const MirrorShortcut& shortcut) override
    {
        // The shortcut's workingFolder is not handed on: CreateShellLink derives it from the
        // target.
        return SUCCEEDED(CreateShellLink(WideString(shortcut.target), WideString(path), shortcut.description,
                                         AnsiString(), WideString(shortcut.iconFile), shortcut.iconIndex));
    }
    // Through a link object of its own each time: what one object read before never shows through.
    bool ReadShortcut(const std::u16string& path, MirrorShortcut& shortcut) override
    {
        IShellLinkW* link = nullptr;
        IPersistFile* file = nullptr;
        // Unlike CreateShellLink this sets up no COM apartment, so the calling thread must already
        // be in one. The chain stops at the first failure and leaves the later pointers null,
        // which the releases below rely on.
        bool read = SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER,
                                               IID_IShellLinkW, reinterpret_cast<void**>(&link))) &&
                    link &&
                    SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file))) &&
                    file && SUCCEEDED(file->Load(W(path), STGM_READ));
        if (read) {
            // One buffer serves all four texts, sized for the longest, the description. Its first
            // character is cleared before each reuse, so a call that fails or is skipped gives an
            // empty text and not the previous field's.
            wchar_t text[INFOTIPSIZE + 1] = {};
            // SLGP_RAWPATH gives the path as stored, with environment variables unexpanded. A link
            // that holds no path answers S_FALSE, which still counts as read, with an empty
            // target.
            read = SUCCEEDED(link->GetPath(text, MAX_PATH, nullptr, SLGP_RAWPATH));
            shortcut.target = Text(text);
            text[0] = 0;
            read = read && SUCCEEDED(link->GetWorkingDirectory(text, MAX_PATH));
            shortcut.workingFolder = Text(text);
            text[0] = 0;
            read = read && SUCCEEDED(link->GetDescription(text, INFOTIPSIZE));
            shortcut.description = AnsiString(platform::WideToAnsi(Text(text)));
            text[0] = 0;
            int index = 0;
            read = read && SUCCEEDED(link->GetIconLocation(text, MAX_PATH, &index));
            shortcut.iconFile = Text(text);
            shortcut.iconIndex = index;
        }
        if (file)
            file->Release();
        if (link)
            link->Release();
        // After false the shortcut may be partly filled, so its fields count only when the answer
        // is true.
        return read;
    }
};

// What a rebuild reads besides the category files and the shell's folders: the bookmarks folder and
// the images folder (as a path and as "desktop.ini" names it).
struct vMirrorSources {
    AnsiString bookmarksFolder;
    WideString imagesFolder;
    AnsiString imagesFolderUnexpanded;
};

// The data folder the shared block names (the launcher's).
AnsiString BlockDataFolder()
{
    // Without a shared block the answer is an empty string, which callers get in place of a
    // folder.
    SharedBlock* view = GetProcessView();
    return view ? GetBlockText(view->dataFolder) : AnsiString();
}

vMirrorSources MirrorSourcesOf(const AnsiString& dataFolder)
{
    return vMirrorSources{dataFolder + "\\bookmarks", WideString(dataFolder + "\\images"),
                          GetImagesFolderUnexpanded()};
}

MirrorIcons IconsOf(const vMirrorSources& sources)
{
    return MirrorIcons{sources.imagesFolder.str(), sources.imagesFolderUnexpanded};
}

// The mirror folder of one category file below the mirror's root, written over what stands there.
void BuildCategoryFolder(const std::u16string& root, const AnsiString& fileName, vMirrorNames& categoryNames,
                         const MirrorIcons& icons)
{
    // The folder part goes first, so a dot in a folder's name is never taken for the extension's.
    // "C:\my.data\Work.old.qlb" becomes "Work.old.qlb", then "Work.old"; a name without a dot
    // stays whole.
    std::string leaf = fileName.str();
    const size_t cut = leaf.find_last_of("\\/:");
    if (cut != std::string::npos)
        leaf.erase(0, cut + 1);
    const size_t dot = leaf.rfind('.');
    if (dot != std::string::npos)
        leaf.resize(dot);
    const std::u16string folder = root + u'\\' + categoryNames.Take(AnsiString(leaf), u"");
    // A tree of its own: the panel's is not touched. A file that does not read gives an empty folder.
    vFoldPlace tree;
    ReadCategoryPlaces(fileName, tree, mirrorMaxDepth + 2);
    vShellMirrorWriter writer;
    WriteMirrorPlan(PlanShellFolder(tree, folder, icons), root, writer);
}

// The calling thread's COM apartment for the length of a rebuild (the shell's link objects live there).
struct vRebuildApartment {
    // S_FALSE, for a thread already in such an apartment, is a success too and needs its own
    // CoUninitialize. A thread of another model gets a failure, keeps its model and must not be
    // balanced.
    const HRESULT init = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    ~vRebuildApartment()
    {
        if (SUCCEEDED(init))
            CoUninitialize();
    }
};

} // namespace

void BindMirrorHandlers(TfrmA* panel)
{
    panel->miUpdatefavorites1->OnClick = [panel](TObject*) { miUpdatefavorites1Click(panel); };
    panel->miUpdateExplorersendto1->OnClick = [panel](TObject*) { miUpdateExplorersendto1Click(panel); };
}

// The panel may be null: the request still goes out, only the mode is not kept. With both flags
// set, send-to decides the mode (1).
void RebuildExplorerMirrors(TfrmA* panel, bool favourites, bool sendTo)
{
    if (!favourites && !sendTo)
        return;
    if (panel)
        panel->shellFolderMode = sendTo ? 1 : 0;
    RequestMirrorRebuild();
}

void RecordMirrorRebuildOwed()
{
    RecordMirrorOwed(BlockDataFolder());
}

void RequestMirrorRebuild()
{
    SharedBlock* view = GetProcessView();
    if (!view)
        return;
    // Recorded before the message is posted, so a launcher that answers at once already finds the
    // record.
    RecordMirrorOwed(GetBlockText(view->dataFolder));
    PostToLauncher(*view, CmdMirrorOwed, 0);
}

MirrorSyncOutcome SyncShellMirror(const MirrorPlan& plan, const std::u16string& root,
                                  const std::function<bool()>& stopped)
{
    const vRebuildApartment apartment;
    vShellMirrorWriter writer;
    // Each turn makes a new lock object, released at the end of the turn. On success it lives
    // until SyncMirror has returned, so the whole rebuild runs under it.
    for (uint32_t waited = 0;; waited += mirrorLockSliceMs) {
        platform::FileLock lock(MirrorLockName(root), mirrorLockSliceMs);
        if (lock.Acquired())
            return SyncMirror(plan, root, writer, stopped);
        // Asked only after a failed try: a free lock is taken even if a stop is already wanted,
        // and SyncMirror gets the same callback to act on it.
        if ((stopped && stopped()) || waited >= mirrorLockWaitMs) {
            platform::TraceLine("qlvn mirror \"" + platform::WideToAnsi(root) +
                                "\": another rebuild held its lock; not rebuilt now");
            return MirrorSyncOutcome{};
        }
    }
}

bool SyncExplorerMirrors(const AnsiString& dataFolder, const std::function<bool()>& stopped)
{
    // Covers both mirrors and the folder lookups; the apartment SyncShellMirror opens inside it is
    // a nested, separately balanced one.
    const vRebuildApartment apartment;
    const vMirrorSources sources = MirrorSourcesOf(dataFolder);
    bool whole = true;
    for (const int csidl : {CSIDL_FAVORITES, CSIDL_SENDTO}) {
        if (stopped && stopped())
            return false;
        // A missing special folder skips that mirror.
        WideString shellFolder;
        if (!GetSpecialFolderLocation(csidl, shellFolder))
            continue;
        const std::u16string root = MirrorRoot(shellFolder.str());
        if (root.empty())
            continue;
        // Both mirrors are built only while there is a favourites folder.
        WideString favourites;
        bool allRead = true;
        MirrorPlan plan;
        // For send-to without a favourites folder the plan stays empty and allRead true, yet the
        // empty plan is still synced and not skipped.
        if (csidl == CSIDL_FAVORITES || GetSpecialFolderLocation(CSIDL_FAVORITES, favourites))
            plan = PlanMirror(sources.bookmarksFolder, root, IconsOf(sources), allRead);
        const MirrorSyncOutcome outcome = SyncShellMirror(plan, root, stopped);
        if (!outcome.complete || !allRead || outcome.failed)
            platform::TraceLine("qlvn mirror \"" + platform::WideToAnsi(root) +
                                "\": " + (outcome.complete ? "rebuilt" : "cut short") + ", " +
                                std::to_string(outcome.written) + " written, " +
                                std::to_string(outcome.removed) + " removed, " +
                                std::to_string(outcome.failed) + " failed" +
                                (allRead ? "" : ", a category file could not be read"));
        // True needs each mirror handled to be complete with its category files read. Single
        // failed items are only traced, and a mirror skipped for a missing folder does not count
        // against it.
        whole = whole && outcome.complete && allRead;
    }
    return whole;
}

void miUpdatefavorites1Click(TfrmA* panel)
{
    RebuildExplorerMirrors(panel, true, false);
}

void miUpdateExplorersendto1Click(TfrmA* panel)
{
    RebuildExplorerMirrors(panel, false, true);
}

void BuildCategoryShellFolder(TfrmA* panel, const AnsiString& fileName, vMirrorNames& categoryNames)
{
    WideString favourites;
    if (!panel || !panel->GetDialogRecord() || !GetSpecialFolderLocation(CSIDL_FAVORITES, favourites))
        return;
    // The favourites folder must exist in either mode; mode 1 then replaces it with send-to, and
    // gives up if that is missing.
    WideString shellFolder = favourites;
    if (panel->shellFolderMode == 1 && !GetSpecialFolderLocation(CSIDL_SENDTO, shellFolder))
        return;
    const std::u16string root = MirrorRoot(shellFolder.str());
    if (root.empty())
        return;
    BuildCategoryFolder(root, fileName, categoryNames, IconsOf(MirrorSourcesOf(BlockDataFolder())));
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
        // From here hr keeps the first failure: each later step runs only while it is a success,
        // but the releases run regardless.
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
        // A success that brought no object must not reach the caller as success, since no file was
        // written.
        hr = E_NOINTERFACE;
    }
    // Comes after both releases, as the link object must not outlive the apartment this call
    // opened.
    if (initialised)
        CoUninitialize();
    return hr;
}
