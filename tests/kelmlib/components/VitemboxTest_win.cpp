#include "kelmlib/components/Vitembox_win.h"

#include "classlib/core/Classes.h"
#include "classlib/win/Compstream.h"
#include "classlib/win/Forms.h"

#include "support/GdiObjects_win.h"
#include "support/Screenshot_win.h"
#include "support/ShownForm_win.h"
#include "support/WindowInput_win.h"
#include "support/WindowPixels_win.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

// An item box on a shown form, its items itemHeight high. It is made on a hidden page, so that the
// height is there when the window is made.
struct BoxOnForm {
    ShownForm form{60, 60, 420, 320};
    TPanel* page = new TPanel(&form);
    TVItemBox* box;

    explicit BoxOnForm(int itemHeight = 16)
    {
        page->Visible = false;
        page->Parent = &form;
        page->SetBounds(0, 0, 420, 300);
        box = new TVItemBox(page);
        box->ItemHeight = itemHeight;
        box->SetBounds(10, 10, 240, 200);
        page->Visible = true;
        PumpPending();
    }

    // Adds count entries named "file <n>" of 1536 bytes each.
    void AddFiles(int count)
    {
        for (int i = 0; i < count; ++i)
            box->FileBox->AddFile("file " + std::to_string(i), "second", "third", 1536,
                                  EncodeDate(2024, 3, 5) + EncodeTime(14, 30, 0, 0));
    }

    // Widens or narrows the box until its items are width pixels wide.
    void ItemWidth(int width)
    {
        const TRect item = box->ItemRect(0);
        ASSERT_GT(item.Width(), 0);
        box->Width = int(box->Width) + width - item.Width();
        ASSERT_EQ(box->ItemRect(0).Width(), width);
    }

    int TopIndex() { return int(SendMessageW(box->Handle, LB_GETTOPINDEX, 0, 0)); }
};

// What a manager is asked, for the box's side of the conversation.
class RecordingManager : public vBoxItemManager {
public:
    std::vector<int> focused;
    std::vector<TRect> drawnRects;
    std::vector<intptr_t> drawnItems;

    bool FocusField(int field) override
    {
        focused.push_back(field);
        return true;
    }
    int Count() override { return 3; }
    intptr_t GetItemRef(int index) override { return 1000 + index; }
    void DrawItem(TCanvas*, int, TRect& rect, intptr_t item, TOwnerDrawState) override
    {
        drawnRects.push_back(rect);
        drawnItems.push_back(item);
        rect = TRect(); // the box's own rectangle is not the manager's to change
    }
};

// A text drawn into a recorded drawing: the text, the rectangle it was clipped to, where it started
// and how.
struct WrittenText {
    std::string text;
    RECT clip;
    POINT at;
    DWORD options; // ETO_ flags
};

int CALLBACK CollectText(HDC, HANDLETABLE*, const ENHMETARECORD* record, int, LPARAM out)
{
    if (record->iType != EMR_EXTTEXTOUTW)
        return 1;
    const auto* textOut = reinterpret_cast<const EMREXTTEXTOUTW*>(record);
    const auto* chars =
        reinterpret_cast<const wchar_t*>(reinterpret_cast<const BYTE*>(record) + textOut->emrtext.offString);
    const std::wstring wide(chars, textOut->emrtext.nChars);
    const RECTL& clip = textOut->emrtext.rcl;
    reinterpret_cast<std::vector<WrittenText>*>(out)->push_back(
        {std::string(wide.begin(), wide.end()), // the tests write ASCII
         RECT{clip.left, clip.top, clip.right, clip.bottom},
         POINT{textOut->emrtext.ptlReference.x, textOut->emrtext.ptlReference.y}, textOut->emrtext.fOptions});
    return 1;
}

