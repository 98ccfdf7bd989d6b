// Where the panel and its strip stand whenever their size or the dialog's place changes (opened while
// docked at the dialog's left, opened beside a dialog too wide for it, widened with its sizer at the
// monitor's edge, the strip shown near the monitor's bottom), checked against where the screen shows
// the dialog (the X window and its manager's frame when a window manager runs), and the panel's
// editors as a user ends them: the category's name, the place editor of the header's "..." and of an
// item's "Edit name", and the empty group row of a new category; bookmarks brought in by Import.
#include "DialogDriver_win.h"
#include "E2eRun_win.h"
#include "PanelLibrary_win.h"
#include "XWindowPlace_win.h"

#include "hooklib/Bookmarks.h"
#include "hooklib/Dkcore.h"
#include "hooklib/Foldvalues.h"
#include "hooklib/panel/Companions.h"
#include "hooklib/panel/Panelform.h"

#include "support/Screenshot_win.h"
#include "support/WindowInput_win.h"

#include <gtest/gtest.h>

#include <commctrl.h>
#include <dlgs.h>
#include <shlobj.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace e2e;

// How long the panel may take to come where it belongs, or a form or editor to show.
constexpr unsigned placeBound = 8000;
constexpr int seenClosed = 30;
constexpr int seenOpen = 210;

bool UnderWindowManager()
{
    return std::getenv("QLVN_E2E_WINDOW_MANAGER") != nullptr;
}

// A name for the run's pictures: the same step under a window manager gets its own.
std::string PictureName(const std::string& name)
{
    return "panel-place-" + name + (UnderWindowManager() ? "-wm" : "");
}

void Picture(const std::string& name)
{
    const std::wstring folder = Context().screenshotFolder;
    if (!folder.empty()) {
        EXPECT_TRUE(SaveScreenshotIn(folder, PictureName(name)));
    }
}

std::string Text(const RECT& r)
{
    return "[" + std::to_string(r.left) + "," + std::to_string(r.top) + " .. " + std::to_string(r.right) +
           "," + std::to_string(r.bottom) + "]";
}

RECT RectOf(HWND window)
{
    RECT r{};
    GetWindowRect(window, &r);
    return r;
}

bool Overlap(const RECT& a, const RECT& b)
{
    RECT both{};
    return IntersectRect(&both, &a, &b) != FALSE;
}

bool Inside(const RECT& inner, const RECT& outer)
{
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

// The panel's forms of the dialog, found on its thread by their classes.
struct Forms {
    HWND panel = nullptr;
    HWND strip = nullptr;
};

struct ThreadSearch {
    const wchar_t* className;
    HWND found;
};

BOOL CALLBACK FindShownOfClass(HWND window, LPARAM data)
{
    auto& search = *reinterpret_cast<ThreadSearch*>(data);
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    if (IsWindowVisible(window) && lstrcmpW(name, search.className) == 0) {
        search.found = window;
        return FALSE;
    }
    return TRUE;
}

HWND ShownForm(HWND dialog, const wchar_t* className)
{
    ThreadSearch search{className, nullptr};
    EnumThreadWindows(GetWindowThreadProcessId(dialog, nullptr), FindShownOfClass, LPARAM(&search));
    return search.found;
}

// Where the screen shows a window: under a window manager the X window Wine made for it (and the
// manager's frame around it), else Wine's rectangles, which the X windows then follow. Without a
// manager (or when the X window cannot be read) the frame is Wine's window rectangle and the X window
// its client area.
XPlace ShownPlace(HWND window, std::string& note)
{
    XPlace place;
    std::string why;
    if (UnderWindowManager() && ReadXPlace(window, place, why))
        return place;
    if (UnderWindowManager())
        note += " (no X place: " + why + ")";
    RECT client{};
    GetClientRect(window, &client);
    MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&client), 2);
    place.framed = RectOf(window);
    place.window = client;
    return place;
}

// The part of a form the user sees: its window region's box (the whole window without one), where
// the screen shows the window.
RECT ShownPart(HWND form, std::string& note)
{
    const RECT wine = RectOf(form);
    RECT client{};
    GetClientRect(form, &client);
    MapWindowPoints(form, nullptr, reinterpret_cast<POINT*>(&client), 2);
    const XPlace place = ShownPlace(form, note);
    // The X window is the form's client area, moved as the screen shows it.
    const LONG dx = place.window.left - client.left, dy = place.window.top - client.top;
    RECT part{wine.left + dx, wine.top + dy, wine.right + dx, wine.bottom + dy};
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    RECT box{};
    if (GetWindowRgn(form, region) != ERROR && GetRgnBox(region, &box) != NULLREGION)
        part = RECT{part.left + box.left, part.top + box.top, part.left + box.right, part.top + box.bottom};
    DeleteObject(region);
    return part;
}

RECT WorkAreaAt(const RECT& r)
{
    MONITORINFO info{};
    info.cbSize = sizeof info;
    GetMonitorInfoW(MonitorFromRect(&r, MONITOR_DEFAULTTONEAREST), &info);
    return info.rcWork;
}

// What of the dialog the user must be able to reach, where the screen shows it: its visible enabled
// controls and the band of its frame above the client area that holds the caption and the frame's
// buttons.
struct Reachable {
    std::vector<std::pair<std::string, RECT>> parts;
};

struct ControlSearch {
    LONG dx, dy;
    Reachable* reachable;
};

BOOL CALLBACK NoteReachable(HWND control, LPARAM data)
{
    auto& search = *reinterpret_cast<ControlSearch*>(data);
    RECT r = RectOf(control);
    if (IsWindowVisible(control) && IsWindowEnabled(control) && r.right > r.left && r.bottom > r.top) {
        OffsetRect(&r, search.dx, search.dy);
        search.reachable->parts.emplace_back(DescribeWindow(control), r);
    }
    return TRUE;
}

Reachable ReachableOf(HWND dialog, std::string& note)
{
    const XPlace place = ShownPlace(dialog, note);
    RECT client{};
    GetClientRect(dialog, &client);
    MapWindowPoints(dialog, nullptr, reinterpret_cast<POINT*>(&client), 2);
    Reachable reachable;
    reachable.parts.emplace_back("the caption and frame buttons", RECT{place.framed.left, place.framed.top,
                                                                       place.framed.right, place.window.top});
    ControlSearch search{place.window.left - client.left, place.window.top - client.top, &reachable};
    EnumChildWindows(dialog, NoteReachable, LPARAM(&search));
    return reachable;
}

// What is wrong with where the panel and the strip stand: over a control of the dialog or its
// caption with the frame's buttons, as the screen shows them, or off the dialog's monitor. Empty when
// nothing is.
std::string PlaceFaults(HWND dialog, const Forms& forms)
{
    std::string note;
    const Reachable reachable = ReachableOf(dialog, note);
    const RECT work = WorkAreaAt(RectOf(dialog));
    std::string faults;
    for (auto [name, form] : {std::pair{"panel", forms.panel}, std::pair{"strip", forms.strip}}) {
        if (!form || !IsWindowVisible(form))
            continue;
        const RECT part = ShownPart(form, note);
        for (const auto& [what, where] : reachable.parts)
            if (Overlap(part, where))
                faults += std::string(" the ") + name + " " + Text(part) + " lies over " + what + " at " +
                          Text(where) + ";";
        if (!Inside(RectOf(form), work))
            faults += std::string(" the ") + name + " " + Text(RectOf(form)) +
                      " leaves the monitor's work area " + Text(work) + ";";
    }
    if (faults.empty())
        return faults;
    const XPlace shown = ShownPlace(dialog, note);
    return faults + " the dialog shown at " + Text(shown.framed) + ", Wine's rectangle " +
           Text(RectOf(dialog)) + note;
}

// The panel's width as seen at the dialog: its window region's width.
int SeenWidth(HWND panel)
{
    std::string unused;
    const RECT part = ShownPart(panel, unused);
    const RECT whole = RectOf(panel);
    // Closed, the region also holds the group bar, which may stick out: the side strip is the
    // panel's own part, the region's first column of full height.
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    int seen = part.right - part.left;
    if (GetWindowRgn(panel, region) != ERROR) {
        seen = 0;
        const int bottom = whole.bottom - whole.top - 1;
        while (seen < whole.right - whole.left && PtInRegion(region, seen, 0) &&
               PtInRegion(region, seen, bottom))
            ++seen;
    }
    DeleteObject(region);
    return seen;
}

// The middle of a control of a panel form, on the screen; read on the dialog's thread.
POINT MiddleOnScreen(const DialogThreadCall& call, TControl* control)
{
    POINT point{-1, -1};
    call.Run([&] {
        if (!control)
            return;
        const TPoint p = control->ClientToScreen(TPoint(control->Width / 2, control->Height / 2));
        point = POINT{p.x, p.y};
    });
    return point;
}

// The top-level windows of this process that lie under the point, from the top of the z-order down,
// with their class, whether they are topmost and shown: for a failure to say what stood over what.
std::string WindowsAtPoint(POINT at)
{
    std::string text;
    for (HWND w = GetTopWindow(nullptr); w; w = GetWindow(w, GW_HWNDNEXT)) {
        DWORD process = 0;
        GetWindowThreadProcessId(w, &process);
        RECT r{};
        if (process != GetCurrentProcessId() || !IsWindowVisible(w) || !GetWindowRect(w, &r) ||
            !PtInRect(&r, at))
            continue;
        text +=
            " " + ClassOf(w) + ((GetWindowLongW(w, GWL_EXSTYLE) & WS_EX_TOPMOST) ? " (topmost)" : "") + ";";
    }
    return text.empty() ? std::string(" none") : text;
}

// A click where the window (or one of its children) is the one under the point, once it has taken
// the pointer there, as a user clicks what they see; false when another window stays there or the
// click was taken elsewhere on every try. `effect`, when given, is what the click does: a click taken
// beside the point is given again only while it does not show.
bool ClickOn(HWND window, POINT at, bool right = false, const std::function<bool()>& effect = {})
{
    const bool reached = WaitFor(
        [&] {
            const HWND under = WindowFromPoint(at);
            return under && (under == window || IsChild(window, under));
        },
        placeBound);
    if (reached && ClickOnto(window, at, right, effect))
        return true;
    // What stood in the way: another window under the point, a pointer that did not come to rest,
    // or a click taken elsewhere.
    POINT cursor{};
    GetCursorPos(&cursor);
    ADD_FAILURE() << "no click at (" << at.x << "," << at.y << ") onto " << ClassOf(window) << ": "
                  << (reached ? "the click did not land" : "another window lay there for the whole wait")
                  << "; under the point " << ClassOf(WindowFromPoint(at))
                  << ", this process's windows there from the top:" << WindowsAtPoint(at)
                  << " the cursor at (" << cursor.x << "," << cursor.y << ")"
                  << "; what the window's thread took:" << InputRecord::Text();
    return false;
}

std::wstring WindowText(HWND window)
{
    wchar_t text[MAX_PATH] = {};
    SendMessageW(window, WM_GETTEXT, MAX_PATH, LPARAM(text));
    return text;
}

