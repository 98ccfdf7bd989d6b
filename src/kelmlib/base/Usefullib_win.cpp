#include "kelmlib/base/Process_win.h"

#include "classlib/core/FileSys.h"
#include "classlib/win/Registry.h"

#include <windows.h>

#include <shellapi.h>

#include <algorithm>
#include <memory>
#include <string>

namespace {

// The system runs no module whose name in the command line is longer than MAX_PATH characters; in
// the system code page a character takes at most three bytes.
constexpr size_t longestModulePath = 3 * MAX_PATH;

} // namespace

AnsiString QuoteExecutablePath(const AnsiString& commandLine,
                               const std::function<bool(const AnsiString&)>& fileExists)
{
    const std::string& line = commandLine.str();
    size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos || line[start] == '"')
        return commandLine;
    // Every place where the path could end: before each blank, and at the end of the line. The longest
    // one that names a file wins, so that "C:\Program Files\app.exe" never becomes "C:\Program".
    // Only the places the system could run a module from are tried: a long line costs no more than a
    // short one.
    size_t end = std::string::npos;
    size_t last = std::min(line.size(), start + longestModulePath);
    for (size_t i = start + 1; i <= last; ++i) {
        if (i < line.size() && line[i] != ' ' && line[i] != '\t')
            continue;
        AnsiString candidate(line.substr(start, i - start));
        if (fileExists && (fileExists(candidate) || fileExists(candidate + ".exe")))
            end = i;
    }
    if (end == std::string::npos)
        end = std::min(line.find_first_of(" \t", start), line.size());
    return AnsiString(line.substr(0, start) + '"' + line.substr(start, end - start) + '"' + line.substr(end));
}

bool CallExecutable(const AnsiString& commandLine, const AnsiString& windowClass,
                    const AnsiString& windowTitle)
{
    // With neither a class nor a title any window would do, and nothing would ever be started.
    if (!windowClass.IsEmpty() || !windowTitle.IsEmpty()) {
        HWND window = FindWindowA(windowClass.IsEmpty() ? nullptr : windowClass.c_str(),
                                  windowTitle.IsEmpty() ? nullptr : windowTitle.c_str());
        if (window) {
            SetForegroundWindow(window);
            return true;
        }
    }

    STARTUPINFOA startup = {};
    startup.cb = sizeof(startup);
    GetStartupInfoA(&startup);
    startup.dwFlags |= STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_SHOWNORMAL;
    PROCESS_INFORMATION process = {};
    std::string line =
        QuoteExecutablePath(commandLine, [](const AnsiString& path) { return FileExists(path); }).str();
    if (CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, NORMAL_PRIORITY_CLASS, nullptr, nullptr,
                       &startup, &process)) {
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
        return true;
    }
    HINSTANCE opened =
        ShellExecuteA(GetForegroundWindow(), "open", commandLine.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    return reinterpret_cast<INT_PTR>(opened) > 32;
}

void RegisterFileType(const AnsiString& extension, const AnsiString& typeName, const AnsiString& description,
                      const AnsiString& icon, const AnsiString& applicationPath)
{
    RegisterFileType(extension, typeName, description, icon, applicationPath, HKEY_CLASSES_ROOT);
}

void RegisterFileType(const AnsiString& extension, const AnsiString& typeName, const AnsiString& description,
                      const AnsiString& icon, const AnsiString& applicationPath, HKEY root)
{
    std::string ext = extension.str();
    ext.erase(std::remove(ext.begin(), ext.end(), '.'), ext.end());
    // Without a type name the keys below would land on the root itself (its default value, its
    // shell\open\command): nothing is written then either.
    if (ext.empty() || applicationPath.IsEmpty() || typeName.IsEmpty())
        return;
    auto registry = std::make_unique<TRegIniFile>("");
    registry->RootKey = root;
    registry->WriteString("." + AnsiString(ext), "", typeName);
    registry->WriteString(typeName, "", description);
    if (!icon.IsEmpty())
        registry->WriteString(typeName + "\\DefaultIcon", "", icon);
    registry->WriteString(typeName + "\\shell\\open\\command", "", "\"" + applicationPath + "\" \"%1\"");
}
