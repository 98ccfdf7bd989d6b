// The launcher's dealings with the hook library: the start-up and shut-down order, forwarding of
// messages, idle moments and menu commands, and the library's texts. The library is reached through
// HookLibrary, so that the order can be checked against a recording stand-in.
#pragma once

#include "classlib/core/AnsiString.h"

#include <cstdint>
#include <functional>

// The four global hooks, in the order the library expects their handles.
enum HookKind { hookKeyboardLL, hookMouseLL, hookCallWndProcRet, hookCallWndProc, hookKindCount };

// The library's seven entry points.
enum HookLibraryEntry {
    entryDoSetup,
    entryCallBackFunction,
    entryTranslate,
    entryKeyboardProc,
    entryMouseProc,
    entryWndProcRET,
    entryWndProcPreview,
    entryCount
};

// The three (procedure, object) pairs handed to the first setup call; the library only stores them.
struct SetupCallbacks {
    uint32_t code[3] = {};
    uint32_t object[3] = {};
};

class HookLibrary {
public:
    virtual ~HookLibrary() = default;

    // Loads the library from the launcher's own folder; false when it cannot be loaded.
    virtual bool Load() = 0;
    // Binds every entry point by name; a missing name leaves its entry unbound.
    virtual void Bind() = 0;
    virtual bool IsBound(HookLibraryEntry entry) const = 0;

    // The entry points themselves; called only when bound.
    virtual bool DoSetup(uint32_t mode, uintptr_t window, const SetupCallbacks* callbacks,
                         const uint32_t* hookHandles) = 0;
    virtual bool CallBackFunction(uint32_t mode, uint32_t a, uint32_t b, uint32_t c) = 0;
    virtual bool Translate(int32_t index, char* buffer) = 0;

    // Installs the global hook of the given kind with the library's procedure for it; 0 when it
    // cannot be installed.
    virtual uint32_t InstallHook(HookKind kind) = 0;
    virtual void RemoveHook(uint32_t handle) = 0;
    virtual void Free() = 0;
};

// Guard words without which the library runs no menu command.
constexpr uint32_t commandGuard1 = 32;
constexpr uint32_t commandGuard2 = 33;

// Menu commands the library runs.
enum LauncherCommand : uint32_t {
    commandDialogTemplates = 0,
    commandAbout = 1,
    commandHelp = 2,
    commandSettings = 4,
    commandTutorial = 5,
};

// The buffer _Translate fills must hold this many bytes.
constexpr int translateBufferSize = 512;

// The library exports platform::EntryCatchCount under its C++ name: how many exceptions the entry
// guards of the library caught in this process.
constexpr char libraryCatchCountName[] = "_ZN8platform15EntryCatchCountEv";

// qlvn.exe exits with this code when an entry guard, the launcher's own or the library's in the
// launcher's process, caught an exception during the run. A clean run exits with 0.
constexpr int exitCodeEntryCatches = 3;
// The exit code after the run: 0 when neither count is above 0; else the total is reported through
// platform::ReportAssertion and the answer is exitCodeEntryCatches.
int ExitCodeAfterRun(uint32_t launcherCatches, uint32_t libraryCatches);

class LauncherCore {
public:
    explicit LauncherCore(HookLibrary& library) : library_(library) {}

    // Loads and binds the library, sets it up, installs the hooks and hands their handles over.
    // A library that is absent or lacks _DoSetup is not set up; a failed first setup installs no hooks.
    void Start(uintptr_t window, const SetupCallbacks& callbacks);
    // Has the library shut down, removes the hooks that were installed, frees the library.
    void Shutdown(uintptr_t window);
    // The launcher's stop, asked for by Exit, the terminate message (which reaches both of the
    // launcher's windows), the end of the session, or the form's destruction. The first request
    // stops: letGo (the launcher lets go of its icon and its application window's hook), Shutdown, then
    // endLoop when given (the message loop's end). The library's shut-down shows its notices in message
    // boxes, and a box's loop delivers the other requests: those, and any after the stop, do nothing, for a
    // quit posted then would end a box the user has not answered.
    void Stop(uintptr_t window, const std::function<void()>& letGo, const std::function<void()>& endLoop);
    // The first stop request has come.
    bool Stopping() const { return stop_ != StopState::running; }
    // The library's shut-down has returned: nothing more reaches it.
    bool ShutDown() const { return stop_ == StopState::stopped; }

    void ForwardMessage(uint32_t message, uint32_t wParam, uint32_t lParam);
    void Idle();
    void RunCommand(LauncherCommand command);

    // Text number n of the library; empty when it has none.
    AnsiString Text(int32_t n);
    // The notification icon's tip.
    AnsiString TipText();

    // Loaded and able to set up: only then are its entry points used.
    bool IsLoaded() const { return loaded_; }
    const uint32_t* HookHandles() const { return hooks_; }

private:
    bool Bound(HookLibraryEntry entry) const { return loaded_ && library_.IsBound(entry); }

    enum class StopState { running, stopping, stopped };

    HookLibrary& library_;
    bool loaded_ = false;
    StopState stop_ = StopState::running;
    uint32_t hooks_[hookKindCount] = {};
};
