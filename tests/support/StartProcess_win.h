// Starting a second process in a test. Under heavy load Wine may fail a start with an internal error
// (1359) that a second try does not meet: that is the machine's, not the program's, so the start is
// tried again; any other failure is the answer.
#pragma once

#include <cstdio>
#include <string>
#include <utility>
#include <windows.h>

namespace testsupport {

// CreateProcessW with the given program (may be null), command line, flags and working folder (may
// be null). False, with GetLastError() set, when every try failed; the caller closes the handles.
inline bool StartProcess(const wchar_t* program, std::wstring commandLine, DWORD flags, const wchar_t* folder,
                         const STARTUPINFOW& startup, PROCESS_INFORMATION& process)
{
    DWORD failure = 0;
    for (int attempt = 0; attempt < 3; ++attempt) {
        STARTUPINFOW info = startup;
        std::wstring line = commandLine; // CreateProcessW may write into the line it is given
        process = PROCESS_INFORMATION{};
        if (CreateProcessW(program, line.data(), nullptr, nullptr, FALSE, flags, nullptr, folder, &info,
                           &process))
            return true;
        failure = GetLastError();
        process = PROCESS_INFORMATION{};
        if (failure != ERROR_INTERNAL_ERROR)
            break;
        std::fprintf(stderr, "starting %ls failed with error %lu: started again\n", commandLine.c_str(),
                     static_cast<unsigned long>(failure));
    }
    SetLastError(failure);
    return false;
}

inline bool StartProcess(const wchar_t* program, std::wstring commandLine, PROCESS_INFORMATION& process)
{
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    return StartProcess(program, std::move(commandLine), 0, nullptr, startup, process);
}

} // namespace testsupport