// The dialog's file-name box (the edit inside Wine's ComboBoxEx32).
HWND NameBox(HWND dialog)
{
    HWND box = GetDlgItem(dialog, cmb13);
    if (box)
        if (HWND edit = reinterpret_cast<HWND>(SendMessageW(box, CBEM_GETEDITCONTROL, 0, 0)))
            return edit;
    return box ? FindWindowExW(box, nullptr, L"Edit", nullptr) : GetDlgItem(dialog, edt1);
}

// The files of the run's launcher's bookmarks folder that match the pattern (its category files,
// *.qlb, by default), by name.
std::wstring BookmarksFolder()
{
    return ProductDataFolder() + L"\\cfg\\bookmarks";
}

std::vector<std::wstring> CategoryFiles(const wchar_t* pattern = L"*.qlb")
{
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW entry{};
    HANDLE listing = FindFirstFileW((BookmarksFolder() + L"\\" + pattern).c_str(), &entry);
    for (BOOL more = listing != INVALID_HANDLE_VALUE; more; more = FindNextFileW(listing, &entry))
        names.push_back(entry.cFileName);
    if (listing != INVALID_HANDLE_VALUE)
        FindClose(listing);
    std::sort(names.begin(), names.end());
    return names;
}

// No category yet, nor a copy of one kept beside it.
void RemoveCategoryFiles()
{
    for (const std::wstring& name : CategoryFiles(L"*.qlb*"))
        DeleteFileW((BookmarksFolder() + L"\\" + name).c_str());
}

// Waits until the file holds every one of the words. Read four times a second: a reader that holds
// the file open at every turn would stand in the way of the saves it waits for.
bool FileHolds(const std::wstring& file, std::initializer_list<const char*> words, std::string& text)
{
    return WaitFor(
        [&] {
            return ReadWholeFile(file, text) &&
                   std::all_of(words.begin(), words.end(),
                               [&](const char* word) { return text.find(word) != std::string::npos; });
        },
        placeBound, 250);
}

// A pop-up menu of this process shows; its handle and window (none when no menu showed within the
// bound).
struct ShownMenu {
    HWND window = nullptr;
    HMENU menu = nullptr;
};

ShownMenu ShownMenuNow()
{
    ShownMenu shown;
    for (HWND w = FindWindowExW(nullptr, nullptr, L"#32768", nullptr); w;
         w = FindWindowExW(nullptr, w, L"#32768", nullptr)) {
        DWORD process = 0;
        GetWindowThreadProcessId(w, &process);
        if (process == GetCurrentProcessId() && IsWindowVisible(w)) {
            shown.window = w;
            shown.menu = reinterpret_cast<HMENU>(SendMessageW(w, MN_GETHMENU, 0, 0));
            if (shown.menu)
                return shown;
        }
    }
    return ShownMenu{};
}

ShownMenu WaitShownMenu()
{
    ShownMenu shown;
    WaitFor([&] { return (shown = ShownMenuNow()).menu != nullptr; }, placeBound);
    return shown;
}

// Whether the shown menu has an item whose text starts with the words.
bool MenuOffers(const ShownMenu& shown, const std::wstring& words)
{
    for (int i = 0; shown.menu && i < GetMenuItemCount(shown.menu); ++i) {
        wchar_t text[MAX_PATH] = {};
        GetMenuStringW(shown.menu, UINT(i), text, MAX_PATH, MF_BYPOSITION);
        if (std::wstring(text).rfind(words, 0) == 0)
            return true;
    }
    return false;
}

// Whether the menu still shows (its loop has not ended).
bool MenuShows(const ShownMenu& shown)
{
    return shown.window && IsWindow(shown.window) && IsWindowVisible(shown.window);
}

// Clicks the item of the shown menu whose text starts with the words, done once the menu has gone
// (its loop ended with the choice); false, with a failure that says what was on screen and what the
// menu's thread took, when no menu shows, it has no such item, or the click did not end it.
bool ClickMenuItem(const ShownMenu& shown, const std::wstring& words)
{
    if (!shown.menu) {
        ADD_FAILURE() << "no menu showed to choose \"" << Narrow(words)
                      << "\" from; what the panel's thread took:" << InputRecord::Text();
        return false;
    }
    std::string items;
    for (int i = 0; i < GetMenuItemCount(shown.menu); ++i) {
        wchar_t text[MAX_PATH] = {};
        GetMenuStringW(shown.menu, UINT(i), text, MAX_PATH, MF_BYPOSITION);
        items += " \"" + Narrow(text) + "\"";
        if (std::wstring(text).rfind(words, 0) != 0)
            continue;
        RECT item{};
        if (!GetMenuItemRect(shown.window, shown.menu, UINT(i), &item)) {
            ADD_FAILURE() << "the menu's item \"" << Narrow(text) << "\" has no place";
            return false;
        }
        const POINT at{(item.left + item.right) / 2, (item.top + item.bottom) / 2};
        InputRecord::KeepForNextStep();
        if (!ClickOn(shown.window, at, false, [&] { return !MenuShows(shown); }))
            return false;
        if (WaitFor([&] { return !MenuShows(shown); }, placeBound))
            return true;
        ADD_FAILURE() << "the menu still shows after the click on \"" << Narrow(text)
                      << "\"; this process's windows at the item from the top:" << WindowsAtPoint(at)
                      << " what the menu's thread took:" << InputRecord::Text();
        return false;
    }
    ADD_FAILURE() << "the menu has no item \"" << Narrow(words) << "\"; its items:" << items
                  << "; what the panel's thread took since the last click:" << InputRecord::Text();
    return false;
}

// A category file of one group of places, as the panel writes it; each place leads to a folder of its
// own name under the dialog's folder.
void WriteCategory(const char* name, const char* group, std::initializer_list<const char*> places)
{
    vDKCore core;
    auto* g = new vFoldPlace(&core.rootPlace);
    g->caption = group;
    for (const char* caption : places) {
        auto* place = new vFoldPlace(g);
        place->caption = caption;
        place->path = WideString((DialogFolder() + L"\\" + Wide(caption)).c_str());
        g->subPlaces.Add(place);
    }
    core.rootPlace.subPlaces.Add(g);
    EXPECT_TRUE(SaveCategory(core, AnsiString(Narrow(BookmarksFolder())), name)) << "cannot write " << name;
}

// The captions and list types of the places of the category's first group, as its file holds them.
std::vector<std::pair<std::string, int32_t>> SavedPlaces(const char* name)
{
    vDKCore core;
    LoadCategory(core, AnsiString(Narrow(BookmarksFolder())), name);
    std::vector<std::pair<std::string, int32_t>> places;
    vFoldPlace* group = core.rootPlace.subPlaces.Count > 0 ? core.rootPlace.subPlaces.GetAt(0) : nullptr;
    for (auto* n = group ? group->subPlaces.Head : nullptr; n; n = n->Next)
        if (n->Item)
            places.emplace_back(n->Item->caption.str(), n->Item->listType);
    return places;
}

std::string Captions(const std::vector<std::pair<std::string, int32_t>>& places)
{
    std::string text;
    for (const auto& place : places)
        text += (text.empty() ? "" : ",") + place.first;
    return text;
}

// The last part of the dialog's folder: the caption "Add current folder to" gives its bookmark.
std::string DialogFolderLeaf()
{
    std::wstring folder = DialogFolder();
    while (folder.size() > 3 && folder.back() == L'\\')
        folder.pop_back();
    return Narrow(folder.substr(folder.find_last_of(L'\\') + 1));
}

// The middle of a row of a grid of the panel's forms, on the screen; read on the dialog's thread.
POINT RowOnScreen(const DialogThreadCall& call, TVStringGrid* grid, int row)
{
    POINT point{-1, -1};
    call.Run([&] {
        const int height = grid->DefaultRowHeight;
        const TPoint p =
            grid->ClientToScreen(TPoint(grid->Width / 2, (row - grid->TopRow) * height + height / 2));
        point = POINT{p.x, p.y};
    });
    return point;
}

// Whether a file or folder whose name starts with the word lies anywhere under the folder.
bool HoldsEntryStartingWith(const std::wstring& folder, const std::wstring& word)
{
    WIN32_FIND_DATAW entry{};
    HANDLE listing = FindFirstFileW((folder + L"\\*").c_str(), &entry);
    if (listing == INVALID_HANDLE_VALUE)
        return false;
    bool found = false;
    do {
        const std::wstring name = entry.cFileName;
        if (name == L"." || name == L"..")
            continue;
        found = name.rfind(word, 0) == 0 || ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
                                             HoldsEntryStartingWith(folder + L"\\" + name, word));
    } while (!found && FindNextFileW(listing, &entry));
    FindClose(listing);
    return found;
}

std::wstring ShellFolder(int which)
{
    wchar_t path[MAX_PATH] = {};
    return SUCCEEDED(SHGetFolderPathW(nullptr, which, nullptr, SHGFP_TYPE_CURRENT, path)) ? path : L"";
}

