/*
 * Tests the strip that shows a path, its size and date and a small picture preview. Most tests
 * write files of an exact size or colour into a temporary folder, hand the path to ShowPathInfo
 * and read back the labels, the remembered folder and path, the preview's visibility and sometimes
 * its pixels. The helpers build the bitmap and icon files byte by byte, so no picture has to be
 * kept beside the tests. The clipboard and drag tests work on the real clipboard and pointer, so
 * other programs using these at the same time can disturb them.
 */
#include "hooklib/panel/Infostrip.h"

#include "hooklib/panel/Panelform.h"

#include "classlib/core/SysUtils.h"
#include "platform/Codepage.h"
#include "platform/Entryguard.h"

#include "support/MouseDrag_win.h"
#include "support/Screenshot_win.h"
#include "support/TempFolder.h"
#include "support/WindowInput_win.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <winioctl.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

WideString Wide(const std::filesystem::path& path)
{
    return WideString(path.wstring().c_str());
}

// A file of that size: its first bytes given, the rest zeros (sparse where the disk can).
void WriteFileOfSize(const std::filesystem::path& path, const std::vector<uint8_t>& head, int64_t size)
{
    HANDLE file = CreateFileW(path.wstring().c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    // On failure this leaves the helper, not the test that called it, which goes on and fails on
    // its own checks.
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    // A file without a head is left to the size step below, which extends it from nothing.
    if (!head.empty())
        WriteFile(file, head.data(), DWORD(head.size()), &written, nullptr);
    DWORD unused = 0;
    // The result is ignored on purpose: where the volume has no sparse files, the file just takes
    // its full space. This matters for the test with a file of 3 GB.
    DeviceIoControl(file, FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &unused, nullptr);
    LARGE_INTEGER end{};
    // The size is the whole file's, head included. A size smaller than the head would cut it off,
    // so callers pass at least the head's length.
    end.QuadPart = size;
    EXPECT_TRUE(SetFilePointerEx(file, end, nullptr, FILE_BEGIN));
    EXPECT_TRUE(SetEndOfFile(file));
    CloseHandle(file);
}

// Low byte first, as the bitmap and icon formats store numbers: 0x1234 becomes 34 12. Bits above
// the sixteenth are dropped.
void Put16(std::vector<uint8_t>& b, uint32_t v)
{
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}
// The low half goes first, so the four bytes end up in the same low-to-high order.
void Put32(std::vector<uint8_t>& b, uint32_t v)
{
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}

// A 32-bit bitmap information header of width by height (rows given bottom-up).
void PutInfoHeader(std::vector<uint8_t>& b, int width, int height)
{
    // The header's own length: three 4-byte fields, two 2-byte ones and six more 4-byte ones make
    // 12 + 4 + 24 = 40.
    Put32(b, 40);
    Put32(b, uint32_t(width));
    Put32(b, uint32_t(height));
    Put16(b, 1);
    Put16(b, 32);
    Put32(b, 0); // BI_RGB
    // The picture size may be 0 for an uncompressed bitmap. The resolution and the two palette
    // counts that follow are not needed at 32 bits a pixel.
    Put32(b, 0);
    Put32(b, 0);
    Put32(b, 0);
    Put32(b, 0);
    Put32(b, 0);
}

// A bitmap stores blue first, then green and red, the reverse of a COLORREF's bytes. At four bytes
// a pixel the rows always end on a 4-byte boundary, so no filling is needed between them.
void PutPixels(std::vector<uint8_t>& b, int count, COLORREF colour)
{
    for (int i = 0; i < count; ++i) {
        b.push_back(GetBValue(colour));
        b.push_back(GetGValue(colour));
        b.push_back(GetRValue(colour));
        b.push_back(0xFF);
    }
}

// A .bmp file of one colour, padded with zeros to size bytes when that is more than it needs.
void WriteBmp(const std::filesystem::path& path, int width, int height, COLORREF colour, int64_t size = 0)
{
    std::vector<uint8_t> b = {'B', 'M'};
    // Four bytes a pixel: 10 by 10 gives 400, and with the 14-byte file header and the 40-byte
    // information header a file of 454 bytes.
    const uint32_t pixels = uint32_t(width * height * 4);
    Put32(b, 54 + pixels);
    Put32(b, 0);
    // Where the pixels begin, right after the two headers.
    Put32(b, 54);
    PutInfoHeader(b, width, height);
    PutPixels(b, width * height, colour);
    // The padding lies behind the pixels and is not counted in the header, so the picture stays
    // the same whatever the file's size. A size below what the picture needs has no effect.
    WriteFileOfSize(path, b, std::max<int64_t>(size, int64_t(b.size())));
}

// An .ico file with one 16 by 16 image of one colour.
void WriteIcon(const std::filesystem::path& path, COLORREF colour)
{
    std::vector<uint8_t> b;
    // The directory: a reserved 0, type 1 for an icon, and one image.
    Put16(b, 0);
    Put16(b, 1);
    Put16(b, 1);
    // Header, colour rows and mask: 40 + 1024 + 64 = 1128. A mask row of 16 pixels takes 2 bytes
    // and is filled up to 4.
    const uint32_t bytes = 40 + 16 * 16 * 4 + 16 * 4;
    b.push_back(16);
    b.push_back(16);
    b.push_back(0);
    b.push_back(0);
    Put16(b, 1);
    Put16(b, 32);
    Put32(b, bytes);
    // The image begins after the 6-byte directory and its single 16-byte entry.
    Put32(b, 22);
    PutInfoHeader(b, 16, 32); // the colour rows and the mask's
    PutPixels(b, 16 * 16, colour);
    b.insert(b.end(), 16 * 4, 0); // the mask: every pixel shown
    WriteFileOfSize(path, b, int64_t(b.size()));
}

// The strip shown at a known place, without the panel's skin: the colours the skin gives.
struct ShownStrip {
    // Created without an owner, so this pointer alone deletes the strip.
    std::unique_ptr<TfrmInfoPanel> strip = std::make_unique<TfrmInfoPanel>(nullptr);

    // With false the strip gets its window, colours and place but is not shown, which the preview
    // test needs for its bitmap case.
    explicit ShownStrip(bool shown = true)
    {
        strip->pnlB->BkColor = TColor(RGB(90, 90, 120));
        strip->pnlPrev->BkColor = TColor(RGB(90, 90, 120));
        strip->imgB->BkColor = TColor(RGB(230, 230, 240));
        // The size from the design. The tests count on it for bounds and pixel positions, and on
        // the fixed place for having the strip on the screen.
        SetWindowPos(strip->Handle, nullptr, 100, 300, 585, 66, SWP_NOZORDER | SWP_NOACTIVATE);
        if (shown)
            strip->ShowNoActivate();
        PumpPending();
    }
    // Lets a test write strip->lbSz directly. Functions that want the form itself get
    // strip.strip.get().
    TfrmInfoPanel* operator->() const { return strip.get(); }
};

// Reads one pixel of the window's client area as it is on the screen, so the caller has to let
// pending painting finish first.
COLORREF PixelOf(HWND window, int x, int y)
{
    HDC dc = GetDC(window);
    const COLORREF pixel = GetPixel(dc, x, y);
    ReleaseDC(window, dc);
    return pixel;
}

std::string Text(const AnsiString& text)
{
    return text.c_str();
}

// The size text of a number of bytes with the user's decimal separator: "1.50 MB" as "1<sep>50 MB".
std::string SizeText(const char* text)
{
    // A text without a point, such as "1023 b", comes back unchanged.
    std::string s = text;
    for (char& c : s)
        if (c == '.')
            c = DecimalSeparator;
    return s;
}

void PutOnClipboard(UINT format, const void* data, size_t bytes)
{
    // Fails while another program has the clipboard open, and then nothing on it is changed.
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    // The clipboard takes movable memory only, hence the lock around the copying.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes);
    std::memcpy(GlobalLock(block), data, bytes);
    GlobalUnlock(block);
    // From here on the block belongs to the system, so it is not freed here.
    SetClipboardData(format, block);
    CloseClipboard();
}

// A timer's: ends the menu the thread is showing.
void CALLBACK CloseMenu(HWND, UINT, UINT_PTR, DWORD)
{
    EndMenu();
}

} // namespace

