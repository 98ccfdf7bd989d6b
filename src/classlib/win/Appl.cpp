/*
 * Runs a program's message loop around one application window made on demand. The window's user
 * data points back to the object, so WindowProcedure can find it and offer messages to the hooks
 * before DefWindowProcA. Run drains the queue, calls OnIdle, then sleeps until something arrives;
 * an exception that reaches the loop goes to ShowException and the loop carries on.
 */
#include "classlib/win/Appl.h"

#include "platform/Entryguard.h"

#include <exception>

namespace {

const char applicationClass[] = "TQlvnApplication";

} // namespace

TProgramApplication::~TProgramApplication()
{
    if (handle_) {
        // Cleared first, so the messages DestroyWindow sends no longer reach an object that is
        // going away.
        SetWindowLongPtrA(handle_, GWLP_USERDATA, 0);
        DestroyWindow(handle_);
    }
}

HWND TProgramApplication::GetHandle()
{
    if (handle_)
        return handle_;
    WNDCLASSA cls = {};
    cls.lpfnWndProc = WindowProcedure;
    cls.hInstance = ModuleInstance();
    cls.hIcon = Icon();
    cls.lpszClassName = applicationClass;
    RegisterClassA(&cls); // fails harmlessly when already registered
    // Visible but of no size: the application window only carries the task-bar button.
    handle_ = CreateWindowExA(0, applicationClass, Title.c_str(),
                              WS_POPUP | WS_CAPTION | WS_CLIPSIBLINGS | WS_SYSMENU | WS_MINIMIZEBOX, 0, 0, 0,
                              0, nullptr, nullptr, ModuleInstance(), nullptr);
    // Messages sent while CreateWindowExA runs come before this pointer is set, so the hooks do
    // not see them.
    if (handle_)
        SetWindowLongPtrA(handle_, GWLP_USERDATA, LONG_PTR(this));
    return handle_;
}

HICON TProgramApplication::Icon()
{
    HICON icon = LoadIconA(ModuleInstance(), "MAINICON");
    return icon ? icon : LoadIconA(nullptr, reinterpret_cast<const char*>(IDI_APPLICATION));
}

void TProgramApplication::HookMainWindow(const THook* hook)
{
    // Keeps just the pointer: the hook must stay alive until it is unhooked with the same address.
    hooks_.insert(hooks_.begin(), hook);
}

void TProgramApplication::UnhookMainWindow(const THook* hook)
{
    std::erase(hooks_, hook);
}

LRESULT CALLBACK TProgramApplication::WindowProcedure(HWND window, UINT msg, WPARAM wParam, LPARAM lParam)
{
    return platform::GuardEntry("TProgramApplication::WindowProcedure", LRESULT(0), [&] {
        auto* self = reinterpret_cast<TProgramApplication*>(GetWindowLongPtrA(window, GWLP_USERDATA));
        if (self) {
            TMessage message{msg, wParam, lParam, 0};
            // A copy: a hook may unhook itself.
            const std::vector<const THook*> hooks = self->hooks_;
            for (const THook* hook : hooks)
                if (*hook && (*hook)(message))
                    return message.Result;
        }
        return DefWindowProcA(window, msg, wParam, lParam);
    });
}

void TProgramApplication::Run(TForm* mainForm)
{
    Application->MainForm = mainForm;
    GetHandle();
    if (mainForm && ShowMainForm)
        ShowWindow(mainForm->Handle, SW_SHOW);
    for (;;) {
        try {
            MSG msg;
            if (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
                if (msg.message == WM_QUIT)
                    break;
                TranslateMessage(&msg);
                DispatchMessageA(&msg);
                // Back to the queue, so that OnIdle waits until no message is left.
                continue;
            }
            if (OnIdle)
                OnIdle();
            WaitMessage();
        } catch (...) {
            ShowException();
        }
    }
}

void TProgramApplication::Terminate()
{
    PostQuitMessage(0);
}

void TProgramApplication::Minimize()
{
    if (HWND window = GetHandle())
        ShowWindow(window, SW_MINIMIZE);
}

void TProgramApplication::Restore()
{
    if (HWND window = GetHandle())
        if (IsIconic(window))
            ShowWindow(window, SW_RESTORE);
}

void TProgramApplication::ShowException()
{
    AnsiString text("Unknown error");
    try {
        // Throws the exception in flight again to sort it by type; with none in flight this would
        // end in std::terminate.
        throw;
    } catch (const std::exception& e) {
        text = AnsiString(e.what());
    } catch (const char* e) {
        text = AnsiString(e);
    } catch (...) {
    }
    MessageBoxA(handle_, text.c_str(), Title.c_str(), MB_OK | MB_ICONERROR | MB_TASKMODAL);
}
