#include "hooklib/Intfgetter_win.h"

#include <string>

namespace {

template <class Interface>
InterfaceRef<Interface> Query(IUnknown* object, REFIID id)
{
    void* found = nullptr;
    if (!object || FAILED(object->QueryInterface(id, &found)))
        return nullptr;
    return InterfaceRef<Interface>(static_cast<Interface*>(found));
}

// The folder of the path as the desktop folder parses it; null for an empty path or one it does not
// take.
InterfaceRef<IShellFolder> FolderOfPath(const WideString& path)
{
    if (path.IsEmpty())
        return nullptr;
    IShellFolder* desktop = nullptr;
    if (FAILED(SHGetDesktopFolder(&desktop)) || !desktop)
        return nullptr;
    InterfaceRef<IShellFolder> desktopRef(desktop);
    std::wstring text(path.c_bstr(), size_t(path.Length()));
    LPITEMIDLIST list = nullptr;
    ULONG eaten = 0;
    const HRESULT parsed = desktop->ParseDisplayName(nullptr, nullptr, text.data(), &eaten, &list, nullptr);
    InterfaceRef<IShellFolder> folder;
    void* bound = nullptr;
    if (SUCCEEDED(parsed) && list &&
        SUCCEEDED(desktop->BindToObject(list, nullptr, IID_IShellFolder, &bound)))
        folder.reset(static_cast<IShellFolder*>(bound));
    CoTaskMemFree(list);
    return folder;
}

} // namespace

InterfaceRef<IShellBrowser> BrowserOfAnswer(uintptr_t answer)
{
    return Query<IShellBrowser>(reinterpret_cast<IUnknown*>(answer), IID_IShellBrowser);
}

IntfGetter::IntfGetter(IShellBrowser* browser)
{
    Fill(browser);
}

IntfGetter::IntfGetter(IShellBrowser* browser, const WideString& folderPath) : path(folderPath)
{
    Fill(browser);
}

void IntfGetter::Fill(IShellBrowser* browser)
{
    IShellView* view = nullptr;
    if (!browser || FAILED(browser->QueryActiveShellView(&view)) || !view)
        return;
    shellView.reset(view);
    shellFolder = FolderOfPath(path);
    folderView = Query<IFolderView>(shellView.get(), IID_IFolderView);
    void* persist = nullptr;
    if (folderView && SUCCEEDED(folderView->GetFolder(IID_IPersistFolder2, &persist)) && persist) {
        persistFolder.reset(static_cast<IPersistFolder2*>(persist));
        if (auto current = Query<IShellFolder>(persistFolder.get(), IID_IShellFolder))
            shellFolder = std::move(current);
    }
    shellFolder2 = Query<IShellFolder2>(shellFolder.get(), IID_IShellFolder2);
    shellDetails = Query<IShellDetails>(shellFolder.get(), IID_IShellDetails);
}