// Pins the strip's layout, fonts and menu to fixed values, then widens it and tries heights
// outside its range. A change to the design has to be made here too.
TEST(InfoStrip, BuiltAsItsDesignWithTheHeightHeldInItsRange)
{
    ShownStrip s;
    TfrmInfoPanel* strip = s.strip.get();
    // Without a title bar, the client area can be as large as the window set up by the helper, 585
    // by 66.
    EXPECT_EQ(GetWindowLongPtrW(strip->Handle, GWL_STYLE) & WS_CAPTION, 0);
    EXPECT_EQ(strip->ClientWidth, 585);
    EXPECT_EQ(strip->ClientHeight, 66);
    EXPECT_EQ(Text(strip->Font->Name), "MS Sans Serif");
    EXPECT_EQ(strip->Font->Height, -11);

    // The bounds are relative to the parent named beside them, not to the strip.
    const struct {
        TControl* control;
        TWinControl* parent;
        TRect bounds;
        int tag;
    } controls[] = {
        {strip->pnlPrev, strip, TRect(0, 0, 64, 64), 2},
        {strip->imgPrev, strip->pnlPrev, TRect(0, 0, 64, 64), 0},
        {strip->pnlB, strip, TRect(68, 0, 585, 30), 2},
        {strip->imgB, strip->pnlB, TRect(8, 1, 504, 26), 0},
        {strip->lbCurPath, strip->imgB, TRect(0, 0, 417, 26), 0},
        {strip->lbSz, strip->imgB, TRect(404, 0, 493, 26), 0},
    };
    for (const auto& c : controls) {
        EXPECT_EQ(c.control->Parent, c.parent) << Text(c.control->Name);
        EXPECT_EQ(TRect(c.control->BoundsRect), c.bounds) << Text(c.control->Name);
        EXPECT_EQ(c.control->Tag, c.tag) << Text(c.control->Name);
    }
    EXPECT_EQ(strip->pnlPrev->BorderWidth, 8);
    EXPECT_EQ(strip->pnlB->BorderWidth, 8);
    EXPECT_EQ(Text(strip->lbCurPath->Font->Name), "Tahoma");
    EXPECT_EQ(strip->lbCurPath->Font->Height, -11);
    EXPECT_EQ(Text(strip->lbSz->Font->Name), "Arial");
    EXPECT_EQ(strip->lbSz->Font->Height, -9);
    EXPECT_TRUE(TFontStyles(strip->lbSz->Font->Style).Contains(fsBold));
    EXPECT_TRUE(strip->lbCurPath->Transparent);
    EXPECT_TRUE(strip->lbSz->Transparent);
    EXPECT_EQ(strip->lbCurPath->PopupMenu, strip->popmOnPath);
    ASSERT_EQ(strip->popmOnPath->Items->Count, 2);
    EXPECT_EQ(strip->popmOnPath->Items->GetItem(0), strip->miCopypath1);
    EXPECT_EQ(Text(strip->miCopypath1->Caption), "Path to clipboard");
    EXPECT_EQ(Text(strip->miNamePathtoclipboard->Caption), "Path and name to clipboard");

    // Wider, the text frame and the size label follow the right edge.
    strip->Width = 685;
    // The strip grew by 100 from 585. The frame goes from 517 to 617 wide and the size label moves
    // from 404 to 504, while the path label keeps its 417.
    EXPECT_EQ(strip->pnlB->Width, 617);
    EXPECT_EQ(strip->imgB->Width, 596);
    EXPECT_EQ(strip->lbSz->Left, 504);
    EXPECT_EQ(strip->lbCurPath->Width, 417);

    // Too high is held at 162 and too low at 55; 100 lies between and is taken as asked.
    for (const auto& [asked, held] : {std::pair{300, 162}, {20, 55}, {100, 100}}) {
        strip->Height = asked;
        EXPECT_EQ(strip->Height, held) << asked;
    }
}