// The texts the drawing writes on a canvas, recorded in a metafile.
std::vector<WrittenText> TextsDrawn(const std::function<void(TCanvas*)>& draw)
{
    HDC screen = GetDC(nullptr);
    HDC meta = CreateEnhMetaFileW(screen, nullptr, nullptr, nullptr);
    ReleaseDC(nullptr, screen);
    {
        TCanvas canvas;
        canvas.Handle = meta;
        draw(&canvas);
        canvas.Handle = nullptr;
    }
    HENHMETAFILE recorded = CloseEnhMetaFile(meta);
    std::vector<WrittenText> texts;
    EnumEnhMetaFile(nullptr, recorded, CollectText, &texts, nullptr);
    DeleteEnhMetaFile(recorded);
    return texts;
}

// The columns of the client rows top..bottom-1 between left and right-1 whose pixels differ from
// the colour.
std::set<int> ColumnsNotOf(HWND window, COLORREF colour, int left, int right, int top, int bottom)
{
    std::set<int> columns;
    HDC dc = GetDC(window);
    for (int x = left; x < right; ++x)
        for (int y = top; y < bottom; ++y)
            if (GetPixel(dc, x, y) != colour)
                columns.insert(x);
    ReleaseDC(window, dc);
    return columns;
}

std::string Written(TComponent* component)
{
    TMemoryStream stream;
    WriteComponent(stream, component);
    return std::string(static_cast<const char*>(stream.GetMemory()), size_t(stream.GetSize()));
}

bool Names(const std::string& bytes, const std::string& property)
{
    return bytes.find(char(property.size()) + property) != std::string::npos;
}

// The decimal separator a point while it lives, whatever the user's settings.
class PointAsDecimalSeparator {
public:
    PointAsDecimalSeparator() { DecimalSeparator = '.'; }
    ~PointAsDecimalSeparator() { DecimalSeparator = saved_; }
    PointAsDecimalSeparator(const PointAsDecimalSeparator&) = delete;
    PointAsDecimalSeparator& operator=(const PointAsDecimalSeparator&) = delete;

private:
    char saved_ = DecimalSeparator;
};

// ---------------------------------------------------------------------------------------------
// Items

TEST(VItemBox, NewBoxListsNothingThroughItsOwnFileManager)
{
    BoxOnForm f;
    EXPECT_EQ(f.box->Parent, f.page);
    EXPECT_EQ(f.box->Manager, f.box->FileBox);
    EXPECT_EQ(f.box->Style, lbOwnerDrawFixed);
    EXPECT_EQ(f.box->Items->Count, 0);
    EXPECT_EQ(SendMessageW(f.box->Handle, LB_GETCOUNT, 0, 0), 0);
    EXPECT_EQ(GetWindowLongW(f.box->Handle, GWL_STYLE) & LBS_OWNERDRAWFIXED, LBS_OWNERDRAWFIXED);
    EXPECT_EQ(f.box->FileBox->GetCountOfFields(), 3);
    EXPECT_EQ(f.box->FieldInd, 0);
    EXPECT_EQ(f.box->PressPos, TPoint(0, 0));
    EXPECT_EQ(f.box->PressScreenPos, TPoint(-1, -1));
    EXPECT_EQ(f.box->FileBox->Images->Count(), 0);

    // A box whose owner is no windowed control gets no parent.
    std::unique_ptr<TVItemBox> alone(new TVItemBox(nullptr));
    EXPECT_EQ(alone->Parent, nullptr);
    EXPECT_EQ(alone->Items->Count, 0);
}

TEST(VItemBox, ManagerDefaultsDoNothing)
{
    vBoxItemManager manager;
    WORD key = VK_DOWN;
    bool handled = false;
    manager.DoKeyDown(key, TShiftState{ssShift}, handled);
    manager.DoKeyUp(key, TShiftState{}, handled);
    EXPECT_EQ(key, VK_DOWN);
    EXPECT_FALSE(handled);
    EXPECT_EQ(manager.GetCountOfFields(), 1);
    EXPECT_TRUE(manager.FocusField(5));
    EXPECT_EQ(manager.Count(), 0);
    EXPECT_EQ(manager.GetItemRef(0), 0);
    const auto texts = TextsDrawn([&](TCanvas* canvas) {
        TRect rect(0, 0, 100, 20);
        manager.DrawItem(canvas, 0, rect, 1, TOwnerDrawState{odSelected});
    });
    EXPECT_TRUE(texts.empty());
}

