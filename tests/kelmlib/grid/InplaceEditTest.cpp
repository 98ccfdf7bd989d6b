// In-place editing on the recording driver: opening an editor on a cell (the text kept with the caret
// at its end, or emptied for typing; the host's and the cell object's refusals), writing the text
// back (the host's veto and rewrite, trailing blanks, Esc), the editor's place, options and own
// driver copy, the remembered cursor, block editing, re-creation after a move, and who frees the
// editor.
#include "kelmlib/edit/Veditengine.h"
#include "kelmlib/grid/Vbook.h"
#include "kelmlib/grid/Vcellobject.h"
#include "kelmlib/grid/Vgrid.h"

#include "platform/Gdi.h"
#include "support/RecordingDriver.h"
#include "support/RecordingInformer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using testsupport::DrawCall;
using testsupport::RecordingDriver;
using testsupport::RecordingGdi;
using testsupport::RecordingInformer;

constexpr int32_t kWindow = 0x2000;
void* WindowHandle()
{
    return reinterpret_cast<void*>(intptr_t(kWindow));
}

// The cell rectangle the editors of most cases open on.
constexpr vRect<int32_t> kCellRect{10, 20, 60, 37};

// A recording driver that counts the drivers of its kind alive, copies included.
class CountingDriver : public RecordingDriver {
public:
    static inline int live = 0;
    CountingDriver() { ++live; }
    ~CountingDriver() override { --live; }
    vDisplayDriver* CreateCopy() override
    {
        auto* copy = new CountingDriver;
        copy->Assign(this);
        return copy;
    }
};

// A configurator that leaves the editor as the options made it.
class UnpreparedConfigurator : public vInplaceConfigurator {
public:
    void PrepareEdit(vCustomInplaceEditEngine*, vCellEngine*, int32_t, int32_t, const vRect<int32_t>&,
                     const kl&) override
    {
    }
};

// A configurator that makes no editor for its kind 1 and reports measurements through the detect
// record, noting the cells it showed, the batch mode it saw and the position changes.
class MeasuringConfigurator : public vInplaceConfigurator {
public:
    INPLACEEDITTYPE type = 0;
    std::vector<std::pair<int32_t, int32_t>> measured;
    bool batchWhileMeasuring = true;
    std::vector<std::vector<int32_t>> moves;

    INPLACEEDITTYPE GetInplaceType(int32_t, int32_t, const vRect<int32_t>&, const kl&) override
    {
        return type;
    }
    bool ShowFromEdit(vCustomInplaceEditEngine* edit, vCellEngine* sheet, int32_t col, int32_t row,
                      const vRect<int32_t>& rect, const kl& text, vCellState* state,
                      CELLDETECT* detect) override
    {
        if (detect) {
            measured.emplace_back(col, row);
            batchWhileMeasuring = batchWhileMeasuring && batchMode;
            detect->editRectData = 10 * col + row;
            detect->editRectData16 = int16_t(20 + col);
        }
        return vInplaceConfigurator::ShowFromEdit(edit, sheet, col, row, rect, text, state, detect);
    }
    void PosChanged(vCustomInplaceEditEngine*, vCellEngine*, int32_t newCol, int32_t newRow, int32_t oldCol,
                    int32_t oldRow) override
    {
        moves.push_back({newCol, newRow, oldCol, oldRow});
    }
};

// A cell object that lets its cells be edited inside a rectangle 3 pixels in from the cell's.
class InsetObject : public vCellObject {
public:
    vRect<int32_t> GetTextRect(vRect<int32_t>& cellRect, vCellState&) override
    {
        return {cellRect.left + 3, cellRect.top + 3, cellRect.right - 3, cellRect.bottom - 3};
    }
};

// A hosted sheet of 5 columns of 50 pixels and 6 rows of 16, one fixed column and row, on a live
// recording driver; every cell holds its own name ("col:row") but (2, 3), which holds "abc". The
// configurators outlive the sheet.
class InplaceEditTest : public testing::Test {
public:
    RecordingGdi gdi;
    platform::SeamOverride<platform::Gdi> seam{platform::GdiSeam, gdi};
    CANVASCOMMONSET set;
    CountingDriver driver;
    RecordingInformer informer;
    UnpreparedConfigurator unprepared;
    MeasuringConfigurator measuring;
    // A case that needs a fresh sheet replaces owned; the helpers below work on the current one.
    std::unique_ptr<vCellEngine> owned = std::make_unique<vCellEngine>();
    vCellEngine& sheet = *owned;