// Checks the size at the borders between units, then a file whose last write is set to a known
// time. The month's name and the decimal separator come from the user's settings, so the test
// passes under other locales.
TEST(InfoStrip, TheSizeTextOfAFileWithItsDate)
{
    TempFolder folder;
    ShownStrip strip;
    const struct {
        // 1023 is the last size given in bytes. 1572864 is one and a half times 1048576, and
        // 3221225472 is more than a signed 32-bit number can hold.
        int64_t bytes;
        const char* text;
    } cases[] = {
        {1023, "1023 b"},
        {1024, "1.00 KB"},
        {1572864, "1.50 MB"},
        {int64_t(3) << 30, "3.00 GB"}, // beyond 32 bits and never negative
    };
    for (const auto& c : cases) {
        const auto path = folder.Path() / ("size" + std::to_string(c.bytes) + ".dat");
        WriteFileOfSize(path, {}, c.bytes);
        ShowPathInfo(strip.strip.get(), Wide(path));
        const std::string shown = Text(strip->lbSz->Caption);
        // The label has two lines, the size and the date. Only the first is compared, as these
        // files carry the time they were written.
        EXPECT_EQ(shown.substr(0, shown.find('\n')), SizeText(c.text)) << c.bytes;
    }

    // The date: day, the locale's month, year, hour and minute of the local time of the last write.
    const auto path = folder.Path() / "dated.txt";
    WriteFileOfSize(path, {'x'}, 1);
    // 5 March 2024, 7:09:30. The third value is the day of the week, which the conversion ignores.
    SYSTEMTIME localTime{2024, 3, 0, 5, 7, 9, 30, 0};
    FILETIME local{}, utc{};
    SystemTimeToFileTime(&localTime, &local);
    // Files keep their times in UTC, so the local time is converted before it is set.
    LocalFileTimeToFileTime(&local, &utc);
    HANDLE file =
        CreateFileW(path.wstring().c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_TRUE(SetFileTime(file, nullptr, nullptr, &utc));
    CloseHandle(file);
    char march[80] = "";
    GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SABBREVMONTHNAME3, march, sizeof march);
    ShowPathInfo(strip.strip.get(), Wide(path));
    // Day and hour are padded with a space to two places, which gives " 5" and the two spaces
    // before "7:09". The seconds are left out.
    EXPECT_EQ(Text(strip->lbSz->Caption), "1 b\n 5 " + std::string(march) + " 2024  7:09");
    EXPECT_EQ(Text(strip->lbCurPath->Caption), Text(AnsiString(Wide(path))));
    EXPECT_EQ(strip->shownPath, Wide(path));
    // For a file the folder is kept with its closing backslash.
    EXPECT_EQ(strip->shownFolder, Wide(folder.Path()) + WideString(u"\\"));
}