TEST(VItemBox, ReloadItemsListsTheEntriesWithTheirObjects)
{
    BoxOnForm f;
    f.AddFiles(3);
    EXPECT_EQ(f.box->Items->Count, 0); // only a reload lists them
    f.box->ReloadItems();
    ASSERT_EQ(f.box->Items->Count, 3);
    ASSERT_EQ(SendMessageW(f.box->Handle, LB_GETCOUNT, 0, 0), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(f.box->Items->Get(i).str(), "");
        EXPECT_EQ(static_cast<TObject*>(f.box->Items->Objects[i]),
                  reinterpret_cast<TObject*>(f.box->FileBox->Files.GetAt(i)));
        EXPECT_EQ(f.box->FileBox->GetItemRef(i), reinterpret_cast<intptr_t>(f.box->FileBox->Files.GetAt(i)));
    }
    EXPECT_EQ(f.box->FileBox->GetItemRef(3), 0);
    EXPECT_EQ(f.box->FileBox->GetItemRef(-1), 0);

    // Another manager's items replace them; without a manager the box is empty.
    RecordingManager other;
    f.box->Manager = &other;
    f.box->ReloadItems();
    ASSERT_EQ(f.box->Items->Count, 3);
    EXPECT_EQ(reinterpret_cast<intptr_t>(static_cast<TObject*>(f.box->Items->Objects[2])), 1002);
    f.box->Manager = nullptr;
    f.box->ReloadItems();
    EXPECT_EQ(f.box->Items->Count, 0);

    f.box->Manager = f.box->FileBox;
    f.box->FileBox->ClearFiles();
    f.box->ReloadItems();
    EXPECT_EQ(f.box->Items->Count, 0);
}

// Entries added before the box has a window are listed when it gets one.
TEST(VItemBox, ItemsReloadedBeforeTheWindowReachIt)
{
    ShownForm form;
    auto* page = new TPanel(&form);
    page->Visible = false;
    page->Parent = &form;
    auto* box = new TVItemBox(page);
    box->FileBox->AddFile("a", "", "", 1, 0);
    box->FileBox->AddFile("b", "", "", 2, 0);
    box->ReloadItems();
    EXPECT_FALSE(box->HandleAllocated());
    page->Visible = true;
    ASSERT_TRUE(box->HandleAllocated());
    EXPECT_EQ(SendMessageW(box->Handle, LB_GETCOUNT, 0, 0), 2);
    EXPECT_EQ(static_cast<TObject*>(box->Items->Objects[1]),
              reinterpret_cast<TObject*>(box->FileBox->Files.GetAt(1)));
}

// ---------------------------------------------------------------------------------------------
// Drawing

