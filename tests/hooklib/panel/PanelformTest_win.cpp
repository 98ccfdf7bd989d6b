#include "hooklib/Attach.h"
#include "hooklib/Folddialog.h"
#include "hooklib/Panelskin.h"
#include "hooklib/Safesave.h"
#include "hooklib/Shareddata.h"
#include "hooklib/panel/Companions.h"
#include "hooklib/panel/Editorkeys.h"
#include "hooklib/panel/Infostrip.h"
#include "hooklib/panel/Paneldock.h"
#include "hooklib/panel/Panelform.h"
#include "hooklib/panel/Panelsetup.h"

#include "QlvnTestProgramDir.h"
#include "support/MouseDrag_win.h"
#include "support/Screenshot_win.h"
#include "support/ShownForm_win.h"
#include "support/WindowInput_win.h"
#include "support/WindowPixels_win.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <commdlg.h>
#include <shlobj.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace {

RECT WindowRect(HWND window)
{
    RECT r{};
    GetWindowRect(window, &r);
    return r;
}

// The panel made and shown at a known place, its first paint done.
struct ShownPanel {
    std::unique_ptr<TfrmA> panel = std::make_unique<TfrmA>(nullptr);

    explicit ShownPanel(bool open, int height = 427)
    {
        SetPanelOpen(panel.get(), open);
        PlacePanel(panel.get(), 0, 200, 100, height);
        panel->ShowNoActivate();
        PumpPending();
    }
    // A screen point of the control, dx and dy from its top left corner.
    static POINT At(TControl* control, int dx, int dy)
    {
        const TPoint p = control->ClientToScreen(TPoint{dx, dy});
        return POINT{p.x, p.y};
    }
};

bool InWindowRegion(HWND window, int x, int y)
{
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    const int kind = GetWindowRgn(window, region);
    const bool inside = kind == ERROR || PtInRegion(region, x, y);
    DeleteObject(region);
    return inside;
}

} // namespace

TEST(PanelForm, ControlsAreNamedAndTheListsHoldTheirDesign)
{
    TfrmA panel(nullptr);
    for (const char* name : {"pnlBk", "sbOpClose", "sgRecDirs", "pcPages", "tsSettings", "lbCAT", "edCName",
                             "popmMain", "miHome1", "miExportbookmarkstofile", "agroupcaption1", "tmr1"})
        EXPECT_NE(panel.FindComponent(name), nullptr) << name;
    EXPECT_EQ(panel.openWidth, 210);
    EXPECT_EQ(panel.pcPages->PageCount, 5);
    EXPECT_FALSE(panel.tsSettings->TabVisible);
    EXPECT_EQ(panel.imageLibrary.Count, panelImageCount);
    ASSERT_EQ(panel.cbListType->Items->Count, 8);
    EXPECT_EQ(panel.cbListType->Items->Strings[5], "Thumbnail");
    EXPECT_EQ(panel.listTypeMap[0], 0x7FFFFFFF);
    EXPECT_EQ(panel.listTypeMap[7], 7);
    EXPECT_EQ(panel.cbDetailSortType->ItemIndex, 0);
    EXPECT_EQ(panel.tmr1->Interval, 50u);
    EXPECT_FALSE(panel.tmr1->Enabled);
    EXPECT_EQ(panel.pressX, -1);
    EXPECT_EQ(panel.placeInsertPosition, 1024);
    EXPECT_EQ(panel.GetDialogRecord(), nullptr); // not attached: every handler does nothing
}