// Goes from a picture to each other kind of path, so that every switch has a preview and texts to
// clear away.
TEST(InfoStrip, AFolderANetworkPathAndAMissingPath)
{
    TempFolder folder;
    // Declared before the strip, which is given a pointer to it, so it is destroyed after the
    // strip.
    TfrmA panel(nullptr);
    panel.folderLabelText = "Folder";
    panel.copyPathCaption = "Copy the folder";
    panel.copyNameAndPathCaption = "Copy the path";
    ShownStrip strip;
    strip->panel = &panel;
    const auto picture = folder.Path() / "shown.bmp";
    WriteBmp(picture, 10, 10, RGB(255, 0, 0));

    // A file: both menu items, with the panel's captions.
    ShowPathInfo(strip.strip.get(), Wide(picture));
    ASSERT_TRUE(strip->pnlPrev->Visible);
    strip->popmOnPathPopup(strip->popmOnPath);
    EXPECT_TRUE(strip->miNamePathtoclipboard->Visible);
    EXPECT_EQ(Text(strip->miCopypath1->Caption), "Copy the folder");
    EXPECT_EQ(Text(strip->miNamePathtoclipboard->Caption), "Copy the path");

    ShowPathInfo(strip.strip.get(), Wide(folder.Path()));
    EXPECT_EQ(Text(strip->lbSz->Caption), "Folder");
    // For a folder both remembered values are the path itself, without an added backslash.
    EXPECT_EQ(strip->shownFolder, Wide(folder.Path()));
    EXPECT_EQ(strip->shownPath, Wide(folder.Path()));
    EXPECT_FALSE(strip->pnlPrev->Visible);
    // The menu as the user opens it; a timer closes it again from inside its loop.
    const UINT_PTR closer = SetTimer(nullptr, 0, 200, CloseMenu);
    // Does not return before the menu is closed. The timer has no window, so its message is
    // handled by the menu's own loop, which then calls CloseMenu.
    strip->popmOnPath->Popup(200, 320);
    KillTimer(nullptr, closer);
    EXPECT_FALSE(strip->miNamePathtoclipboard->Visible);

    // The server of a network path is never asked: the answer is at once.
    ShowPathInfo(strip.strip.get(), Wide(picture));
    // A server that does not answer would hold up a file query for longer than this, so the time
    // taken shows whether one was made.
    const DWORD start = GetTickCount();
    ShowPathInfo(strip.strip.get(), WideString(u"\\\\server\\share"));
    EXPECT_LT(GetTickCount() - start, 500u);
    EXPECT_EQ(Text(strip->lbSz->Caption), "Network");
    EXPECT_EQ(Text(strip->lbCurPath->Caption), "\\\\server\\share");
    EXPECT_EQ(strip->shownFolder, WideString(u"\\\\server\\share"));
    EXPECT_EQ(strip->shownPath, WideString(u"\\\\server\\share"));
    EXPECT_FALSE(strip->pnlPrev->Visible);

    // A file that is not there and an empty path are treated alike. The picture is shown first
    // each time, so the emptied labels and the hidden preview are the work of the second call.
    for (const WideString& gone : {Wide(folder.Path() / "gone.bmp"), WideString()}) {
        ShowPathInfo(strip.strip.get(), Wide(picture));
        ShowPathInfo(strip.strip.get(), gone);
        EXPECT_EQ(Text(strip->lbCurPath->Caption), "");
        EXPECT_EQ(Text(strip->lbSz->Caption), "");
        EXPECT_TRUE(strip->shownFolder.IsEmpty());
        EXPECT_TRUE(strip->shownPath.IsEmpty());
        EXPECT_FALSE(strip->pnlPrev->Visible);
    }
}

