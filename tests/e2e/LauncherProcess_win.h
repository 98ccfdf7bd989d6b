// The real launcher as a process of its own: started from the program folder, known ready by its
// shared block, stopped by its registered message; and what of it is visible from outside (the tray
// icon Wine shows, the windows of a second copy).
#pragma once

#include "hooklib/Shareddata.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

namespace e2e {

// Starts programFolder\qlvn.exe; on failure the reason is in error.
bool StartLauncher(PROCESS_INFORMATION& process, std::string& error);
// Wine keeps, per thread, which hooks are active, and renews it on the thread's own hook calls, not on
// its message calls: a thread that already used window messages before the launcher put in its global
// hooks does not see them, and its first dialog goes unnoticed. A hook set and removed on the thread
// renews it. A program started after the launcher, the usual case, never meets this.
void SeeGlobalHooksOnThisThread();
// The block holds the launcher's window and all four hook handles: the hooks are in place.
bool LauncherReady(const SharedBlock& block);
// Waits for a process the run started to end, kills it when it outlives the bound, and closes its
// handles. False when it had to be killed; exitCode is the code it ended with.
bool AwaitProcessEnd(PROCESS_INFORMATION& process, DWORD& exitCode);
// A read-only view of the block; false when there is no block.
bool OpenBlock(HANDLE& mapping, const SharedBlock*& block);
void CloseBlock(HANDLE& mapping, const SharedBlock*& block);
// Whether any process still holds the block: a fresh open of it by name.
bool BlockExists();
// Asks every launcher to close, as the product's own stop command does.
void PostTerminateMessage();
// A launcher that ended after its stop command: exit code 0. Code exitCodeEntryCatches (launcher/Launcher.h)
// means an entry guard in its process, its own or the hook library's, caught an exception.
void ExpectCleanExit(HANDLE process);
// The hook library came into this program with the hooks: none of its entry guards here may have
// caught anything. Nothing to check when it is not loaded here.
void ExpectNothingCaughtByLibraryHere();
// The notification icons Wine shows. Without a desktop shell, explorer hands each icon to the X11
// driver, which makes it a "__winex11_tray_icon" window: docked in the X system tray when the display
// has one, else a child of Wine's own "__winex11_standalone_tray" window. Both are counted. (A Wine
// virtual desktop draws its icons into its taskbar without windows: there the count stays 0.)
int CountTrayIcons();

// The hook probe: this program started again with probeArgument creates a window and sends it a
// message, which any global hook of the launcher reaches at once, loading the hook library. Its exit
// code tells whether the library came.
constexpr char probeArgument[] = "--probe-hooks";
constexpr int probeReached = 17;
int RunHookProbe();
// Runs the probe; 1 when the hook library reached it, 0 when not, -1 (with the reason in error) when the
// probe itself failed.
int ProbeHookLibrary(std::string& error);

// Sets up the run: starts from an empty settings folder, starts the launcher and waits until it is
// ready. Tears down: stops the launcher if the tests left it running.
class LauncherEnvironment : public testing::Environment {
public:
    void SetUp() override;
    void TearDown() override;
};

} // namespace e2e