// The box hands each item to its manager with a copy of the item's rectangle and the item's object.
TEST(VItemBox, TheManagerDrawsEachItem)
{
    RecordingManager manager; // outlives the box
    BoxOnForm f;
    f.box->Manager = &manager;
    f.box->ReloadItems();
    ASSERT_TRUE(PumpUntil([&] { return manager.drawnItems.size() >= 3; }));
    f.ItemWidth(202);
    manager.drawnRects.clear();
    manager.drawnItems.clear();
    RedrawWindow(f.box->Handle, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    ASSERT_GE(manager.drawnItems.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(manager.drawnItems[size_t(i)], 1000 + i);
        EXPECT_EQ(manager.drawnRects[size_t(i)], f.box->ItemRect(i));
        EXPECT_EQ(manager.drawnRects[size_t(i)].Width(), 202);
    }
}

// With the fractions 0.5, 0, 0.2 and 0.3 an item 202 pixels wide (200 inside) gets the name in 100
// pixels, the size in 40 and the date in 60; the third text is not drawn.
TEST(VFileBox, FieldsOfAn202PixelItem)
{
    const PointAsDecimalSeparator point;
    vFileBox files(nullptr);
    const TDateTime moment = EncodeDate(2024, 3, 5) + EncodeTime(14, 30, 0, 0);
    files.AddFile("report.txt", "second", "third", 1536, moment);
    const intptr_t item = files.GetItemRef(0);
    struct Case {
        const char* what;
        float fractions[itemFieldSlots];
        std::vector<std::string> texts;
        std::vector<RECT> clips;
    } cases[] = {
        {"the file manager's fractions",
         {0.5f, 0, 0.2f, 0.3f},
         {"report.txt", "1.5", FormatDateTime("c", moment).str()},
         {{1, 1, 101, 29}, {101, 1, 141, 29}, {141, 1, 201, 29}}},
        {"every field",
         {0.25f, 0.25f, 0.25f, 0.25f},
         {"report.txt", "third", "1.5", FormatDateTime("c", moment).str()},
         {{1, 1, 51, 29}, {51, 1, 101, 29}, {101, 1, 151, 29}, {151, 1, 201, 29}}},
        {"the size alone", {0, 0, 1, 0}, {"1.5"}, {{1, 1, 201, 29}}},
        {"no field", {0, 0, 0, 0}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::copy(std::begin(c.fractions), std::end(c.fractions), files.FieldWidths);
        const auto written = TextsDrawn([&](TCanvas* canvas) {
            TRect rect(0, 0, 202, 30);
            files.DrawItem(canvas, 0, rect, item, TOwnerDrawState{});
        });
        ASSERT_EQ(written.size(), c.texts.size());
        for (size_t i = 0; i < written.size(); ++i) {
            EXPECT_EQ(written[i].text, c.texts[i]);
            EXPECT_EQ(written[i].clip.left, c.clips[i].left) << c.texts[i];
            EXPECT_EQ(written[i].clip.right, c.clips[i].right) << c.texts[i];
            EXPECT_EQ(written[i].clip.top, c.clips[i].top) << c.texts[i];
            EXPECT_EQ(written[i].clip.bottom, c.clips[i].bottom) << c.texts[i];
        }
    }
}

// The name and the date start at their field's left edge, centred in the height; the third text and
// the size end at their field's right edge, at its top.
TEST(VFileBox, TextsAlignedInTheirFields)
{
    vFileBox files(nullptr);
    const float quarters[] = {0.25f, 0.25f, 0.25f, 0.25f};
    std::copy(std::begin(quarters), std::end(quarters), files.FieldWidths);
    files.AddFile("name", "", "third", 1536, EncodeDate(2024, 3, 5));
    const auto written = TextsDrawn([&](TCanvas* canvas) {
        TRect rect(0, 0, 402, 60);
        files.DrawItem(canvas, 0, rect, files.GetItemRef(0), TOwnerDrawState{});
    });
    ASSERT_EQ(written.size(), 4u);
    const WrittenText &name = written[0], &third = written[1], &size = written[2], &date = written[3];
    EXPECT_EQ(name.at.x, 1);
    EXPECT_EQ(date.at.x, 301);
    EXPECT_GT(name.at.y, 15);
    EXPECT_EQ(date.at.y, name.at.y);
    EXPECT_EQ(third.at.y, 1);
    EXPECT_EQ(size.at.y, 1);
    EXPECT_GT(third.at.x, 170); // its field runs from 101 to 201
    EXPECT_GT(size.at.x, 270);  // from 201 to 301
}

// In a box that reads right to left the name and the date are written in that reading order.
TEST(VFileBox, ReadingOrderOfTheBox)
{
    std::unique_ptr<TVItemBox> box(new TVItemBox(nullptr));
    box->FileBox->AddFile("name", "", "", 1536, EncodeDate(2024, 3, 5));
    for (TBiDiMode mode : {bdLeftToRight, bdRightToLeft}) {
        box->BiDiMode = mode;
        const auto written = TextsDrawn([&](TCanvas* canvas) {
            TRect rect(0, 0, 202, 20);
            box->FileBox->DrawItem(canvas, 0, rect, box->FileBox->GetItemRef(0), TOwnerDrawState{});
        });
        ASSERT_EQ(written.size(), 3u);
        const DWORD rtl = mode == bdRightToLeft ? ETO_RTLREADING : 0;
        EXPECT_EQ(written[0].options & ETO_RTLREADING, rtl) << "name";
        EXPECT_EQ(written[1].options & ETO_RTLREADING, 0u) << "size";
        EXPECT_EQ(written[2].options & ETO_RTLREADING, rtl) << "date";
    }
}

// Nothing but the fill for an item without an object, for an index past the entries (the entries
// changed and the box was not reloaded) and for none.
TEST(VFileBox, ItemsWithoutAnEntryAreOnlyFilled)
{
    vFileBox files(nullptr);
    files.AddFile("only", "", "", 10, 0);
    const intptr_t item = files.GetItemRef(0);
    struct Case {
        int index;
        intptr_t item;
    } cases[] = {{0, 0}, {1, item}, {-1, item}};
    for (const Case& c : cases) {
        const auto written = TextsDrawn([&](TCanvas* canvas) {
            TRect rect(0, 0, 202, 20);
            files.DrawItem(canvas, c.index, rect, c.item, TOwnerDrawState{odSelected, odFocused});
        });
        EXPECT_TRUE(written.empty()) << c.index;
    }
}

// In the window: a selected item is filled in the highlight colour, the others in the box's; the
// focused item shows the focus rectangle of the focused field (counted among the fields drawn).
TEST(VItemBox, SelectionAndFocusedFieldOnScreen)
{
    BoxOnForm f(50);
    f.AddFiles(3);
    f.box->ReloadItems();
    f.ItemWidth(202);
    f.box->ItemIndex = 0;
    f.box->SetFocus();
    HWND window = f.box->Handle;
    const COLORREF highlight = ColorToRGB(clHighlight);
    const COLORREF background = ColorToRGB(f.box->Color);
    const TRect selected = f.box->ItemRect(0);
    const TRect other = f.box->ItemRect(1);
    ASSERT_TRUE(PumpUntil([&] { return PixelOf(window, 120, selected.bottom - 6) == highlight; }));
    EXPECT_EQ(PixelOf(window, 120, other.bottom - 6), background);

    struct Case {
        int field;
        std::set<int> edges; // the columns of the field's focus rectangle
    } cases[] = {{0, {1, 100}}, {1, {101, 140}}, {2, {141, 200}}, {3, {}}};
    for (const Case& c : cases) {
        f.box->FieldInd = c.field;
        f.box->Invalidate();
        PumpPending();
        // Rows below the texts and above the rectangles' bottom lines; columns inside the item.
        EXPECT_EQ(ColumnsNotOf(window, highlight, 1, 201, selected.bottom - 14, selected.bottom - 4), c.edges)
            << "field " << c.field;
    }
}

TEST(VItemBox, FilledBoxScreenshot)
{
    BoxOnForm f(20);
    f.box->Font->Name = "Tahoma";
    const char* names[] = {"readme.txt", "photo.jpg", "archive.zip", "notes.doc",
                           "a very long file name.txt"};
    const int sizes[] = {1536, 2 * 1024 * 1024, 100, 0, 734003};
    for (int i = 0; i < 5; ++i)
        f.box->FileBox->AddFile(names[i], "", "", sizes[i],
                                EncodeDate(2024, 3, uint16_t(5 + i)) + EncodeTime(uint16_t(9 + i), 15, 0, 0));
    f.box->FileBox->FieldWidths[0] = 0.4f;
    f.box->FileBox->FieldWidths[3] = 0.4f;
    f.box->SetBounds(10, 10, 380, 140);
    f.box->ReloadItems();
    f.box->ItemIndex = 1;
    f.box->SetFocus();
    PumpPending();
    EXPECT_EQ(PixelOf(f.box->Handle, 370, f.box->ItemRect(1).top + 2), ColorToRGB(clHighlight));
    RECT onScreen;
    GetWindowRect(f.box->Handle, &onScreen);
    SaveScreenshotIn(ScreenshotFolder(), "VItemBox-Files", &onScreen);
}

TEST(VItemBox, PaintsLeaveNoGdiObjects)
{
    BoxOnForm f;
    f.AddFiles(12);
    f.box->ReloadItems();
    f.box->ItemIndex = 2;
    f.box->SetFocus();
    auto paint = [&](int i) {
        f.box->FieldInd = i % 4;
        RedrawWindow(f.box->Handle, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    };
    for (int i = 0; i < 8; ++i)
        paint(i);
    const int start = LiveGdiObjects();
    for (int i = 0; i < 1000; ++i)
        paint(i);
    EXPECT_EQ(LiveGdiObjects(), start);
}

// ---------------------------------------------------------------------------------------------
// Messages and properties

// A plain list box scrolls with the same message; the item box does not, and the message stops there.
TEST(VItemBox, TheWheelDoesNotScroll)
{
    BoxOnForm f;
    f.AddFiles(60);
    f.box->ReloadItems();
    auto* plain = new TListBox(f.page);
    plain->SetBounds(260, 10, 120, 200);
    plain->Parent = f.page;
    for (int i = 0; i < 60; ++i)
        plain->Items->Add(AnsiString(std::to_string(i).c_str()));
    int parentWheels = 0;
    f.page->OnMouseWheel = [&](TObject*, TShiftState, int, TPoint, bool&) { ++parentWheels; };
    for (TWinControl* box : {static_cast<TWinControl*>(f.box), static_cast<TWinControl*>(plain)}) {
        SendMessageW(box->Handle, LB_SETTOPINDEX, 5, 0);
        SendMessageW(box->Handle, WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(-WHEEL_DELTA)), MAKELPARAM(100, 100));
        SendMessageW(box->Handle, WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), MAKELPARAM(100, 100));
        SendMessageW(box->Handle, WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), MAKELPARAM(100, 100));
    }
    EXPECT_EQ(f.TopIndex(), 5);
    EXPECT_LT(SendMessageW(plain->Handle, LB_GETTOPINDEX, 0, 0), 5);
    EXPECT_EQ(parentWheels, 0);
}

