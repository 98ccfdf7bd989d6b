#include "hooklib/Exename.h"

#include "hooklib/Foldvalues.h"
#include "support/StartProcess_win.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <shlobj.h>

#include <cstring>
#include <string>

namespace {

std::wstring OwnExecutable()
{
    wchar_t path[MAX_PATH + 1] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    return path;
}

WideString Wide(const std::wstring& text)
{
    return WideString(text.c_str());
}

std::u16string OwnBaseName()
{
    return ExeBaseNameLowerW(Wide(OwnExecutable())).str();
}

uintptr_t Handle(HWND window)
{
    return reinterpret_cast<uintptr_t>(window);
}

// A top-level window of this process and thread.
class OwnWindow {
public:
    OwnWindow()
    {
        window =
            CreateWindowExA(0, "STATIC", "exe name", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    }
    ~OwnWindow()
    {
        if (window)
            DestroyWindow(window);
    }
    HWND window = nullptr;
};

// A program started for the test and ended with it. A console program gets a console of its own,
// so its output does not mix with the test's.
class ChildProcess {
public:
    explicit ChildProcess(std::wstring commandLine)
    {
        STARTUPINFOW startup = {};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESHOWWINDOW;
        startup.wShowWindow = SW_SHOWMINNOACTIVE;
        started = testsupport::StartProcess(nullptr, std::move(commandLine), CREATE_NO_WINDOW, nullptr,
                                            startup, info);
    }
    ~ChildProcess()
    {
        if (!started)
            return;
        TerminateProcess(info.hProcess, 0);
        WaitForSingleObject(info.hProcess, 10000);
        CloseHandle(info.hThread);
        CloseHandle(info.hProcess);
    }
    // The first top-level window of the process's main thread, waited for up to the limit.
    HWND WaitForWindow(DWORD limitMs)
    {
        WaitForInputIdle(info.hProcess, limitMs);
        DWORD start = GetTickCount();
        do {
            HWND found = nullptr;
            EnumThreadWindows(info.dwThreadId, TakeFirst, LPARAM(&found));
            if (found)
                return found;
            // The window may come a little after input idle; wait for any message-free moment.
            MsgWaitForMultipleObjects(1, &info.hProcess, FALSE, 50, QS_ALLINPUT);
        } while (GetTickCount() - start < limitMs);
        return nullptr;
    }
    BOOL started = FALSE;
    PROCESS_INFORMATION info = {};

private:
    static BOOL CALLBACK TakeFirst(HWND window, LPARAM out)
    {
        *reinterpret_cast<HWND*>(out) = window;
        return FALSE;
    }
};

// A folder of its own under the temporary folder, with a name outside the ASCII range.
class WideTempFolder {
public:
    WideTempFolder()
    {
        wchar_t base[MAX_PATH] = {};
        GetTempPathW(MAX_PATH, base);
        path = std::wstring(base) + L"qlvn-exename-" + std::to_wstring(GetCurrentProcessId()) + L"-Папка";
        created = CreateDirectoryW(path.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS;
    }
    ~WideTempFolder() { RemoveDirectoryW(path.c_str()); }
    std::wstring path;
    bool created = false;
};

// A copy of this test program under another name, deleted with the object.
class ProgramCopy {
public:
    ProgramCopy(const std::wstring& folder, const std::wstring& name) : path(folder + L"\\" + name)
    {
        copied = CopyFileW(OwnExecutable().c_str(), path.c_str(), FALSE);
    }
    ~ProgramCopy()
    {
        if (copied)
            DeleteFileW(path.c_str());
    }
    // Started so that it only shows a window and waits (WindowHolder below).
    std::wstring HoldingCommand() const
    {
        return L"\"" + path +
               L"\" --gtest_also_run_disabled_tests --gtest_filter=DISABLED_ExenameWindowHolder.*";
    }
    std::wstring path;
    BOOL copied = FALSE;
};

class ComScope {
public:
    ComScope() { initialised = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)); }
    ~ComScope()
    {
        if (initialised)
            CoUninitialize();
    }
    bool initialised = false;
};

std::wstring ListPath(LPCITEMIDLIST list)
{
    wchar_t path[MAX_PATH] = {};
    return SHGetPathFromIDListW(list, path) ? std::wstring(path) : std::wstring();
}

// The same item, named alike at each step. Not the bytes: a file-system step carries the item's
// times, which change as soon as the shell first fills a fresh profile.
bool SameList(LPCITEMIDLIST a, LPCITEMIDLIST b)
{
    return a && b && ILIsEqual(a, b);
}

} // namespace

// Not a test of its own: the copies of this program that the tests below start run only this, to
// have a window of a process with another executable name. It ends by itself after a minute, should
// the test that started it not end it.
TEST(DISABLED_ExenameWindowHolder, ShowsAWindowUntilEnded)
{
    HWND window = CreateWindowExW(0, L"STATIC", L"exe name holder", WS_OVERLAPPED, 0, 0, 100, 100, nullptr,
                                  nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < 60000) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_ALLINPUT);
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&message);
    }
    DestroyWindow(window);
}

