/*
 * Runs popup menus for real and checks what the system shows, which item is chosen and which
 * events fire. A popup holds the calling thread until it closes, so a second thread types the keys
 * or reads the menu meanwhile. RecordingMenu's handlers run on the thread that shows the menu and
 * note what happened; its atomic draw count tells MenuTyping that the menu is up. The remaining
 * tests cover item ownership, stray owner-draw messages, context menus and captions.
 */
#include "classlib/win/Menus.h"

#include "classlib/win/Forms.h"

#include "support/WindowInput_win.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

// Types keys from another thread once an item of a menu is drawn, as a user answers a menu that is up.
class MenuTyping {
public:
    MenuTyping(std::vector<WORD> keys, const std::atomic<int>& drawn)
        : stop_(CreateEventW(nullptr, TRUE, FALSE, nullptr)), thread_([this, keys, &drawn] {
              // Waits in steps of 10 ms for the first drawn item, or for the destructor's signal,
              // which ends the thread without typing. After ten seconds the keys are typed anyway.
              // The unsigned subtraction stays right when the tick count wraps.
              const DWORD start = GetTickCount();
              while (drawn.load() == 0 && GetTickCount() - start < 10000)
                  if (WaitForSingleObject(stop_, 10) == WAIT_OBJECT_0)
                      return;
              for (WORD key : keys)
                  TypeKey(key);
          })
    {
    }
    // The thread holds this object's address, so a copy could not share it.
    MenuTyping(const MenuTyping&) = delete;
    MenuTyping& operator=(const MenuTyping&) = delete;
    ~MenuTyping()
    {
        // The order matters: the signal frees a thread that is still waiting, the join waits until
        // it no longer uses the event, and only then is the handle closed.
        SetEvent(stop_);
        thread_.join();
        CloseHandle(stop_);
    }

private:
    // Declared before thread_ because members are initialised in this order: the thread waits on
    // the event as soon as it starts.
    HANDLE stop_;
    std::thread thread_;
};

// An owner-drawn menu whose items record their measuring, drawing and choosing.
struct RecordingMenu {
    TPopupMenu* menu;
    // Raised on the menu's thread and read by MenuTyping's, hence atomic.
    std::atomic<int> drawn{0};
    std::vector<std::string> measured;
    std::string chosen;
    bool sendersRight = true; // every event came from its own item

    explicit RecordingMenu(TComponent* owner) : menu(new TPopupMenu(owner))
    {
        menu->OwnerDraw = true;
        // Holds the last item added, so after the loop it is More, which becomes a submenu by
        // receiving Inner.
        TMenuItem* more = nullptr;
        for (const char* caption : {"First", "-", "Second", "More"}) {
            TMenuItem* item = Item(owner, caption);
            menu->Items->Add(item);
            more = item;
        }
        more->Add(Item(owner, "Inner"));
    }

    // The handlers capture this, so the record has to stay where it was built for as long as its
    // items can raise events.
    TMenuItem* Item(TComponent* owner, const char* caption)
    {
        auto* item = new TMenuItem(owner);
        item->Caption = caption;
        const std::string name = caption;
        item->OnMeasureItem = [this, name](TObject* sender, TCanvas* canvas, int& width, int& height) {
            measured.push_back(name);
            auto* item = dynamic_cast<TMenuItem*>(sender);
            // Once false it stays false, so one wrong sender among many events is enough to fail
            // the test.
            sendersRight = sendersRight && item && item->Caption == AnsiString(name.c_str());
            width = canvas->TextWidth(name.c_str()) + 40;
            height = 20;
        };
        item->OnAdvancedDrawItem = [this](TObject*, TCanvas* canvas, const TRect& rect,
                                          TOwnerDrawState state) {
            canvas->Brush->Color = state.Contains(odSelected) ? clNavy : clWhite;
            canvas->FillRect(rect);
            // Counted after the painting, as this is what releases the waiting keys.
            ++drawn;
        };
        item->OnClick = [this, name](TObject* sender) {
            chosen = name;
            auto* item = dynamic_cast<TMenuItem*>(sender);
            sendersRight = sendersRight && item && item->Caption == AnsiString(name.c_str());
        };
        return item;
    }
};

// The last argument carries the address of an int counter. Returning TRUE keeps the enumeration
// going through all windows.
BOOL CALLBACK CountOwnWindow(HWND window, LPARAM count)
{
    wchar_t name[32];
    GetClassNameW(window, name, 32);
    if (std::wstring(name) == L"QlvnWindow")
        ++*reinterpret_cast<int*>(count);
    return TRUE;
}