// The erase answers 1 and leaves the items' pixels alone; only the room below the last item (the
// whole client of an empty box) takes the box's colour, which nothing else would paint.
TEST(VItemBox, EraseFillsOnlyTheRoomBelowTheItems)
{
    const COLORREF red = RGB(255, 0, 0);
    for (int items : {3, 0}) {
        SCOPED_TRACE(items);
        BoxOnForm f;
        f.AddFiles(items);
        f.box->ReloadItems();
        PumpPending();
        HWND window = f.box->Handle;
        RECT client{};
        GetClientRect(window, &client);
        HDC dc = GetDC(window);
        HBRUSH brush = CreateSolidBrush(red);
        FillRect(dc, &client, brush);
        DeleteObject(brush);
        EXPECT_EQ(SendMessageW(window, WM_ERASEBKGND, WPARAM(dc), 0), 1);
        ReleaseDC(window, dc);
        const int below = items ? f.box->ItemRect(items - 1).bottom : 0;
        if (items) {
            EXPECT_EQ(PixelOf(window, 20, below - 2), red);
        }
        EXPECT_EQ(PixelOf(window, 20, below), ColorToRGB(f.box->Color));
        EXPECT_EQ(PixelOf(window, client.right - 1, client.bottom - 1), ColorToRGB(f.box->Color));
    }
}