TEST(GetWindowExeNameW, OwnWindowGivesOwnExecutablePath)
{
    OwnWindow own;
    ASSERT_NE(own.window, nullptr);
    EXPECT_EQ(GetWindowExeNameW(Handle(own.window)).str(), Wide(OwnExecutable()).str());
    EXPECT_EQ(GetWindowExeBaseNameLowerW(Handle(own.window)).str(), OwnBaseName());
}

TEST(GetWindowExeNameW, WindowOfAnotherProcess)
{
    ChildProcess notepad(L"notepad.exe");
    ASSERT_TRUE(notepad.started);
    HWND window = notepad.WaitForWindow(20000);
    ASSERT_NE(window, nullptr);
    WideString exe = GetWindowExeNameW(Handle(window));
    EXPECT_NE(exe.str().find(u'\\'), std::u16string::npos)
        << AnsiString(exe).str(); // a full path on NT 5 and later
    EXPECT_EQ(ExeBaseNameLowerW(exe).str(), u"notepad.exe");
}

// Two programs whose names the system code page (1251 here) has no letters for: in that code page
// both are "??.exe"; in UTF-16 each keeps its own name, and a list that holds one does not hold the
// other.
TEST(GetWindowExeNameW, ExecutablesOutsideTheCodePageAreToldApart)
{
    WideTempFolder folder;
    ASSERT_TRUE(folder.created);
    const WideString japaneseName(u"日本.exe");
    const WideString chineseName(u"中文.exe");
    ProgramCopy japanese(folder.path, japaneseName.c_bstr());
    ProgramCopy chinese(folder.path, chineseName.c_bstr());
    ASSERT_TRUE(japanese.copied && chinese.copied);
    ChildProcess first(japanese.HoldingCommand());
    ChildProcess second(chinese.HoldingCommand());
    ASSERT_TRUE(first.started && second.started);
    HWND firstWindow = first.WaitForWindow(20000);
    HWND secondWindow = second.WaitForWindow(20000);
    ASSERT_NE(firstWindow, nullptr);
    ASSERT_NE(secondWindow, nullptr);

    EXPECT_EQ(GetWindowExeNameW(Handle(firstWindow)).str(), Wide(japanese.path).str());
    const WideString firstName = GetWindowExeBaseNameLowerW(Handle(firstWindow));
    const WideString secondName = GetWindowExeBaseNameLowerW(Handle(secondWindow));
    EXPECT_EQ(firstName, japaneseName);
    EXPECT_EQ(secondName, chineseName);

    vRecentCollection blackList;
    blackList.items.Add(new vOneDir(japaneseName));
    EXPECT_TRUE(ExeListHas(blackList, firstName));
    EXPECT_FALSE(ExeListHas(blackList, secondName));
}

TEST(GetWindowExeNameW, NoWindowGivesNothing)
{
    HWND gone = nullptr;
    {
        OwnWindow own;
        gone = own.window;
    }
    EXPECT_TRUE(GetWindowExeNameW(Handle(gone)).IsEmpty());
    EXPECT_TRUE(GetWindowExeNameW(0).IsEmpty());
    EXPECT_TRUE(GetWindowExeBaseNameLowerW(0).IsEmpty());
}

TEST(GetWindowExeNameW, ProcessListAndSnapshotFindTheSameProgram)
{
    DWORD own = GetCurrentProcessId();
    // The NT 4 way gives the base name, the later way the full path.
    WideString baseName = exename_detail::ExeNameFromProcessList(own);
    EXPECT_EQ(baseName.str().find(u'\\'), std::u16string::npos) << AnsiString(baseName).str();
    EXPECT_EQ(ExeBaseNameLowerW(baseName).str(), OwnBaseName());
    EXPECT_EQ(exename_detail::ExeNameFromSnapshot(own).str(), Wide(OwnExecutable()).str());
    // Process ids are multiples of 4; no process has an odd one.
    EXPECT_TRUE(exename_detail::ExeNameFromProcessList(own + 1).IsEmpty());
    EXPECT_TRUE(exename_detail::ExeNameFromSnapshot(own + 1).IsEmpty());
}

TEST(PathToItemIdList, TrailingBackslashMakesNoDifference)
{
    ComScope com;
    WideTempFolder folder;
    ASSERT_TRUE(folder.created);
    LPITEMIDLIST bare = PathToItemIdList(WideString(folder.path.c_str()));
    LPITEMIDLIST slashed = PathToItemIdList(WideString((folder.path + L"\\").c_str()));
    ASSERT_NE(bare, nullptr);
    ASSERT_NE(slashed, nullptr);
    EXPECT_TRUE(SameList(bare, slashed));
    EXPECT_EQ(ListPath(bare), folder.path);
    CoTaskMemFree(bare);
    CoTaskMemFree(slashed);
}

