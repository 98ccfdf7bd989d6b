// The shell's interfaces of one dialog's file list, taken from the dialog's shell browser for the
// length of one operation and released together. Windows only.
#pragma once

#include "classlib/core/WideString.h"

#include <windows.h>

#include <shlobj.h>
#include <shobjidl.h>

#include <cstdint>
#include <memory>

// Releases the interface it holds when it goes.
struct InterfaceRelease {
    void operator()(IUnknown* object) const
    {
        if (object)
            object->Release();
    }
};
template <class Interface>
using InterfaceRef = std::unique_ptr<Interface, InterfaceRelease>;

// WM_USER+7 is another window's own message to any but a file dialog with a folder view and
// Explorer: only those may be asked for their shell browser (MaySendShellBrowserQuery with the
// window's facts).
bool MayAskShellBrowser(uintptr_t window, uint8_t kind);
// The shell browser behind a dialog's answer to WM_USER+7, held with a reference of its own. The
// answer itself carries none and is used only to ask it for the browser; null for a null answer or a
// refused query.
InterfaceRef<IShellBrowser> BrowserOfAnswer(uintptr_t answer);

// The interfaces, each held with its own reference; a field the dialog does not give stays null.
// Built from a browser and a path, or from a browser alone (empty path). Without a browser, or when
// the browser gives no active view, the holder stays empty. The shell folder is first the path's
// folder (parsed by the desktop folder); when the view's folder view gives its persist folder, the
// shell folder becomes that object's, the view's current folder. The second shell folder and the
// details are asked of the shell folder as it ends up.
class IntfGetter {
public:
    WideString path;
    InterfaceRef<IShellView> shellView;
    InterfaceRef<IShellFolder> shellFolder;
    InterfaceRef<IShellFolder2> shellFolder2;
    InterfaceRef<IFolderView> folderView;
    InterfaceRef<IPersistFolder2> persistFolder;
    InterfaceRef<IShellDetails> shellDetails;

    explicit IntfGetter(IShellBrowser* browser);
    IntfGetter(IShellBrowser* browser, const WideString& folderPath);
    IntfGetter(const IntfGetter&) = delete;
    IntfGetter& operator=(const IntfGetter&) = delete;

private:
    void Fill(IShellBrowser* browser);
};