    InplaceEditTest()
    {
        gdi.AddWindow(WindowHandle());
        driver.Common = &set;
        for (int32_t n = 0; n < 15; ++n)
            driver.BrushAt(n)->Color = 0x010000u * uint32_t(n) + 0x40u;
        SetUpSheet(sheet);
    }

    void SetUpSheet(vCellEngine& target)
    {
        target.Driver = &driver;
        informer.window = kWindow;
        target.SetInformedObject(&informer);
        target.SetGridSize(5, 6);
        target.fixXCount = target.fixYCount = 1;
        for (int32_t c = 0; c < 5; ++c)
            target.colWidths.ItemAt(c) = 50;
        for (int32_t r = 0; r < 6; ++r)
            target.rowHeights.ItemAt(r) = 16;
        for (int32_t c = 0; c < 5; ++c)
            for (int32_t r = 0; r < 6; ++r)
                *target.StoredText(c, r) = kl((std::to_string(c) + ":" + std::to_string(r)).c_str());
        *target.StoredText(2, 3) = kl("abc");
        target.VisualWidth = 400;
        target.VisualHeight = 300;
        target.CursorPos = {2, 3};
        target.detect.hitRect = kCellRect;
    }

    // Asks the host and opens an editor on the cell over kCellRect.
    void Open(int32_t col, int32_t row, bool emptyText, bool caretToEnd)
    {
        owned->TryCreateEdit(0, 0, col, row, nullptr, emptyText, caretToEnd);
    }
    vEditEngine& Editor() { return dynamic_cast<vEditEngine&>(*owned->inplaceEdit); }
    std::string EditorText()
    {
        const kl text = Editor().GetText();
        return text.count > 0 ? std::string(text.data, size_t(text.count - 1)) : std::string();
    }
    std::string Cell(int32_t col, int32_t row)
    {
        const kl* text = owned->StoredText(col, row);
        return text && text->count > 0 ? std::string(text->data) : std::string();
    }
    void Type(const char* characters)
    {
        for (const char* p = characters; *p; ++p) {
            uint16_t character = uint8_t(*p);
            vShiftState none;
            owned->inplaceEdit->DoChar(character, none);
        }
    }
};

TEST_F(InplaceEditTest, KeepingTheTextPutsTheCaretAtItsEndAfterAskingTheHost)
{
    Open(2, 3, false, true);

    ASSERT_NE(sheet.inplaceEdit, nullptr);
    EXPECT_EQ(EditorText(), "abc");
    EXPECT_EQ(Editor().CursorPos.x, 3);
    EXPECT_EQ(Editor().CursorPos.y, 0);
    EXPECT_TRUE(Editor().Focused);
    EXPECT_EQ(sheet.editCol, 2);
    EXPECT_EQ(sheet.editRow, 3);
    ASSERT_EQ(informer.Codes(), std::vector<int32_t>{VCN_ALLOWCHANGECELL});
    EXPECT_EQ(informer.events[0].args[0], 2);
    EXPECT_EQ(informer.events[0].args[1], 3);
}

TEST_F(InplaceEditTest, TypingReplacesTheTextOnlyInTheEditor)
{
    Open(2, 3, true, false);
    ASSERT_NE(sheet.inplaceEdit, nullptr);
    EXPECT_EQ(EditorText(), "");

    Type("xy");

    EXPECT_EQ(EditorText(), "xy");
    EXPECT_EQ(Editor().CursorPos.x, 2);
    EXPECT_EQ(Cell(2, 3), "abc");
}