TEST(InfoStrip, PlainText)
{
    ShownStrip strip;
    // Something to clear: plain text has no size, so the label must end up empty.
    strip->lbSz->Caption = "12 b";
    ShowPlainText(strip.strip.get(), WideString(u"C:\\Searching"));
    EXPECT_EQ(Text(strip->lbCurPath->Caption), "C:\\Searching");
    EXPECT_EQ(Text(strip->lbSz->Caption), "");
    // Folder and path both take the text just as it is given.
    EXPECT_EQ(strip->shownFolder, WideString(u"C:\\Searching"));
    EXPECT_EQ(strip->shownPath, WideString(u"C:\\Searching"));
}

// The preview frame is 64 by 64. A picture of 20 by 10 sits in its middle, so (32, 32) is red and
// (2, 2) still shows the frame. One 100 wide is stretched and reaches the corner, while 64 is just
// not too wide.
TEST(InfoStrip, ASmallPictureIsCentredAWideOneStretched)
{
    TempFolder folder;
    ShownStrip strip;
    const COLORREF frame = RGB(90, 90, 120);
    const COLORREF red = RGB(255, 0, 0);
    const struct {
        const char* name;
        int width, height;
        TImagerShowMode mode;
        COLORREF corner; // at (2, 2) of the frame
    } cases[] = {
        {"small.bmp", 20, 10, tismManualPos, frame},
        {"wide.bmp", 100, 20, tismStretch, red},
        {"exact.bmp", 64, 20, tismManualPos, frame}, // not wider than the frame
    };
    for (const auto& c : cases) {
        const auto path = folder.Path() / c.name;
        WriteBmp(path, c.width, c.height, red);
        ShowPathInfo(strip.strip.get(), Wide(path));
        ASSERT_TRUE(strip->pnlPrev->Visible) << c.name;
        EXPECT_EQ(strip->pnlPrev->ImagerShowMode, c.mode) << c.name;
        // Lets the frame paint itself before its pixels are read.
        PumpPending();
        EXPECT_EQ(PixelOf(strip->pnlPrev->Handle, 32, 32), red) << c.name;
        EXPECT_EQ(PixelOf(strip->pnlPrev->Handle, 2, 2), c.corner) << c.name;
    }

    // An icon is previewed as well; a file of another kind takes the preview away.
    const auto icon = folder.Path() / "Picture.ICO";
    // The extension is in capitals, so this also checks that its case does not matter.
    WriteIcon(icon, RGB(0, 0, 255));
    ShowPathInfo(strip.strip.get(), Wide(icon));
    EXPECT_TRUE(strip->pnlPrev->Visible);
    PumpPending();
    EXPECT_EQ(PixelOf(strip->pnlPrev->Handle, 32, 32), RGB(0, 0, 255));
    const auto text = folder.Path() / "notes.txt";
    WriteFileOfSize(text, {'a'}, 1);
    ShowPathInfo(strip.strip.get(), Wide(text));
    EXPECT_FALSE(strip->pnlPrev->Visible);
}

