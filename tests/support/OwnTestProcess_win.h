// Tests that need a second process run this test program again with one of its disabled tests as
// the other side.
#pragma once

#include "support/StartProcess_win.h"

#include <string>
#include <windows.h>

namespace testsupport {

// Starts this program running only the test named (Suite.DISABLED_Name); false when it cannot start.
// The caller closes the handles.
inline bool StartOwnTest(const std::string& test, PROCESS_INFORMATION& child)
{
    wchar_t program[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, program, MAX_PATH);
    std::wstring command = L"\"" + std::wstring(program) +
                           L"\" --gtest_also_run_disabled_tests --gtest_filter=" +
                           std::wstring(test.begin(), test.end());
    return StartProcess(program, command, child);
}

} // namespace testsupport
