#include "kelmlib/components/Itemlist_win.h"

#include "platform/Entryguard.h"

#include "support/ShownForm_win.h"
#include "support/TempFolder.h"
#include "support/WindowInput_win.h"
#include "support/WindowPixels_win.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <windows.h>

namespace fs = std::filesystem;

namespace {

using Texts = std::vector<std::string>;

Texts TextsOf(const SStrings* row)
{
    Texts texts;
    for (int32_t i = 0; row && i < row->Count; ++i)
        texts.push_back(row->Pieces[i].str());
    return texts;
}

bool IsRed(COLORREF c)
{
    return GetRValue(c) >= 128 && GetGValue(c) < 100 && GetBValue(c) < 100;
}

bool IsGreen(COLORREF c)
{
    return GetGValue(c) >= 128 && GetRValue(c) < 100 && GetBValue(c) < 100;
}

bool IsDark(COLORREF c)
{
    return GetRValue(c) < 100 && GetGValue(c) < 100 && GetBValue(c) < 100;
}

bool IsBlue(COLORREF c)
{
    return c == RGB(0, 0, 255);
}

// A 24-bit bitmap file of one colour.
void WriteBitmapFile(const fs::path& file, int width, int height, COLORREF color)
{
    const int rowBytes = (width * 3 + 3) & ~3;
    BITMAPFILEHEADER fileHeader{};
    BITMAPINFOHEADER info{};
    info.biSize = sizeof(info);
    info.biWidth = width;
    info.biHeight = height;
    info.biPlanes = 1;
    info.biBitCount = 24;
    info.biSizeImage = DWORD(rowBytes * height);
    fileHeader.bfType = 0x4D42;
    fileHeader.bfOffBits = sizeof(fileHeader) + sizeof(info);
    fileHeader.bfSize = fileHeader.bfOffBits + info.biSizeImage;
    std::string row(size_t(rowBytes), '\0');
    for (int x = 0; x < width; ++x) {
        row[size_t(x * 3)] = char(GetBValue(color));
        row[size_t(x * 3 + 1)] = char(GetGValue(color));
        row[size_t(x * 3 + 2)] = char(GetRValue(color));
    }
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(&fileHeader), sizeof(fileHeader));
    out.write(reinterpret_cast<const char*>(&info), sizeof(info));
    for (int y = 0; y < height; ++y)
        out.write(row.data(), rowBytes);
}

// A list box below a header of three sections of 100 pixels on a shown form, bound to an item list.
// Lines are 18 pixels high.
class ItemListOnForm : public ::testing::Test {
protected:
    ShownForm form{100, 100, 420, 260};
    THeaderControl* header = nullptr;
    TListBox* box = nullptr;
    TItemList list{nullptr};

    void SetUp() override
    {
        header = new THeaderControl(&form);
        header->Parent = &form;
        for (int i = 0; i < 3; ++i)
            header->Sections->Add()->Width = 100;
        box = new TListBox(&form);
        box->Style = lbOwnerDrawFixed;
        box->ItemHeight = 18;
        box->SetBounds(0, 40, 400, 180);
        box->Parent = &form;
        list.JoinVisualizators(box, header);
        // Without the focus the list box draws no focus rectangle over the pixels looked at.
        ::SetFocus(form.Handle);
        PumpPending();
    }

    // Paints what is invalid in the list box now.
    void Paint() { box->Update(); }

    // The pixels of the line's part from x = left to right, without the line's outermost rows
    // (where a focus rectangle and the bottom line go) that pass the test.
    int Count(int line, int left, int right, const std::function<bool(COLORREF)>& test)
    {
        const TRect item = box->ItemRect(line);
        HDC dc = GetDC(box->Handle);
        int count = 0;
        for (int y = item.top + 1; y < item.bottom - 1; ++y)
            for (int x = left; x < right; ++x)
                count += test(GetPixel(dc, x, y)) ? 1 : 0;
        ReleaseDC(box->Handle, dc);
        return count;
    }

