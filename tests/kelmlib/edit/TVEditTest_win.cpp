// The edit component on a form: the sample text with the C++ colouring, keys and characters posted
// to its window, dialog keys, the popup menu after a right press, re-parenting, the presets and
// properties, linked components going away, font changes, a screenshot and GDI objects over many
// keystrokes.
#include "kelmlib/edit/Vedit_win.h"

#include "classlib/win/Forms.h"
#include "classlib/win/Menus.h"
#include "classlib/win/StdCtrls.h"
#include "support/GdiObjects_win.h"
#include "support/MenuCloser_win.h"
#include "support/Screenshot_win.h"
#include "support/ShownForm_win.h"
#include "support/WindowInput_win.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

// The folder the build names for screenshots, else edit-screenshots in the build folder, above the
// tests folder that holds this program.
std::wstring ScreenshotsBesideTheProgram()
{
    const std::wstring named = ScreenshotFolder();
    if (!named.empty())
        return named;
    // GetModuleFileNameW returns the number of characters it copied, so the second resize cuts the
    // buffer to the real path. If the call fails it returns 0, the path becomes empty, no
    // separator is found and the result is the relative folder name.
    std::wstring path(MAX_PATH, L'\0');
    path.resize(GetModuleFileNameW(nullptr, path.data(), MAX_PATH));
    const size_t testsFolder = path.find_last_of(L"\\/");
    // For C:\b\tests\t.exe the first search finds the separator at index 10. The second starts at
    // 9 and finds the one at index 4, so the prefix kept is C:\b and the result is
    // C:\b\edit-screenshots.
    const size_t buildFolder =
        testsFolder == std::wstring::npos ? testsFolder : path.find_last_of(L"\\/", testsFolder - 1);
    return buildFolder == std::wstring::npos ? L"edit-screenshots"
                                             : path.substr(0, buildFolder) + L"\\edit-screenshots";
}

std::string Text(const kl& text)
{
    // The std::string copies the characters before a temporary from ToAnsiString ends with the
    // statement. Returning the bare pointer could leave the caller with freed memory.
    return text.ToAnsiString().c_str();
}

// Reads the engine's text directly, so a check sees what the engine holds and does not depend on
// painting.
std::string TextOf(TVEdit& edit)
{
    return Text(edit.Engine.GetText());
}

