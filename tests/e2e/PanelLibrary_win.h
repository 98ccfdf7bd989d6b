// What the end-to-end steps do inside a dialog's process: run work on the thread that shows the
// dialogs, and reach the hook library's own functions and records there.
#pragma once

#include "E2eRun_win.h"

#include "hooklib/Folddialog.h"
#include "hooklib/Shareddata.h"

#include "classlib/core/WideString.h"

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace e2e {

// Runs work on the test's own thread, the one that shows the dialogs: a hidden window made there
// takes a sent message, which the dialog's modal loop serves.
class DialogThreadCall {
public:
    DialogThreadCall() : window_(MakePlainWindow(L"E2ePanelCall", Procedure, L"panel call", WS_POPUP)) {}
    ~DialogThreadCall()
    {
        if (window_)
            DestroyWindow(window_);
    }
    DialogThreadCall(const DialogThreadCall&) = delete;
    DialogThreadCall& operator=(const DialogThreadCall&) = delete;

    bool Made() const { return window_ != nullptr; }
    // From another thread: returns once work has run on the test's thread.
    void Run(const std::function<void()>& work) const { SendMessageW(window_, WM_APP, 0, LPARAM(&work)); }
    // From another thread: work posted to the test's thread, so that it runs from that thread's own
    // message loop (the dialog's), as the host's code runs there, and not inside whatever call the
    // thread is making when a sent message comes in; false when it did not run within the bound.
    bool RunFromLoop(const std::function<void()>& work, unsigned boundMs = 5000) const
    {
        const auto posted = std::make_shared<Posted>();
        posted->work = work;
        auto* message = new std::shared_ptr<Posted>(posted);
        if (!PostMessageW(window_, WM_APP + 1, 0, LPARAM(message))) {
            delete message;
            return false;
        }
        if (WaitFor([&] { return posted->done.load(); }, boundMs))
            return true;
        // Not run yet: it must not run once the test has gone on (a sent message comes first).
        SendMessageW(window_, WM_APP + 2, 0, LPARAM(posted.get()));
        return posted->done.load();
    }

    // From another thread: work posted to the test's thread to run from its message loop, not waited
    // for (work that shows a modal window of its own, which the test then answers).
    bool Post(const std::function<void()>& work) const
    {
        const auto posted = std::make_shared<Posted>();
        posted->work = work;
        auto* message = new std::shared_ptr<Posted>(posted);
        if (PostMessageW(window_, WM_APP + 1, 0, LPARAM(message)))
            return true;
        delete message;
        return false;
    }

private:
    struct Posted {
        std::function<void()> work;
        std::atomic<bool> done{false};
        bool dropped = false;
    };

    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        if (message == WM_APP) {
            (*reinterpret_cast<const std::function<void()>*>(lParam))();
            return 1;
        }
        if (message == WM_APP + 2) {
            reinterpret_cast<Posted*>(lParam)->dropped = true;
            return 1;
        }
        if (message == WM_APP + 1) {
            const std::unique_ptr<std::shared_ptr<Posted>> held(
                reinterpret_cast<std::shared_ptr<Posted>*>(lParam));
            Posted& posted = **held;
            if (!posted.dropped) {
                posted.work();
                posted.done.store(true);
            }
            return 1;
        }
        return DefWindowProcW(window, message, wParam, lParam);
    }

    HWND window_;
};

// The panel's own functions, as quillvane.dll exports them by their C++ names; the test program
// links its own copies, but only the library's act on the records of the dialogs it attached.
struct PanelLibrary {
    vFoldDialog* (*recordForWindow)(uintptr_t, SharedBlock*) = nullptr;
    SharedBlock* (*processView)() = nullptr;
    void (*goToFolder)(vFoldDialog&, const WideString&, bool, bool) = nullptr;

    // False with the names it missed when the library is not loaded or lacks one.
    bool Bind(std::string& missing)
    {
        HMODULE library = GetModuleHandleW(L"quillvane.dll");
        if (!library) {
            missing = "quillvane.dll is not loaded in this program";
            return false;
        }
        const bool wide = sizeof(uintptr_t) == 8; // uintptr_t: unsigned long long (y) or unsigned int (j)
        Take(library,
             wide ? "_Z24GetDialogRecordForWindowyP11SharedBlock"
                  : "_Z24GetDialogRecordForWindowjP11SharedBlock",
             recordForWindow, missing);
        Take(library, "_Z14GetProcessViewv", processView, missing);
        Take(library, "_Z10GoToFolderR11vFoldDialogRK10WideStringbb", goToFolder, missing);
        return missing.empty();
    }

    // Binds function to the library's export of the name; a name it lacks is added to missing.
    template <class Function>
    static void Take(HMODULE library, const char* name, Function& function, std::string& missing)
    {
        function = reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(library, name)));
        if (!function)
            missing += std::string(missing.empty() ? "quillvane.dll exports no " : ", ") + name;
    }

    // On the dialog's thread: the dialog moved to the folder by the panel's code. False when the
    // library has no record for the dialog.
    bool GoTo(HWND dialog, const std::wstring& folder, bool browse) const
    {
        vFoldDialog* record = recordForWindow(uintptr_t(dialog), processView());
        if (!record)
            return false;
        goToFolder(*record, WideString(folder.c_str()), false, browse);
        return true;
    }
};

} // namespace e2e