    // The text-drawing part of a cell: inside the section, short of its separator.
    int InCell(int line, int column, const std::function<bool(COLORREF)>& test)
    {
        return Count(line, column * 100 + 1, column * 100 + 96, test);
    }

    SStrings* RowOfLine(int line)
    {
        return reinterpret_cast<SStrings*>(static_cast<TObject*>(box->Items->Objects[line]));
    }
};

TEST_F(ItemListOnForm, TheSameNameTwiceKeepsOneLineInItsFirstPlace)
{
    box->Items->Add("before"); // a line the program put there itself
    list.AddItem("a", "1;2");
    list.AddItem("b", "x");
    list.AddItem("a", "3;;'4'");
    list.AddItem("before", "y");

    ASSERT_EQ(box->Items->Count, 3);
    EXPECT_EQ(box->Items->Get(0).str(), "before");
    EXPECT_EQ(box->Items->Get(1).str(), "a");
    EXPECT_EQ(box->Items->Get(2).str(), "b");
    EXPECT_EQ(list.Items.Count, 3);
    const Texts expected[] = {{"y"}, {"3", "4"}, {"x"}};
    for (int line = 0; line < 3; ++line) {
        SStrings* row = RowOfLine(line);
        ASSERT_NE(list.Items.FindByName(box->Items->Get(line)), nullptr);
        EXPECT_EQ(row, list.Items.FindByName(box->Items->Get(line))) << line;
        EXPECT_EQ(TextsOf(row), expected[line]) << line;
        EXPECT_EQ(row->Id, line);
    }

    // A text with too many columns changes nothing.
    std::string many;
    for (int i = 0; i < 513; ++i)
        many += "c;";
    try {
        list.AddItem("a", many.c_str());
        ADD_FAILURE() << "no capacity error";
    } catch (const char* message) {
        EXPECT_STREQ(message, "SStrings capacity error");
    }
    EXPECT_EQ(box->Items->Count, 3);
    EXPECT_EQ(TextsOf(RowOfLine(1)), (Texts{"3", "4"}));

    // The second texts are the ones drawn.
    list.AddItem("red", "[Color#clRed]old");
    list.AddItem("red", "new");
    box->Invalidate();
    Paint();
    EXPECT_EQ(InCell(3, 0, IsRed), 0);
    EXPECT_GT(InCell(3, 0, IsDark), 0);
}

TEST_F(ItemListOnForm, ARefreshInvalidatesOnlyTheLineThatChanged)
{
    list.AddItem("a", "1");
    list.AddItem("b", "x;y");
    list.AddItem("c", "3");
    Paint();
    // Under Wine the list box sends WM_DRAWITEM for every line it shows whatever its update region
    // (measured: lines 0, 1 and 2 for a region of line 1 alone), on a device context clipped to the
    // region: the lines that really paint are those whose rectangle is visible in it.
    std::vector<int> drawn;
    const TDrawItemEvent draw = box->OnDrawItem;
    box->OnDrawItem = [&](TWinControl* control, int index, const TRect& rect, TOwnerDrawState state) {
        if (RectVisible(box->Canvas->Handle, &rect))
            drawn.push_back(index);
        draw(control, index, rect, state);
    };
    HWND window = box->Handle;
    ValidateRect(window, nullptr);

    list.RefreshItem("b", "'x';;y");
    list.RefreshItem("nobody", "z");
    EXPECT_FALSE(GetUpdateRect(window, nullptr, FALSE));

    list.RefreshItem("b", "x;z");
    HRGN update = CreateRectRgn(0, 0, 0, 0);
    ASSERT_EQ(GetUpdateRgn(window, update, FALSE), SIMPLEREGION);
    RECT box1{};
    GetRgnBox(update, &box1);
    DeleteObject(update);
    EXPECT_EQ(TRect(box1), box->ItemRect(1));
    EXPECT_EQ(TextsOf(list.Items.FindByName("b")), (Texts{"x", "z"}));

    Paint();
    EXPECT_EQ(drawn, std::vector<int>{1});
}