// Runs the thread's messages the way a dialog's loop does: the dialog manager sees each one first.
void PumpAsDialog(HWND dialog)
{
    // A nonzero result from IsDialogMessageW means the message has already been processed, so
    // translating and dispatching it again would deliver a key twice. The loop ends when the queue
    // is empty and does not wait for more messages.
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (IsDialogMessageW(dialog, &msg))
            continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

// A fresh form and component for each test that uses the fixture. The component is created with
// the form as its owner and the fixture has no delete of its own, so a test that deletes it early
// must also clear the pointer.
class TVEditTest : public testing::Test {
protected:
    ShownForm form{100, 100, 400, 240};
    TVEdit* edit = nullptr;

    TVEditTest()
    {
        edit = new TVEdit(&form);
        // The component covers x 10 to 370 and y 10 to 190, which is why tests that add further
        // controls place them at y 200.
        edit->SetBounds(10, 10, 360, 180);
        // Getting a parent is what binds the engine to its driver and window. Without one the
        // engine has no driver and no lines, so this has to happen before a test looks at the
        // text.
        edit->Parent = &form;
        PumpPending();
    }

    void Focus()
    {
        edit->SetFocus();
        PumpPending();
    }
    // PostMessageW only queues the message. Pumping before the return lets the caller check the
    // effect on its next line.
    void Post(UINT msg, WPARAM wParam, LPARAM lParam = 0)
    {
        PostMessageW(edit->Handle, msg, wParam, lParam);
        PumpPending();
    }
    // A pop-up menu of one item, given to the component.
    TPopupMenu* GiveMenu()
    {
        // The menu and its item get the form as owner, so the tests that use them have nothing to
        // delete.
        auto* menu = new TPopupMenu(&form);
        auto* item = new TMenuItem(&form);
        item->Caption = "Copy";
        menu->Items->Add(item);
        edit->PopupedMenu = menu;
        return menu;
    }
    void TypeChars(const std::string& text)
    {
        // The cast through uint8_t keeps a byte above 0x7F from being sign-extended where char is
        // signed: 0xE9 stays 0xE9 instead of becoming a huge WPARAM. The characters are queued
        // together and handled in order by the one pump that follows.
        for (char c : text)
            PostMessageW(edit->Handle, WM_CHAR, WPARAM(uint8_t(c)), 1);
        PumpPending();
    }
};

TEST_F(TVEditTest, AComponentOnAFormHoldsTheSampleLinesWithTheCppPreset)
{
    EXPECT_EQ(TextOf(*edit), "int char\r\nint char");
    EXPECT_EQ(edit->GetTuneType(),
              vepCPP); // a new component holds the first preset, not the published default
    EXPECT_EQ(edit->GetCursor(), crIBeam);
    EXPECT_TRUE(edit->Engine.IsMultiLine);
    EXPECT_TRUE(edit->Engine.PersistentSelection);
    // Engine and driver belong to the same component and point at each other. The engine must
    // therefore not own the driver, or it would delete an object that the component destroys
    // itself.
    EXPECT_EQ(edit->Engine.Driver, &edit->Driver);
    EXPECT_EQ(edit->Driver.AttachedEngine, &edit->Engine);
    EXPECT_EQ(edit->Driver.Common, &edit->Engine.CanvasSet);
    EXPECT_FALSE(edit->Engine.OwnsDriver);
    EXPECT_EQ(edit->Engine.InformedObject, nullptr);
    EXPECT_EQ(edit->Engine.CanvasSet.Window, edit->Handle);
    EXPECT_EQ(edit->Engine.VisualWidth, 360);
    EXPECT_EQ(edit->Engine.VisualHeight, 180);

    // The four rules in order, with their inks, and the keyword list of 44 words.
    ASSERT_EQ(edit->Engine.ColoringRules.Count, 4);
    // The lambda indexes the raw array without a range check, so the count has to be asserted
    // first.
    auto rule = [&](int i) { return edit->Engine.ColoringRules.Index.data[i]; };
    // dynamic_cast gives null when the rule at this position is of another kind. The pointers used
    // further down are asserted, because going on with a null one would crash the test program;
    // the comment rule is read through its base pointer and needs no assertion.
    auto* words = dynamic_cast<vWordsColoringInfoHolder*>(rule(0));
    ASSERT_NE(words, nullptr);
    EXPECT_NE(dynamic_cast<vELCommentColoringInfoHolder*>(rule(1)), nullptr);
    auto* symbols = dynamic_cast<vSymbolColoringInfoHolder*>(rule(2));
    ASSERT_NE(symbols, nullptr);
    auto* quoted = dynamic_cast<vSBrColoringInfoHolder*>(rule(3));
    ASSERT_NE(quoted, nullptr);
    // The colours are in COLORREF order with red in the low byte, so 0x00FFFF is yellow and
    // 0x008000 is green.
    EXPECT_EQ(words->RuleFont.Ink, 0xFFFFFFu);
    EXPECT_TRUE(words->RuleFont.Style.Contains(fsBold));
    EXPECT_EQ(rule(1)->RuleFont.Ink, 0x808080u);
    EXPECT_EQ(symbols->RuleFont.Ink, 0x00FFFFu);
    EXPECT_EQ(quoted->RuleFont.Ink, 0x00FFFFu);
    EXPECT_EQ(quoted->RuleFont.Paper, 0x008000u);
    EXPECT_EQ(Text(symbols->Symbols), ";:,.?/|{}()[]!=<>^&*-\\+~");
    // Asserted because the entries are read by index next; 0, 14 and 43 sample the first, an inner
    // and the last of the 44 words.
    ASSERT_EQ(words->Words.count, 44);
    EXPECT_EQ(Text(words->Words.data[0]), "void");
    EXPECT_EQ(Text(words->Words.data[14]), "__int64");
    EXPECT_EQ(Text(words->Words.data[43]), "operator");
    // These are the symbols of the third rule plus the space and both quote characters. The engine
    // and the keyword rule must hold the same set.
    const std::string cppDelimiters = " ;:,.?/|{}()[]!=<>^&*-\\+'\"~";
    EXPECT_EQ(Text(edit->Engine.WordDelimiters), cppDelimiters);
    EXPECT_EQ(Text(words->Delimiters), cppDelimiters);
}

TEST_F(TVEditTest, EachPresetSetsItsRulesDelimitersAndLineMode)
{
    // Unlike the C++ set, this one lacks the minus and both quotes.
    const std::string plain = " ;:,.?/|{}()[]!=<>^&*\\+~";
    struct Case {
        VEDITPRESET preset;
        int rules;
        bool multiLine;
        std::string delimiters;
    };
    // The order matters. The component starts with the C++ preset, so the first case also shows
    // that its four rules are removed, and the last one shows that multi-line mode comes back
    // after the line preset.
    const Case cases[] = {
        {vepCOLOREDTEXT, 0, true, plain},
        {vepMULTILINE, 0, true, plain},
        {vepLINE, 0, false, plain},
        {vepCPP, 4, true, " ;:,.?/|{}()[]!=<>^&*-\\+'\"~"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.preset));
        // These four values are deliberately different from what the preset should leave behind,
        // so the checks below fail if the preset does not reset them.
        edit->Engine.TopLine = 3;
        edit->Engine.XScroll = -40;
        edit->Engine.SelectModifier = true;
        edit->Engine.SizesValid = true;
        edit->Type = c.preset;
        EXPECT_EQ(edit->Engine.TuneType, c.preset);
        EXPECT_EQ(edit->Engine.ColoringRules.Count, c.rules);
        EXPECT_EQ(edit->Engine.IsMultiLine, c.multiLine);
        EXPECT_EQ(Text(edit->Engine.WordDelimiters), c.delimiters);
        EXPECT_EQ(edit->Engine.TopLine, 0);
        EXPECT_EQ(edit->Engine.XScroll, 0);
        EXPECT_FALSE(edit->Engine.SelectModifier);
        EXPECT_FALSE(edit->Engine.SizesValid);
    }
}

