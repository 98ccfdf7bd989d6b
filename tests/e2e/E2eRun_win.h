// What the end-to-end run shares: the folders it was given, the launcher it started and the test's own
// view of the launcher's shared block; and the small waits and lookups every step uses.
#pragma once

#include "hooklib/Shareddata.h"

#include <windows.h>

#include <chrono>
#include <cstdint>
#include <string>

namespace e2e {

struct RunContext {
    std::wstring programFolder;     // qlvn.exe, quillvane.dll and the shipped files (a Windows path)
    std::wstring screenshotFolder;  // where failed steps leave their screen
    std::wstring stopProgram;       // qlvnstop.exe, the launcher's stop command (a Windows path)
    PROCESS_INFORMATION launcher{}; // the launcher started for the run; hProcess null when there is none
    HANDLE mapping = nullptr;       // the test's own handle and read-only view of the block
    const SharedBlock* block = nullptr;
};
RunContext& Context();

// Bounds of the waits. Generous: Wine on a loaded machine is slow, and a bound that passes is a failure.
constexpr unsigned launcherReadyBound = 30000;
constexpr unsigned dialogShowBound = 20000;
constexpr unsigned attachBound = 15000;
constexpr unsigned closeBound = 10000;
constexpr unsigned processEndBound = 15000;
constexpr unsigned settingsFileBound = 20000;

// Messages sent to this thread's windows by other threads and processes are served while it waits.
void ServeSentMessages();

// Polls until condition() holds; false when boundMs passed first.
template <class Condition>
bool WaitFor(Condition condition, unsigned boundMs, unsigned stepMs = 10)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(boundMs);
    for (;;) {
        if (condition())
            return true;
        if (std::chrono::steady_clock::now() >= end)
            return false;
        ServeSentMessages();
        Sleep(stepMs);
    }
}

// Waits for the process to end, serving sent messages meanwhile; false when the bound passed first.
bool WaitForProcessEnd(HANDLE process, unsigned boundMs);

// A path given on the command line as Wine's Unix path or as a Windows path, as a Windows path.
std::wstring WindowsPathOf(const std::string& path);
std::string Narrow(const std::wstring& text);
// The texts, each quoted after a blank, for a failure message; " none" when there is none.
template <class Texts>
std::string Quoted(const Texts& texts)
{
    std::string text;
    for (const std::wstring& item : texts)
        text += " '" + Narrow(item) + "'";
    return text.empty() ? " none" : text;
}
std::wstring Wide(const std::string& text);

// %APPDATA%\KelmSoft_Quillvane of the Wine prefix, and the launcher's settings file below it.
std::wstring ProductDataFolder();
std::wstring SettingsFilePath();
// The whole file; false when it cannot be read (missing, or being replaced).
bool ReadWholeFile(const std::wstring& path, std::string& text);

// A copy of the slot that holds the window: the block changes under the reader.
struct SlotCopy {
    int index = -1; // -1: no slot holds the window
    uint8_t kind = dkNone;
    std::string templateName;
    std::string recordName;
};
SlotCopy FindSlot(const SharedBlock& block, HWND window);
bool AnySlotTaken(const SharedBlock& block);
// Every slot and the attach count, for failure messages.
std::string DescribeSlots(const SharedBlock& block);

// Class, title, process, visibility and rectangle of a window, for failure messages.
std::string DescribeWindow(HWND window);
// The top-level windows of a process.
std::string DescribeProcessWindows(DWORD processId);
std::string ClassOf(HWND window);
// A 100x100 top-level window of a class of its own (registered on first use) at the screen's corner;
// null when it cannot be made.
HWND MakePlainWindow(const wchar_t* className, WNDPROC procedure, const wchar_t* title, DWORD style);

} // namespace e2e
