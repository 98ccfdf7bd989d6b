// A window of a thread of its own that takes files dropped by OLE, as the shell's windows take them,
// and the names a drop of files carries.
#pragma once

#include <windows.h>

#include <ole2.h>
#include <shellapi.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// Copies the names out, so the result stays valid after the drop's memory is released.
inline std::vector<std::wstring> DroppedNames(HDROP drop)
{
    std::vector<std::wstring> names;
    // The index 0xFFFFFFFF asks for the number of files instead of a name.
    const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
        wchar_t name[MAX_PATH] = {};
        DragQueryFileW(drop, i, name, MAX_PATH);
        names.push_back(name);
    }
    return names;
}

// A window of a thread of its own that takes files dropped by OLE, and the names of the last drop.
class DropTargetWindow : public IDropTarget {
public:
    DropTargetWindow()
    {
        // Started in the body, when every member is built: Run uses the mutex and the condition,
        // which are declared after the thread.
        thread_ = std::thread([this] { Run(); });
        std::unique_lock lock(mutex_);
        // Waits until Run has told success or failure. The condition is tested first, so a notice
        // given before the wait began is not missed. After a failure Window answers null.
        ready_.wait(lock, [this] { return window_ != nullptr || failed_; });
    }
    ~DropTargetWindow()
    {
        // The window is posted to, not destroyed here, because only the thread that made a window
        // can destroy it. Without a window Run has no loop to leave, and the join just waits for
        // its end.
        if (window_)
            PostMessageW(window_, WM_CLOSE, 0, 0);
        thread_.join();
    }
    // Needs no lock: the last write to the handle comes before the constructor returns.
    HWND Window() const { return window_; }
    std::vector<std::wstring> Dropped()
    {
        // Drop fills the list on the window's thread, so the copy is made under the lock.
        std::lock_guard lock(mutex_);
        return dropped_;
    }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override
    {
        if (iid == IID_IUnknown || iid == IID_IDropTarget) {
            *object = static_cast<IDropTarget*>(this);
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; } // lives as long as the test's object
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE DragEnter(IDataObject*, DWORD, POINTL, DWORD* effect) override
    {
        *effect = DROPEFFECT_COPY;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE DragOver(DWORD, POINTL, DWORD* effect) override
    {
        *effect = DROPEFFECT_COPY;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE DragLeave() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE Drop(IDataObject* data, DWORD, POINTL, DWORD* effect) override
    {
        // Asks for a file list in global memory; data without one leaves the names of the previous
        // drop in place.
        FORMATETC format{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
        STGMEDIUM medium{};
        if (SUCCEEDED(data->GetData(&format, &medium))) {
            std::lock_guard lock(mutex_);
            dropped_ = DroppedNames(static_cast<HDROP>(medium.hGlobal));
            // Comes after the names are copied, as it frees the memory they are read from.
            ReleaseStgMedium(&medium);
        }
        *effect = DROPEFFECT_COPY;
        return S_OK;
    }

private:
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable ready_;
    HWND window_ = nullptr;
    bool failed_ = false;
    std::vector<std::wstring> dropped_;

    // OLE, the window and its registration all belong to this thread, and its message loop is what
    // lets OLE deliver the drop calls here.
    void Run()
    {
        const bool ole = SUCCEEDED(OleInitialize(nullptr));
        HWND window =
            CreateWindowExW(WS_EX_TOPMOST, L"STATIC", L"drop here", WS_POPUP | WS_VISIBLE | WS_BORDER, 400,
                            300, 200, 150, nullptr, nullptr, nullptr, nullptr);
        const bool registered = window && ole && SUCCEEDED(RegisterDragDrop(window, this));
        {
            // Both results are set under one lock, so the waiting constructor sees a finished
            // outcome.
            std::lock_guard lock(mutex_);
            window_ = registered ? window : nullptr;
            failed_ = !registered;
        }
        ready_.notify_all();
        MSG msg;
        while (registered && GetMessageW(&msg, nullptr, 0, 0) > 0) {
            // Caught before dispatch, so the window still exists when its registration is revoked
            // below.
            if (msg.message == WM_CLOSE && msg.hwnd == window)
                break;
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        // Undone in reverse order: registration, window, then OLE, each only if it was set up.
        if (registered)
            RevokeDragDrop(window);
        if (window)
            DestroyWindow(window);
        if (ole)
            OleUninitialize();
    }
};