class PanelPlaceFlow : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(Context().block, nullptr) << "the test has no view of the launcher's block";
        ASSERT_TRUE(call.Made());
    }

    // Shows an Open dialog; once its panel shows, drive runs with the dialog's record bound.
    void WithPanel(const std::string& what, const std::function<void(HWND, vFoldDialog&, Forms&)>& drive)
    {
        const SharedBlock& block = *Context().block;
        bool drove = false;
        const DialogRun run = RunDialog(
            what, [] { ShowOpenDialogW(DialogFolder()); },
            [&](HWND dialog) {
                if (!WaitAttached(block, dialog, what))
                    return;
                Forms forms;
                if (!WaitFor([&] { return (forms.panel = ShownForm(dialog, L"TfrmA")) != nullptr; },
                             placeBound)) {
                    ADD_FAILURE() << what << ": no panel showed";
                    return;
                }
                if (UnderWindowManager() && !WaitShownByManager(dialog, forms.panel)) {
                    ADD_FAILURE() << what << ": the window manager did not show the dialog and its panel";
                    return;
                }
                std::string missing;
                ASSERT_TRUE(library.Bind(missing)) << missing;
                vFoldDialog* record = nullptr;
                call.Run([&] { record = library.recordForWindow(uintptr_t(dialog), library.processView()); });
                ASSERT_NE(record, nullptr) << what << ": the library has no record for the dialog";
                drove = true;
                drive(dialog, *record, forms);
                // A step that failed may have left a popup menu open, whose loop would keep the
                // dialog from closing.
                call.Run([] { EndMenu(); });
            });
        EXPECT_TRUE(drove) << what << ": the dialog or its panel never showed";
        if (run.dialog)
            WaitDetached(block, run.dialog, what);
    }

    // Under a window manager the dialog and its panel are shown once the manager has mapped them,
    // and given the dialog the focus: until then a click may land on a window the manager still
    // places, and the focus it then gives ends a popup menu the click opened. The X server shows
    // both; then the dialog's thread has taken the X events that came with that (it reads them
    // before the calls made to it), and the foreground is a window of this process.
    static bool ShownByX(HWND window)
    {
        XPlace place;
        std::string why;
        return ReadXPlace(window, place, why) && place.viewable;
    }

    bool WaitShownByManager(HWND dialog, HWND panel)
    {
        if (!WaitFor([&] { return ShownByX(dialog) && ShownByX(panel); }, placeBound))
            return false;
        call.Run([] {});
        call.Run([] {});
        return WaitFor(KeysComeToThisProcess, placeBound);
    }

    // A click on one of the side bar's toggles, where the panel's code has it.
    bool ClickToggle(vFoldDialog& record, HWND panel, bool strip)
    {
        TControl* toggle = strip ? static_cast<TControl*>(record.panel->sbOpIClose)
                                 : static_cast<TControl*>(record.panel->sbOpClose);
        const auto down = [&] {
            bool state = false;
            call.Run([&] { state = static_cast<TSpeedButton*>(toggle)->Down; });
            return state;
        };
        const bool before = down();
        return ClickOn(panel, MiddleOnScreen(call, toggle), false, [&] { return down() != before; });
    }

    // A click on the header's "...", done once the place editor shows.
    bool ClickPlaceEditorButton(vFoldDialog& record, HWND panel)
    {
        return ClickOn(panel, MiddleOnScreen(call, record.panel->sbShowPlaceEditor), false,
                       [&] { return Shows(record.panel->edPlaceName); });
    }

    // Whether the control has a window and it shows. Its window is never asked for before it shows:
    // made early, it would change the order in which the panel's windows are made.
    bool Shows(TWinControl* control)
    {
        bool shows = false;
        call.Run([&] { shows = control->HandleAllocated() && IsWindowVisible(control->Handle); });
        return shows;
    }

    bool PanelOpen(vFoldDialog& record)
    {
        bool open = false;
        call.Run([&] { open = record.panel->sbOpClose->Down; });
        return open;
    }

    // The category strip clicked, and the item that starts with the words clicked in the menu it
    // shows; false when either cannot be.
    bool ChooseFromCategoryMenu(vFoldDialog& record, HWND panel, const std::wstring& words)
    {
        // Its effect: a menu that offers the item (a click taken elsewhere can open another one).
        if (!ClickOn(panel, MiddleOnScreen(call, record.panel->lbCAT), false,
                     [&] { return MenuOffers(ShownMenuNow(), words); }))
            return false;
        return ClickMenuItem(WaitShownMenu(), words);
    }

    // A key typed for the editor, once the keys come to this process (a window manager settling the
    // focus can leave the foreground elsewhere for a moment); what the editor's thread took is
    // recorded for the step's failure.
    void TypeKeyFor(HWND editor, WORD key, const char* name)
    {
        InputRecord::Start(editor, std::string(name) + " typed for " + DescribeWindow(editor));
        if (!WaitFor(KeysComeToThisProcess, placeBound))
            InputRecord::Note("typed while the foreground was " + DescribeWindow(GetForegroundWindow()));
        TypeKey(key);
    }

    // Once the editor shows, the word typed key by key; the editor, null (with a failure) when it
    // does not show. Typing replaces what it held: it must hold the word alone.
    HWND TypeInto(TWinControl* edit, const char* word)
    {
        HWND editor = nullptr;
        call.Run([&] { editor = edit->Handle; });
        if (!WaitFor([&] { return IsWindowVisible(editor) && KeysComeToThisProcess(); }, placeBound)) {
            ADD_FAILURE() << "the editor for '" << word << "' did not show"
                          << (IsWindowVisible(editor) ? " with the keys" : "") << "; the foreground "
                          << DescribeWindow(GetForegroundWindow())
                          << "; what the panel's thread took since the last click:" << InputRecord::Text();
            return nullptr;
        }
        const std::string held = Narrow(TypeWordInto(editor, word, placeBound));
        EXPECT_EQ(held, word) << "the editor holds '" << held << "' after typing '" << word << "'";
        return editor;
    }

    // The panel opened or closed by a click on its toggle (none when it already is); false when it
    // did not come to it.
    bool SetOpen(vFoldDialog& record, HWND panel, bool open)
    {
        if (PanelOpen(record) != open && !ClickToggle(record, panel, false))
            return false;
        return WaitFor([&] { return PanelOpen(record) == open; }, placeBound);
    }

    // The category chosen from the category strip's menu, once the strip names it.
    bool ChooseCategory(vFoldDialog& record, HWND panel, const char* name)
    {
        if (!ChooseFromCategoryMenu(record, panel, Wide(name)))
            return false;
        return WaitFor(
            [&] {
                std::string shown;
                call.Run([&] { shown = AnsiString(record.panel->categoryCaption).str(); });
                return shown == name;
            },
            placeBound);
    }

    // "Edit name" from the item menu of the group bar's first row (a right click on it): the group's
    // editor once it shows with the caret in it and the item menu gone (a window manager keeps the
    // focus in the dialog it manages: there the keys are asked of the editor alone); null (with a
    // failure) otherwise.
    HWND EditFirstGroupName(HWND dialog, vFoldDialog& record)
    {
        HWND bar = nullptr;
        call.Run([&] { bar = record.panel->sg1->Handle; });
        const RECT r = RectOf(bar);
        HWND itemMenu = nullptr;
        if (!ClickOn(bar, POINT{r.left + 10, r.top + 9}, true,
                     [&] { return ShownForm(dialog, L"TfrmMenu") != nullptr; }) ||
            !WaitFor([&] { return (itemMenu = ShownForm(dialog, L"TfrmMenu")) != nullptr; }, placeBound) ||
            (UnderWindowManager() && !WaitFor([&] { return ShownByX(itemMenu); }, placeBound))) {
            ADD_FAILURE() << "a right click on the group bar showed no item menu; what the bar's thread took:"
                          << InputRecord::Text();
            return nullptr;
        }
        HWND editor = nullptr;
        const bool editing = ClickOn(itemMenu, MiddleOnScreen(call, record.panel->itemMenu->lbEdName)) &&
                             WaitFor(
                                 [&] {
                                     editor = GetWindow(bar, GW_CHILD);
                                     GUITHREADINFO info{};
                                     info.cbSize = sizeof info;
                                     GetGUIThreadInfo(GetWindowThreadProcessId(dialog, nullptr), &info);
                                     return editor && IsWindowVisible(editor) && !IsWindowVisible(itemMenu) &&
                                            KeysComeToThisProcess() &&
                                            (UnderWindowManager() || info.hwndFocus == editor);
                                 },
                                 placeBound);
        EXPECT_TRUE(editing) << "the group's editor did not show with the keyboard; what the panel's thread "
                             << "took:" << InputRecord::Text();
        return editing ? editor : nullptr;
    }

    // The dialog's name box emptied and the side bar's find button clicked: the panel opens on its find
    // page, the find mask taking the keys. The mask once it shows; null (with a failure) otherwise.
    HWND FindByItsButton(HWND nameBox, vFoldDialog& record, HWND panel)
    {
        SendMessageW(nameBox, WM_SETTEXT, 0, LPARAM(L""));
        HWND mask = nullptr;
        const bool shown = ClickOn(panel, MiddleOnScreen(call, record.panel->sbFastFind), false,
                                   [&] { return Shows(record.panel->edFindMask); }) &&
                           WaitFor(
                               [&] {
                                   if (!Shows(record.panel->edFindMask))
                                       return false;
                                   call.Run([&] { mask = record.panel->edFindMask->Handle; });
                                   return KeysComeToThisProcess();
                               },
                               placeBound);
        EXPECT_TRUE(shown) << "the side bar's find button showed no find mask with the keys; the foreground "
                           << DescribeWindow(GetForegroundWindow())
                           << "; what the panel's thread took since the click:" << InputRecord::Text();
        return shown ? mask : nullptr;
    }

    // The place editor opened as a user opens it for a place of the first group: the panel closed, a
    // click on the group shows its drop-down, a right click on the place's row its item menu, and a
    // click on "Edit name" the editor. The editor once it shows with the keys; null (with a failure)
    // otherwise.
    HWND EditItemOfFirstGroup(HWND dialog, vFoldDialog& record, HWND panel, int row)
    {
        if (!SetOpen(record, panel, false)) {
            ADD_FAILURE() << "the panel did not close";
            return nullptr;
        }
        HWND bar = nullptr;
        call.Run([&] { bar = record.panel->sg1->Handle; });
        const RECT r = RectOf(bar);
        HWND dropDown = nullptr;
        if (!ClickOn(bar, POINT{r.left + 10, r.top + 9}, false,
                     [&] { return ShownForm(dialog, L"TfrmPlaces") != nullptr; }) ||
            !WaitFor([&] { return (dropDown = ShownForm(dialog, L"TfrmPlaces")) != nullptr; }, placeBound)) {
            ADD_FAILURE() << "a click on the group showed no drop-down; what the bar's thread took:"
                          << InputRecord::Text();
            return nullptr;
        }
        if (UnderWindowManager() && !WaitFor([&] { return ShownByX(dropDown); }, placeBound)) {
            ADD_FAILURE() << "the X server never showed the drop-down";
            return nullptr;
        }
        TVStringGrid* list = nullptr;
        call.Run([&] { list = record.places->sg; });
        HWND itemMenu = nullptr;
        if (!ClickOn(dropDown, RowOnScreen(call, list, row), true,
                     [&] { return ShownForm(dialog, L"TfrmMenu") != nullptr; }) ||
            !WaitFor([&] { return (itemMenu = ShownForm(dialog, L"TfrmMenu")) != nullptr; }, placeBound)) {
            ADD_FAILURE() << "a right click on the drop-down's row " << row
                          << " showed no item menu; what its thread took:" << InputRecord::Text();
            return nullptr;
        }
        // Under a window manager the menu is clicked once the X server shows it: a pointer over a
        // window X does not show yet is reported over the window below.
        if (UnderWindowManager() && !WaitFor([&] { return ShownByX(itemMenu); }, placeBound)) {
            ADD_FAILURE() << "the X server never showed the item menu";
            return nullptr;
        }
        TControl* editName = nullptr;
        call.Run([&] { editName = record.places->itemMenu ? record.places->itemMenu->lbEdName : nullptr; });
        if (!editName || !ClickOn(itemMenu, MiddleOnScreen(call, editName))) {
            ADD_FAILURE() << "the item menu's \"Edit name\" cannot be reached";
            return nullptr;
        }
        HWND editor = nullptr;
        call.Run([&] { editor = record.panel->edPlaceName->Handle; });
        if (!WaitFor([&] { return IsWindowVisible(editor) && KeysComeToThisProcess(); }, placeBound)) {
            ADD_FAILURE() << "the place editor did not show";
            return nullptr;
        }
        return editor;
    }

    PanelLibrary library;
    DialogThreadCall call;
};

