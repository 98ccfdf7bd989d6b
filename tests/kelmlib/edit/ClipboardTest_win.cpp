// Copy, cut and paste of the edit engine through the system's clipboard.
#include "kelmlib/edit/Veditengine.h"

#include "EditTextHelpers.h"
#include "support/ClipboardBytes_win.h"
#include "support/OwnTestProcess_win.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

using namespace edittext;

namespace {

// The clipboard holds exactly these bytes as plain text (no zero added).
void PutClipboardBytes(const std::string& bytes)
{
    // An ASSERT leaves just this helper, not the calling test, and needs a void function.
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    // SetClipboardData requires memory allocated with GMEM_MOVEABLE, which has to be locked to get
    // a pointer for the copy.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    ASSERT_NE(block, nullptr);
    std::memcpy(GlobalLock(block), bytes.data(), bytes.size());
    GlobalUnlock(block);
    // Once this succeeds the block belongs to the system, so it is not freed here.
    EXPECT_NE(SetClipboardData(CF_TEXT, block), nullptr);
    CloseClipboard();
}

std::string ClipboardText()
{
    // Going through c_str() ends the text at its first zero and drops any bytes of the block
    // behind it.
    return ClipboardBytes(CF_TEXT).c_str();
}

TEST(EditClipboardWin, CopyCutAndPasteGoThroughTheClipboard)
{
    vEditEngine engine;
    SetLines(engine, {"abcd", "efg", "hijk"});
    // Length 4 takes in the literal's terminating zero, which PutClipboardBytes does not add.
    PutClipboardBytes(std::string("old", 4));
    EXPECT_TRUE(engine.CopyRangeToClipboard({3, 2}, {2, 0}, false, true));
    EXPECT_EQ(ClipboardText(), "cd\r\nefg\r\nhij");
    EXPECT_EQ(LinesOf(engine), (Lines{"abcd", "efg", "hijk"}));

    PutClipboardBytes(std::string("old", 4));
    // From column 1 of efg to column 1 of hijk: fg, the line break and h go, and e joins ijk.
    EXPECT_TRUE(engine.CopyRangeToClipboard({1, 1}, {1, 2}, true, true));
    EXPECT_EQ(ClipboardText(), "fg\r\nh");
    EXPECT_EQ(LinesOf(engine), (Lines{"abcd", "eijk"}));
    EXPECT_EQ(Pos(engine.CursorPos), Pos(1, 1));

    // Pasted back with a final line break: the tail gets a line of its own; the paste is selected.
    PutClipboardBytes(std::string("fg\r\nh\r\n", 8));
    engine.PasteRangeFromClipboard(1, 1, true);
    // The paste point splits eijk into e and ijk. fg goes behind e, h gets its own line, and ijk
    // follows the final line break, with the cursor at its start.
    EXPECT_EQ(LinesOf(engine), (Lines{"abcd", "efg", "h", "ijk"}));
    EXPECT_EQ(Pos(engine.CursorPos), Pos(0, 3));
    EXPECT_EQ(Selection(engine), Pos(1, 1) + "-" + Pos(0, 3));
}

TEST(EditClipboardWin, CopiedCyrillicReachesAUnicodeReaderAndTheLayoutStays)
{
    // Handle and name of the layout are noted before the copy and compared after it, so a copy
    // that switched the layout and did not restore it would show.
    const HKL layout = GetKeyboardLayout(0);
    char layoutName[KL_NAMELENGTH] = {};
    ASSERT_TRUE(GetKeyboardLayoutNameA(layoutName));

    vEditEngine engine;
    SetLines(engine, {"Съешь же ещё", "этих булок"});
    EXPECT_TRUE(engine.CopyRangeToClipboard({0, 0}, {4, 1}, false, true));

    // Where a program supplies CF_TEXT alone, Windows derives the Unicode text from it by the
    // locale stored next to it, so a wrong locale would garble these letters.
    const std::string wide = ClipboardBytes(CF_UNICODETEXT);
    EXPECT_EQ(std::wstring(reinterpret_cast<const wchar_t*>(wide.c_str())), L"Съешь же ещё\r\nэтих");
    const std::string locale = ClipboardBytes(CF_LOCALE);
    // Guards the memcpy below. At least, not exactly, because a global block can be larger than
    // what was asked for.
    ASSERT_GE(locale.size(), sizeof(DWORD));
    DWORD lcid = 0;
    std::memcpy(&lcid, locale.data(), sizeof lcid);
    EXPECT_EQ(lcid, 0x0419u);

    EXPECT_EQ(GetKeyboardLayout(0), layout);
    char after[KL_NAMELENGTH] = {};
    ASSERT_TRUE(GetKeyboardLayoutNameA(after));
    EXPECT_STREQ(after, layoutName);
}

TEST(EditClipboardWin, TextWithoutATerminatingZeroIsReadWithinItsBlock)
{
    vEditEngine engine;
    SetLines(engine, {"[]"});
    PutClipboardBytes("ab\r\ncd");
    // The block handed out is the six bytes; Wine puts a zero into its last byte, Windows leaves it.
    const std::string block = ClipboardBytes(CF_TEXT);
    // The exact size is needed before block[5] may be read.
    ASSERT_EQ(block.size(), 6u);
    ASSERT_EQ(block.substr(0, 5), "ab\r\nc");
    // The expected result follows the byte really there: the last line is cd] if d survived and c]
    // if it became zero. Either way nothing from behind the block may appear.
    const std::string last = block[5] == 0 ? "" : "d";
    engine.PasteRangeFromClipboard(1, 0, false);
    EXPECT_EQ(LinesOf(engine), (Lines{"[ab", "c" + last + "]"}));
}

// The process that holds the clipboard open: told its events' names by the environment.
constexpr char heldEventsVariable[] = "QLVN_EDITTEXT_CLIPBOARD_EVENTS";

// Both processes build the names here from the same base, so they meet at the same two events.
std::string EventName(const std::string& base, const char* what)
{
    return base + "-" + what;
}

// The DISABLED_ prefix keeps it out of ordinary runs, where it would wait for a release nobody
// gives; the cut test below starts it by name in a second process.
TEST(EditClipboardHolder, DISABLED_HoldsTheClipboardOpenUntilReleased)
{
    char base[128] = {};
    // Zero means the variable is not set, so a run without the parent test stops here.
    ASSERT_NE(GetEnvironmentVariableA(heldEventsVariable, base, sizeof base), 0u);
    HANDLE held = OpenEventA(EVENT_MODIFY_STATE, FALSE, EventName(base, "held").c_str());
    HANDLE release = OpenEventA(SYNCHRONIZE, FALSE, EventName(base, "release").c_str());
    ASSERT_NE(held, nullptr);
    ASSERT_NE(release, nullptr);
    // Opened for a window of its own: the system lets whoever names the same owner open it again.
    HWND owner =
        CreateWindowExA(0, "STATIC", "holder", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    ASSERT_NE(owner, nullptr);
    ASSERT_TRUE(OpenClipboard(owner));
    // Signalled after the clipboard is open, so the parent cannot try its cut too early.
    SetEvent(held);
    // The limit lets this process end and free the clipboard even if the parent never signals.
    EXPECT_EQ(WaitForSingleObject(release, 60000), WAIT_OBJECT_0);
    CloseClipboard();
    DestroyWindow(owner);
    CloseHandle(held);
    CloseHandle(release);
}

TEST(EditClipboardWin, ACutWhileAnotherProcessHoldsTheClipboardDeletesNothing)
{
    // The process id keeps two test runs at the same time from sharing events.
    const std::string base = "qlvn-edittext-clipboard-" + std::to_string(GetCurrentProcessId());
    // Both events have to exist before the child starts, since the child opens them and does not
    // create them.
    HANDLE held = CreateEventA(nullptr, TRUE, FALSE, EventName(base, "held").c_str());
    HANDLE release = CreateEventA(nullptr, TRUE, FALSE, EventName(base, "release").c_str());
    ASSERT_NE(held, nullptr);
    ASSERT_NE(release, nullptr);
    // Set before the child is started, which reads the base of the event names from it.
    SetEnvironmentVariableA(heldEventsVariable, base.c_str());

    PROCESS_INFORMATION child{};
    ASSERT_TRUE(
        testsupport::StartOwnTest("EditClipboardHolder.DISABLED_HoldsTheClipboardOpenUntilReleased", child));
    // The order gives the result its meaning: WAIT_OBJECT_0 is the held event, the next value is
    // the child ending early, which saves waiting out the full minute.
    HANDLE waits[] = {held, child.hProcess};
    const DWORD first = WaitForMultipleObjects(2, waits, FALSE, 60000);
    // EXPECT and not ASSERT, so that the test goes on to release the child and close the handles.
    EXPECT_EQ(first, WAIT_OBJECT_0) << "the other process did not open the clipboard";

    vEditEngine engine;
    SetLines(engine, {"abcd", "efg", "hijk"});
    engine.CursorPos = {3, 2};
    if (first == WAIT_OBJECT_0) {
        EXPECT_FALSE(engine.CopyRangeToClipboard({2, 0}, {3, 2}, true, true));
        EXPECT_EQ(LinesOf(engine), (Lines{"abcd", "efg", "hijk"}));
        EXPECT_EQ(Pos(engine.CursorPos), Pos(3, 2));
    }

    // Outside the condition above, so the child is told to finish whether or not the cut was
    // tried.
    SetEvent(release);
    EXPECT_EQ(WaitForSingleObject(child.hProcess, 60000), WAIT_OBJECT_0);
    // Starts as a failure, so if the exit code cannot be read it does not pass for success. The
    // child exits with 0 when its own checks passed.
    DWORD exitCode = 1;
    GetExitCodeProcess(child.hProcess, &exitCode);
    EXPECT_EQ(exitCode, 0u);
    CloseHandle(child.hThread);
    CloseHandle(child.hProcess);
    CloseHandle(held);
    CloseHandle(release);

    // Once the clipboard is free again the cut goes through.
    EXPECT_TRUE(engine.CopyRangeToClipboard({2, 0}, {3, 2}, true, true));
    // The same engine is used as for the refused cut, so this result also depends on its three
    // lines having stayed whole.
    EXPECT_EQ(LinesOf(engine), Lines{"abk"});
    EXPECT_EQ(ClipboardText(), "cd\r\nefg\r\nhij");
}

} // namespace
