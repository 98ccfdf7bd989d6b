#include "hooklib/panel/Explorermirror.h"

#include "hooklib/Bookmarks.h"
#include "hooklib/Foldvalues.h"
#include "hooklib/Shellmirror.h"
#include "hooklib/panel/Panelform.h"
#include "hooklib/panel/Panelsetup.h"

#include "kelmlib/base/Kelms.h"

#include <windows.h>

#include <objbase.h>
#include <shlobj.h>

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

void RebuildShellMirror(TfrmA* panel, uint8_t mode)
{
    WideString shellFolder;
    if (!panel || !GetSpecialFolderLocation(mode == 0 ? CSIDL_FAVORITES : CSIDL_SENDTO, shellFolder))
        return;
    const std::u16string root = MirrorRoot(shellFolder.str());
    if (root.empty())
        return;
    vShellMirrorWriter writer;
    RemoveMirror(root, writer);
    panel->shellFolderMode = mode;
    const AnsiString folder = GetBookmarksFolder();
    if (folder.IsEmpty())
        return;
    vMirrorNames categoryNames;
    for (const AnsiString& name : ListCategories(folder))
        BuildCategoryShellFolder(panel, folder + "\\" + name + ".qlb", categoryNames);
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
    const std::u16string folder = root + u'\\' + categoryNames.Take(CategoryNameOf(fileName), u"");
    // A tree of its own: the panel's is not touched. A file that does not read gives an empty folder.
    vFoldPlace tree;
    ReadCategoryPlaces(fileName, tree, mirrorMaxDepth + 2);
    BuildShellFolder(tree, WideString(folder), WideString(root));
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