// Sees only the calling thread's windows that are not children, so it has to run on the thread
// that shows the menu.
int OwnWindowsOfThread()
{
    int count = 0;
    EnumThreadWindows(GetCurrentThreadId(), &CountOwnWindow, reinterpret_cast<LPARAM>(&count));
    return count;
}

} // namespace

struct MenuChoice {
    // Typed in this order once the menu is drawn; chosen is the caption expected to run, or empty
    // if the menu is dismissed.
    std::vector<WORD> keys;
    const char* chosen;
};

class OwnerDrawnPopup : public testing::TestWithParam<MenuChoice> {};

TEST_P(OwnerDrawnPopup, ItemsDrawThemselvesAndTheChosenOneRuns)
{
    TForm form(nullptr);
    form.SetBounds(100, 100, 200, 100);
    form.Show();
    // Typed keys go to the foreground window's thread, so the form must be in front before the
    // menu opens.
    SetForegroundWindow(form.Handle);
    RecordingMenu recording(&form);
    const int windowsBefore = OwnWindowsOfThread();
    {
        // Must exist before Popup, which does not return until the menu is closed. The end of the
        // block joins the thread, so nothing is still typing when the checks run.
        MenuTyping typing(GetParam().keys, recording.drawn);
        // No window of the caller: the menu brings its own.
        recording.menu->Popup(150, 150);
    }
    EXPECT_EQ(recording.chosen, GetParam().chosen);
    EXPECT_GT(recording.drawn.load(), 0);
    // Stops the test if there are fewer than three, as the range below would run past the end.
    // More are allowed because Inner can follow when the submenu opens.
    ASSERT_GE(recording.measured.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(recording.measured.begin(), recording.measured.begin() + 3),
              (std::vector<std::string>{"First", "Second", "More"})); // the separator is the system's
    EXPECT_TRUE(recording.sendersRight);
    EXPECT_EQ(OwnWindowsOfThread(), windowsBefore); // its window went with it
}

// Down skips the separator, so two presses reach Second. Up from nothing selected wraps to the
// last item, More; Right opens its submenu with Inner selected.
INSTANTIATE_TEST_SUITE_P(Keys, OwnerDrawnPopup,
                         testing::Values(MenuChoice{{VK_DOWN, VK_RETURN}, "First"},
                                         MenuChoice{{VK_DOWN, VK_DOWN, VK_RETURN}, "Second"},
                                         MenuChoice{{VK_UP, VK_RIGHT, VK_RETURN}, "Inner"},
                                         MenuChoice{{VK_ESCAPE}, ""}));

TEST(OwnerDrawnMenu, ItemDataOfNoShownMenuIsNotTaken)
{
    TForm form(nullptr);
    RecordingMenu recording(&form); // not shown
    TMenuItem* item = recording.menu->Items->Items[0];
    HDC dc = GetDC(form.Handle);
    // Three kinds of item data: a real item whose menu is not up, an address that belongs to no
    // item, and zero. For each one the form must answer 0 and raise no event, so the value has to
    // be checked before it is used as a pointer.
    for (ULONG_PTR data : {reinterpret_cast<ULONG_PTR>(item), ULONG_PTR(0x7FFF0010), ULONG_PTR(0)}) {
        DRAWITEMSTRUCT draw{};
        draw.CtlType = ODT_MENU;
        draw.hDC = dc;
        draw.itemData = data;
        EXPECT_EQ(SendMessageW(form.Handle, WM_DRAWITEM, 0, LPARAM(&draw)), 0);
        MEASUREITEMSTRUCT measure{};
        measure.CtlType = ODT_MENU;
        measure.itemData = data;
        EXPECT_EQ(SendMessageW(form.Handle, WM_MEASUREITEM, 0, LPARAM(&measure)), 0);
    }
    ReleaseDC(form.Handle, dc);
    EXPECT_EQ(recording.drawn.load(), 0);
    EXPECT_TRUE(recording.measured.empty());
}

TEST(OwnerDrawnMenu, ItemsFreeTheirSubItemsAndLeaveTheirParent)
{
    TPopupMenu menu(nullptr);
    // Made without an owner, so only the parent item or an explicit delete frees them.
    auto* outer = new TMenuItem(nullptr);
    auto* inner = new TMenuItem(nullptr);
    menu.Items->Add(outer);
    outer->Add(inner);
    EXPECT_EQ(inner->Parent, outer);
    EXPECT_EQ(outer->MenuIndex, 0);
    // Both calls would close a loop, outer in itself and outer in its own child. They must change
    // nothing, so outer still has just inner.
    outer->Add(outer); // an item cannot sit inside itself
    inner->Add(outer);
    EXPECT_EQ(int(outer->Count), 1);
    delete outer; // and inner with it
    EXPECT_EQ(int(menu.Items->Count), 0);
}