TEST(VItemBox, FieldIndTellsTheManagerOfEachChange)
{
    RecordingManager manager;
    BoxOnForm f;
    f.box->Manager = &manager;
    f.box->FieldInd = 2;
    f.box->FieldInd = 2;
    f.box->FieldInd = 0;
    f.box->FieldInd = -1;
    EXPECT_EQ(manager.focused, (std::vector<int>{2, 0, -1}));
    EXPECT_EQ(f.box->FieldInd, -1);

    f.box->Manager = f.box->FileBox;
    f.box->FieldInd = 1;
    EXPECT_EQ(f.box->FileBox->FocusedField, 1);
    f.box->Manager = nullptr;
    f.box->FieldInd = 2; // stored, nobody told
    EXPECT_EQ(f.box->FieldInd, 2);
    EXPECT_EQ(f.box->FileBox->FocusedField, 1);
}

TEST(VItemBox, MouseLeaveCarriesKeysAndSignedPoint)
{
    BoxOnForm f;
    f.box->Perform(CM_MOUSELEAVE, MK_SHIFT, MAKELPARAM(1, 2)); // no handler: nothing happens
    std::vector<std::string> leaves;
    f.box->OnMouseLeave = [&](TObject* sender, TShiftState s, int x, int y) {
        EXPECT_EQ(sender, f.box);
        leaves.push_back(std::string(s.Contains(ssShift) ? "shift " : "") +
                         (s.Contains(ssLeft) ? "left " : "") + (s.Contains(ssRight) ? "right " : "") +
                         (s.Contains(ssCtrl) ? "ctrl " : "") + std::to_string(x) + "," + std::to_string(y));
    };
    f.box->Perform(CM_MOUSELEAVE, MK_SHIFT | MK_LBUTTON, MAKELPARAM(WORD(-5), 300));
    f.box->Perform(CM_MOUSELEAVE, MK_CONTROL | MK_RBUTTON, MAKELPARAM(32767, WORD(-32768)));
    EXPECT_EQ(leaves, (std::vector<std::string>{"shift left -5,300", "right ctrl 32767,-32768"}));
}