TEST_F(ItemListOnForm, AColourDefinitionCarriesToTheColumnsAfterIt)
{
    list.AddItem("red", "[Color#clRed]ok;next");
    list.AddItem("plain", "plain;next");
    list.AddItem("own", "[Color#clRed]ok;[Color#clLime]own");
    Paint();

    EXPECT_GT(InCell(0, 0, IsRed), 0);
    EXPECT_EQ(InCell(0, 0, IsDark), 0);
    EXPECT_GT(InCell(0, 1, IsRed), 0);
    EXPECT_EQ(InCell(0, 1, IsDark), 0);
    // The colour is the row's: the next line starts in the list box's own.
    for (int column : {0, 1}) {
        EXPECT_EQ(InCell(1, column, IsRed), 0) << column;
        EXPECT_GT(InCell(1, column, IsDark), 0) << column;
    }
    EXPECT_GT(InCell(2, 0, IsRed), 0);
    EXPECT_GT(InCell(2, 1, IsGreen), 0);
    EXPECT_EQ(InCell(2, 1, IsRed), 0);
}

TEST_F(ItemListOnForm, APictureFromTheContainerWithItsTextToItsRight)
{
    auto* image = new TImage(&form);
    image->Visible = false;
    image->Hint = "pic";
    image->Picture->Bitmap->SetSize(16, 16);
    image->Picture->Bitmap->Canvas->Brush->Color = clBlue;
    image->Picture->Bitmap->Canvas->FillRect(TRect(0, 0, 16, 16));
    image->Parent = &form;
    TNamedImageSource source(nullptr);
    source.Container = &form;
    list.ImageSource = &source;

    list.AddItem("found", "{pic|[Color#clRed]text};after");
    list.AddItem("missing", "{nothere|[Color#clRed]text};after");
    list.AddItem("bare", "{pic};after");
    Paint();

    // The picture at the line's top left, 16 by 16: its first row is the line's top row, which is
    // not counted.
    EXPECT_EQ(Count(0, 0, 16, IsBlue), 16 * 15);
    EXPECT_EQ(Count(0, 16, 300, IsBlue), 0);
    EXPECT_EQ(Count(0, 0, 16, IsRed), 0);
    EXPECT_GT(Count(0, 16, 96, IsRed), 0);
    EXPECT_GT(InCell(0, 1, IsRed), 0);

    // A picture that is not found draws neither picture nor text; its colour still counts.
    EXPECT_EQ(InCell(1, 0, IsBlue), 0);
    EXPECT_EQ(InCell(1, 0, IsRed), 0);
    EXPECT_EQ(InCell(1, 0, IsDark), 0);
    EXPECT_GT(InCell(1, 1, IsRed), 0);

    EXPECT_EQ(Count(2, 0, 16, IsBlue), 16 * 15);
    EXPECT_EQ(Count(2, 16, 96, IsDark), 0);
    EXPECT_GT(InCell(2, 1, IsDark), 0);

    // A picture column of more than five parts is an empty cell; the row's other columns are drawn
    // and the paint raises nothing.
    const uint32_t caught = platform::EntryCatchCount();
    list.AddItem("many", "{pic|[Color#clRed]a|b|c|d|e};after");
    Paint();
    EXPECT_EQ(platform::EntryCatchCount(), caught);
    EXPECT_EQ(InCell(3, 0, IsBlue), 0);
    EXPECT_EQ(InCell(3, 0, IsRed), 0);
    EXPECT_GT(InCell(3, 1, IsDark), 0);

    // Without a picture source the same text is written as it is.
    list.ImageSource = nullptr;
    box->Invalidate();
    Paint();
    EXPECT_EQ(Count(0, 0, 300, IsBlue), 0);
    EXPECT_GT(InCell(0, 0, IsRed), 0);
}

