// Where the X server really shows a window of this Wine process: under a window manager Wine's own
// rectangle is what it asked for, and the manager may have answered otherwise (or framed the window
// with decorations of its own). Read with the X tools (xwininfo, xprop) started through Wine's own
// spawn of a Unix program; only under Wine, with the tools installed. And a click given through the
// X server (xdotool), which the manager sees as it sees a user's.
#pragma once

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace e2e {

struct XPlace {
    RECT window{};         // the X window Wine made for the Windows window, in screen coordinates
    RECT framed{};         // with the manager's frame around it (_NET_FRAME_EXTENTS; the window when none)
    bool managed = false;  // the manager framed it
    bool viewable = false; // mapped, with every ancestor mapped: the screen shows it
};

namespace xplace {

using Spawn = long(__cdecl*)(char* const argv[], int wait);
using UnixName = char*(__cdecl*)(const wchar_t* dosName);

inline long NumberAfter(const std::string& text, const char* label, bool& found)
{
    const size_t at = text.find(label);
    if (at == std::string::npos) {
        found = false;
        return 0;
    }
    return std::strtol(text.c_str() + at + std::strlen(label), nullptr, 10);
}

} // namespace xplace

namespace xplace {

// The shell command run through Wine's own spawn of a Unix program, waited for; its exit status, and
// what it printed (standard output and errors). False (with why) where that cannot be done.
inline bool RunUnixCommand(const std::string& command, long& status, std::string& output, std::string& why)
{
    auto spawn = reinterpret_cast<Spawn>(
        reinterpret_cast<void (*)()>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "__wine_unix_spawnvp")));
    auto unixName = reinterpret_cast<UnixName>(reinterpret_cast<void (*)()>(
        GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    if (!spawn || !unixName) {
        why = "not under Wine";
        return false;
    }
    wchar_t folder[MAX_PATH] = {}, file[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, folder);
    GetTempFileNameW(folder, L"xpl", 0, file);
    char* unixFile = unixName(file);
    if (!unixFile) {
        why = "no Unix name for the temporary file";
        return false;
    }
    const std::string target = unixFile;
    HeapFree(GetProcessHeap(), 0, unixFile);
    std::string shellCommand = "{ " + command + "; } > '" + target + "' 2>&1";
    char shell[] = "/bin/sh", dashC[] = "-c";
    char* argv[] = {shell, dashC, shellCommand.data(), nullptr};
    status = spawn(argv, 1);
    output.clear();
    if (FILE* in = _wfopen(file, L"rb")) {
        char buffer[4096];
        size_t got = 0;
        while ((got = std::fread(buffer, 1, sizeof buffer, in)) > 0)
            output.append(buffer, got);
        std::fclose(in);
    }
    DeleteFileW(file);
    return true;
}

} // namespace xplace

// False (with why) where the window has no X window of its own or the tools cannot be run.
inline bool ReadXPlace(HWND window, XPlace& place, std::string& why)
{
    const auto id = reinterpret_cast<uintptr_t>(GetPropW(window, L"__wine_x11_whole_window"));
    if (!id) {
        why = "the window has no X window of its own";
        return false;
    }
    char hex[32];
    std::snprintf(hex, sizeof hex, "0x%llx", static_cast<unsigned long long>(id));
    long status = 0;
    std::string text;
    if (!xplace::RunUnixCommand(std::string("xwininfo -id ") + hex + "; xprop -id " + hex +
                                    " _NET_FRAME_EXTENTS",
                                status, text, why))
        return false;
    bool found = true;
    const long x = xplace::NumberAfter(text, "Absolute upper-left X:", found);
    const long y = xplace::NumberAfter(text, "Absolute upper-left Y:", found);
    const long width = xplace::NumberAfter(text, "Width:", found);
    const long height = xplace::NumberAfter(text, "Height:", found);
    if (status != 0 || !found) {
        why = "xwininfo gave no geometry (status " + std::to_string(status) + "): " + text;
        return false;
    }
    place.window = RECT{x, y, x + width, y + height};
    place.framed = place.window;
    place.managed = false;
    place.viewable = text.find("Map State: IsViewable") != std::string::npos;
    const size_t extents = text.find("_NET_FRAME_EXTENTS(CARDINAL) =");
    if (extents != std::string::npos) {
        long e[4] = {};
        if (std::sscanf(text.c_str() + extents, "_NET_FRAME_EXTENTS(CARDINAL) = %ld, %ld, %ld, %ld", &e[0],
                        &e[1], &e[2], &e[3]) == 4) {
            place.framed = RECT{x - e[0], y - e[2], x + width + e[1], y + height + e[3]};
            place.managed = true;
        }
    }
    return true;
}

// A left click at the screen point given through the X server (xdotool), as a user's hand gives it: a
// window manager sees the press before the window under the point does (SendInput under Wine reaches
// Wine's windows alone). False (with why) where it could not be given.
inline bool ClickThroughX(POINT at, std::string& why)
{
    long status = 0;
    std::string output;
    const std::string command =
        "xdotool mousemove --sync " + std::to_string(at.x) + " " + std::to_string(at.y) + " click 1";
    if (!xplace::RunUnixCommand(command, status, output, why))
        return false;
    if (status != 0) {
        why = "xdotool failed (status " + std::to_string(status) + "): " + output;
        return false;
    }
    return true;
}

} // namespace e2e
