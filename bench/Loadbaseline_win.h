// What the load benchmark and the load test share. Their baseline is a trivial DLL of quillvane.dll's
// run time that imports the same system DLLs, one function of each; the programs that load the two
// import them as well, so that neither load is charged with bringing a system DLL into the process.
#pragma once

#include <windows.h>

#include <commctrl.h>
#include <commdlg.h>
#include <objbase.h>
#include <shellapi.h>
#include <shlwapi.h>

#include <string>

namespace loadbaseline {

// One function of each system DLL that quillvane.dll imports (the C run time comes with any C++
// code). Taking the addresses is enough to import them; nothing is called.
inline int ReferenceSystemImports()
{
    static const void* volatile sink;
    int referenced = 0;
    for (const void* function : {
             reinterpret_cast<const void*>(&RegCloseKey),          // advapi32
             reinterpret_cast<const void*>(&InitCommonControlsEx), // comctl32
             reinterpret_cast<const void*>(&GetOpenFileNameW),     // comdlg32
             reinterpret_cast<const void*>(&GetStockObject),       // gdi32
             reinterpret_cast<const void*>(&GetTickCount),         // kernel32
             reinterpret_cast<const void*>(&CoTaskMemFree),        // ole32
             reinterpret_cast<const void*>(&SHGetFileInfoW),       // shell32
             reinterpret_cast<const void*>(&PathFileExistsW),      // shlwapi
             reinterpret_cast<const void*>(&IsWindow),             // user32
         }) {
        sink = function;
        referenced += sink != nullptr;
    }
    return referenced;
}

// A path given relative to the folder of the running program, or as it is when absolute.
inline std::wstring BesideProgram(const std::wstring& path)
{
    if (path.size() >= 2 && (path[1] == L':' || (path[0] == L'\\' && path[1] == L'\\')))
        return path;
    wchar_t own[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, own, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return path;
    std::wstring folder(own, length);
    return folder.substr(0, folder.find_last_of(L"\\/") + 1) + path;
}

} // namespace loadbaseline
