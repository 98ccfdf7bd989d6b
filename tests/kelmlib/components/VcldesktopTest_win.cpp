/*
 * Runs the Windows-only helpers against real system objects: the program's own version and cursor
 * resources, a shown form, GDI image lists and the registry. Small builders write bitmap and icon
 * files byte by byte, and the colour read back from the middle of a list image tells which file
 * was loaded. The cursor tests share the table behind ScreenCursors(), so a test that overwrites
 * its slots has to put them back. The registry test likewise removes the value it stored.
 */
#include "kelmlib/components/Vcldesktop_win.h"

#include "support/ShownForm_win.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

vShiftState SetOf(std::initializer_list<V_Classes__1> members)
{
    vShiftState set;
    for (V_Classes__1 m : members)
        set.Include(m);
    return set;
}

TEST(vShiftStateToVCL, TakesTheFirstButtonAndEveryKey)
{
    // A value that is none of mbLeft, mbRight and mbMiddle, so a button the conversion left alone
    // can be told from one it set.
    const TMouseButton untouched = TMouseButton(7);
    struct Case {
        std::initializer_list<V_Classes__1> members;
        TShiftState shift;
        TMouseButton button;
    } cases[] = {
        {{}, {}, untouched},
        {{vssShift, vssCtrl, vssRightButton}, {ssShift, ssCtrl, ssRight}, mbRight},
        {{vssLeftButton, vssMiddleButton}, {ssLeft}, mbLeft},
        {{vssLeftButton, vssRightButton}, {ssLeft}, mbLeft},
        {{vssRightButton, vssMiddleButton}, {ssRight}, mbRight},
        {{vssMiddleButton, vssAlt}, {ssMiddle, ssAlt}, mbMiddle},
        {{vssLeftCtrl}, {}, untouched},
        {{vssLeftShift, vssRightShift, vssRightCtrl, vssMember8, vssMember11}, {}, untouched},
    };
    for (const Case& c : cases) {
        TMouseButton button = untouched;
        TShiftState shift;
        // Only one mouse button survives: left goes before right and right before middle. Left
        // with middle gives {ssLeft} and mbLeft, and the middle one is missing from the shift
        // state too. Keys named by side, such as vssLeftCtrl, give nothing.
        vShiftStateToVCL(SetOf(c.members), button, shift);
        EXPECT_EQ(shift, c.shift);
        EXPECT_EQ(button, c.button);
    }
}

TEST(vShiftStateToVCL, OnlyAddsToTheShiftState)
{
    TMouseButton button = mbLeft;
    TShiftState shift{ssDouble, ssAlt};
    // A caller that wants only the new keys must pass an empty set, since what it held before
    // stays in it.
    vShiftStateToVCL(SetOf({vssCtrl}), button, shift);
    EXPECT_EQ(shift, (TShiftState{ssDouble, ssAlt, ssCtrl}));
}

std::string OwnFile()
{
    char name[MAX_PATH * 4] = {};
    GetModuleFileNameA(nullptr, name, sizeof name);
    return name;
}

TEST(GetProgramVersion, ReadsTheFirstPartsOfTheFileVersion)
{
    struct Case {
        int parts;
        const char* expected;
    } cases[] = {{2, "2.1"}, {1, "2"}, {4, "2.1.0.35"}, {9, "2.1.0.35"}, {0, ""}, {-1, ""}};
    // The count is held to the parts there are: 9 gives the same as 4, while 0 and -1 give an
    // empty text. The expected texts hold only while this test program carries version 2.1.0.35.
    for (const Case& c : cases)
        EXPECT_EQ(GetProgramVersion(c.parts).str(), c.expected) << c.parts;
    EXPECT_EQ(GetFileVersionParts(OwnFile(), 3).str(), "2.1.0");
}

TEST(GetProgramVersion, GivesNothingForAFileWithoutVersion)
{
    TempFolder temp;
    std::ofstream(temp.Path() / "plain.exe", std::ios::binary) << "MZ not really a program";
    EXPECT_EQ(GetFileVersionParts(temp.Name("plain.exe"), 4).str(), "");
    EXPECT_EQ(GetFileVersionParts(temp.Name("missing.exe"), 4).str(), "");
    // A program of the same build that has no version resource.
    const fs::path other = fs::path(OwnFile()).parent_path() / "platform_tests.exe";
    // Stops here if that program is not there, since a missing file also gives an empty text and
    // the next check would pass without testing anything.
    ASSERT_TRUE(fs::exists(other));
    EXPECT_EQ(GetFileVersionParts(AnsiString(other.string()), 4).str(), "");
}

TEST(VLoadCursor, GivesTheSameNumberForTheSameCursor)
{
    const TCursor first = VLoadCursor("UPDOWNTUNE");
    EXPECT_GE(first, 1);
    EXPECT_LE(first, 254);
    EXPECT_EQ(VLoadCursor("UPDOWNTUNE"), first);
    // LoadCursorA hands back the same shared handle for a resource already loaded, so the handles
    // can be compared directly.
    EXPECT_EQ(ScreenCursors().Get(first), LoadCursorA(GetModuleHandleA(nullptr), "UPDOWNTUNE"));
    EXPECT_NE(ScreenCursors().Get(first), ScreenCursors().Get(crArrow));
}