TEST(PanelForm, ClosedItIsTheSideBarAndItsRegionLetsClicksThrough)
{
    ShownPanel shown(false);
    TfrmA* panel = shown.panel.get();
    EXPECT_EQ(GetPanelWidth(panel), 30);
    EXPECT_EQ(panel->pnlBk->Width, 30);
    EXPECT_FALSE(panel->pcPages->Visible);
    // The group bar sticks out of the side bar with its captions.
    EXPECT_EQ(panel->pnlCHold->Width, panel->groupBarWidth);
    const HWND window = panel->Handle;
    EXPECT_TRUE(InWindowRegion(window, 10, 300)); // the side strip
    EXPECT_TRUE(InWindowRegion(window, 29, 300)); // with the sizer's last pixel, as the strip counts it
    EXPECT_TRUE(
        InWindowRegion(window, panel->pnlCAT->Left + 2, panel->pnlCAT->Top + 2)); // the category strip
    EXPECT_FALSE(InWindowRegion(window, 31, 400)); // below the group bar: through

    SetPanelOpen(panel, true);
    PumpPending();
    EXPECT_EQ(GetPanelWidth(panel), 210);
    EXPECT_EQ(panel->pnlBk->Width, 210);
    EXPECT_TRUE(panel->pcPages->Visible);
    EXPECT_EQ(panel->pnlCHold->Width, 34); // only the group images over the side bar
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(GetWindowRgn(window, region), ERROR) << "an open panel keeps the whole window";
    DeleteObject(region);

    // Closed again by the user: the side strip and what sticks out of it, as at first.
    SetPanelOpen(panel, false);
    PumpPending();
    EXPECT_EQ(panel->pnlBk->Width, 30);
    EXPECT_EQ(panel->pnlCAT->Width, 71);
    RECT r{};
    GetWindowRect(window, &r);
    EXPECT_EQ(r.right - r.left, 71) << "the window reaches to the category strip's end";
    EXPECT_TRUE(InWindowRegion(window, 10, 300));
    EXPECT_FALSE(InWindowRegion(window, 31, 400));
}

// The messages of a drag on the control by dx pixels in four steps, each with the client point where
// the pointer is at that moment (the control moves while it is dragged). Under Wine a top-level window
// that is resized while it holds the pointer gets no more of the pointer's real messages, so the drag
// is given as the messages the system makes of one.
void PostedDrag(TWinControl* control, int x, int y, int dx)
{
    const TPoint start = control->ClientToScreen(TPoint{x, y});
    auto send = [&](UINT message, WPARAM keys, int screenX) {
        const TPoint client = control->ScreenToClient(TPoint{screenX, start.y});
        SendMessageW(control->Handle, message, keys, MAKELPARAM(client.x, client.y));
        PumpPending();
    };
    send(WM_LBUTTONDOWN, MK_LBUTTON, start.x);
    for (int step = 1; step <= 4; ++step)
        send(WM_MOUSEMOVE, MK_LBUTTON, start.x + dx * step / 4);
    send(WM_LBUTTONUP, 0, start.x + dx);
}

TEST(PanelForm, SizerWidensTheOpenPanelButNeverBelowNinety)
{
    ShownPanel shown(true);
    TfrmA* panel = shown.panel.get();
    PostedDrag(panel->pnlSizer, 1, 100, 60);
    EXPECT_EQ(panel->openWidth, 270);
    EXPECT_EQ(panel->pnlBk->Width, 270);
    EXPECT_EQ(panel->sizingStartY, -1) << "the release ends the sizing";

    PostedDrag(panel->pnlSizer, 1, 100, -400);
    EXPECT_EQ(panel->openWidth, 90);
    // Reopening keeps the width the user gave it.
    SetPanelOpen(panel, false);
    SetPanelOpen(panel, true);
    EXPECT_EQ(GetPanelWidth(panel), 90);
}

TEST(PanelForm, FlatButtonsLoseTheirHoverSoonAfterThePointerLeaves)
{
    ShownPanel shown(false);
    TfrmA* panel = shown.panel.get();
    PointerTo(ShownPanel::At(panel->sbFastFind, 10, 10));
    PumpUntil([&] { return bool(panel->tmr1->Enabled); }, 1000);
    ASSERT_TRUE(panel->tmr1->Enabled);
    EXPECT_TRUE(panel->hoveredButtons.Contains(panel->sbFastFind));
    // Twice over the same button: one entry.
    PointerTo(ShownPanel::At(panel->sbFastFind, 12, 11));
    int entries = 0;
    for (int32_t i = 0; i < panel->hoveredButtons.count; ++i)
        entries += panel->hoveredButtons[i] == panel->sbFastFind;
    EXPECT_EQ(entries, 1);

    PointerTo(POINT{5, 5}); // far from the panel, which never became active
    EXPECT_TRUE(PumpUntil([&] { return !panel->tmr1->Enabled; }, 1000));
    EXPECT_EQ(panel->hoveredButtons.count, 0);
}