// The same through the sheet's keys: F2 then a character appends, Enter stores; a typed character
// replaces, Esc ends the edit without a word to the host.
TEST_F(InplaceEditTest, KeyScriptsEditCommitAndCancel)
{
    struct Step {
        bool character; // DoChar, else KeyDown
        uint16_t code;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        const char* editorText; // before the last step
        const char* stored;
        std::vector<int32_t> lastStepCodes;
    };
    const Case cases[] = {
        {"F2, d, Enter",
         {{false, 113}, {true, 'd'}, {false, 13}},
         "abcd",
         "abcd",
         {VCN_APPLYEDITTEXT, VCN_CHANGED, VCN_KEYDOWN}},
        {"x, Esc", {{true, 'x'}, {false, 27}}, "x", "abc", {VCN_KEYDOWN}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        *sheet.StoredText(2, 3) = kl("abc");
        vShiftState none;
        for (size_t i = 0; i < c.steps.size(); ++i) {
            if (i + 1 == c.steps.size()) {
                ASSERT_NE(sheet.inplaceEdit, nullptr);
                EXPECT_EQ(EditorText(), c.editorText);
                informer.events.clear();
            }
            uint16_t code = c.steps[i].code;
            if (c.steps[i].character)
                sheet.DoChar(code, none);
            else
                sheet.KeyDown(code, none, nullptr);
        }
        EXPECT_EQ(sheet.inplaceEdit, nullptr);
        EXPECT_EQ(Cell(2, 3), c.stored);
        EXPECT_EQ(informer.Codes(), c.lastStepCodes);
    }
}

// Ending an edit after typing: what the host hears, what the cell keeps.
TEST_F(InplaceEditTest, EndingAnEditStoresWhatTheHostAllows)
{
    struct Case {
        const char* name;
        const char* typed;
        bool hosted;
        bool allowed;
        const char* rewrite; // null: the host leaves the text
        bool cancel;
        const char* stored;
        std::vector<int32_t> codes;
        const char* sent; // the text of VCN_APPLYEDITTEXT
    };
    const Case cases[] = {
        {"trailing blanks go", "x  ", true, true, nullptr, false, "x", {VCN_APPLYEDITTEXT, VCN_CHANGED}, "x"},
        {"leading blanks stay",
         "  x ",
         true,
         true,
         nullptr,
         false,
         "  x",
         {VCN_APPLYEDITTEXT, VCN_CHANGED},
         "  x"},
        {"the host refuses", "x", true, false, nullptr, false, "abc", {VCN_APPLYEDITTEXT}, "x"},
        {"the host rewrites", "x", true, true, "host", false, "host", {VCN_APPLYEDITTEXT, VCN_CHANGED}, "x"},
        {"cancelled", "x", true, true, nullptr, true, "abc", {}, nullptr},
        {"no host: the configurator keeps it", "x", false, true, nullptr, false, "abc", {}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        *sheet.StoredText(2, 3) = kl("abc");
        informer.answers.clear();
        informer.answers[VCN_APPLYEDITTEXT] = c.allowed;
        informer.replaceText = c.rewrite != nullptr;
        informer.replacement = c.rewrite ? c.rewrite : "";
        sheet.SetInformedObject(c.hosted ? &informer : nullptr);
        Open(2, 3, true, false);
        ASSERT_NE(sheet.inplaceEdit, nullptr);
        Type(c.typed);
        informer.events.clear();

        sheet.EndEdit(c.cancel, true);

        EXPECT_EQ(sheet.inplaceEdit, nullptr);
        EXPECT_EQ(Cell(2, 3), c.stored);
        EXPECT_EQ(informer.Codes(), c.codes);
        for (const RecordingInformer::Event& e : informer.events)
            if (e.code == VCN_APPLYEDITTEXT) {
                EXPECT_EQ(e.text, c.sent);
                EXPECT_EQ(e.args[0], 2);
                EXPECT_EQ(e.args[1], 3);
            }
    }
}

// The example cell (10, 20, 60, 37): the editor starts a pixel to the left and is a pixel wider.
TEST_F(InplaceEditTest, TheEditorLiesOverTheCellAndDrawsThroughADriverCopyOfItsOwn)
{
    vGridPaintBracket bracket(sheet);
    driver.ActivePen = driver.ActiveBrush = driver.ActiveFont = 3;
    Open(2, 3, false, false);
    ASSERT_NE(sheet.inplaceEdit, nullptr);
    vEditEngine& e = Editor();

    EXPECT_EQ(e.XOffset, 9);
    EXPECT_EQ(e.YOffset, 20);
    EXPECT_EQ(e.VisualWidth, 51);
    EXPECT_EQ(e.VisualHeight, 17);
    ASSERT_NE(e.Driver, nullptr);
    EXPECT_NE(e.Driver, &driver);
    EXPECT_TRUE(e.OwnsDriver);
    EXPECT_EQ(e.Driver->AttachedEngine, &e);
    EXPECT_EQ(e.Driver->Common, &set);
    EXPECT_EQ(e.Driver->XOffset, 9);
    EXPECT_EQ(CountingDriver::live, 2);

    // A one-line field in the sheet's editor colours.
    EXPECT_EQ(e.TuneType, vepLINE);
    EXPECT_FALSE(e.IsMultiLine);
    EXPECT_TRUE(e.PersistentSelection);
    EXPECT_STREQ(e.WordDelimiters.data, " ;:,.?/|{}()[]!=<>^&*\\+~");
    EXPECT_EQ(e.Brush.Color, driver.BrushAt(2)->Color);
    EXPECT_EQ(e.Font.Paper, driver.BrushAt(2)->Color);

    // The sheet drew the cell through its driver, the editor its text through the copy.
    bool textThroughCopy = false;
    for (const DrawCall& call : static_cast<RecordingDriver&>(*e.Driver).Drawn())
        textThroughCopy = textThroughCopy || call.text.find("abc") != std::string::npos;
    EXPECT_TRUE(textThroughCopy) << static_cast<RecordingDriver&>(*e.Driver).Log();
    EXPECT_FALSE(driver.Drawn().empty());
    for (const DrawCall& call : driver.Drawn())
        EXPECT_EQ(call.text.find("abc"), std::string::npos) << call.Describe();
    EXPECT_EQ(driver.ActivePen, -1);
    EXPECT_EQ(driver.ActiveBrush, -1);
    EXPECT_EQ(driver.ActiveFont, -1);
}

// The eight option bytes each set the editor flag of their place, and nothing else; the workbook's
// bytes give a field that does not run past its text.
TEST_F(InplaceEditTest, EachOptionByteSetsItsOwnEditorFlag)
{
    using Flag = bool vCustomInplaceEditEngine::*;
    const std::pair<const char*, Flag> flags[8] = {
        {"IsOverwrite", &vCustomInplaceEditEngine::IsOverwrite},
        {"IsMultiLine", &vCustomInplaceEditEngine::IsMultiLine},
        {"IsContinuousLine", &vCustomInplaceEditEngine::IsContinuousLine},
        {"PersistentSelection", &vCustomInplaceEditEngine::PersistentSelection},
        {"IsAllowGrowText", &vCustomInplaceEditEngine::IsAllowGrowText},
        {"NoMoveCursorThenInput", &vCustomInplaceEditEngine::NoMoveCursorThenInput},
        {"AllowDeleteChars", &vCustomInplaceEditEngine::AllowDeleteChars},
        {"HigherCodeWins", &vCustomInplaceEditEngine::HigherCodeWins},
    };
    sheet.editConfigurator = &unprepared;
    for (uint8_t on : {0, 1})
        for (int byte = 0; byte < 8; ++byte) {
            SCOPED_TRACE(std::string(flags[byte].first) + (on ? " alone on" : " alone off"));
            uint8_t settings[8];
            for (uint8_t& s : settings)
                s = uint8_t(1 - on);
            settings[byte] = on;
            sheet.editSettings = settings;
            Open(2, 3, false, false);
            ASSERT_NE(sheet.inplaceEdit, nullptr);
            for (int f = 0; f < 8; ++f)
                EXPECT_EQ(sheet.inplaceEdit->*flags[f].second, (f == byte) == bool(on)) << flags[f].first;
        }

    sheet.editConfigurator = sheet.ownConfigurator;
    vBookEngine book;
    sheet.editSettings = book.editSettings;
    Open(2, 3, false, false);
    ASSERT_NE(sheet.inplaceEdit, nullptr);
    const vCustomInplaceEditEngine& e = *sheet.inplaceEdit;
    EXPECT_FALSE(e.IsOverwrite);
    EXPECT_FALSE(e.IsContinuousLine);
    EXPECT_TRUE(e.IsAllowGrowText);
    EXPECT_FALSE(e.NoMoveCursorThenInput);
    EXPECT_TRUE(e.AllowDeleteChars);
    EXPECT_TRUE(e.HigherCodeWins);
    EXPECT_FALSE(e.CtrlShiftSelects);

    // Without option bytes the editor keeps the engine's own start values.
    sheet.editSettings = nullptr;
    Open(2, 3, false, false);
    ASSERT_NE(sheet.inplaceEdit, nullptr);
    const vEditEngine fresh;
    EXPECT_EQ(sheet.inplaceEdit->IsContinuousLine, fresh.IsContinuousLine);
    EXPECT_EQ(sheet.inplaceEdit->IsOverwrite, fresh.IsOverwrite);
    EXPECT_EQ(sheet.inplaceEdit->IsAllowGrowText, fresh.IsAllowGrowText);
    EXPECT_EQ(sheet.inplaceEdit->SelStart.x, vNoPosition);
    EXPECT_EQ(sheet.inplaceEdit->SelEnd.x, vNoPosition);
}

TEST_F(InplaceEditTest, ALineBreakInTheCellStaysInTheEditorsOneLine)
{
    *sheet.StoredText(2, 3) = kl("a\r\nb");
    Open(2, 3, false, true);
    ASSERT_NE(sheet.inplaceEdit, nullptr);
    EXPECT_EQ(Editor().Lines.Count, 1);
    EXPECT_EQ(EditorText(), "a\r\nb");
}

// The cases that open no editor; an editor open before is gone afterwards.
TEST_F(InplaceEditTest, RefusedOrMissingCellsOpenNoEditor)
{
    auto* locked = new vCellObject;
    locked->rect = {3, 1, 3, 2};
    locked->owner = &sheet;
    sheet.objects.Add(locked);

    struct Case {
        const char* name;
        int32_t col, row;
        bool hostRefuses;
        INPLACEEDITTYPE type;
        bool keepsOpenEditor; // the call ends before the open editor is deleted
    };
    const Case cases[] = {
        {"the host refuses", 2, 3, true, 0, true},
        {"the cell's object forbids", 3, 2, false, 0, true},
        {"a negative cell", -1, 3, false, 0, true},
        {"a column beyond the store", 7, 3, false, 0, false},
        {"a row beyond the store", 2, 9, false, 0, false},
        {"a kind the configurator does not make", 2, 3, false, 1, false},
    };
    sheet.editConfigurator = &measuring;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        measuring.type = 0;
        informer.answers.clear();
        Open(1, 1, false, false);
        ASSERT_NE(sheet.inplaceEdit, nullptr);
        measuring.type = c.type;
        informer.answers[VCN_ALLOWCHANGECELL] = !c.hostRefuses;
        informer.events.clear();

        Open(c.col, c.row, false, false);

        EXPECT_EQ(informer.Codes(), std::vector<int32_t>{VCN_ALLOWCHANGECELL});
        if (c.keepsOpenEditor)
            EXPECT_EQ(sheet.editCol, 1);
        else
            EXPECT_EQ(sheet.inplaceEdit, nullptr);
        EXPECT_EQ(CountingDriver::live, sheet.inplaceEdit ? 2 : 1);
    }
}

TEST_F(InplaceEditTest, AnEditableObjectGivesTheEditorItsTextRectangle)
{
    auto* object = new InsetObject;
    object->rect = {2, 3, 2, 3};
    object->owner = &sheet;
    object->allowInplaceEdit = true;
    sheet.objects.Add(object);

    Open(2, 3, false, false);

    ASSERT_NE(sheet.inplaceEdit, nullptr);
    EXPECT_EQ(sheet.inplaceEdit->XOffset, kCellRect.left + 3 - 1);
    EXPECT_EQ(sheet.inplaceEdit->YOffset, kCellRect.top + 3);
    EXPECT_EQ(sheet.inplaceEdit->VisualWidth, kCellRect.right - kCellRect.left - 6 + 1);
    EXPECT_EQ(sheet.inplaceEdit->VisualHeight, kCellRect.bottom - kCellRect.top - 6);
}

// The press that opens an editor places its cursor: at the text's start, and past its end (the
// workbook's options keep the cursor inside the text).
TEST_F(InplaceEditTest, TheOpeningPressPlacesTheCursor)
{
    vBookEngine book;
    sheet.editSettings = book.editSettings;
    vShiftState press;
    press.Include(vssLeftButton);
    for (const auto& [x, column] : {std::pair{kCellRect.left, 0}, std::pair{kCellRect.right - 1, 3}}) {
        SCOPED_TRACE(x);
        sheet.TryCreateEdit(x, kCellRect.top + 5, 2, 3, &press, false, false);
        ASSERT_NE(sheet.inplaceEdit, nullptr);
        EXPECT_TRUE(Editor().Focused);
        EXPECT_FALSE(Editor().DrawingSuspended);
        EXPECT_EQ(Editor().CursorPos.x, column);
        EXPECT_EQ(EditorText(), "abc");
    }
}

TEST_F(InplaceEditTest, OpeningASecondEditorDeletesTheFirstAndRepaintsUnlessToldNot)
{
    for (bool noInvalidate : {false, true}) {
        SCOPED_TRACE(noInvalidate);
        Open(2, 3, false, false);
        ASSERT_NE(sheet.inplaceEdit, nullptr);
        sheet.InvalidateAll = false;
        vRect<int32_t> rect{61, 20, 111, 37};

        sheet.CreateInplaceEdit(rect, {3, 3}, false, false, false, noInvalidate);

        ASSERT_NE(sheet.inplaceEdit, nullptr);
        EXPECT_EQ(EditorText(), "3:3");
        EXPECT_EQ(sheet.editCol, 3);
        EXPECT_EQ(CountingDriver::live, 2);
        EXPECT_EQ(sheet.InvalidateAll, !noInvalidate);
    }
}

// The editor's cursor is carried to the next editor once: by text position, or by pixel, entering
// the cell from above (the direction of the key that moved).
TEST_F(InplaceEditTest, TheRememberedCursorPlacesTheNextEditorOnce)
{
    *sheet.StoredText(3, 3) = kl("abcdef");
    for (bool keepTextPosition : {true, false}) {
        SCOPED_TRACE(keepTextPosition);
        sheet.keepEditCursorPos = keepTextPosition;
        Open(2, 3, false, true);
        ASSERT_NE(sheet.inplaceEdit, nullptr);
        sheet.RememberLastInplacePos();
        ASSERT_TRUE(sheet.detect.editPosValid);
        EXPECT_EQ(sheet.detect.editCursorPos.x, 3);
        EXPECT_EQ(sheet.detect.editCursorPos.y, 0);
        int32_t x = 0, y = 0;
        Editor().GetCursorPosInPixels(x, y);
        EXPECT_EQ(sheet.detect.editPos2.x, x);
        EXPECT_EQ(sheet.detect.editPos2.y, y);
        const int32_t underPixel = Editor().GetSymbolPosAtPix(0, x, false, false);
        sheet.detect.editCursorDir = vBorders();
        sheet.detect.editCursorDir.Include(vbsDown);

        Open(3, 3, false, false);
        ASSERT_NE(sheet.inplaceEdit, nullptr);
        EXPECT_EQ(Editor().CursorPos.x, keepTextPosition ? 3 : underPixel);
        EXPECT_FALSE(sheet.detect.editPosValid);

        Open(3, 3, false, false);
        EXPECT_EQ(Editor().CursorPos.x, 0);
    }
    sheet.DeleteInplaceEdit();
    sheet.detect.editPosValid = true;
    sheet.RememberLastInplacePos();
    EXPECT_FALSE(sheet.detect.editPosValid);
}

// Only the last cell's editor stays; the configurator measured every cell in batch mode.
TEST_F(InplaceEditTest, EditingABlockOpensEachCellInTurnAndKeepsTheLargestMeasure)
{
    sheet.editConfigurator = &measuring;
    vRect<int32_t> block{1, 1, 3, 2};

    const int32_t result = sheet.CreateRectOfEdits(block, true);

    const std::vector<std::pair<int32_t, int32_t>> order = {{1, 1}, {2, 1}, {3, 1}, {1, 2}, {2, 2}, {3, 2}};
    EXPECT_EQ(measuring.measured, order);
    EXPECT_TRUE(measuring.batchWhileMeasuring);
    EXPECT_FALSE(measuring.batchMode);
    EXPECT_EQ(result, 32);
    for (int32_t c = 1; c <= 3; ++c)
        EXPECT_EQ(sheet.colWidths.ItemAt(c), 20 + c);
    EXPECT_EQ(sheet.colWidths.ItemAt(4), 50);
    ASSERT_NE(sheet.inplaceEdit, nullptr);
    EXPECT_EQ(sheet.editCol, 3);
    EXPECT_EQ(sheet.editRow, 2);
    EXPECT_EQ(CountingDriver::live, 2);

    // Without measurements the result is 4; a block outside the grid opens nothing.
    vRect<int32_t> outside{8, 8, 9, 9};
    sheet.detect.editRectData = 0;
    EXPECT_EQ(sheet.CreateRectOfEdits(outside, false), 4);
}

TEST_F(InplaceEditTest, AMoveReopensTheEditorOnTheCurrentCell)
{
    sheet.editConfigurator = &measuring;
    Open(2, 3, false, false);
    vCustomInplaceEditEngine* first = sheet.inplaceEdit;
    sheet.PrevCursorPos = {2, 3};

    sheet.ReCreateEdit(0, 0);
    EXPECT_EQ(sheet.inplaceEdit, first);

    sheet.CursorPos = {3, 4};
    sheet.ReCreateEdit(0, 0);

    ASSERT_NE(sheet.inplaceEdit, nullptr);
    EXPECT_EQ(EditorText(), "3:4");
    EXPECT_EQ(sheet.editCol, 3);
    EXPECT_EQ(sheet.editRow, 4);
    vRect<int32_t> cell;
    sheet.Cell2Rect(3, 4, cell);
    EXPECT_EQ(sheet.inplaceEdit->XOffset, cell.left - 1);
    EXPECT_EQ(sheet.inplaceEdit->YOffset, cell.top);
    const std::vector<std::vector<int32_t>> moves = {{2, 3, 2, 3}, {3, 4, 2, 3}};
    EXPECT_EQ(measuring.moves, moves);
}

// A sort or a line move first stores the open edit in its cell, which then moves with its line.
TEST_F(InplaceEditTest, AnOpenEditIsStoredBeforeASortOrALineMove)
{
    struct Case {
        const char* name;
        void (*change)(vCellEngine&);
        int32_t col, row; // where the edited cell stands afterwards
    };
    const Case cases[] = {
        {"row 3 before row 1", [](vCellEngine& s) { s.MoveRow(3, 1); }, 2, 1},
        {"column 2 before column 1", [](vCellEngine& s) { s.MoveColumn(2, 1); }, 1, 3},
        {"sorted by column 2", [](vCellEngine& s) { s.VSort(2, vsoAscending); }, 2, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        owned = std::make_unique<vCellEngine>();
        SetUpSheet(*owned);
        owned->allowHorzMoving = owned->allowVertMoving = true;
        owned->InitHorzMovingSystem(true);
        owned->InitVertMovingSystem(true);
        Open(2, 3, true, false);
        Type("zz");
        informer.events.clear();

        c.change(*owned);

        EXPECT_EQ(owned->inplaceEdit, nullptr);
        EXPECT_EQ(Cell(c.col, c.row), "zz");
        const std::vector<int32_t> codes = informer.Codes();
        ASSERT_GE(codes.size(), 2u);
        EXPECT_EQ(codes[0], VCN_APPLYEDITTEXT);
        EXPECT_EQ(codes[1], VCN_CHANGED);
    }
}

TEST_F(InplaceEditTest, LosingTheFocusKeepsTheEditorAndItsText)
{
    sheet.SetFocus(true);
    Open(2, 3, true, false);
    Type("new");
    sheet.SetFocus(false);
    ASSERT_NE(sheet.inplaceEdit, nullptr);
    EXPECT_EQ(EditorText(), "new");
}

TEST_F(InplaceEditTest, TheTextOfACellThatLeftTheGridIsDropped)
{
    Open(4, 5, true, false);
    Type("lost");
    sheet.SetGridSize(3, 3);
    sheet.EndEdit(false, true);
    EXPECT_EQ(sheet.inplaceEdit, nullptr);
    for (int32_t c = 0; c < 3; ++c)
        for (int32_t r = 0; r < 3; ++r)
            EXPECT_NE(Cell(c, r), "lost");
}

// The sheet frees the editors it made, with their driver copies; an editor the host made stays the
// host's whatever closes it.
TEST_F(InplaceEditTest, TheSheetFreesItsOwnEditorsButNeverTheHosts)
{
    Open(2, 3, false, true);
    ASSERT_EQ(CountingDriver::live, 2);
    owned.reset();
    EXPECT_EQ(CountingDriver::live, 1);

    vEditEngine hostEditor;
    hostEditor.LoadText(kl("host"), false, true, false);
    using Sheet = std::unique_ptr<vCellEngine>;
    const std::vector<void (*)(Sheet&)> closers = {
        [](Sheet& s) { s->DeleteInplaceEdit(); },
        [](Sheet& s) { s->UnlinkEditConfigurator(); },
        [](Sheet& s) { s->EndEdit(true, true); },
        [](Sheet& s) { s.reset(); },
    };
    for (auto close : closers) {
        Sheet other = std::make_unique<vCellEngine>();
        ASSERT_TRUE(other->inplaceEditExternal);
        other->inplaceEdit = &hostEditor;
        close(other);
        if (other) {
            EXPECT_EQ(other->inplaceEdit, nullptr);
        }
        EXPECT_EQ(hostEditor.GetText().count, 5);
    }
}

} // namespace