// The panel and the strip stand beside and under the dialog, on its monitor, after each change of
// their size or of the dialog's place, however the window manager answered the dialog's move.
TEST_F(PanelPlaceFlow, ThePanelAndTheStripStayOffTheDialogWheneverTheirSizeChanges)
{
    WithPanel("Open dialog whose panel changes its size", [&](HWND dialog, vFoldDialog& record,
                                                              Forms& forms) {
        const RECT work = WorkAreaAt(RectOf(dialog));
        const RECT start = RectOf(dialog);
        const int width = start.right - start.left;
        const int height = start.bottom - start.top;
        const int workWidth = work.right - work.left;
        ASSERT_TRUE(ClickToggle(record, forms.panel, true)) << "the strip's toggle cannot be reached";
        ASSERT_TRUE(WaitFor([&] { return (forms.strip = ShownForm(dialog, L"TfrmInfoPanel")) != nullptr; },
                            placeBound))
            << "the strip did not show";

        // Waits until the panel is seen at a width that passes `fits` and stands clear; says what is
        // wrong otherwise.
        const auto expectClearAt = [&](const std::string& step, const std::function<bool(int)>& fits,
                                       const std::string& expected) {
            std::string faults;
            const bool clear = WaitFor(
                [&] {
                    faults = PlaceFaults(dialog, forms);
                    return faults.empty() && fits(SeenWidth(forms.panel));
                },
                placeBound);
            EXPECT_TRUE(clear) << step << ": the panel seen " << SeenWidth(forms.panel)
                               << " px wide (expected " << expected << ") at " << Text(RectOf(forms.panel))
                               << ";" << faults;
            Picture(step);
        };
        const auto expectClear = [&](const std::string& step, int seen) {
            expectClearAt(
                step, [seen](int w) { return w == seen; }, std::to_string(seen));
        };
        // The dialog moved by its program (a user's drag ends the same way).
        const auto moveDialog = [&](int left, int top, int w) {
            SetWindowPos(dialog, nullptr, left, top, w, height, SWP_NOZORDER | SWP_NOACTIVATE);
        };
        ASSERT_TRUE(SetOpen(record, forms.panel, false)) << "the panel did not close";

        // Closed at the dialog's left (the dialog at the monitor's right edge), then opened.
        moveDialog(work.right - width, work.top + 40, width);
        expectClear("closed-at-left", seenClosed);
        ASSERT_TRUE(SetOpen(record, forms.panel, true)) << "the panel did not open";
        expectClear("opened-at-left", seenOpen);

        // Moved by another hand (as a window manager's late answer to an earlier place can move them):
        // the panel over the dialog, the strip off the monitor; both come back to their places.
        const RECT panelAt = RectOf(forms.panel);
        const RECT stripAt = RectOf(forms.strip);
        constexpr UINT moveOnly = SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE;
        SetWindowPos(forms.panel, nullptr, panelAt.left + 60, panelAt.top, 0, 0, moveOnly);
        SetWindowPos(forms.strip, nullptr, stripAt.left + 176, stripAt.top, 0, 0, moveOnly);
        const auto standsAt = [](HWND window, const RECT& at) {
            const RECT now = RectOf(window);
            return EqualRect(&now, &at) != FALSE;
        };
        EXPECT_TRUE(WaitFor([&] { return standsAt(forms.panel, panelAt) && standsAt(forms.strip, stripAt); },
                            placeBound))
            << "moved away, the panel stands at " << Text(RectOf(forms.panel)) << " (was " << Text(panelAt)
            << ") and the strip at " << Text(RectOf(forms.strip)) << " (was " << Text(stripAt) << ")";
        expectClear("moved-back", seenOpen);

        // The sizer dragged `way` px to the right.
        const auto dragSizer = [&](int way) {
            const POINT grip = MiddleOnScreen(call, record.panel->pnlSizer);
            ASSERT_GE(grip.x, 0) << "the panel has no sizer";
            ASSERT_TRUE(PointerOnto(forms.panel, grip)) << "the pointer did not reach the sizer";
            // Each step handled by the panel's thread before the next (the X pointer left at the grip:
            // the panel holds the mouse), and the release where the last one left the pointer.
            const POINT widened{grip.x + way, grip.y};
            LeftButtonAt(grip, true);
            EXPECT_TRUE(MoveInSteps(forms.panel, grip, widened, 8, false))
                << "the panel's thread did not follow the pointer";
            // Which window of the panel's thread held the mouse at the last step (the sizer's).
            GUITHREADINFO held{};
            held.cbSize = sizeof held;
            GetGUIThreadInfo(GetWindowThreadProcessId(forms.panel, nullptr), &held);
            wchar_t holder[64] = L"none";
            if (held.hwndCapture)
                GetClassNameW(held.hwndCapture, holder, 64);
            LeftButtonAt(widened, false);
            SCOPED_TRACE("the mouse held at the last step by: " + Narrow(holder));
        };
        // Widened by its sizer towards the dialog.
        dragSizer(8 * 15);
        expectClear("widened-at-left", seenOpen + 120);
        // Beside a wider dialog at the monitor's right edge, dragged 700 px, far past the room at the
        // dialog's left: the panel takes the room the dialog can give (the dialog no narrower than it
        // lets itself be), and stands over none of it.
        call.Run([&] { record.panel->openWidth = seenOpen; });
        moveDialog(work.right - 760, work.top + 40, 760);
        expectClear("opened-at-left-of-wide", seenOpen);
        dragSizer(700);
        expectClearAt(
            "widened-past-the-room",
            [&](int seen) {
                return seen > seenOpen + 120 &&
                       seen + (RectOf(dialog).right - RectOf(dialog).left) <= workWidth;
            },
            "wider than before, beside the dialog on the monitor");
        call.Run([&] { record.panel->openWidth = seenOpen; });

        // Beside a dialog with room for the closed panel only, then opened.
        ASSERT_TRUE(SetOpen(record, forms.panel, false)) << "the panel did not close";
        moveDialog(work.left, work.top + 40, workWidth - seenClosed - 10);
        expectClear("closed-beside-wide", seenClosed);
        ASSERT_TRUE(SetOpen(record, forms.panel, true)) << "the panel did not open beside the wide dialog";
        expectClear("opened-beside-wide", seenOpen);

        // A dialog as wide as the monitor.
        moveDialog(work.left, work.top + 40, workWidth);
        expectClear("opened-monitor-wide", seenOpen);

        // Near the monitor's bottom: the strip under the dialog stays on it.
        ASSERT_TRUE(SetOpen(record, forms.panel, false)) << "the panel did not close";
        moveDialog(work.left + 100, work.bottom - height - 10, width);
        expectClear("strip-near-bottom", seenClosed);

        // As a first run has them: the strip off again, the panel closed.
        ASSERT_TRUE(ClickToggle(record, forms.panel, true)) << "the strip's toggle cannot be reached again";
        EXPECT_TRUE(WaitFor([&] { return !IsWindowVisible(forms.strip); }, placeBound)) << "the strip stays";
    });
}