TEST(PanelMessages, EmptyCaptionsShowStopAndWarning)
{
    struct Case {
        bool ask;
        const char* caption;
        const wchar_t* shown;
        int press;
        bool answer;
    };
    // The boxes belong to the foreground window: here a window of this thread, as a dialog's is.
    ShownForm foreground(100, 100, 200, 100);
    for (const Case& c :
         {Case{true, "", L"Stop", IDYES, true}, Case{true, "Delete?", L"Delete?", IDNO, false},
          Case{false, "", L"Warning", IDOK, false}}) {
        // Another thread looks for the box by its caption and answers it; a box under any other caption
        // is closed after a while, so that the test never waits for a person.
        SetForegroundWindow(foreground.Handle);
        PumpPending();
        std::atomic<bool> found{false};
        std::atomic<HWND> owner{nullptr};
        std::thread answer([&] {
            for (int i = 0; i < 500; ++i) {
                if (HWND box = FindWindowW(L"#32770", c.shown)) {
                    found = true;
                    owner = GetWindow(box, GW_OWNER);
                    PostMessageW(box, WM_COMMAND, MAKEWPARAM(c.press, BN_CLICKED), 0);
                    return;
                }
                Sleep(10);
            }
            if (HWND other = FindWindowW(L"#32770", nullptr))
                PostMessageW(other, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        });
        bool result = false;
        if (c.ask)
            result = AskYesNoQL("Sure?", c.caption);
        else
            WarnMessageQL("Careful", c.caption);
        answer.join();
        EXPECT_TRUE(found) << "no box with the caption expected";
        EXPECT_EQ(owner.load(), HWND(foreground.Handle));
        EXPECT_EQ(result, c.answer);
    }
}

TEST(PanelDocking, PanelAtTheRightEdgeStripBelowAndBothBehindTheDialog)
{
    ShownForm dialog(150, 120, 500, 300);
    vFoldDialog record(nullptr);
    record.window = reinterpret_cast<uintptr_t>(HWND(dialog.Handle));
    record.dialogKind = 1;
    CreateCompanionForms(record);
    ASSERT_NE(record.panel, nullptr);
    ASSERT_NE(record.infoPanel, nullptr);
    ASSERT_NE(record.places, nullptr);
    EXPECT_EQ(record.infoPanel->panel, record.panel);
    EXPECT_EQ(record.places->panel, record.panel);
    EXPECT_TRUE(GetWindowLongPtrW(record.panel->Handle, GWL_EXSTYLE) & WS_EX_TOOLWINDOW);
    EXPECT_EQ(GetWindowLongPtrW(record.places->Handle, GWL_EXSTYLE), LONG_PTR(WS_EX_NOACTIVATE));
    EXPECT_EQ(record.infoPanel->imgB->ExternalImage, record.panel->imgHImg);

    SetPanelOpen(record.panel, true);
    record.panel->ShowNoActivate();
    record.infoPanel->ShowNoActivate();
    DockPanelToDialog(record, true);
    PumpPending();
    const RECT d = WindowRect(dialog.Handle);
    const RECT p = WindowRect(record.panel->Handle);
    const RECT s = WindowRect(record.infoPanel->Handle);
    EXPECT_EQ(p.left, d.right);
    EXPECT_EQ(p.top, d.top);
    EXPECT_EQ(p.bottom - p.top, d.bottom - d.top);
    EXPECT_EQ(p.right - p.left, 210);
    EXPECT_EQ(s.left, d.left);
    EXPECT_EQ(s.top, d.bottom);
    EXPECT_EQ(s.right - s.left, (d.right - d.left) + 210);

    // The dialog activated: the panel directly behind it, the strip directly behind the panel.
    ArrangeZOrderOnDialogActivate(record, true, 0);
    EXPECT_EQ(GetWindow(dialog.Handle, GW_HWNDNEXT), record.panel->Handle);
    EXPECT_EQ(GetWindow(record.panel->Handle, GW_HWNDNEXT), record.infoPanel->Handle);

    DestroyCompanionForms(record);
    EXPECT_EQ(record.panel, nullptr);
    EXPECT_EQ(record.infoPanel, nullptr);
    EXPECT_EQ(record.places, nullptr);
}

// A click on the side bar, on its open/close toggle (opening and closing alike) or between its
// buttons, leaves the activation with the dialog, also where the panel had it before (the user was in
// its pages): what the user types next goes to the dialog. Opened on the find page, the panel leaves
// the find mask without the keys.
TEST(PanelDocking, AClickOnTheSideBarLeavesTheKeysWithTheDialog)
{
    ShownForm dialog(150, 120, 500, 300);
    vFoldDialog record(nullptr);
    record.window = reinterpret_cast<uintptr_t>(HWND(dialog.Handle));
    record.dialogKind = 1;
    CreateCompanionForms(record);
    TfrmA* panel = record.panel;
    panel->dialogWindow = record.window;
    SetPanelOpen(panel, false);
    panel->ShowNoActivate();
    DockPanelToDialog(record, true);
    PumpPending();
    struct Case {
        bool open;        // what the click makes of the panel
        bool panelActive; // the panel had the activation before
        bool findPage;    // the page the panel opens on
    };
    for (const Case& c : {Case{true, false, false}, Case{false, false, false}, Case{true, true, false},
                          Case{false, true, false}, Case{true, false, true}, Case{false, true, true},
                          Case{true, true, true}}) {
        SCOPED_TRACE(std::string(c.open ? "opened" : "closed") + (c.panelActive ? ", the panel active" : "") +
                     (c.findPage ? ", on the find page" : ""));
        panel->pcPages->ActivePage = c.findPage ? panel->tsFindPage : panel->tsPlaces;
        const TPoint middle = panel->sbOpClose->ClientToScreen(
            TPoint{panel->sbOpClose->Width / 2, panel->sbOpClose->Height / 2});
        SetActiveWindow(c.panelActive ? panel->Handle : dialog.Handle);
        ASSERT_TRUE(ClickOnto(panel->Handle, POINT{middle.x, middle.y}));
        EXPECT_TRUE(PumpUntil([&] { return bool(panel->sbOpClose->Down) == c.open; }));
        PumpPending();
        EXPECT_EQ(GetActiveWindow(), HWND(dialog.Handle));
        EXPECT_FALSE(panel->edFindMask->HandleAllocated() &&
                     KeyboardClaimedBy(uintptr_t(HWND(panel->edFindMask->Handle))))
            << "the find mask took the keys";
    }
    // Nor does a click on the side bar between its buttons take the keys.
    POINT bare{-1, -1};
    for (int y = 0; y < panel->pnlMain->Height && bare.x < 0; y += 4) {
        const TPoint p = panel->pnlMain->ClientToScreen(TPoint{panel->pnlMain->Width / 2, y});
        if (WindowFromPoint(POINT{p.x, p.y}) == HWND(panel->pnlMain->Handle))
            bare = POINT{p.x, p.y};
    }
    ASSERT_GE(bare.x, 0) << "no bare part of the side bar";
    SetActiveWindow(dialog.Handle);
    ASSERT_TRUE(ClickOnto(panel->Handle, bare));
    PumpPending();
    EXPECT_EQ(GetActiveWindow(), HWND(dialog.Handle));
    DestroyCompanionForms(record);
}

// The default extension is read in the width the dialog's caller speaks, no further than an extension
// can reach, from a structure of a file dialog's size only.
TEST(PanelNotifications, DefaultExtensionInTheCallersWidth)
{
    ShownForm unicodeWindow(10, 10, 50, 50);
    HWND ansiWindow =
        CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(ansiWindow, nullptr);
    ASSERT_FALSE(IsWindowUnicode(ansiWindow));
    const std::wstring longWide(300, L'w');
    const std::string longAnsi(300, 'a');
    struct Case {
        HWND receiver;
        const void* extension;
        DWORD size;
        std::u16string expected;
    };
    const Case cases[] = {
        {unicodeWindow.Handle, L"txt", sizeof(OPENFILENAMEW), u"txt"},
        {ansiWindow, "doc", sizeof(OPENFILENAMEW), u"doc"},
        {unicodeWindow.Handle, longWide.c_str(), sizeof(OPENFILENAMEW), std::u16string(260, u'w')},
        {ansiWindow, longAnsi.c_str(), sizeof(OPENFILENAMEW), std::u16string(260, u'a')},
        {unicodeWindow.Handle, L"txt", sizeof(OPENFILENAMEW) + 4, u"kept"}, // not a file dialog's
    };
    for (const Case& c : cases) {
        vFoldDialog record(nullptr);
        record.window = reinterpret_cast<uintptr_t>(c.receiver);
        record.defaultExtension = WideString(std::u16string(u"kept"));
        OPENFILENAMEW ofn{};
        ofn.lStructSize = c.size;
        ofn.lpstrDefExt = static_cast<const wchar_t*>(c.extension);
        OFNOTIFYW notify{};
        notify.hdr.hwndFrom = c.receiver;
        notify.hdr.code = UINT(CDN_SELCHANGE);
        notify.lpOFN = &ofn;
        OnDialogNotifySync(record, uint32_t(CDN_SELCHANGE), &notify);
        EXPECT_EQ(record.defaultExtension.str(), c.expected);
    }
    DestroyWindow(ansiWindow);
}

namespace {

// The program folder of the build, as a Windows path.
std::string ProgramFolder()
{
    std::string folder = std::string("Z:") + QLVN_TEST_PROGRAM_DIR;
    for (char& c : folder)
        if (c == '/')
            c = '\\';
    return folder;
}

bool Near(COLORREF a, COLORREF b)
{
    auto close = [](int x, int y) { return std::abs(x - y) <= 8; };
    return close(GetRValue(a), GetRValue(b)) && close(GetGValue(a), GetGValue(b)) &&
           close(GetBValue(a), GetBValue(b));
}

} // namespace

// Each shipped skin colours the panel: the category strip takes the dark colour, the side bar shows
// the skin's vertical picture, the edges the border colour. The pictures are saved for a look.
TEST(PanelSkins, EveryShippedSkinColoursThePanel)
{
    ReleaseProcessView();
    TMappedMemory block(TMappedMemory::mmCreate);
    ASSERT_NE(block.view, nullptr);
    SetBlockText(block.view->programFolder, AnsiString(ProgramFolder()));
    {
        ShownForm dialog(100, 100, 480, 420);
        vFoldDialog record(nullptr);
        record.window = reinterpret_cast<uintptr_t>(HWND(dialog.Handle));
        record.dialogKind = 1;
        CreateCompanionForms(record);
        TfrmA* panel = record.panel;
        for (const char* skin : {"xpblue", "vistaBlack4", "silver", "olive"}) {
            SCOPED_TRACE(skin);
            std::string text;
            ASSERT_EQ(ReadFileWithinLimit(AnsiString(ProgramFolder() + "\\skin\\" + skin + ".skn"), text),
                      FileRead::read);
            const vPanelSkin expected = ReadPanelSkin(AnsiString(text));
            LoadSkin(record, AnsiString(skin) + ".skn");
            EXPECT_FALSE(panel->imgVImg->Picture->Bitmap->Empty);
            for (bool open : {false, true}) {
                SetPanelOpen(panel, open);
                panel->ShowNoActivate();
                DockPanelToDialog(record, true);
                PumpPending();
                const HWND cat = panel->pnlCAT->Handle;
                // Below the strip's caption, inside its frame.
                const POINT inCat{panel->pnlCAT->Width - 3, panel->pnlCAT->Height - 3};
                EXPECT_TRUE(Near(PixelOf(cat, inCat.x, inCat.y), COLORREF(expected.dark)))
                    << std::hex << PixelOf(cat, inCat.x, inCat.y) << " " << expected.dark;
                EXPECT_TRUE(Near(PixelOf(panel->imgL->Handle, 0, 300), COLORREF(expected.border)))
                    << std::hex << PixelOf(panel->imgL->Handle, 0, 300) << " " << expected.border;
                // The side bar shows the skin's picture, not an empty white.
                EXPECT_NE(PixelOf(panel->pnlMain->Handle, 3, panel->pnlMain->Height / 2), COLORREF(0xFFFFFF));
                const RECT area{100, 100, 100 + 480 + GetPanelWidth(panel) + 60, 520};
                SaveScreenshotIn(ScreenshotFolder(),
                                 std::string("panel-") + skin + (open ? "-open" : "-closed"), &area);
            }
        }
        DestroyCompanionForms(record);
    }
    ReleaseProcessView();
}

// A drop on the panel window itself does nothing, and its block is given back, also at the end of the
// panel's own drag-out over it.
TEST(PanelForm, DropsOnThePanelWindowAreGivenBack)
{
    ShownPanel shown(false);
    TfrmA* panel = shown.panel.get();
    for (double endedAgo : {0.0, 10.0}) {
        panel->dragOutTime = PanelClockNow() - endedAgo / 86400.0;
        const size_t size = sizeof(DROPFILES) + 4 * sizeof(wchar_t);
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
        ASSERT_NE(block, nullptr);
        auto* drop = static_cast<DROPFILES*>(GlobalLock(block));
        drop->pFiles = sizeof(DROPFILES);
        drop->fWide = TRUE;
        std::memcpy(reinterpret_cast<char*>(drop) + sizeof(DROPFILES), L"C:\0", 3 * sizeof(wchar_t));
        GlobalUnlock(block);
        SendMessageW(panel->Handle, WM_DROPFILES, WPARAM(block), 0);
        EXPECT_EQ(GlobalSize(block), 0u) << "the block of a drop " << endedAgo << " s after a drag-out";
    }
}