TEST_F(TVEditTest, PostedCharactersAndKeysEditTheText)
{
    Focus();
    ASSERT_EQ(GetFocus(), edit->Handle);
    struct Step {
        UINT msg;
        WPARAM key;
        const char* text;
    };
    // Each step works on the text left by the one before. After a and b the cursor is at column 2,
    // so Delete takes the i and Backspace the b. Enter then splits the line after the a and puts
    // the cursor at the start of the second line; Right passes the n and Delete removes the t.
    const Step steps[] = {
        {WM_CHAR, 'a', "aint char\r\nint char"},
        {WM_CHAR, 'b', "abint char\r\nint char"},
        {WM_KEYDOWN, VK_DELETE, "abnt char\r\nint char"},
        {WM_KEYDOWN, VK_BACK, "ant char\r\nint char"},
        {WM_CHAR, 8, "ant char\r\nint char"}, // Backspace deletes through the key alone
        {WM_KEYDOWN, VK_RETURN, "a\r\nnt char\r\nint char"},
        {WM_KEYDOWN, VK_RIGHT, "a\r\nnt char\r\nint char"},
        {WM_KEYDOWN, VK_DELETE, "a\r\nn char\r\nint char"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.text);
        Post(step.msg, step.key, 1);
        EXPECT_EQ(TextOf(*edit), step.text);
    }
}

TEST_F(TVEditTest, KeyEventsSeeTheKeyFirstAndMayTakeIt)
{
    Focus();
    std::vector<WORD> seen;
    // Setting the key to 0 takes it away from the component. Delete therefore leaves the i in
    // place, and of the two typed characters only y reaches the text.
    edit->OnKeyDown = [&](TObject*, WORD& key, TShiftState) {
        seen.push_back(key);
        if (key == VK_DELETE)
            key = 0;
    };
    edit->OnKeyPress = [&](TObject*, char& key) {
        if (key == 'x')
            key = 0;
    };
    Post(WM_KEYDOWN, VK_DELETE, 1);
    TypeChars("xy");
    // The list has a single entry because TypeChars posts WM_CHAR without a key-down message.
    EXPECT_EQ(seen, std::vector<WORD>{VK_DELETE});
    EXPECT_EQ(TextOf(*edit), "yint char\r\nint char");
}