// A bitmap is previewed up to one byte below 2000 KB: 2047999 bytes pass, 2048000 do not. The
// larger jpg and ico files must leave the preview hidden.
TEST(InfoStrip, PreviewsOnlyWithinTheirSizeCaps)
{
    TempFolder folder;
    ShownStrip strip;
    ShownStrip hidden(false);
    const struct {
        const char* name;
        int64_t bytes;
        bool shownStrip;
        bool previewed;
    } cases[] = {
        {"a.bmp", 1900 * 1024, true, true},
        {"b.bmp", 2000 * 1024 - 1, true, true},
        {"c.bmp", 2000 * 1024, true, false},
        {"d.bmp", 1024, false, false}, // a bitmap only while the strip is shown
        {"e.jpg", int64_t(8) << 20, true, false},
        {"f.ico", int64_t(9) << 20, true, false},
    };
    for (const auto& c : cases) {
        const auto path = folder.Path() / c.name;
        // The bitmaps are whole pictures padded to the size asked for. The one asked to be 1024
        // bytes needs 54 + 1024 and so comes out at 1078.
        if (std::string(c.name).ends_with(".bmp"))
            WriteBmp(path, 16, 16, RGB(0, 128, 0), c.bytes);
        else
            WriteFileOfSize(path, {0xFF, 0xD8, 0xFF}, c.bytes);
        TfrmInfoPanel* target = c.shownStrip ? strip.strip.get() : hidden.strip.get();
        // Switches the preview on beforehand, so a hidden one afterwards was hidden by
        // ShowPathInfo.
        ShowPreview(target, true); // what was shown before
        ShowPathInfo(target, Wide(path));
        EXPECT_EQ(target->pnlPrev->Visible, c.previewed) << c.name;
    }
}

TEST(InfoStrip, AFileNamedAsAPictureThatIsNoneHidesThePreview)
{
    TempFolder folder;
    ShownStrip strip;
    // Taken before the calls and compared at the end: an error from a broken picture has to be
    // dealt with inside the strip and must not get as far as the entry guard.
    const uint32_t caught = platform::EntryCatchCount();
    // Two files hold plain text under a picture's extension. The other two begin as their format
    // should but stop after a few bytes, which is a different way to fail.
    for (const char* name : {"text.jpg", "cut.jpg", "text.ico", "cut.bmp"}) {
        const auto path = folder.Path() / name;
        const std::string n = name;
        if (n == "cut.jpg")
            WriteFileOfSize(path, {0xFF, 0xD8, 0xFF, 0xE0, 0x00}, 5);
        else if (n == "cut.bmp")
            WriteFileOfSize(path, {'B', 'M', 0x40, 0, 0, 0}, 6);
        else
            WriteFileOfSize(path, {'n', 'o', ' ', 'p', 'i', 'c'}, 6);
        ShowPreview(strip.strip.get(), true);
        EXPECT_NO_THROW(ShowPathInfo(strip.strip.get(), Wide(path))) << name;
        EXPECT_FALSE(strip->pnlPrev->Visible) << name;
        EXPECT_EQ(strip->shownPath, Wide(path)) << name; // the file itself is still shown
    }
    EXPECT_EQ(platform::EntryCatchCount(), caught);
}

TEST(InfoStrip, ClipboardRoundTripAndEightBitText)
{
    // Cyrillic and Chinese letters in one path, which a Western eight-bit code page could not
    // carry, so the text has to travel as Unicode.
    const WideString text(u"D:\\\u041f\u0430\u043f\u043a\u0430\\\u6587\u4ef6.txt");
    CopyWideTextToClipboard(text);
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_UNICODETEXT));
    EXPECT_EQ(GetClipboardWideText(), text);

    // An empty text leaves the clipboard as it was.
    CopyWideTextToClipboard(WideString());
    EXPECT_EQ(GetClipboardWideText(), text);

    // The size passed on includes the closing zero, which the text format needs. The expected
    // result is converted by the platform's own function, so it follows the code page of the
    // machine.
    const char eightBit[] = "C:\\\xcf\xe0\xef\xea\xe0";
    PutOnClipboard(CF_TEXT, eightBit, sizeof eightBit);
    EXPECT_EQ(GetClipboardWideText(), WideString(platform::AnsiToWide(eightBit)));

    // Puts nothing but a registered format on the clipboard, so there is no text to find and the
    // answer must be empty.
    PutOnClipboard(RegisterClipboardFormatW(L"QlvnNoText"), "x", 2);
    EXPECT_TRUE(GetClipboardWideText().IsEmpty());
}