TEST(ContextMenu, TheMenuOfTheControlUnderThePoint)
{
    TForm form(nullptr);
    form.SetBounds(100, 100, 300, 200);
    form.Show();
    SetForegroundWindow(form.Handle);
    auto* control = new TCustomControl(&form);
    control->SetBounds(10, 10, 200, 120);
    control->Parent = &form;
    // A graphic control has no window of its own, so the message goes to the surrounding control,
    // which must find the patch from the point.
    auto* patch = new TGraphicControl(&form);
    patch->SetBounds(20, 20, 40, 30);
    patch->Parent = control;
    RecordingMenu ofControl(&form), ofPatch(&form);
    control->PopupMenu = ofControl.menu;
    patch->PopupMenu = ofPatch.menu;

    const struct {
        TPoint client;
        RecordingMenu* expected;
        TComponent* component;
    } cases[] = {{TPoint(30, 30), &ofPatch, patch}, {TPoint(150, 100), &ofControl, control}};
    for (const auto& c : cases) {
        ofControl.chosen = ofPatch.chosen = "";
        // Reset before the typing thread starts; a count left from an earlier case would let it
        // type before the new menu is up.
        ofControl.drawn = ofPatch.drawn = 0;
        const TPoint screen = control->ClientToScreen(c.client);
        {
            MenuTyping typing({VK_DOWN, VK_RETURN}, c.expected->drawn);
            SendMessageW(control->Handle, WM_CONTEXTMENU, WPARAM(HWND(control->Handle)),
                         MAKELPARAM(screen.x, screen.y));
        }
        EXPECT_EQ(c.expected->chosen, "First");
        EXPECT_EQ(c.expected->menu->PopupComponent, c.component);
    }
}

// What the system menu shows as the first item's text, read from another thread while the menu is up;
// the menu is closed with Esc.
std::wstring ShownFirstCaption(TPopupMenu& menu)
{
    std::wstring text;
    std::thread reader([&text] {
        const DWORD start = GetTickCount();
        HWND shown = nullptr;
        while (!(shown = FindWindowW(L"#32768", nullptr)) && GetTickCount() - start < 10000)
            Sleep(10);
        if (!shown)
            return;
        if (auto* system = reinterpret_cast<HMENU>(SendMessageW(shown, MN_GETHMENU, 0, 0))) {
            wchar_t buffer[64] = {};
            GetMenuStringW(system, 0, buffer, 64, MF_BYPOSITION);
            text = buffer;
        }
        TypeKey(VK_ESCAPE);
    });
    menu.Popup(150, 150);
    // The join comes before text is read, since the reader writes it without a lock.
    reader.join();
    return text;
}

TEST(MenuCaptions, ManualHotkeysShowTheCaptionAsItStands)
{
    TForm form(nullptr);
    form.SetBounds(100, 100, 200, 100);
    form.Show();
    SetForegroundWindow(form.Handle);
    for (TMenuAutoFlag flag : {maAutomatic, maManual}) {
        TPopupMenu menu(&form);
        menu.AutoHotkeys = flag;
        auto* item = new TMenuItem(&form);
        item->Caption = "R&D & co";
        menu.Items->Add(item);
        // The system shows "&&" as one "&"; a single "&" marks the hot key.
        EXPECT_EQ(ShownFirstCaption(menu), flag == maManual ? L"R&&D && co" : L"R&D & co");
    }
}

TEST(MenuCaptions, OnPopupChangesTheItemsBeforeTheyShow)
{
    TForm form(nullptr);
    form.SetBounds(100, 100, 200, 100);
    form.Show();
    SetForegroundWindow(form.Handle);
    TPopupMenu menu(&form);
    int shown = 0;
    // Runs on each Popup and inserts at place 0, so the second showing has "Built 2" above "Built
    // 1". Reading the first item proves that the change came before the menu was shown.
    menu.OnPopup = [&](TObject* sender) {
        EXPECT_EQ(sender, &menu);
        auto* item = new TMenuItem(&form);
        item->Caption = AnsiString(("Built " + std::to_string(++shown)).c_str());
        menu.Items->Insert(0, item);
    };
    EXPECT_EQ(ShownFirstCaption(menu), L"Built 1");
    EXPECT_EQ(ShownFirstCaption(menu), L"Built 2");
}
