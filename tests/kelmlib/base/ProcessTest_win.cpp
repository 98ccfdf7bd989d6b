#include "kelmlib/base/Process_win.h"

#include "classlib/win/Registry.h"
#include "support/ScratchKey_win.h"
#include "support/TempFolder.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

namespace fs = std::filesystem;

namespace {

// A top-level window of a class of its own, so that a search for "any window" surely finds one.
class TestWindow {
public:
    explicit TestWindow(const char* title)
    {
        WNDCLASSA wc = {};
        wc.lpfnWndProc = DefWindowProcA;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = kClass;
        RegisterClassA(&wc);
        hwnd_ = CreateWindowA(kClass, title, WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr, wc.hInstance,
                              nullptr);
    }
    ~TestWindow()
    {
        DestroyWindow(hwnd_);
        UnregisterClassA(kClass, GetModuleHandleA(nullptr));
    }
    HWND Handle() const { return hwnd_; }
    static constexpr const char* kClass = "QlvnProcessTestWindow";

private:
    HWND hwnd_ = nullptr;
};

// Waits, up to a limit, until the started program has written the file and let it go; answers its
// content, or nothing when the limit passed.
std::string AwaitFile(const fs::path& folder, const fs::path& file)
{
    HANDLE change = FindFirstChangeNotificationW(folder.c_str(), FALSE,
                                                 FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_SIZE |
                                                     FILE_NOTIFY_CHANGE_LAST_WRITE);
    ULONGLONG deadline = GetTickCount64() + 30000;
    std::string content;
    for (;;) {
        HANDLE h = CreateFileW(file.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        if (h != INVALID_HANDLE_VALUE) {
            char buffer[64];
            DWORD read = 0;
            ReadFile(h, buffer, sizeof(buffer), &read, nullptr);
            CloseHandle(h);
            content.assign(buffer, read);
            if (content.find('\n') != std::string::npos)
                break;
        }
        ULONGLONG now = GetTickCount64();
        if (now >= deadline) {
            content.clear();
            break;
        }
        // Woken by any change in the folder; the limit only guards against a change that never comes.
        if (change != INVALID_HANDLE_VALUE) {
            WaitForSingleObject(change, DWORD(std::min<ULONGLONG>(deadline - now, 200)));
            FindNextChangeNotification(change);
        }
    }
    if (change != INVALID_HANDLE_VALUE)
        FindCloseChangeNotification(change);
    return content;
}

// What the quoting hands to fileExists, in bytes.
size_t BytesTried(const std::string& line)
{
    size_t bytes = 0;
    QuoteExecutablePath(AnsiString(line), [&](const AnsiString& p) {
        bytes += size_t(p.Length());
        return false;
    });
    return bytes;
}

std::string Repeated(const std::string& head, const std::string& unit, size_t length)
{
    std::string line = head;
    while (line.size() < length)
        line += unit;
    return line;
}

} // namespace

TEST(QuoteExecutablePath, QuotesTheLongestPathThatExists)
{
    std::set<std::string> files = {"C:\\Program Files\\app.exe", "C:\\Program.exe", "C:\\tools\\run.exe"};
    auto exists = [&](const AnsiString& p) { return files.count(p.str()) > 0; };
    struct Case {
        const char* line;
        const char* quoted;
    } cases[] = {
        {"C:\\Program Files\\app.exe", "\"C:\\Program Files\\app.exe\""},
        {"C:\\Program Files\\app.exe -x \"a b\"", "\"C:\\Program Files\\app.exe\" -x \"a b\""},
        {"C:\\tools\\run arg", "\"C:\\tools\\run\" arg"},     // found with .exe added, as the system runs it
        {"notepad.exe file.txt", "\"notepad.exe\" file.txt"}, // not found: the first word
        {"  cmd /c exit", "  \"cmd\" /c exit"},
        {"\"C:\\x y\\a.exe\" z", "\"C:\\x y\\a.exe\" z"}, // already quoted
        {"", ""},
        {"   ", "   "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QuoteExecutablePath(c.line, exists).str(), c.quoted) << c.line;
}

TEST(QuoteExecutablePath, TimeGrowsWithTheLineOnly)
{
    // Every blank starts one more part to try: a line twice as long costs no more than twice as much.
    for (const char* unit : {"a ", "x y\\", "ab\t", "  "}) {
        size_t shorter = BytesTried(Repeated("C:\\", unit, 16 * 1024));
        size_t longer = BytesTried(Repeated("C:\\", unit, 32 * 1024));
        EXPECT_LE(longer, 2 * shorter + 4096) << unit;
    }
}

TEST(QuoteExecutablePath, LongLinesAreQuotedAsShortOnes)
{
    const std::string arguments = Repeated("", " -x a b", 32 * 1024);
    // The longest parts tried are 3 * MAX_PATH bytes long, what MAX_PATH characters can take.
    const std::string deep = Repeated("C:\\", "a b\\", 3 * MAX_PATH - 12) + "t.exe";
    const std::string tooLong = Repeated("C:\\", "a b\\", 3 * MAX_PATH + 1) + "x.exe";
    ASSERT_LE(deep.size(), size_t(3 * MAX_PATH));
    std::set<std::string> files = {"C:\\Program Files\\app.exe", deep, tooLong};
    auto exists = [&](const AnsiString& p) { return files.count(p.str()) > 0; };
    struct Case {
        std::string line, quoted;
    } cases[] = {
        {"C:\\Program Files\\app.exe" + arguments, "\"C:\\Program Files\\app.exe\"" + arguments},
        {deep + arguments, '"' + deep + '"' + arguments},
        // The system would not run it: the first word is quoted as for a path that is not found.
        {tooLong + arguments, "\"C:\\a\"" + tooLong.substr(4) + arguments},
    };
    for (const Case& c : cases) {
        std::string got = QuoteExecutablePath(AnsiString(c.line), exists).str();
        EXPECT_TRUE(got == c.quoted) << "quoted as " << got.substr(0, got.find('"', 1) + 1);
    }
}

TEST(CallExecutable, StartsTheProgramWhenNoWindowIsNamed)
{
    TempFolder dir;
    TestWindow window("qlvn any window");
    ASSERT_NE(window.Handle(), nullptr);
    fs::path out = dir.Path() / "out.txt";
    AnsiString line = "cmd.exe /c echo started> \"" + AnsiString(out.string()) + "\"";
    // With neither class nor title no window is looked for, though there is one.
    EXPECT_TRUE(CallExecutable(line, "", ""));
    EXPECT_EQ(AwaitFile(dir.Path(), out).substr(0, 7), "started");
}

TEST(CallExecutable, BringsAnExistingWindowForward)
{
    TestWindow window("qlvn call executable");
    ASSERT_NE(window.Handle(), nullptr);
    // The program does not exist: a true answer can only come from the window.
    EXPECT_TRUE(CallExecutable("C:\\qlvn\\no such program.exe", TestWindow::kClass, ""));
    EXPECT_TRUE(CallExecutable("C:\\qlvn\\no such program.exe", "", "qlvn call executable"));
    EXPECT_TRUE(CallExecutable("C:\\qlvn\\no such program.exe", TestWindow::kClass, "qlvn call executable"));
}

TEST(CallExecutable, TellsAFailedStart)
{
    EXPECT_FALSE(CallExecutable("C:\\qlvn\\no such program.exe", "QlvnNoSuchWindowClass", ""));
}

TEST(RegisterFileType, WritesTheShellKeys)
{
    ScratchKey root("Process");
    RegisterFileType("..abc", "QlvnTest.Doc", "Quill document", "C:\\q.exe,0", "C:\\Program Files\\q.exe",
                     root.Key());
    EXPECT_EQ(root.SubKeys(), (std::set<std::string>{".abc", "QlvnTest.Doc"}));
    EXPECT_EQ(root.Default(".abc"), "QlvnTest.Doc");
    EXPECT_EQ(root.Default("QlvnTest.Doc"), "Quill document");
    EXPECT_EQ(root.Default("QlvnTest.Doc\\DefaultIcon"), "C:\\q.exe,0");
    EXPECT_EQ(root.Default("QlvnTest.Doc\\shell\\open\\command"), "\"C:\\Program Files\\q.exe\" \"%1\"");

    RegisterFileType("x.y", "QlvnTest.Other", "Other", "", "C:\\o.exe", root.Key());
    EXPECT_EQ(root.Default(".xy"), "QlvnTest.Other");
    EXPECT_EQ(root.SubKeys("QlvnTest.Other"), (std::set<std::string>{"shell"}));
}

TEST(RegisterFileType, WritesNothingWithoutItsParts)
{
    ScratchKey root("Process");
    RegisterFileType("abc", "QlvnTest.Doc", "d", "i", "", root.Key());
    RegisterFileType("...", "QlvnTest.Doc", "d", "i", "C:\\q.exe", root.Key());
    // Without a type name the keys would land on the root itself.
    RegisterFileType("abc", "", "d", "i", "C:\\q.exe", root.Key());
    EXPECT_TRUE(root.SubKeys().empty());
    EXPECT_EQ(root.Default(""), "<none>");
}

TEST(RegisterFileType, RegistryFailurePassesToTheCaller)
{
    ScratchKey root("Process");
    EXPECT_THROW(RegisterFileType("abc", "QlvnTest.Doc", "d", "", "C:\\q.exe", root.ClosedKey()),
                 ERegistryException);
}

TEST(TRegistry, OpensKeysBelowTheOpenOne)
{
    ScratchKey root("Process");
    TRegistry reg;
    reg.RootKey = root.Key();
    ASSERT_TRUE(reg.OpenKey("a", true));
    ASSERT_TRUE(reg.OpenKey("b", true)); // below a
    EXPECT_EQ(reg.CurrentPath(), AnsiString("a\\b"));
    reg.WriteString("name", "value");
    EXPECT_FALSE(reg.OpenKey("\\missing", false));
    EXPECT_EQ(reg.CurrentPath(), AnsiString("a\\b")); // a failed open keeps the open key
    ASSERT_TRUE(reg.OpenKey("\\c", true));            // from the root
    EXPECT_EQ(reg.CurrentPath(), AnsiString("c"));
    reg.CloseKey();
    EXPECT_EQ(root.SubKeys(), (std::set<std::string>{"a", "c"}));
    DWORD type;
    std::string data;
    ASSERT_TRUE(root.Read("a\\b", "name", type, data));
    EXPECT_EQ(data, std::string("value", 6));
}