TEST_F(ItemListOnForm, APictureSourceThatGoesIsForgotten)
{
    auto* source = new TNamedImageSource(nullptr);
    list.ImageSource = source;
    delete source;
    EXPECT_EQ(static_cast<TNamedImageSource*>(list.ImageSource), nullptr);
    list.AddItem("p", "{pic|text}");
    Paint();
    EXPECT_GT(InCell(0, 0, IsDark), 0);
}

TEST_F(ItemListOnForm, SetColumnsTakesDefinitionsOfThreeFields)
{
    const int size = header->Font->Size;
    list.SetColumns("cap;0", true);
    EXPECT_EQ(header->Sections->Count, 0);

    list.SetColumns("cap;0;0", false);
    list.SetColumns("wide;10;200|x;1;2;3", false);
    ASSERT_EQ(header->Sections->Count, 2);
    THeaderSection* cap = header->Sections->GetItem(0);
    EXPECT_EQ(cap->GetText().str(), "cap");
    EXPECT_EQ(cap->GetWidth(), 3 * size + 6);
    EXPECT_EQ(cap->GetMinWidth(), cap->GetWidth());
    EXPECT_EQ(cap->GetMaxWidth(), cap->GetWidth());
    THeaderSection* wide = header->Sections->GetItem(1);
    EXPECT_EQ(wide->GetWidth(), 4 * size + 6);
    EXPECT_EQ(wide->GetMinWidth(), 10);
    EXPECT_EQ(wide->GetMaxWidth(), 200);

    // A refused list leaves the sections as they were.
    std::string many;
    for (int i = 0; i < 513; ++i)
        many += "c;0;0|";
    EXPECT_THROW(list.SetColumns(many.c_str(), true), const char*);
    EXPECT_EQ(header->Sections->Count, 2);

    TItemList unbound(nullptr);
    unbound.SetColumns("a;0;0", true);
    EXPECT_EQ(header->Sections->Count, 2);
}

TEST_F(ItemListOnForm, ARowWithMoreColumnsThanSectionsDrawsThoseThatHaveOne)
{
    list.AddItem("long", "[Color#clRed]a;b;c;d;e");
    box->Items->Add("bare"); // a line without a row
    const uint32_t caught = platform::EntryCatchCount();
    Paint();
    EXPECT_EQ(platform::EntryCatchCount(), caught);

    for (int column : {0, 1, 2})
        EXPECT_GT(InCell(0, column, IsRed), 0) << column;
    const auto white = [](COLORREF c) { return c == RGB(255, 255, 255); };
    const int clientRight = box->GetClientRect().right - 1; // the focus rectangle's edge left out
    EXPECT_EQ(Count(0, 300, clientRight, white), (clientRight - 300) * 16);

    // Separators after every section and the bottom line, with or without a row.
    HWND window = box->Handle;
    for (int line : {0, 1}) {
        const TRect item = box->ItemRect(line);
        for (int x : {97, 197, 297})
            EXPECT_EQ(PixelOf(window, x, item.top + 8), COLORREF(0xC0C0C0)) << line << " " << x;
        EXPECT_EQ(PixelOf(window, 350, item.bottom - 1), COLORREF(0xC0C0C0)) << line;
    }
    EXPECT_EQ(Count(1, 1, 96, IsDark), 0);
}

TEST_F(ItemListOnForm, ASectionResizeInvalidatesTheWholeBox)
{
    list.AddItem("a", "1");
    Paint();
    HWND window = box->Handle;
    ValidateRect(window, nullptr);
    ASSERT_TRUE(header->OnSectionResize);
    header->OnSectionResize(header, header->Sections->GetItem(0));
    RECT update{};
    ASSERT_TRUE(GetUpdateRect(window, &update, FALSE));
    RECT client{};
    GetClientRect(window, &client);
    EXPECT_EQ(TRect(update), TRect(client));
}