TEST(VLoadCursor, AControlShowsALoadedCursor)
{
    const TCursor number = VLoadCursor("UPDOWNTUNE");
    ShownForm form;
    form.Cursor = number;
    // Sent directly with HTCLIENT, the message makes the form choose its cursor without the mouse
    // being over it.
    SendMessageW(form.Handle, WM_SETCURSOR, WPARAM(HWND(form.Handle)), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    EXPECT_EQ(GetCursor(), ScreenCursors().Get(number));
    form.Cursor = crIBeam;
    SendMessageW(form.Handle, WM_SETCURSOR, WPARAM(HWND(form.Handle)), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    EXPECT_EQ(GetCursor(), LoadCursor(nullptr, IDC_IBEAM));
}

TEST(VLoadCursor, RaisesForAMissingResource)
{
    try {
        VLoadCursor("NOSUCHCURSOR");
        // Reached only if the call did not throw. The thrown object is an AnsiString itself; an
        // exception of another type would pass this handler by and fail the test.
        FAIL() << "no exception";
    } catch (const AnsiString& message) {
        EXPECT_EQ(message.str(), "Ошибка загрузки:NOSUCHCURSOR");
    }
}

TEST(VLoadCursor, AnswersTheArrowWhenTheTableIsFull)
{
    TScreenCursors& table = ScreenCursors();
    std::vector<HCURSOR> kept;
    // Number n is kept at index n - 1. A number that reads as the arrow's cursor is taken as free,
    // and filling it with the cross leaves nothing from 1 to 254 to hand out.
    for (TCursor n = 1; n <= 254; ++n)
        kept.push_back(table.Get(n));
    const HCURSOR other = LoadCursor(nullptr, IDC_CROSS);
    for (TCursor n = 1; n <= 254; ++n)
        if (table.Get(n) == table.Get(crArrow))
            table.Set(n, other);
    // The test cursor may hold a number already; take it out so that it must be added.
    const HCURSOR mine = LoadCursorA(GetModuleHandleA(nullptr), "UPDOWNTUNE");
    for (TCursor n = 1; n <= 254; ++n)
        if (table.Get(n) == mine)
            table.Set(n, other);
    // An ASSERT here would return on failure and skip the loop that restores the shared table.
    EXPECT_EQ(VLoadCursor("UPDOWNTUNE"), crArrow);
    for (TCursor n = 1; n <= 254; ++n)
        table.Set(n, kept[size_t(n - 1)] == table.Get(crArrow) ? nullptr : kept[size_t(n - 1)]);
}

// Appends the lowest byte first: 0x1234 with 2 bytes becomes 34 12. At most 4 bytes can be asked
// for, since shifting a 32-bit value by 32 is undefined.
void PutLittle(std::string& out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out += char(value >> (8 * i) & 0xFF);
}

// The BITMAPINFOHEADER of a picture 16 pixels wide, without compression.
std::string InfoHeader(uint32_t height, uint16_t bitsPerPixel)
{
    std::string header;
    for (uint32_t v : {40u, 16u, height})
        PutLittle(header, v, 4);
    PutLittle(header, 1, 2);
    PutLittle(header, bitsPerPixel, 2);
    // Six zero fields bring the header to the 40 bytes that its first field states: 12 + 4 + 24.
    for (int i = 0; i < 6; ++i)
        PutLittle(header, 0, 4);
    return header;
}

// A 16 by 16 picture of one colour (0xRRGGBB).
std::string BitmapFile(uint32_t rgb)
{
    std::string pixels;
    // A row takes 16 * 3 = 48 bytes, already a multiple of 4, so it needs no padding. Lowest byte
    // first turns 0xRRGGBB into blue, green, red, the order a bitmap stores.
    for (int i = 0; i < 16 * 16; ++i)
        PutLittle(pixels, rgb, 3);
    std::string file = "BM";
    PutLittle(file, uint32_t(14 + 40 + pixels.size()), 4);
    PutLittle(file, 0, 4);
    PutLittle(file, 14 + 40, 4);
    return file + InfoHeader(16, 24) + pixels;
}

// The image is built first because the directory entry states its size: 40 + 1024 + 64 = 1128
// bytes. It starts at byte 22, after the 6-byte header and one 16-byte entry.
std::string IconFile(uint32_t rgb)
{
    std::string image = InfoHeader(32, 32); // an icon's picture and mask count as twice its height
    for (int i = 0; i < 16 * 16; ++i)
        PutLittle(image, rgb | 0xFF000000u, 4);
    image += std::string(16 * 4, '\0'); // the mask: every pixel opaque
    std::string file;
    PutLittle(file, 0, 2);
    PutLittle(file, 1, 2);
    PutLittle(file, 1, 2);
    file += char(16);
    file += char(16);
    file += std::string(2, '\0');
    PutLittle(file, 1, 2);
    PutLittle(file, 32, 2);
    PutLittle(file, uint32_t(image.size()), 4);
    PutLittle(file, 6 + 16, 4);
    return file + image;
}

void Write(const fs::path& file, const std::string& bytes)
{
    std::ofstream(file, std::ios::binary) << bytes;
}

// The colour at the middle of an image of the list, drawn on white.
COLORREF MiddleOf(TImageList& list, int index)
{
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    // Made from the screen's context, because a canvas compatible with a new memory context would
    // be monochrome.
    HBITMAP canvas = CreateCompatibleBitmap(screen, 16, 16);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(dc, canvas);
    RECT all{0, 0, 16, 16};
    FillRect(dc, &all, HBRUSH(GetStockObject(WHITE_BRUSH)));
    ImageList_Draw(list.Handle(), index, dc, 0, 0, ILD_NORMAL);
    COLORREF colour = GetPixel(dc, 8, 8);
    // A bitmap cannot be deleted while it is selected into a context, so the old one goes back
    // first.
    SelectObject(dc, old);
    DeleteObject(canvas);
    DeleteDC(dc);
    return colour;
}

TEST(LoadIconToImageList, AddsBitmapsAndIcons)
{
    TempFolder temp;
    Write(temp.Path() / "both.bmp", BitmapFile(0xFF0000));
    Write(temp.Path() / "both.ico", IconFile(0x0000FF));
    Write(temp.Path() / "icon.ico", IconFile(0x0000FF));
    Write(temp.Path() / "upper.BMP", BitmapFile(0x00FF00));
    Write(temp.Path() / "icon.png", IconFile(0x0000FF)); // any other extension is an icon

    TImageList list(nullptr);
    struct Case {
        const char* name;
        int index;
        COLORREF colour;
    } cases[] = {
        {"both", 0, RGB(0xFF, 0, 0)}, // without extension the bitmap comes first
        {"icon", 1, RGB(0, 0, 0xFF)},     {"upper.BMP", 2, RGB(0, 0xFF, 0)},
        {"icon.png", 3, RGB(0, 0, 0xFF)}, {"missing", -1, 0},
        {"missing.bmp", -1, 0},
    };
    // The cases share one list and depend on their order: the indexes run on from 0 to 3, and a
    // missing file gives -1 and adds nothing.
    for (const Case& c : cases) {
        EXPECT_EQ(LoadIconToImageList(&list, temp.Name(c.name)), c.index) << c.name;
        if (c.index >= 0) {
            EXPECT_EQ(MiddleOf(list, c.index), c.colour) << c.name;
        }
    }
    EXPECT_EQ(list.Count(), 4);
    EXPECT_EQ(LoadIconToImageList(nullptr, temp.Name("both")), -1);
}

TEST(LoadIconToImageList, RaisesForAFileThatIsNoPicture)
{
    TempFolder temp;
    Write(temp.Path() / "broken.bmp", "not a picture");
    Write(temp.Path() / "broken.ico", "not a picture");
    TImageList list(nullptr);
    // A file that exists but holds no picture raises, unlike a missing one, which answers -1.
    EXPECT_THROW(LoadIconToImageList(&list, temp.Name("broken.bmp")), EInvalidGraphic);
    EXPECT_THROW(LoadIconToImageList(&list, temp.Name("broken.ico")), EInvalidGraphic);
    EXPECT_EQ(list.Count(), 0);
}

TEST(PopupAtMousePos, DoesNothingWithoutAMenu)
{
    PopupAtMousePos(nullptr);
}

TEST(GetLanguageEnveronment, TellsWhetherAnOverrideIsStored)
{
    // The process id keeps this value apart from that of another test run going on at the same
    // time.
    const std::string program = "C:\\qlvn-test\\" + std::to_string(GetCurrentProcessId()) + "\\program.exe";
    EXPECT_TRUE(GetLanguageEnveronment(program));
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, localeOverridesKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                              &key, nullptr),
              ERROR_SUCCESS);
    // The size of a REG_SZ counts its terminating zero, hence 4 for three letters. A stored text
    // makes the answer false; an empty one counts the same as no value.
    RegSetValueExA(key, program.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>("DEU"), 4);
    EXPECT_FALSE(GetLanguageEnveronment(program));
    RegSetValueExA(key, program.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(""), 1);
    EXPECT_TRUE(GetLanguageEnveronment(program));
    // A text stored without its zero is still read within its size.
    RegSetValueExA(key, program.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>("FRA"), 3);
    EXPECT_FALSE(GetLanguageEnveronment(program));
    RegDeleteValueA(key, program.c_str());
    EXPECT_TRUE(GetLanguageEnveronment(program));
    RegCloseKey(key);
}

} // namespace