TEST(PathToItemIdList, DriveRootAndFailures)
{
    ComScope com;
    wchar_t windows[MAX_PATH] = {};
    GetWindowsDirectoryW(windows, MAX_PATH);
    std::wstring root = std::wstring(windows).substr(0, 3); // "C:\"
    LPITEMIDLIST list = PathToItemIdList(WideString(root.c_str()));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(ListPath(list), root);
    CoTaskMemFree(list);

    EXPECT_EQ(PathToItemIdList(WideString()), nullptr);
    EXPECT_EQ(PathToItemIdList(WideString((root + L"qlvn-no-such-folder-7f3a\\inner").c_str())), nullptr);
}

namespace {

// A one-item list whose item carries a text: 2 bytes of length, 2 bytes of the shell's own, then
// the text with its zero; the list ends with a zero length.
struct FakeItemList {
    explicit FakeItemList(const char* text)
    {
        size_t length = std::strlen(text) + 1;
        USHORT cb = USHORT(2 + 2 + length);
        bytes.assign(cb + 2, 0);
        std::memcpy(bytes.data(), &cb, sizeof cb);
        bytes[2] = 0x31;
        bytes[3] = 0x00;
        std::memcpy(bytes.data() + textOffset, text, length);
    }
    LPCITEMIDLIST List() const { return reinterpret_cast<LPCITEMIDLIST>(bytes.data()); }
    static constexpr UINT textOffset = 4;
    std::string bytes;
};

STRRET WideForm(const wchar_t* text)
{
    STRRET s = {};
    s.uType = STRRET_WSTR;
    s.pOleStr = const_cast<LPWSTR>(text);
    return s;
}
STRRET OffsetForm(UINT offset)
{
    STRRET s = {};
    s.uType = STRRET_OFFSET;
    s.uOffset = offset;
    return s;
}
STRRET CopyForm(const char* text)
{
    STRRET s = {};
    s.uType = STRRET_CSTR;
    std::strncpy(s.cStr, text, sizeof s.cStr - 1);
    return s;
}

STRRET UnknownForm()
{
    STRRET s = CopyForm("x");
    s.uType = 7;
    return s;
}

} // namespace

TEST(StrRetToText, EachFormWholeAndCutToTheBuffer)
{
    FakeItemList item("Документы");
    struct Case {
        const char* name;
        STRRET strret;
        int size;
        const char* expected;
    } cases[] = {
        {"wide", WideForm(L"Мои документы"), 260, "Мои документы"},
        {"wide cut", WideForm(L"Мои документы"), 4, "Мои"},
        {"offset", OffsetForm(FakeItemList::textOffset), 260, "Документы"},
        {"offset cut", OffsetForm(FakeItemList::textOffset), 5, "Доку"},
        {"copy", CopyForm("C:\\Temp"), 260, "C:\\Temp"},
        {"copy cut", CopyForm("C:\\Temp"), 3, "C:"},
        {"one byte", CopyForm("C:\\Temp"), 1, ""},
        {"offset past the list", OffsetForm(UINT(item.bytes.size())), 260, ""},
        {"unknown form", UnknownForm(), 260, ""},
    };
    for (const Case& c : cases) {
        std::string buffer(300, 'x');
        StrRetToText(item.List(), &c.strret, buffer.data(), c.size);
        EXPECT_STREQ(buffer.c_str(), c.expected) << c.name;
        // Zero-filled up to the size, untouched beyond.
        EXPECT_EQ(buffer.find_first_not_of('\0', std::strlen(c.expected)), size_t(c.size)) << c.name;
    }
}

TEST(StrRetToText, OffsetFormReadsFromTheListPassedIn)
{
    FakeItemList first("first"), second("second");
    STRRET strret = OffsetForm(FakeItemList::textOffset);
    char buffer[32];
    StrRetToText(second.List(), &strret, buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "second");
    StrRetToText(nullptr, &strret, buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "");
}

TEST(StrRetToText, NothingToReadOrNowhereToWrite)
{
    char buffer[8];
    std::memset(buffer, 'x', sizeof buffer);
    StrRetToText(nullptr, nullptr, buffer, sizeof buffer);
    EXPECT_EQ(std::string(buffer, sizeof buffer), std::string(sizeof buffer, '\0'));

    std::memset(buffer, 'x', sizeof buffer);
    STRRET strret = CopyForm("text");
    StrRetToText(nullptr, &strret, buffer, 0);
    StrRetToText(nullptr, &strret, nullptr, 8);
    EXPECT_EQ(std::string(buffer, sizeof buffer), std::string(sizeof buffer, 'x'));
}