TEST_F(ItemListOnForm, ControlsAndListLetGoOfEachOther)
{
    auto* other = new TItemList(nullptr);
    other->JoinVisualizators(box, header);
    other->AddItem("a", "1");
    delete other;
    EXPECT_FALSE(box->OnDrawItem);
    EXPECT_FALSE(header->OnSectionResize);
    box->Invalidate();
    Paint(); // the line's object is no row any more: drawn as the list box draws a line

    list.JoinVisualizators(box, header);
    list.AddItem("b", "2");
    delete box;
    delete header;
    EXPECT_EQ(static_cast<TListBox*>(list.ListBox), nullptr);
    EXPECT_EQ(static_cast<THeaderControl*>(list.Header), nullptr);
    list.AddItem("c", "3");
    list.RefreshItem("b", "4");
    list.SetColumns("x;0;0", true);
    EXPECT_EQ(TextsOf(list.Items.FindByName("b")), Texts{"4"});
}

TEST_F(ItemListOnForm, NoLineKeepsARowThatWent)
{
    // The program renames the line of "a"; "a" added again gets a new line, and its old row goes.
    list.AddItem("a", "1");
    box->Items->Put(0, "renamed");
    list.AddItem("a", "2");
    ASSERT_EQ(box->Items->Count, 2);
    EXPECT_EQ(RowOfLine(0), nullptr);
    EXPECT_EQ(RowOfLine(1), list.Items.FindByName("a"));

    // A list that goes leaves no row in the lines of a list box that stays.
    auto* other = new TItemList(nullptr);
    other->JoinVisualizators(box, header);
    other->AddItem("b", "x");
    ASSERT_NE(RowOfLine(2), nullptr);
    delete other;
    EXPECT_EQ(RowOfLine(1), list.Items.FindByName("a"));
    EXPECT_EQ(RowOfLine(2), nullptr);
}

TEST(NamedImageSource, FilesAreLoadedAgainUnlessKept)
{
    TempFolder temp;
    const std::string a = (temp.Path() / "a.bmp").string(), b = (temp.Path() / "b.bmp").string();
    WriteBitmapFile(a, 4, 3, RGB(255, 0, 0));
    WriteBitmapFile(b, 2, 2, RGB(0, 255, 0));
    std::ofstream(temp.Path() / "broken.bmp", std::ios::binary) << "BM not a bitmap";

    TNamedImageSource source(nullptr);
    TImage* first = source.GetImageByName(a.c_str());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetHint().str(), a);
    EXPECT_EQ(int(first->Picture->Width), 4);
    ASSERT_NE(source.GetImageByName(b.c_str()), nullptr);
    // Only the picture loaded last is held.
    ASSERT_EQ(source.Images.Count, 1);
    EXPECT_EQ(source.Images.GetAt(0)->Name.str(), b);

    for (const fs::path& bad : {temp.Path() / "none.bmp", temp.Path() / "broken.bmp"})
        EXPECT_EQ(source.GetImageByName(bad.string().c_str()), nullptr) << bad;
    EXPECT_EQ(source.Images.Count, 1);

    source.KeepLoaded = 1;
    TImage* kept = source.GetImageByName(a.c_str());
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(source.GetImageByName(a.c_str()), kept);
    EXPECT_NE(source.GetImageByName(b.c_str()), nullptr);
    EXPECT_EQ(source.Images.Count, 2);

    // A container's image of that Hint comes first; a control of another class does not count.
    ShownForm form;
    auto* label = new TLabel(&form);
    label->Hint = a.c_str();
    label->Parent = &form;
    auto* image = new TImage(&form);
    image->Visible = false;
    image->Hint = a.c_str();
    image->Parent = &form;
    source.Container = &form;
    EXPECT_EQ(source.GetImageByName(a.c_str()), image);
    EXPECT_EQ(source.GetImageByName(b.c_str()), source.Images.GetAt(0)->Image);
}

} // namespace