// The category menu open over the panel stays over it while the panel is placed again (the dialog
// moved under it) and asked to raise itself: a panel lifted over its own open menu would take the
// clicks the user gives the menu's items.
TEST_F(PanelPlaceFlow, TheCategoryMenuStaysOverThePanelPlacedOrRaisedWhileItShows)
{
    WithPanel("Open dialog whose panel moves under its category menu", [&](HWND dialog, vFoldDialog& record,
                                                                           Forms& forms) {
        // Open, the panel lies under the menu (closed, its region leaves the menu's place bare).
        ASSERT_TRUE(SetOpen(record, forms.panel, true)) << "the panel did not open";
        ASSERT_TRUE(ClickOn(forms.panel, MiddleOnScreen(call, record.panel->lbCAT), false,
                            [] { return ShownMenuNow().menu != nullptr; }));
        const ShownMenu shown = WaitShownMenu();
        ASSERT_NE(shown.menu, nullptr)
            << "the category strip showed no menu; what the panel's thread took:" << InputRecord::Text();
        RECT item{};
        ASSERT_TRUE(GetMenuItemRect(shown.window, shown.menu, 0, &item));
        const POINT at{(item.left + item.right) / 2, (item.top + item.bottom) / 2};
        ASSERT_TRUE(WindowUnder(shown.window, at))
            << "the menu did not show over the panel:" << WindowsAtPoint(at);
        // The dialog moved by its program, the panel following it; then the raise the panel is asked
        // for when a dialog that stays on top is activated.
        const RECT d = RectOf(dialog);
        const RECT p = RectOf(forms.panel);
        call.Run([&] {
            SetWindowPos(dialog, nullptr, d.left - 8, d.top, 0, 0,
                         SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        });
        EXPECT_TRUE(WaitFor([&] { return RectOf(forms.panel).left != p.left; }, placeBound))
            << "the panel did not follow the dialog: " << Text(RectOf(forms.panel)) << " (was " << Text(p)
            << ")";
        EXPECT_TRUE(WindowUnder(shown.window, at))
            << "after the panel was placed, this process's windows at the menu's item from the top:"
            << WindowsAtPoint(at);
        const UINT raise = RegisterWindowMessageW(L"Quillvane.UM_RAISEPANELS");
        call.Run([&] { SendMessageW(forms.panel, raise, 0, 0); });
        EXPECT_TRUE(WindowUnder(shown.window, at))
            << "after the panel was raised, this process's windows at the menu's item from the top:"
            << WindowsAtPoint(at);
        // Lifted by the system, as its activation does (the system can hand the panel the
        // activation late, under load, while the menu shows).
        call.Run([&] {
            SetWindowPos(forms.panel, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE);
        });
        EXPECT_TRUE(WindowUnder(shown.window, at))
            << "after the system lifted the panel, this process's windows at the menu's item from the top:"
            << WindowsAtPoint(at);
        Picture("category-menu-over-moved-panel");
        call.Run([] { EndMenu(); });
        EXPECT_TRUE(WaitFor([&] { return !MenuShows(shown); }, placeBound)) << "the menu did not end";
        EXPECT_TRUE(WaitFor([&] { return WindowUnder(forms.panel, at); }, placeBound))
            << "the menu's item did not lie over the panel, which the steps above then did not try:"
            << WindowsAtPoint(at);
        EXPECT_TRUE(SetOpen(record, forms.panel, false)) << "the panel did not close";
    });
}

// A group's item menu open over the panel stays over it while the panel comes up in the z-order (a
// window manager hands the panel or the dialog the activation late, and the panel is placed and
// raised): a panel over its own item menu would take the click the user gives "Edit name".
TEST_F(PanelPlaceFlow, TheItemMenuStaysOverThePanelLiftedWhileItShows)
{
    RemoveCategoryFiles();
    WriteCategory("e2eplaces", "work", {"docs", "other"});
    WithPanel("Open dialog whose panel is lifted under an item menu", [&](HWND dialog, vFoldDialog& record,
                                                                          Forms& forms) {
        ASSERT_TRUE(ChooseCategory(record, forms.panel, "e2eplaces")) << "the category could not be chosen";
        ASSERT_TRUE(SetOpen(record, forms.panel, true)) << "the panel did not open";
        HWND bar = nullptr;
        call.Run([&] { bar = record.panel->sg1->Handle; });
        const RECT r = RectOf(bar);
        ASSERT_TRUE(ClickOn(bar, POINT{r.left + 10, r.top + 9}, true, [&] {
            return ShownForm(dialog, L"TfrmMenu") != nullptr;
        })) << "the group bar cannot be reached";
        HWND itemMenu = nullptr;
        ASSERT_TRUE(
            WaitFor([&] { return (itemMenu = ShownForm(dialog, L"TfrmMenu")) != nullptr; }, placeBound))
            << "no item menu on the group's row; what the bar's thread took:" << InputRecord::Text();
        const POINT at = MiddleOnScreen(call, record.panel->itemMenu->lbEdName);
        ASSERT_TRUE(WaitFor([&] { return WindowUnder(itemMenu, at); }, placeBound))
            << "the item menu did not show over the panel:" << WindowsAtPoint(at);
        call.Run([&] {
            SetWindowPos(forms.panel, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE);
        });
        EXPECT_TRUE(WindowUnder(itemMenu, at))
            << "after the panel came up, this process's windows at \"Edit name\" from the top:"
            << WindowsAtPoint(at);
        call.Run([&] { record.panel->itemMenu->Visible = false; });
        EXPECT_TRUE(WaitFor([&] { return WindowUnder(forms.panel, at); }, placeBound))
            << "\"Edit name\" did not lie over the panel, which the steps above then did not try:"
            << WindowsAtPoint(at);
        EXPECT_TRUE(SetOpen(record, forms.panel, false)) << "the panel did not close";
    });
}

// The category's name editor: opened from the category menu, it holds the name selected; typed keys
// replace it; Escape cancels (the category keeps its name and its file, the dialog stays open).
TEST_F(PanelPlaceFlow, EscapeCancelsTheCategoryRename)
{
    RemoveCategoryFiles();
    WithPanel("Open dialog whose category is renamed", [&](HWND dialog, vFoldDialog& record, Forms& forms) {
        // A category of a file of its own: the current folder added to the group bar.
        call.Run([&] { record.panel->miAddToToolbar->Click(); });
        std::vector<std::wstring> files;
        ASSERT_TRUE(WaitFor([&] { return (files = CategoryFiles()).size() == 1; }, placeBound))
            << "no category file was written";
        const std::wstring file = files.front();
        ASSERT_TRUE(ChooseFromCategoryMenu(record, forms.panel, L"Edit name"))
            << "\"Edit name\" could not be chosen from the category menu";
        const HWND editor = TypeInto(record.panel->edCName, "cancelled");
        ASSERT_NE(editor, nullptr);
        Picture("category-rename-typed");
        TypeKeyFor(editor, VK_ESCAPE, "Escape");
        EXPECT_TRUE(WaitFor([&] { return !IsWindowVisible(editor); }, placeBound))
            << "the editor stayed after Escape; what the panel's thread took:" << InputRecord::Text();
        // Nor does a later click elsewhere, which takes the focus.
        HWND nameBox = NameBox(dialog);
        const RECT box = RectOf(nameBox);
        ClickOn(nameBox, POINT{(box.left + box.right) / 2, (box.top + box.bottom) / 2});
        WaitFor([&] { return GetForegroundWindow() == dialog; }, placeBound);
        const bool renamed = WaitFor([&] { return CategoryFiles() != files; }, 1500);
        EXPECT_FALSE(renamed) << "the category file is now " << Narrow(CategoryFiles().front()) << ", not "
                              << Narrow(file);
        EXPECT_TRUE(IsWindowVisible(dialog)) << "Escape closed the dialog";
        Picture("category-rename-cancelled");
    });
}

// The category's name editor opened from the category menu: Enter commits the typed name (the file
// is renamed, the strip shows the name), the editor closes, and the dialog has the keys again and
// stays open.
TEST_F(PanelPlaceFlow, EnterCommitsTheCategoryRename)
{
    RemoveCategoryFiles();
    WithPanel("Open dialog whose category is renamed by Enter", [&](HWND dialog, vFoldDialog& record,
                                                                    Forms& forms) {
        call.Run([&] { record.panel->miAddToToolbar->Click(); });
        ASSERT_TRUE(WaitFor([&] { return CategoryFiles().size() == 1; }, placeBound))
            << "no category file was written";
        ASSERT_TRUE(ChooseFromCategoryMenu(record, forms.panel, L"Edit name"))
            << "\"Edit name\" could not be chosen from the category menu";
        const HWND editor = TypeInto(record.panel->edCName, "work");
        ASSERT_NE(editor, nullptr);
        TypeKeyFor(editor, VK_RETURN, "Enter");
        std::vector<std::wstring> files;
        EXPECT_TRUE(WaitFor(
            [&] { return (files = CategoryFiles()) == std::vector<std::wstring>{L"work.qlb"}; }, placeBound))
            << "after Enter the category files are "
            << (files.empty() ? std::string("none") : Narrow(files.front()))
            << "; what the panel's thread took:" << InputRecord::Text();
        EXPECT_TRUE(WaitFor([&] { return !IsWindowVisible(editor); }, placeBound))
            << "the editor stayed after Enter; what the panel's thread took:" << InputRecord::Text();
        std::string shown;
        call.Run([&] { shown = AnsiString(record.panel->lbCAT->Caption).str(); });
        EXPECT_EQ(shown, "work") << "the strip names another category";
        EXPECT_TRUE(WaitFor([&] { return GetForegroundWindow() == dialog; }, placeBound))
            << "the dialog did not get the keys back";
        EXPECT_TRUE(IsWindowVisible(dialog)) << "Enter closed the dialog";
    });
}

// The fast find opened by the side bar's button with the dialog's name box empty: the find mask takes
// the keys; Enter starts a search of a big tree and Escape during it stops it and gives the keys back.
// Once the search has ended the dialog still has them (the results did not take them) and is open.
TEST_F(PanelPlaceFlow, EscapeInTheFindMaskDuringASearchLeavesTheKeysWithTheDialog)
{
    const std::wstring tree = DialogFolder() + L"\\e2e-find-escaped";
    for (int folder = 0; folder < 100; ++folder) {
        const std::wstring sub = tree + L"\\d" + std::to_wstring(folder);
        CreateDirectoryW(tree.c_str(), nullptr);
        CreateDirectoryW(sub.c_str(), nullptr);
        for (int file = 0; file < 40; ++file) {
            HANDLE made = CreateFileW((sub + L"\\f" + std::to_wstring(file) + L".txt").c_str(), GENERIC_WRITE,
                                      0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
            if (made != INVALID_HANDLE_VALUE)
                CloseHandle(made);
        }
    }
    WithPanel("Open dialog whose search is escaped", [&](HWND dialog, vFoldDialog& record, Forms& forms) {
        HWND nameBox = NameBox(dialog);
        ASSERT_NE(nameBox, nullptr);
        const HWND mask = FindByItsButton(nameBox, record, forms.panel);
        ASSERT_NE(mask, nullptr);
        call.Run([&] { record.panel->edFindMask->SetTextW(WideString((tree + L"\\*.txt").c_str())); });
        bool searching = false;
        const auto searchState = [&] {
            call.Run([&] { searching = record.panel->sbStopFind->Visible; });
            return searching;
        };
        TypeKeyFor(mask, VK_RETURN, "Enter");
        ASSERT_TRUE(WaitFor(searchState, placeBound))
            << "Enter in the find mask started no search; what the panel's thread took:"
            << InputRecord::Text();
        TypeKeyFor(mask, VK_ESCAPE, "Escape");
        EXPECT_TRUE(WaitFor([&] { return !searchState(); }, placeBound))
            << "Escape did not stop the search; what the panel's thread took:" << InputRecord::Text();
        HWND focus = nullptr;
        HWND results = nullptr;
        const auto keysWithTheDialog = [&] {
            GUITHREADINFO held{};
            held.cbSize = sizeof held;
            GetGUIThreadInfo(GetWindowThreadProcessId(dialog, nullptr), &held);
            focus = held.hwndFocus;
            call.Run([&] { results = record.panel->sgFound->Handle; });
            return GetForegroundWindow() == dialog && focus != results && focus != mask;
        };
        EXPECT_TRUE(WaitFor(keysWithTheDialog, placeBound))
            << "after Escape and the search's end the keys are with " << DescribeWindow(focus)
            << ", the foreground is " << DescribeWindow(GetForegroundWindow());
        EXPECT_TRUE(IsWindowVisible(dialog)) << "Escape closed the dialog";
        EXPECT_TRUE(SetOpen(record, forms.panel, false)) << "the panel did not close";
    });
    std::error_code ignored;
    std::filesystem::remove_all(std::filesystem::path(tree), ignored);
}

// The place editor opened by the header's "..." takes the keys: the text typed is in its name box and
// not in the dialog's; Enter adds the place to the group (and gives the keys back to the dialog); the
// "..." closes the editor, the dialog stays.
TEST_F(PanelPlaceFlow, ThePlaceEditorOfTheHeaderTakesTheKeys)
{
    RemoveCategoryFiles();
    WithPanel("Open dialog whose place editor is opened", [&](HWND dialog, vFoldDialog& record,
                                                              Forms& forms) {
        call.Run([&] { record.panel->miAddToToolbar->Click(); });
        ASSERT_TRUE(WaitFor([&] { return CategoryFiles().size() == 1; }, placeBound))
            << "no category file was written";
        const std::wstring file = BookmarksFolder() + L"\\" + CategoryFiles().front();
        HWND nameBox = NameBox(dialog);
        ASSERT_NE(nameBox, nullptr);
        SendMessageW(nameBox, WM_SETTEXT, 0, LPARAM(L""));
        ASSERT_TRUE(SetOpen(record, forms.panel, true)) << "the panel did not open";
        call.Run([&] { record.panel->pcPages->ActivePage = record.panel->tsPlaces; });
        ASSERT_TRUE(ClickPlaceEditorButton(record, forms.panel)) << "the header's \"...\" cannot be reached";
        const HWND editor = TypeInto(record.panel->edPlaceName, "typedplace");
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(Narrow(WindowText(nameBox)), "") << "typed keys reached the dialog's name box";
        Picture("place-editor-typed");
        TypeKeyFor(editor, VK_RETURN, "Enter");
        std::string saved;
        EXPECT_TRUE(FileHolds(file, {"typedplace"}, saved))
            << "Enter did not add the place: " << saved
            << "; what the panel's thread took:" << InputRecord::Text();
        ASSERT_TRUE(ClickOn(forms.panel, MiddleOnScreen(call, record.panel->sbShowPlaceEditor), false, [&] {
            return !IsWindowVisible(editor);
        })) << "the header's \"...\" cannot be reached";
        EXPECT_TRUE(WaitFor([&] { return !IsWindowVisible(editor); }, placeBound))
            << "the \"...\" left the editor open";
        EXPECT_TRUE(IsWindowVisible(dialog)) << "Enter closed the dialog";
        EXPECT_TRUE(SetOpen(record, forms.panel, false)) << "the panel did not close";
    });
}

// A new category shows one empty group row: "Edit name" on it makes the category's first group, and
// the current folder added to the active group lands in the category's file.
TEST_F(PanelPlaceFlow, TheEmptyRowOfANewCategoryTakesANameAndABookmark)
{
    RemoveCategoryFiles();
    WithPanel("Open dialog with a new category", [&](HWND dialog, vFoldDialog& record, Forms& forms) {
        const std::vector<std::wstring> before = CategoryFiles();
        ASSERT_TRUE(ChooseFromCategoryMenu(record, forms.panel, L"New category"))
            << "\"New category\" could not be chosen from the category menu";
        std::vector<std::wstring> files;
        ASSERT_TRUE(WaitFor([&] { return (files = CategoryFiles()).size() > before.size(); }, placeBound))
            << "the new category has no file";
        std::wstring file;
        for (const std::wstring& name : files)
            if (std::find(before.begin(), before.end(), name) == before.end())
                file = BookmarksFolder() + L"\\" + name;

        // "Edit name" from the empty row's item menu.
        const HWND editor = EditFirstGroupName(dialog, record);
        const bool editing = editor != nullptr;
        if (editing) {
            TypeWordInto(editor, "clients", placeBound);
            TypeKeyFor(editor, VK_RETURN, "Enter");
        }
        std::string saved;
        EXPECT_TRUE(editing && FileHolds(file, {"clients"}, saved))
            << "the name given to the empty row made no group in " << Narrow(file) << ": " << saved
            << "; what the panel's thread took:" << InputRecord::Text();
        Picture("empty-row-named");

        // "Add current folder to -> Active group".
        call.Run([&] { record.panel->miAddFolderToCurrentGroup->Click(); });
        std::wstring folder = DialogFolder();
        while (folder.size() > 3 && folder.back() == L'\\')
            folder.pop_back();
        const std::string leaf = Narrow(folder.substr(folder.find_last_of(L'\\') + 1));
        EXPECT_TRUE(FileHolds(file, {"clients", leaf.c_str()}, saved))
            << "the folder added to the active group is not in " << Narrow(file) << ": " << saved;
        Picture("empty-row-bookmark");
    });
}

// A place's "Edit name" opens the place editor on that place's own name, however the editor was left:
// typed over and cancelled by Escape, it shows the name again, and Enter alone changes nothing.
TEST_F(PanelPlaceFlow, AnItemsEditNameAfterAnEscapeShowsThePlacesOwnName)
{
    RemoveCategoryFiles();
    WriteCategory("e2eplaces", "work", {"docs", "other"});
    WithPanel("Open dialog whose place is edited", [&](HWND dialog, vFoldDialog& record, Forms& forms) {
        ASSERT_TRUE(ChooseCategory(record, forms.panel, "e2eplaces")) << "the category could not be chosen";
        HWND editor = EditItemOfFirstGroup(dialog, record, forms.panel, 0);
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(Narrow(WindowText(editor)), "docs") << "the editor opened for \"docs\"";
        const std::string held = Narrow(TypeWordInto(editor, "cancelled", placeBound));
        EXPECT_EQ(held, "cancelled");
        TypeKeyFor(editor, VK_ESCAPE, "Escape");
        ASSERT_TRUE(WaitFor([&] { return !IsWindowVisible(editor); }, placeBound))
            << "Escape left the editor; what the panel's thread took:" << InputRecord::Text();

        editor = EditItemOfFirstGroup(dialog, record, forms.panel, 0);
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(Narrow(WindowText(editor)), "docs") << "the editor opened again for \"docs\"";
        Picture("item-editor-reopened");
        TypeKeyFor(editor, VK_RETURN, "Enter");
        // Whatever Enter did is in the file with the next change.
        call.Run([] {});
        call.Run([&] { record.panel->miAddFolderToCurrentGroup->Click(); });
        const std::string leaf = DialogFolderLeaf();
        std::string places;
        EXPECT_TRUE(
            WaitFor([&] { return (places = Captions(SavedPlaces("e2eplaces"))) == "docs,other," + leaf; },
                    placeBound))
            << "the category's places are " << places;

        // Typed over and given by Enter, the place takes the name as typed, and only that place.
        editor = EditItemOfFirstGroup(dialog, record, forms.panel, 0);
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(Narrow(WindowText(editor)), "docs");
        EXPECT_EQ(Narrow(TypeWordInto(editor, "papers", placeBound)), "papers");
        TypeKeyFor(editor, VK_RETURN, "Enter");
        EXPECT_TRUE(
            WaitFor([&] { return (places = Captions(SavedPlaces("e2eplaces"))) == "papers,other," + leaf; },
                    placeBound))
            << "after Enter the category's places are " << places
            << "; what the panel's thread took:" << InputRecord::Text();
        EXPECT_TRUE(IsWindowVisible(dialog)) << "Enter closed the dialog";
    });
}

// In the editor of a new place (the header's "..."), a List type chosen from its box belongs to the new
// place: the place selected in the list keeps its name and its list type.
TEST_F(PanelPlaceFlow, AListTypeChosenForANewPlaceLeavesTheSelectedPlaceAsItWas)
{
    RemoveCategoryFiles();
    WriteCategory("e2eplaces", "work", {"docs", "other"});
    const auto before = SavedPlaces("e2eplaces");
    ASSERT_EQ(before.size(), 2u);
    WithPanel("Open dialog whose new place gets a list type", [&](HWND dialog, vFoldDialog& record,
                                                                  Forms& forms) {
        ASSERT_TRUE(ChooseCategory(record, forms.panel, "e2eplaces")) << "the category could not be chosen";
        ASSERT_TRUE(SetOpen(record, forms.panel, true)) << "the panel did not open";
        call.Run([&] { record.panel->pcPages->ActivePage = record.panel->tsPlaces; });
        // "other" selected by a click on its row.
        ASSERT_TRUE(ClickOn(forms.panel, RowOnScreen(call, record.panel->sgPlaces, 1)))
            << "the row of \"other\" cannot be reached";
        ASSERT_TRUE(WaitFor(
            [&] {
                int row = -1;
                call.Run([&] { row = record.panel->sgPlaces->Row; });
                return row == 1;
            },
            placeBound))
            << "the click did not select \"other\"";
        ASSERT_TRUE(ClickPlaceEditorButton(record, forms.panel)) << "the header's \"...\" cannot be reached";
        ASSERT_NE(TypeInto(record.panel->edPlaceName, "typedplace"), nullptr);

        // "Details" chosen from the box's list by clicks.
        HWND box = nullptr;
        call.Run([&] { box = record.panel->cbListType->Handle; });
        const int details = int(SendMessageW(box, CB_FINDSTRINGEXACT, WPARAM(-1), LPARAM(L"Details")));
        ASSERT_GE(details, 0) << "the List type box offers no \"Details\"";
        // A click on the box's arrow opens its list.
        COMBOBOXINFO info{};
        info.cbSize = sizeof info;
        ASSERT_TRUE(GetComboBoxInfo(box, &info));
        RECT arrow = info.rcButton;
        MapWindowPoints(box, nullptr, reinterpret_cast<POINT*>(&arrow), 2);
        ASSERT_TRUE(ClickOn(box, POINT{(arrow.left + arrow.right) / 2, (arrow.top + arrow.bottom) / 2}));
        ASSERT_TRUE(WaitFor([&] { return SendMessageW(box, CB_GETDROPPEDSTATE, 0, 0) != 0; }, placeBound))
            << "the List type box did not open its list";
        ASSERT_TRUE(GetComboBoxInfo(box, &info) && info.hwndList);
        RECT item{};
        SendMessageW(info.hwndList, LB_GETITEMRECT, WPARAM(details), LPARAM(&item));
        MapWindowPoints(info.hwndList, nullptr, reinterpret_cast<POINT*>(&item), 2);
        ASSERT_TRUE(
            ClickOn(info.hwndList, POINT{(item.left + item.right) / 2, (item.top + item.bottom) / 2}));
        ASSERT_TRUE(WaitFor([&] { return SendMessageW(box, CB_GETCURSEL, 0, 0) == details; }, placeBound))
            << "\"Details\" was not chosen";
        Picture("new-place-list-type");

        // What the choice did is in the file with the next change.
        call.Run([&] { record.panel->miAddFolderToCurrentGroup->Click(); });
        const std::string leaf = DialogFolderLeaf();
        std::vector<std::pair<std::string, int32_t>> after;
        EXPECT_TRUE(WaitFor(
            [&] { return Captions(after = SavedPlaces("e2eplaces")) == "docs,other," + leaf; }, placeBound))
            << "the category's places are " << Captions(after);
        if (after.size() >= 2) {
            EXPECT_EQ(after[1].second, before[1].second) << "the list type of \"other\" changed";
        }
        // The editor closed by its "..." again.
        ASSERT_TRUE(ClickPlaceEditorButton(record, forms.panel));
        EXPECT_TRUE(IsWindowVisible(dialog));
    });
}

// Bookmarks brought in by "Import bookmarks ..." are saved with the category and reach the Explorer
// favourites and send-to shortcuts, as any other change of the bookmarks does.
TEST_F(PanelPlaceFlow, ImportedBookmarksAreSavedAndReachTheExplorerFavourites)
{
    RemoveCategoryFiles();
    const std::wstring favourites = ShellFolder(CSIDL_FAVORITES);
    const std::wstring sendTo = ShellFolder(CSIDL_SENDTO);
    ASSERT_FALSE(favourites.empty() || sendTo.empty()) << "the prefix has no favourites or send-to folder";
    for (const std::wstring& shell : {favourites, sendTo})
        ASSERT_FALSE(HoldsEntryStartingWith(shell + L"\\Quillvane", L"importedgroup"))
            << Narrow(shell) << " already holds the imported group";
    // The file to import: what "Export bookmarks" writes.
    vFoldPlace exported;
    auto* group = new vFoldPlace(&exported);
    group->caption = "importedgroup";
    auto* place = new vFoldPlace(group);
    place->caption = "importedplace";
    place->path = WideString(DialogFolder().c_str());
    group->subPlaces.Add(place);
    exported.subPlaces.Add(group);
    const std::wstring file = DialogFolder() + L"\\e2e-import.qlb";
    ASSERT_TRUE(ExportBookmarks(AnsiString(Narrow(file)), exported, false));

    WithPanel("Open dialog that imports bookmarks", [&](HWND, vFoldDialog& record, Forms&) {
        // The menu's command shows its own Open dialog, answered as a user does.
        ASSERT_TRUE(call.Post([&] { record.panel->miMergebookmarksfromfile1->Click(); }));
        HWND import = nullptr;
        ASSERT_TRUE(WaitFor(
            [&] {
                import = FindWindowW(L"#32770", L"Import bookmarks from file");
                return import && IsWindowVisible(import);
            },
            placeBound))
            << "the import's Open dialog did not show";
        HWND nameBox = NameBox(import);
        ASSERT_NE(nameBox, nullptr);
        SendMessageW(nameBox, WM_SETTEXT, 0, LPARAM(file.c_str()));
        PostMessageW(import, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        EXPECT_TRUE(WaitFor([&] { return !IsWindow(import); }, placeBound)) << "the import's dialog stayed";
        std::string text;
        EXPECT_TRUE(WaitFor(
            [&] {
                for (const std::wstring& name : CategoryFiles())
                    if (ReadWholeFile(BookmarksFolder() + L"\\" + name, text) &&
                        text.find("importedplace") != std::string::npos)
                        return true;
                return false;
            },
            placeBound, 250))
            << "no category file holds the imported place";
    });
    // The mirrors are written once the dialog has closed.
    for (const std::wstring& shell : {favourites, sendTo})
        EXPECT_TRUE(WaitFor([&] { return HoldsEntryStartingWith(shell + L"\\Quillvane", L"importedgroup"); },
                            placeBound, 250))
            << Narrow(shell) << "\\Quillvane holds no shortcut of the imported group";
    DeleteFileW(file.c_str());
}

// A dialog that opens with the panel already open on the Recent files page shows the list filling the
// page below its header, as the panel opened after the dialog does.
TEST_F(PanelPlaceFlow, ADialogOpenedWithThePanelOpenOnRecentFilesShowsTheListFillingThePage)
{
    // The page the list fills: its window's client area below the header, on the screen.
    const auto listFaults = [&](vFoldDialog& record) {
        HWND list = nullptr, page = nullptr;
        int header = 0;
        call.Run([&] {
            list = record.panel->sgRecFiles->HandleAllocated() ? HWND(record.panel->sgRecFiles->Handle)
                                                               : nullptr;
            page = record.panel->tsFiles->HandleAllocated() ? HWND(record.panel->tsFiles->Handle) : nullptr;
            header = record.panel->Imager7->Height;
        });
        if (!list || !page || !IsWindowVisible(list))
            return std::string("the list does not show");
        RECT room{};
        GetClientRect(page, &room);
        MapWindowPoints(page, nullptr, reinterpret_cast<POINT*>(&room), 2);
        room.top += header;
        const RECT shown = RectOf(list);
        return EqualRect(&shown, &room)
                   ? std::string()
                   : "the list stands at " + Text(shown) + ", its page's room is " + Text(room);
    };
    // Six files opened by the dialog: more recent files than a page of the list's first size shows.
    const SharedBlock& block = *Context().block;
    for (int i = 0; i < 6; ++i) {
        const std::wstring file = DialogFolder() + L"\\e2e-recent-" + std::to_wstring(i) + L".txt";
        CloseHandle(CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
        const DialogRun run = RunDialog(
            "Open dialog choosing a file", [] { ShowHookedOpenDialogW(DialogFolder()); },
            [&](HWND dialog) {
                ASSERT_TRUE(WaitAttached(block, dialog, "Open dialog choosing a file"));
                HWND nameBox = NameBox(dialog);
                ASSERT_NE(nameBox, nullptr);
                SendMessageW(nameBox, WM_SETTEXT, 0, LPARAM(file.c_str()));
                PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
                EXPECT_TRUE(WaitFor([&] { return !IsWindow(dialog); }, placeBound))
                    << "Open did not close it";
            });
        if (run.dialog)
            WaitDetached(block, run.dialog, "Open dialog choosing a file");
    }
    // The panel opened on the Recent files page, by a click on its tab, and left so.
    WithPanel(
        "Open dialog whose panel is left open on Recent files", [&](HWND, vFoldDialog& record, Forms& forms) {
            ASSERT_TRUE(SetOpen(record, forms.panel, true)) << "the panel did not open";
            HWND tabs = nullptr;
            int tab = -1;
            call.Run([&] {
                tabs = record.panel->pcPages->Handle;
                tab = record.panel->tsFiles->PageIndex;
            });
            RECT r{};
            ASSERT_TRUE(SendMessageW(tabs, TCM_GETITEMRECT, WPARAM(tab), LPARAM(&r)));
            MapWindowPoints(tabs, nullptr, reinterpret_cast<POINT*>(&r), 2);
            ASSERT_TRUE(ClickOn(tabs, POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}));
            std::string faults;
            EXPECT_TRUE(WaitFor([&] { return (faults = listFaults(record)).empty(); }, placeBound)) << faults;
        });
    // The next dialog opens with it so.
    WithPanel("Open dialog opened with the panel open on Recent files", [&](HWND, vFoldDialog& record,
                                                                            Forms& forms) {
        ASSERT_TRUE(WaitFor([&] { return PanelOpen(record); }, placeBound))
            << "the panel did not open with the dialog";
        std::string faults;
        EXPECT_TRUE(WaitFor([&] { return (faults = listFaults(record)).empty(); }, placeBound)) << faults;
        Picture("recent-files-at-open");
        int rows = 0;
        call.Run([&] { rows = record.panel->sgRecFiles->RowCount; });
        EXPECT_GE(rows, 6) << "the list does not hold the files the dialog opened";
        EXPECT_TRUE(SetOpen(record, forms.panel, false)) << "the panel did not close";
    });
}

// A drop-down left open by a click on a group follows the panel menu's changes: after "Add current
// folder to" -> "Active group" it shows the group's places, and after "Create group" (a group with no
// place) no empty drop-down stays over the dialog.
TEST_F(PanelPlaceFlow, NoEmptyDropDownStaysAfterTheMenusGroupCommands)
{
    RemoveCategoryFiles();
    WriteCategory("e2eplaces", "work", {"docs", "other"});
    WithPanel("Open dialog whose group bar the menu changes", [&](HWND dialog, vFoldDialog& record,
                                                                  Forms& forms) {
        ASSERT_TRUE(ChooseCategory(record, forms.panel, "e2eplaces")) << "the category could not be chosen";
        ASSERT_TRUE(SetOpen(record, forms.panel, false)) << "the panel did not close";
        HWND bar = nullptr;
        call.Run([&] { bar = record.panel->sg1->Handle; });
        const RECT r = RectOf(bar);
        HWND dropDown = nullptr;
        ASSERT_TRUE(
            ClickOn(bar, POINT{r.left + 10, r.top + 9}) &&
            WaitFor([&] { return (dropDown = ShownForm(dialog, L"TfrmPlaces")) != nullptr; }, placeBound))
            << "a click on the group showed no drop-down; what the bar's thread took:" << InputRecord::Text();
        // What the drop-down shows: nothing when hidden, else its rows' captions ("" for an empty row).
        const auto shown = [&] {
            std::string rows;
            call.Run([&] {
                if (!record.places || !record.places->Visible)
                    return;
                rows = "[";
                for (int row = 0; row < record.places->sg->RowCount; ++row)
                    rows += (row ? "," : "") + AnsiString(record.places->sg->GetCell(0, row)).str();
                rows += "]";
            });
            return rows;
        };
        const std::string leaf = DialogFolderLeaf();
        call.Run([&] { record.panel->miAddFolderToCurrentGroup->Click(); });
        EXPECT_EQ(shown(), "[docs,other," + leaf + "]") << "after \"Active group\"";
        call.Run([&] { record.panel->miCreateGroup->Click(); });
        EXPECT_EQ(shown(), "") << "after \"Create group\"";
        Picture("group-created-no-drop-down");
        std::string groups;
        EXPECT_TRUE(WaitFor(
            [&] {
                vDKCore core;
                LoadCategory(core, AnsiString(Narrow(BookmarksFolder())), "e2eplaces");
                return core.rootPlace.subPlaces.Count == 2;
            },
            placeBound))
            << "the new group was not saved";
    });
}

// --- The editors as the user leaves them: a click into the dialog, Enter and Escape in any box ---

// Where the dialog's thread has the keys and which window is in the foreground, for failure messages.
std::string KeysAt(HWND dialog)
{
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    GetGUIThreadInfo(GetWindowThreadProcessId(dialog, nullptr), &info);
    return "the focus of the dialog's thread is on " + DescribeWindow(info.hwndFocus) +
           ", the foreground is " + DescribeWindow(GetForegroundWindow()) +
           "; what the thread took:" + InputRecord::Text();
}

POINT MiddleOf(HWND window)
{
    const RECT r = RectOf(window);
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

// What an editor shows, for failure messages.
std::string EditorState(HWND editor)
{
    return IsWindowVisible(editor) ? "shows '" + Narrow(WindowText(editor)) + "'" : std::string("is gone");
}

// A left click at the middle of a window of the dialog given through the X server, as a user's hand
// gives it (a window manager sees the press first), done once the dialog's thread has taken its
// release; false (with a failure) otherwise.
bool ClickThroughXOnto(HWND window)
{
    const POINT at = MiddleOf(window);
    if (!WaitFor([&] { return WindowUnder(window, at); }, placeBound)) {
        ADD_FAILURE() << "no click at (" << at.x << "," << at.y
                      << "): " << DescribeWindow(WindowFromPoint(at)) << " lies there";
        return false;
    }
    InputRecord::Start(window, "a click through the X server at (" + std::to_string(at.x) + "," +
                                   std::to_string(at.y) + ") onto " + DescribeWindow(window));
    ButtonWatch watch(window, false);
    std::string why;
    if (!ClickThroughX(at, why)) {
        ADD_FAILURE() << "no click through the X server at (" << at.x << "," << at.y << "): " << why;
        return false;
    }
    if (!WaitFor([&] { return watch.Released(); }, placeBound)) {
        ADD_FAILURE() << "the dialog's thread took no release of the click at (" << at.x << "," << at.y
                      << "); what it took:" << InputRecord::Text();
        return false;
    }
    return true;
}

std::string Listed(const std::vector<std::wstring>& names)
{
    std::string text;
    for (const std::wstring& name : names)
        text += (text.empty() ? "" : ",") + Narrow(name);
    return text.empty() ? "none" : text;
}

// The panel's warning box shown by the dialog's thread; null when none shows.
BOOL CALLBACK FindShownWarning(HWND window, LPARAM data)
{
    if (!IsWindowVisible(window) || ClassOf(window) != "#32770" || Narrow(TextOfWindow(window)) != "Warning")
        return TRUE;
    *reinterpret_cast<HWND*>(data) = window;
    return FALSE;
}

HWND ShownWarning(HWND dialog)
{
    HWND found = nullptr;
    EnumThreadWindows(GetWindowThreadProcessId(dialog, nullptr), FindShownWarning, LPARAM(&found));
    return found;
}

// The editors of a name left by a click into the dialog (its file-name box) give the name typed: the
// category's and a group's, also under a window manager, which focuses the dialog before the click
// reaches it (the click is given through the X server, as the manager sees a user's).
TEST_F(PanelPlaceFlow, AClickIntoTheDialogCommitsTheCategorysAndAGroupsName)
{
    RemoveCategoryFiles();
    WriteCategory("e2eclick", "work", {"docs"});
    WithPanel("Open dialog whose name editors are left by a click", [&](HWND dialog, vFoldDialog& record,
                                                                        Forms& forms) {
        ASSERT_TRUE(ChooseCategory(record, forms.panel, "e2eclick")) << "the category could not be chosen";
        HWND nameBox = NameBox(dialog);
        ASSERT_NE(nameBox, nullptr);

        ASSERT_TRUE(ChooseFromCategoryMenu(record, forms.panel, L"Edit name"))
            << "\"Edit name\" could not be chosen from the category menu";
        HWND editor = TypeInto(record.panel->edCName, "clicked");
        ASSERT_NE(editor, nullptr);
        ASSERT_TRUE(ClickThroughXOnto(nameBox));
        std::vector<std::wstring> files;
        EXPECT_TRUE(WaitFor(
            [&] {
                files = CategoryFiles();
                return !IsWindowVisible(editor) && files == std::vector<std::wstring>{L"clicked.qlb"};
            },
            placeBound))
            << "after the click into the dialog the category editor " << EditorState(editor)
            << ", the category files are " << Listed(files) << "; " << KeysAt(dialog);
        Picture("category-rename-clicked-away");

        // "Edit name" from the group's item menu (a right click on the group bar's row).
        editor = EditFirstGroupName(dialog, record);
        ASSERT_NE(editor, nullptr) << KeysAt(dialog);
        EXPECT_EQ(Narrow(TypeWordInto(editor, "renamed", placeBound)), "renamed");
        ASSERT_TRUE(ClickThroughXOnto(nameBox));
        std::string category;
        call.Run([&] { category = AnsiString(record.owner->catName).str(); });
        std::string saved;
        EXPECT_TRUE(FileHolds(BookmarksFolder() + L"\\" + Wide(category) + L".qlb", {"renamed"}, saved) &&
                    WaitFor([&] { return !IsWindowVisible(editor); }, placeBound))
            << "after the click into the dialog the group editor " << EditorState(editor)
            << ", the category file holds: " << saved << "; " << KeysAt(dialog);
        EXPECT_TRUE(IsWindowVisible(dialog)) << "the click closed the dialog";
    });
}

// Enter and Escape in a box of the place editor of the header's "..." the user clicked into from its
// name box, the List type box's edit field included: Escape closes the editor, Enter adds the place,
// and either gives the keys back to the dialog: what the user types next is in the dialog's name box.
TEST_F(PanelPlaceFlow, EnterAndEscapeInAnyBoxOfThePlaceEditorGiveTheKeysToTheDialog)
{
    RemoveCategoryFiles();
    WriteCategory("e2eboxes", "work", {"docs"});
    WithPanel("Open dialog whose place editor is left from its boxes", [&](HWND dialog, vFoldDialog& record,
                                                                           Forms& forms) {
        ASSERT_TRUE(ChooseCategory(record, forms.panel, "e2eboxes")) << "the category could not be chosen";
        const std::wstring file = BookmarksFolder() + L"\\e2eboxes.qlb";
        HWND nameBox = NameBox(dialog);
        ASSERT_NE(nameBox, nullptr);
        ASSERT_TRUE(SetOpen(record, forms.panel, true)) << "the panel did not open";
        call.Run([&] { record.panel->pcPages->ActivePage = record.panel->tsPlaces; });
        const auto editorShown = [&] {
            bool shown = false;
            call.Run([&] { shown = record.panel->pnlPlaceEditor->Visible; });
            return shown;
        };
        const auto clickDots = [&] {
            const bool before = editorShown();
            return ClickOn(forms.panel, MiddleOnScreen(call, record.panel->sbShowPlaceEditor), false,
                           [&] { return editorShown() != before; });
        };
        const struct Case {
            const char* box;
            WORD key;
            const char* place;
        } cases[] = {{"Filter", VK_ESCAPE, "escapedfilter"},
                     {"List type", VK_ESCAPE, "escapedlist"},
                     {"Filter", VK_RETURN, "enteredfilter"},
                     {"List type", VK_RETURN, "enteredlist"}};
        for (const Case& c : cases) {
            const std::string what =
                std::string(c.key == VK_RETURN ? "Enter" : "Escape") + " in the " + c.box + " box";
            SCOPED_TRACE(what);
            SendMessageW(nameBox, WM_SETTEXT, 0, LPARAM(L""));
            // The editor opened anew by "..." (closed first by it when Enter left it open).
            if (editorShown()) {
                ASSERT_TRUE(clickDots() && WaitFor([&] { return !editorShown(); }, placeBound))
                    << "the \"...\" did not close the editor";
            }
            ASSERT_TRUE(clickDots()) << "the header's \"...\" cannot be reached";
            ASSERT_NE(TypeInto(record.panel->edPlaceName, c.place), nullptr);
            const bool filter = std::string(c.box) == "Filter";
            HWND box = nullptr;
            call.Run([&] {
                COMBOBOXINFO info{};
                info.cbSize = sizeof info;
                if (filter)
                    box = record.panel->edPlaceFilter->Handle;
                else if (GetComboBoxInfo(record.panel->cbListType->Handle, &info))
                    box = info.hwndItem;
            });
            ASSERT_NE(box, nullptr) << "the " << c.box << " box has no edit field";
            if (filter)
                SendMessageW(box, WM_SETTEXT, 0, LPARAM(L""));
            const auto boxHasTheKeys = [&] {
                GUITHREADINFO info{};
                info.cbSize = sizeof info;
                GetGUIThreadInfo(GetWindowThreadProcessId(dialog, nullptr), &info);
                return info.hwndFocus == box && KeysComeToThisProcess();
            };
            ASSERT_TRUE(ClickOn(box, MiddleOf(box), false, boxHasTheKeys) &&
                        WaitFor(boxHasTheKeys, placeBound))
                << "the click did not give the " << c.box << " box the keys; " << KeysAt(dialog);
            if (filter) {
                EXPECT_EQ(Narrow(TypeWordInto(box, "txt", placeBound)), "txt") << KeysAt(dialog);
            }
            TypeKeyFor(box, c.key, c.key == VK_RETURN ? "Enter" : "Escape");
            if (c.key == VK_ESCAPE) {
                EXPECT_TRUE(WaitFor([&] { return !editorShown(); }, placeBound))
                    << "Escape left the editor open; " << KeysAt(dialog);
            } else {
                std::string saved;
                EXPECT_TRUE(FileHolds(file, {c.place}, saved))
                    << "Enter did not add the place: " << saved << "; " << KeysAt(dialog);
            }
            EXPECT_EQ(Narrow(TypeWordInto(nameBox, "zz", placeBound)), "zz")
                << "the keys typed after " << what << " are not in the dialog's name box; " << KeysAt(dialog);
            EXPECT_TRUE(IsWindowVisible(dialog)) << what << " closed the dialog";
            if (!IsWindowVisible(dialog))
                return;
        }
        SendMessageW(nameBox, WM_SETTEXT, 0, LPARAM(L""));
        if (editorShown()) {
            EXPECT_TRUE(clickDots() && WaitFor([&] { return !editorShown(); }, placeBound));
        }
        EXPECT_TRUE(SetOpen(record, forms.panel, false)) << "the panel did not close";
    });
}

// The panel opened by its toggle onto the find page leaves the keys with the dialog (only the find
// button gives them to the find mask): the find button opens the panel on the find page, the toggle
// closes it (the panel had the keys: the dialog takes them back) and opens it again, and what the user
// types then is in the dialog's name box.
TEST_F(PanelPlaceFlow, TheToggleOntoTheFindPageLeavesTheKeysWithTheDialog)
{
    WithPanel("Open dialog whose panel opens on the find page", [&](HWND dialog, vFoldDialog& record,
                                                                    Forms& forms) {
        HWND nameBox = NameBox(dialog);
        ASSERT_NE(nameBox, nullptr);
        const HWND mask = FindByItsButton(nameBox, record, forms.panel);
        ASSERT_NE(mask, nullptr);
        ASSERT_TRUE(SetOpen(record, forms.panel, false)) << "the toggle did not close the panel";
        ASSERT_TRUE(SetOpen(record, forms.panel, true)) << "the toggle did not open the panel";
        bool onFindPage = false;
        call.Run([&] { onFindPage = record.panel->pcPages->ActivePage == record.panel->tsFindPage; });
        EXPECT_TRUE(onFindPage) << "the panel opened on another page";
        EXPECT_EQ(Narrow(TypeWordInto(nameBox, "typedname", placeBound)), "typedname")
            << "the keys typed after the toggle are not in the dialog's name box (the find mask holds '"
            << Narrow(WindowText(mask)) << "'); " << KeysAt(dialog);
        Picture("toggle-onto-find-page");
        SendMessageW(nameBox, WM_SETTEXT, 0, LPARAM(L""));
        call.Run([&] { record.panel->pcPages->ActivePage = record.panel->tsPlaces; });
        EXPECT_TRUE(SetOpen(record, forms.panel, false)) << "the panel did not close";
    });
}

// Enter on the name of another category keeps the rename open: the user is told why (the panel's
// warning, answered with Enter), the editor holds the name selected and has the keys again, and
// another name typed over it is given by Enter.
TEST_F(PanelPlaceFlow, ARenameToAnExistingCategoryNameKeepsTheEditorOpen)
{
    RemoveCategoryFiles();
    WriteCategory("e2etaken", "taken", {"t"});
    WriteCategory("e2emine", "mine", {"m"});
    WithPanel("Open dialog whose category is renamed to a taken name", [&](HWND dialog, vFoldDialog& record,
                                                                           Forms& forms) {
        ASSERT_TRUE(ChooseCategory(record, forms.panel, "e2emine")) << "the category could not be chosen";
        const std::vector<std::wstring> before = CategoryFiles();
        ASSERT_TRUE(ChooseFromCategoryMenu(record, forms.panel, L"Edit name"))
            << "\"Edit name\" could not be chosen from the category menu";
        HWND editor = TypeInto(record.panel->edCName, "e2etaken");
        ASSERT_NE(editor, nullptr);
        TypeKeyFor(editor, VK_RETURN, "Enter");
        HWND warning = nullptr;
        ASSERT_TRUE(WaitFor([&] { return (warning = ShownWarning(dialog)) != nullptr; }, placeBound))
            << "Enter on a taken name told nothing; the editor " << EditorState(editor)
            << ", the category files are " << Listed(CategoryFiles()) << "; " << KeysAt(dialog);
        wchar_t told[1024] = {};
        GetDlgItemTextW(warning, 0xFFFF, told, 1024); // a message box's text
        EXPECT_NE(Narrow(told).find("\"e2etaken\" exists already"), std::string::npos) << Narrow(told);
        Picture("category-rename-taken");
        // The user answers the box with Enter, once it has the keys.
        bool answered = WaitFor([&] { return GetForegroundWindow() == warning; }, placeBound);
        if (answered) {
            TypeKeyFor(warning, VK_RETURN, "Enter");
            answered = WaitFor([&] { return !IsWindow(warning); }, placeBound);
        }
        if (!answered)
            PostMessageW(warning, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        ASSERT_TRUE(answered) << "Enter did not answer the warning; " << KeysAt(dialog);
        EXPECT_TRUE(IsWindowVisible(editor)) << "the editor closed";
        EXPECT_EQ(Narrow(WindowText(editor)), "e2etaken");
        EXPECT_EQ(CategoryFiles(), before) << "the category files changed";
        // Selected, the name is replaced by what is typed next, and Enter gives that.
        EXPECT_EQ(Narrow(TypeWordInto(editor, "e2efree", placeBound)), "e2efree") << KeysAt(dialog);
        TypeKeyFor(editor, VK_RETURN, "Enter");
        std::vector<std::wstring> files;
        EXPECT_TRUE(WaitFor(
            [&] {
                return !IsWindowVisible(editor) &&
                       (files = CategoryFiles()) ==
                           std::vector<std::wstring>{L"e2efree.qlb", L"e2etaken.qlb"};
            },
            placeBound))
            << "after Enter on a free name the category files are " << Listed(files) << "; "
            << KeysAt(dialog);
        EXPECT_TRUE(IsWindowVisible(dialog)) << "Enter closed the dialog";
    });
}

} // namespace