TEST(InfoStrip, TheMenuItemsCopyTheFolderAndThePath)
{
    TempFolder folder;
    ShownStrip strip;
    const auto path = folder.Path() / "report.txt";
    WriteFileOfSize(path, {'r'}, 1);
    ShowPathInfo(strip.strip.get(), Wide(path));
    strip->miCopypath1->Click();
    // The first item copies the folder with its backslash, the second the full path of the file.
    EXPECT_EQ(GetClipboardWideText(), Wide(folder.Path()) + WideString(u"\\"));
    strip->miNamePathtoclipboard->Click();
    EXPECT_EQ(GetClipboardWideText(), Wide(path));
}

// Drags with real input and measures how far the window's corner went. A held Shift, the right
// button and a loss of activation must each leave the strip where it is.
TEST(InfoStrip, DraggedByItsLabelsWithThePlainLeftButton)
{
    TfrmA panel(nullptr); // no dialog: the strip moves alone
    ShownStrip strip;
    strip->panel = &panel;
    SetForegroundWindow(strip->Handle);
    PumpPending();
    // Asks for the window's position at each call, so it can be compared before and after a drag.
    auto corner = [&] {
        RECT r{};
        GetWindowRect(strip->Handle, &r);
        return POINT{r.left, r.top};
    };
    const TPoint onPath = strip->lbCurPath->ClientToScreen(TPoint(30, 13));
    POINT start = corner();
    DragWith(leftButton, onPath, {onPath.x + 40, onPath.y - 50});
    EXPECT_EQ(corner().x, start.x + 40);
    EXPECT_EQ(corner().y, start.y - 50);

    // Worked out after the first drag, because the label has moved with the strip.
    const TPoint onSize = strip->lbSz->ClientToScreen(TPoint(80, 13));
    start = corner();
    // Both are tried on the size label, since the path label has a popup menu. Neither may move
    // the strip, so the point stays right for the plain drag that follows.
    DragWith(leftButton, onSize, {onSize.x - 20, onSize.y + 10}, {VK_SHIFT});
    DragWith(rightButton, onSize, {onSize.x - 20, onSize.y + 10});
    EXPECT_EQ(corner().x, start.x);
    DragWith(leftButton, onSize, {onSize.x - 20, onSize.y + 10});
    EXPECT_EQ(corner().x, start.x - 20);
    EXPECT_EQ(corner().y, start.y + 10);

    // Another window taking the activation ends the drag.
    TForm other(nullptr);
    other.SetBounds(700, 100, 100, 100);
    other.Show();
    const TPoint held = strip->lbCurPath->ClientToScreen(TPoint(30, 13));
    start = corner();
    PointerTo(held);
    // Pressed without a release, so the drag is under way when the other window is activated.
    SendButton(MOUSEEVENTF_LEFTDOWN);
    PumpPending();
    SetActiveWindow(other.Handle);
    PumpPending();
    // The button is still down during this move, so the strip would follow if the drag had not
    // ended.
    PointerTo({held.x + 30, held.y + 30});
    // Also leaves the real button up for the tests that come after.
    SendButton(MOUSEEVENTF_LEFTUP);
    PumpPending();
    EXPECT_EQ(corner().x, start.x);
    EXPECT_EQ(corner().y, start.y);
}

TEST(InfoStripScreenshots, AFileWithItsPreview)
{
    TempFolder folder;
    ShownStrip strip;
    const auto path = folder.Path() / "holiday.bmp";
    WriteBmp(path, 40, 30, RGB(200, 60, 40));
    ShowPathInfo(strip.strip.get(), Wide(path));
    // Dark text on the light frame, set here because no skin is loaded to give the labels their
    // colours.
    strip->lbSz->Font->Color = TColor(RGB(20, 20, 60));
    strip->lbCurPath->Font->Color = TColor(RGB(20, 20, 60));
    PumpPending();
    RECT onScreen{};
    GetWindowRect(strip->Handle, &onScreen);
    SaveScreenshotIn(ScreenshotFolder(), "Infostrip-preview", &onScreen);
    EXPECT_TRUE(strip->pnlPrev->Visible);
}