// A real press records the client and screen points, then the box handles it as a list box does;
// the release sets the screen x back to -1.
TEST(VItemBox, PressRecordsWhereItHappened)
{
    BoxOnForm f;
    f.AddFiles(5);
    f.box->ReloadItems();
    int downs = 0;
    f.box->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) { ++downs; };
    PumpPending();
    const TPoint client(30, f.box->ItemRect(2).top + 3);
    const TPoint screen = f.box->ClientToScreen(client);
    ASSERT_TRUE(PlacePointer(screen.x, screen.y));
    LeftButton(true);
    ASSERT_TRUE(PumpUntil([&] { return downs == 1; }));
    EXPECT_EQ(f.box->PressPos, client);
    EXPECT_EQ(f.box->PressScreenPos, screen);
    EXPECT_EQ(f.box->ItemIndex, 2);
    LeftButton(false);
    ASSERT_TRUE(PumpUntil([&] { return f.box->PressScreenPos.x == -1; }));
    EXPECT_EQ(f.box->PressScreenPos.y, screen.y);
    EXPECT_EQ(f.box->PressPos, client);
}

TEST(VItemBox, WallPaperIsForgottenWhenItGoes)
{
    BoxOnForm f;
    std::unique_ptr<TImage> picture(new TImage(nullptr)); // owned elsewhere
    f.box->WallPaper = picture.get();
    EXPECT_EQ(f.box->GetWallPaper(), picture.get());
    picture.reset();
    EXPECT_EQ(f.box->GetWallPaper(), nullptr);
}

TEST(VItemBox, PublishedPropertiesAndPalette)
{
    BoxOnForm f;
    const std::string fresh = Written(f.box);
    for (const char* name : {"Style", "FieldInd", "WallPaper"})
        EXPECT_FALSE(Names(fresh, name)) << name;

    auto* picture = new TImage(&f.form);
    picture->Name = "paper";
    f.box->WallPaper = picture;
    f.box->FieldInd = 2;
    const std::string changed = Written(f.box);
    EXPECT_TRUE(Names(changed, "WallPaper"));
    std::unique_ptr<TVItemBox> copy(new TVItemBox(nullptr));
    TMemoryStream stream;
    stream.Write(changed.data(), int(changed.size()));
    stream.SetPosition(0);
    ReadComponent(stream, copy.get());
    EXPECT_EQ(copy->FieldInd, 2);
    EXPECT_EQ(copy->FileBox->FocusedField, 2);
    EXPECT_EQ(copy->Style, lbOwnerDrawFixed);

    Vitembox::Register();
    const auto names = RegisteredComponents("Kelm");
    EXPECT_NE(std::find(names.begin(), names.end(), AnsiString("TVItemBox")), names.end());
}

} // namespace