TEST_F(TVEditTest, DialogKeysReachTheComponentInsideADialogLoop)
{
    // A control the dialog manager can move the focus to.
    auto* other = new TEdit(&form);
    other->SetBounds(10, 200, 100, 20);
    other->Parent = &form;
    std::vector<WORD> seen;
    edit->OnKeyDown = [&](TObject*, WORD& key, TShiftState) { seen.push_back(key); };
    const WORD keys[] = {VK_TAB, VK_LEFT, VK_UP, VK_RIGHT, VK_DOWN, VK_BACK, VK_DELETE};
    for (WORD key : keys) {
        SCOPED_TRACE(key);
        // The focus is set and asserted anew for every key, so one key that moved it cannot spoil
        // the rounds after it.
        edit->SetFocus();
        PumpAsDialog(form.Handle);
        ASSERT_EQ(GetFocus(), edit->Handle);
        // Cleared after the pump, so the list holds just what the next key causes. Comparing with
        // a one-element list also catches a key that is delivered twice.
        seen.clear();
        PostMessageW(edit->Handle, WM_KEYDOWN, key, 1);
        PumpAsDialog(form.Handle);
        EXPECT_EQ(seen, std::vector<WORD>{key});
        EXPECT_EQ(GetFocus(), edit->Handle);
    }

    // Without CM_WANTSPECIALKEY the dialog manager takes Tab: a plain panel loses the focus.
    auto* panel = new TPanel(&form);
    panel->SetBounds(200, 200, 40, 20);
    panel->Parent = &form;
    ::SetFocus(panel->Handle);
    PumpAsDialog(form.Handle);
    ASSERT_EQ(GetFocus(), panel->Handle);
    PostMessageW(panel->Handle, WM_KEYDOWN, VK_TAB, 1);
    PumpAsDialog(form.Handle);
    EXPECT_NE(GetFocus(), panel->Handle);
}

