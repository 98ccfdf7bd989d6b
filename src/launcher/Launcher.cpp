#include "launcher/Launcher.h"

#include "platform/Sync.h"

#include <cstdio>
#include <cstring>

void LauncherCore::Start(uintptr_t window, const SetupCallbacks& callbacks)
{
    for (uint32_t& hook : hooks_)
        hook = 0;
    loaded_ = library_.Load();
    if (!loaded_)
        return;
    library_.Bind();
    // A library that cannot be set up is not used at all: it would have no shared block to work on.
    if (!library_.IsBound(entryDoSetup)) {
        loaded_ = false;
        return;
    }
    if (!library_.DoSetup(1, window, &callbacks, nullptr))
        return;
    for (int kind = 0; kind < hookKindCount; ++kind)
        hooks_[kind] = library_.InstallHook(HookKind(kind));
    // Handed over also when some are null: the library then passes those events on without a handle.
    library_.DoSetup(1, 0, nullptr, hooks_);
}

void LauncherCore::Shutdown(uintptr_t window)
{
    if (!Bound(entryDoSetup))
        return;
    // The library first tells every attached dialog to detach, which needs the hooks still in place.
    library_.DoSetup(0, window, nullptr, nullptr);
    for (uint32_t& hook : hooks_) {
        if (hook)
            library_.RemoveHook(hook);
        hook = 0;
    }
    library_.Free();
    loaded_ = false;
}

void LauncherCore::Stop(uintptr_t window, const std::function<void()>& letGo,
                        const std::function<void()>& endLoop)
{
    if (stop_ != StopState::running)
        return;
    stop_ = StopState::stopping;
    if (letGo)
        letGo();
    Shutdown(window);
    stop_ = StopState::stopped;
    if (endLoop)
        endLoop();
}

void LauncherCore::ForwardMessage(uint32_t message, uint32_t wParam, uint32_t lParam)
{
    if (Bound(entryCallBackFunction))
        library_.CallBackFunction(1, message, wParam, lParam);
}

void LauncherCore::Idle()
{
    if (Bound(entryCallBackFunction))
        library_.CallBackFunction(0, 0, 0, 0);
}

void LauncherCore::RunCommand(LauncherCommand command)
{
    if (Bound(entryCallBackFunction))
        library_.CallBackFunction(2, command, commandGuard1, commandGuard2);
}

AnsiString LauncherCore::Text(int32_t n)
{
    if (!Bound(entryTranslate))
        return AnsiString();
    char buffer[translateBufferSize + 1] = {};
    if (!library_.Translate(n, buffer))
        return AnsiString();
    // The library writes at most the buffer's size; the extra zero ends even a text that fills it.
    buffer[translateBufferSize] = 0;
    return AnsiString(buffer);
}

AnsiString LauncherCore::TipText()
{
    return AnsiString("Quillvane (") + Text(0) + AnsiString(")");
}

int ExitCodeAfterRun(uint32_t launcherCatches, uint32_t libraryCatches)
{
    const uint64_t total = uint64_t(launcherCatches) + libraryCatches;
    if (total == 0)
        return 0;
    char text[128];
    std::snprintf(text, sizeof text, "entry guards caught %llu exceptions (launcher %lu, library %lu)",
                  static_cast<unsigned long long>(total), static_cast<unsigned long>(launcherCatches),
                  static_cast<unsigned long>(libraryCatches));
    platform::ReportAssertion(text, "qlvn.exe");
    return exitCodeEntryCatches;
}