TEST_F(TVEditTest, TheComponentTakesOnlyTheDialogKeysItNeeds)
{
    struct Case {
        WPARAM key;
        LRESULT result;
    };
    // The seven keys answered with 1 are the ones posted through the dialog loop in the test
    // above. For Enter and Escape the answer 0 leaves them to the dialog, which uses them for its
    // default and cancel buttons.
    const Case cases[] = {{VK_BACK, 1}, {VK_TAB, 1},    {VK_LEFT, 1},   {VK_UP, 1},     {VK_RIGHT, 1},
                          {VK_DOWN, 1}, {VK_DELETE, 1}, {VK_RETURN, 0}, {VK_ESCAPE, 0}, {VK_PRIOR, 0},
                          {VK_HOME, 0}, {'A', 0},       {VK_INSERT, 0}, {VK_F1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(edit->Perform(CM_WANTSPECIALKEY, c.key, 0), c.result);
    }
}

TEST_F(TVEditTest, ARightPressPopsTheMenuAfterTheEngineTookThePress)
{
    TPopupMenu* menu = GiveMenu();

    bool popped = false;
    bool engineHadThePress = false;
    vPoint<int32_t> pressAt;
    // The engine's state is captured while the menu is popping up. Looking at it after the call
    // would not show whether the engine had the press before the menu.
    menu->OnPopup = [&](TObject*) {
        popped = true;
        engineHadThePress = edit->Engine.MouseButtonDown;
        pressAt = edit->Engine.LastMousePos;
    };
    // An open pop-up menu runs its own message loop, so SendMessageW does not return until the
    // menu is closed; hence the wrapper.
    WithMenuClosed([&] { SendMessageW(edit->Handle, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(30, 12)); });
    EXPECT_TRUE(popped);
    EXPECT_TRUE(engineHadThePress);
    EXPECT_EQ(pressAt.x, 30);
    EXPECT_EQ(pressAt.y, 12);
    EXPECT_EQ(GetFocus(), edit->Handle); // the press took the focus
    SendMessageW(edit->Handle, WM_RBUTTONUP, 0, MAKELPARAM(30, 12));
    EXPECT_FALSE(edit->Engine.MouseButtonDown);

    // A left press pops nothing.
    popped = false;
    WithMenuClosed([&] { SendMessageW(edit->Handle, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(30, 12)); });
    SendMessageW(edit->Handle, WM_LBUTTONUP, 0, MAKELPARAM(30, 12));
    EXPECT_FALSE(popped);
}

TEST_F(TVEditTest, ALeftPressMovesTheCursorAndTheReleaseLetsTheMouseGo)
{
    edit->Engine.CursorPos = {0, 0};
    // The second line, well past its end: the cursor goes to the line (padding may follow the
    // continuous-line setting, the line is the point here).
    SendMessageW(edit->Handle, WM_LBUTTONDOWN, MK_LBUTTON,
                 MAKELPARAM(20, edit->Engine.Lines.GetAt(1)->LineY + 2));
    EXPECT_EQ(edit->Engine.CursorPos.y, 1);
    // The test takes the capture itself, so the release has something to let go whatever the press
    // did. Both the component's answer and the system's are checked afterwards.
    SetCapture(edit->Handle);
    SendMessageW(edit->Handle, WM_LBUTTONUP, 0, MAKELPARAM(20, 2));
    EXPECT_FALSE(edit->GetMouseCapture());
    EXPECT_NE(GetCapture(), edit->Handle);
}

TEST_F(TVEditTest, ReparentingKeepsTheTextAndAppliesThePresetAgain)
{
    edit->Engine.LoadText(kl("alpha\r\nbeta\r\ngamma"), false, false, true);
    edit->Type = vepMULTILINE;
    // A nonzero top line makes the reapplied preset visible, since applying a preset resets it to
    // 0. The preset must be the chosen one and not the C++ preset a new component starts with.
    edit->Engine.TopLine = 2;
    ShownForm second(520, 100, 300, 200);
    edit->Parent = &second;
    PumpPending();
    EXPECT_EQ(TextOf(*edit), "alpha\r\nbeta\r\ngamma");
    EXPECT_EQ(edit->Engine.TopLine, 0);
    EXPECT_EQ(edit->Engine.TuneType, vepMULTILINE);
    EXPECT_EQ(GetParent(edit->Handle), second.Handle);
    EXPECT_EQ(edit->Engine.CanvasSet.Window, edit->Handle);
    // The second form is a local and is destroyed before the fixture's form. Windows destroys
    // child windows with their parent, so the component is moved back first.
    edit->Parent = &form;
    PumpPending();
}

TEST_F(TVEditTest, TheLinePresetCutsToTheFirstLineAndEnterAddsNone)
{
    edit->Engine.LoadText(kl("one\r\ntwo\r\nthree"), false, false, true);
    // Empties the update region, so whatever GetUpdateRect reports below comes from the change of
    // preset.
    ValidateRect(edit->Handle, nullptr);
    edit->Type = vepLINE;
    EXPECT_EQ(TextOf(*edit), "one");
    RECT pending{};
    EXPECT_TRUE(GetUpdateRect(edit->Handle, &pending, FALSE)); // the cut invalidated the window
    Focus();
    // Enter is tried once before and once after End, so a split inside the line and a new line
    // after its end are both covered.
    Post(WM_KEYDOWN, VK_RETURN, 1);
    Post(WM_KEYDOWN, VK_END, 1);
    Post(WM_KEYDOWN, VK_RETURN, 1);
    EXPECT_EQ(TextOf(*edit), "one");
    EXPECT_EQ(edit->Engine.Lines.Count, 1);
}

TEST_F(TVEditTest, PropertiesReachTheEngine)
{
    struct Width {
        int set, got;
    };
    // Widths below 2 are raised to 2, so 0, 1 and -5 all read back as 2. The last entry shows that
    // the width can also shrink again, from 10 to 2.
    for (const Width w : {Width{0, 2}, Width{1, 2}, Width{-5, 2}, Width{10, 10}, Width{2, 2}}) {
        SCOPED_TRACE(w.set);
        edit->GuiterWidth = w.set;
        EXPECT_EQ(edit->GetGuiterWidth(), w.got);
    }
    edit->IsOverwrite = true;
    EXPECT_TRUE(edit->Engine.IsOverwrite);
    edit->allowGrowText = false;
    EXPECT_FALSE(edit->Engine.IsAllowGrowText);
    edit->AllowDeleteChars = false;
    EXPECT_FALSE(edit->Engine.AllowDeleteChars);
    edit->noMoveCursorThenInput = true;
    EXPECT_TRUE(edit->Engine.NoMoveCursorThenInput);
    edit->enableSyntaxRelight = false;
    EXPECT_FALSE(edit->Engine.EnableSyntaxRelight);
    edit->IsContinuousLine = false;
    EXPECT_FALSE(edit->Engine.IsContinuousLine);
    edit->PaperColor = TColor(0x123456);
    EXPECT_EQ(edit->Engine.Font.Paper, 0x123456u);
    // A system colour must be resolved to its current RGB value on the way to the engine, whereas
    // the plain colour above passes unchanged.
    edit->PaperColor = clWindow;
    EXPECT_EQ(edit->Engine.Font.Paper, GetSysColor(COLOR_WINDOW));
    EXPECT_EQ(edit->GetCaretBlinkTime(), 530);
}

TEST_F(TVEditTest, AWideGutterIsFramedAndANarrowOneIsText)
{
    const COLORREF paper = 0x400000;
    edit->PaperColor = TColor(paper);
    // GetPixel returns CLR_INVALID for a point outside the clipping region. The two frame pixels
    // would then be equal, so the comparison between them fails instead of passing by accident.
    auto pixel = [&](int x, int y) {
        HDC dc = GetDC(edit->Handle);
        const COLORREF c = GetPixel(dc, x, y);
        ReleaseDC(edit->Handle, dc);
        return c;
    };
    const int below = 120; // under the two lines of text
    edit->GuiterWidth = 10;
    PumpPending();
    EXPECT_NE(pixel(5, below), paper);           // the frame's face
    EXPECT_NE(pixel(0, below), pixel(5, below)); // its light edge
    // The width is raised to 2, which leaves x = 5 in the text area; with the width of 10 the same
    // point lay inside the gutter.
    edit->GuiterWidth = 0;
    PumpPending();
    EXPECT_EQ(pixel(5, below), paper);
}

TEST_F(TVEditTest, DestroyingTheFocusedComponentGivesTheBlinkTimeBack)
{
    // The blink time is a setting of the whole system, so it is noted before the component changes
    // it.
    const UINT system = GetCaretBlinkTime();
    // The value must differ from the system's, or the checks would pass without any change: 530
    // gives 410, and 410 gives 420.
    edit->CaretBlinkTime = int16_t(system == 410 ? 420 : 410);
    Focus();
    EXPECT_EQ(GetCaretBlinkTime(), UINT(edit->GetCaretBlinkTime()));
    // Deleted while it still has the focus, so the blink time has to be restored by the
    // destruction itself. The pointer is cleared because the fixture still holds it.
    delete edit;
    edit = nullptr;
    PumpPending();
    EXPECT_EQ(GetCaretBlinkTime(), system);
}

TEST(TVEditWithoutParent, TakesMessagesBeforeItIsBound)
{
    TVEdit edit(nullptr);
    const HWND window = edit.Handle; // a window of its own, no parent: the engine is not bound
    for (UINT msg :
         {UINT(WM_CHAR), UINT(WM_KEYDOWN), UINT(WM_LBUTTONDOWN), UINT(WM_LBUTTONUP), UINT(WM_PAINT)})
        SendMessageW(window, msg, msg == WM_CHAR ? 'a' : VK_DELETE, MAKELPARAM(5, 5));
    // Neither the sample text nor the typed character has produced a line, because the engine gets
    // its content with the binding.
    EXPECT_EQ(edit.Engine.Lines.Count, 0);
    EXPECT_EQ(edit.Engine.Driver, nullptr);
}

TEST_F(TVEditTest, PopupMenuItemsTaggedForDataGetHandlers)
{
    auto* menu = new TPopupMenu(&form);
    std::vector<TMenuItem*> items;
    // 99 and 105 lie just outside the range of 100 to 104 that gets handlers, so both limits are
    // tested.
    for (intptr_t tag : {99, 100, 101, 102, 103, 104, 105}) {
        auto* item = new TMenuItem(&form);
        item->Tag = tag;
        menu->Items->Add(item);
        items.push_back(item);
    }
    // The items are tagged and added beforehand, because the handlers are expected to be in place
    // once the menu has been assigned.
    edit->PopupedMenu = menu;
    EXPECT_EQ(edit->GetPopupMenu(), menu);
    for (TMenuItem* item : items) {
        SCOPED_TRACE(item->Tag);
        EXPECT_EQ(bool(item->OnClick), item->Tag >= 100 && item->Tag <= 104);
        if (item->OnClick)
            item->Click(); // the handlers do nothing
    }
    EXPECT_EQ(TextOf(*edit), "int char\r\nint char");
    edit->PopupedMenu = nullptr;
    EXPECT_EQ(edit->GetPopupMenu(), nullptr);
}

TEST_F(TVEditTest, RemovedLinkedComponentsAreForgotten)
{
    // Created without an owner so that the test can delete them one at a time.
    auto* menu = new TPopupMenu(nullptr);
    auto* horizontal = new TScrollBar(nullptr);
    auto* vertical = new TScrollBar(nullptr);
    edit->PopupedMenu = menu;
    edit->SetExternalHorScrollBar(horizontal);
    edit->SetExternalVertScrollBar(vertical);
    edit->SetExternalHorScrollBar(nullptr); // none keeps the linked bar
    EXPECT_EQ(edit->ExternalHorScrollBar, horizontal);

    // Deleting one linked component must clear its own link and leave the others alone, so the
    // vertical bar is checked after the horizontal one has gone.
    delete horizontal;
    EXPECT_EQ(edit->ExternalHorScrollBar, nullptr);
    EXPECT_EQ(edit->ExternalVertScrollBar, vertical);
    delete menu;
    EXPECT_EQ(edit->GetPopupMenu(), nullptr);
    delete vertical;
    EXPECT_EQ(edit->ExternalVertScrollBar, nullptr);
}

TEST_F(TVEditTest, AFontChangeMeasuresTheLinesAgain)
{
    // Painting first gives the line a measured height. The assertion below guards against
    // comparing with 0, which any height would exceed.
    edit->Repaint();
    const int32_t before = edit->Engine.Lines.GetAt(0)->LineHeight;
    ASSERT_GT(before, 0);
    // The size is set on the font object and not through the component, so the engine can learn of
    // it only from the font's change notification. It has the new size at once, but the line
    // height is checked after the pending messages have run.
    edit->GetFont()->Size = 24;
    EXPECT_EQ(edit->Engine.Font.Size, 24);
    PumpPending();
    EXPECT_GT(edit->Engine.Lines.GetAt(0)->LineHeight, before);
}

TEST_F(TVEditTest, TheFormsFontReachesTheComponentUntilItsOwnFontChanges)
{
    EXPECT_TRUE(edit->ParentFont);
    form.Font->Size = 20; // taken from the form: the engine measures with it, the link stays
    EXPECT_EQ(edit->Engine.Font.Size, 20);
    EXPECT_TRUE(edit->ParentFont);
    // A change to the component's own font breaks the link to the form, so the form's later size
    // of 22 must not arrive.
    edit->Font->Size = 14;
    EXPECT_FALSE(edit->ParentFont);
    form.Font->Size = 22;
    EXPECT_EQ(int(edit->Font->Size), 14);
    EXPECT_EQ(edit->Engine.Font.Size, 14);
}

TEST_F(TVEditTest, OnContextPopupCanKeepTheRightPressMenuDown)
{
    TPopupMenu* menu = GiveMenu();
    bool popped = false;
    menu->OnPopup = [&](TObject*) { popped = true; };
    // True makes the handler claim the press, so the menu stays down; false lets it pop. Both
    // rounds expect the same order: engine, then OnContextPopup, then the menu.
    for (bool handled : {true, false}) {
        SCOPED_TRACE(handled);
        popped = false;
        std::vector<TPoint> asked;
        edit->OnContextPopup = [&](TObject*, TPoint at, bool& take) {
            EXPECT_TRUE(edit->Engine.MouseButtonDown); // after the engine had the press
            EXPECT_FALSE(popped);
            asked.push_back(at);
            take = handled;
        };
        WithMenuClosed([&] { SendMessageW(edit->Handle, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(30, 12)); });
        SendMessageW(edit->Handle, WM_RBUTTONUP, 0, MAKELPARAM(30, 12));
        EXPECT_EQ(asked, std::vector<TPoint>{TPoint(30, 12)});
        EXPECT_EQ(popped, !handled);
    }
}

TEST_F(TVEditTest, TheInformatorAnswersWithTheWindowAndKnowsNoName)
{
    // The slot is preset so that a write can be told from no write. Command 23 replaces the 0 with
    // the window handle, while command 5 reports success and leaves the 7 alone.
    edit->Informator.IntArgs[0] = 0;
    EXPECT_TRUE(edit->Informator.SendCommandArg(23, nullptr));
    // Both sides are cut to 32 bits, which loses nothing because Windows keeps window handles
    // within 32 significant bits.
    EXPECT_EQ(uint32_t(edit->Informator.IntArgs[0]),
              uint32_t(reinterpret_cast<uintptr_t>(edit->GetHandle())));
    edit->Informator.IntArgs[0] = 7;
    EXPECT_TRUE(edit->Informator.SendCommandArg(5, nullptr));
    EXPECT_EQ(edit->Informator.IntArgs[0], 7);
    bool found = true;
    EXPECT_TRUE(edit->Informator.GetVarValue("anything", &found, false).IsEmpty());
    AnsiString answer;
    EXPECT_TRUE(edit->Informator.GetAnswer(answer));
}

TEST(TVEditRegister, PutsTheComponentOnItsPalettePage)
{
    Vedit::Register();
    const std::vector<AnsiString> names = RegisteredComponents("Kelm");
    EXPECT_EQ(names, std::vector<AnsiString>{AnsiString("TVEdit")});
}

// The colours of the C++ preset on a dark paper, each token kind in its rule's ink; the picture is
// saved with the other screenshots.
TEST_F(TVEditTest, TheCppColouringShowsInTheWindow)
{
    edit->PaperColor = TColor(0x400000);
    edit->GetFont()->Color = TColor(0xC0C0C0); // the plain ink, through the font's change notification
    edit->Type = vepCPP;                       // the rules take the paper of the engine's font
    auto repaint = [&] {
        // Clearing the flag makes the engine measure its lines again, which the next lambda needs
        // for their positions. Invalidate only marks the window; Update paints it at once.
        edit->Engine.SizesValid = false;
        edit->Invalidate();
        edit->Update();
        PumpPending();
    };
    // The colours of the text area (right of the gutter) in the rows of one line.
    auto coloursOfLine = [&](int line) {
        // Collects the distinct colours in the line's rows, from 2 pixels right of the gutter up
        // to x = 300. Font smoothing may add blended shades, so the checks ask whether a colour is
        // present and do not compare whole sets.
        const vEditLine* l = edit->Engine.Lines.GetAt(line);
        std::set<COLORREF> colours;
        HDC dc = GetDC(edit->Handle);
        for (int y = l->LineY; y < l->LineY + l->LineHeight; ++y)
            for (int x = edit->GetGuiterWidth() + 2; x < 300; ++x)
                colours.insert(GetPixel(dc, x, y));
        ReleaseDC(edit->Handle, dc);
        return colours;
    };

    // The sample: both lines are keywords only.
    repaint();
    for (int line : {0, 1}) {
        SCOPED_TRACE(line);
        // The two words are keywords and the space between them shows just paper, so the plain ink
        // must be absent.
        const std::set<COLORREF> colours = coloursOfLine(line);
        EXPECT_TRUE(colours.count(0xFFFFFF)) << "keywords";
        EXPECT_FALSE(colours.count(0xC0C0C0)) << "plain text";
    }

    // The two lines hold every kind of token: keywords, plain names and a number, symbols, a
    // comment and a quoted string.
    edit->Engine.LoadText(kl("int x = 1; // note\r\nchar* s = \"text\";"), false, false, true);
    repaint();
    std::set<COLORREF> colours = coloursOfLine(0);
    // The comment is on the first line and the quoted text on the second, so the two sets are
    // joined before the checks.
    colours.merge(coloursOfLine(1));
    EXPECT_TRUE(colours.count(0x400000)) << "paper";
    EXPECT_TRUE(colours.count(0xC0C0C0)) << "plain text";
    EXPECT_TRUE(colours.count(0xFFFFFF)) << "keywords";
    EXPECT_TRUE(colours.count(0x808080)) << "comment";
    EXPECT_TRUE(colours.count(0x00FFFF)) << "symbols";
    EXPECT_TRUE(colours.count(0x008000)) << "quoted text's paper";

    RECT area{};
    GetClientRect(edit->Handle, &area);
    // Converts the client rectangle to screen coordinates. The count of 2 stands for the two
    // corner points that make up a RECT.
    MapWindowPoints(edit->Handle, nullptr, reinterpret_cast<POINT*>(&area), 2);
    EXPECT_TRUE(SaveScreenshotIn(ScreenshotsBesideTheProgram(), "TVEditCppColouring", &area));
}

TEST_F(TVEditTest, GdiObjectsStayOverAThousandKeystrokes)
{
    Focus();
    // Every third round deletes the letter just typed and the others move right. In 500 rounds 167
    // letters go and 333 stay, so the text keeps growing during the measurement.
    auto strokes = [&](int n) {
        for (int i = 0; i < n; ++i) {
            SendMessageW(edit->Handle, WM_CHAR, 'a' + i % 26, 1);
            SendMessageW(edit->Handle, WM_KEYDOWN, i % 3 == 0 ? VK_BACK : VK_RIGHT, 1);
        }
        PumpPending();
    };
    // A short run first lets objects that are created once and then kept come into being before
    // the baseline is taken.
    strokes(20);
    const int before = LiveGdiObjects();
    // 500 rounds of two messages make the thousand keystrokes. The count must match exactly, so
    // even one object left behind fails the test.
    strokes(500);
    EXPECT_EQ(LiveGdiObjects(), before);
}

} // namespace
