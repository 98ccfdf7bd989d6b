#include "hooklib/Attach.h"
#include "hooklib/Bookmarks.h"
#include "hooklib/CompactCategory.h"
#include "hooklib/Mirrorowed.h"
#include "hooklib/Safesave.h"
#include "hooklib/panel/Categories.h"
#include "hooklib/panel/Editorkeys.h"
#include "hooklib/panel/Groupbar.h"
#include "hooklib/panel/Panelform.h"

#include "support/AttachedPanel_win.h"
#include "support/FailingDisk.h"
#include "support/PumpUntil_win.h"
#include "support/WindowInput_win.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

// Answers the message boxes of this process with the button while it lives, and counts them.
class BoxAnswer {
public:
    explicit BoxAnswer(int button)
        : thread_([this, button] {
              while (!stop_) {
                  DWORD process = 0;
                  if (HWND box = FindWindowW(L"#32770", nullptr); box && IsWindowVisible(box) &&
                                                                  GetWindowThreadProcessId(box, &process) &&
                                                                  process == GetCurrentProcessId()) {
                      wchar_t caption[64] = {};
                      GetWindowTextW(box, caption, 64);
                      captions_.push_back(caption);
                      wchar_t text[1024] = {};
                      GetDlgItemTextW(box, 0xFFFF, text, 1024); // a message box's text
                      texts_.push_back(text);
                      SendMessageW(box, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0);
                  }
                  Sleep(10);
              }
          })
    {
    }
    BoxAnswer(const BoxAnswer&) = delete;
    BoxAnswer& operator=(const BoxAnswer&) = delete;
    ~BoxAnswer()
    {
        stop_ = true;
        thread_.join();
    }
    size_t Count() const { return captions_.size(); }
    // The boxes' texts, in the order they came; read once the boxes shown were answered.
    const std::vector<std::wstring>& Texts() const { return texts_; }

private:
    std::atomic<bool> stop_{false};
    std::vector<std::wstring> captions_;
    std::vector<std::wstring> texts_;
    std::thread thread_;
};

void WriteFile(const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A category file of groups with the captions, each with one place.
std::string CategoryWith(std::initializer_list<const char*> groups)
{
    vDKCore core;
    for (const char* caption : groups) {
        auto* group = new vFoldPlace(&core.rootPlace);
        group->caption = caption;
        auto* place = new vFoldPlace(group);
        place->caption = std::string(caption) + " place";
        place->name = WideString(u"C:\\");
        group->subPlaces.Add(place);
        core.rootPlace.subPlaces.Add(group);
    }
    return CategoryFileText(core).str();
}

std::vector<std::string> GroupCaptions(const vDKCore& core)
{
    std::vector<std::string> captions;
    for (auto* n = core.rootPlace.subPlaces.Head; n; n = n->Next)
        captions.push_back(n->Item->caption.str());
    return captions;
}

// The category items of the menu (those above its fixed part), with their check marks.
std::set<std::string> CategoryItems(TfrmA* panel, std::string& checked)
{
    std::set<std::string> names;
    for (int i = 0; i < panel->popmOnCAT->Items->Count; ++i) {
        TMenuItem* item = panel->popmOnCAT->Items->Items[i];
        if (item->Tag == 256)
            break;
        names.insert(item->Caption.str());
        if (item->Checked)
            checked += item->Caption.str();
    }
    return names;
}

} // namespace

TEST(Categories, TheMenuListsTheCategoryFilesAndChecksTheOneInForce)
{
    AttachedPanel attached;
    ASSERT_TRUE(attached.Ready());
    WriteFile(attached.CategoryFile("Home"), CategoryWith({"h"}));
    WriteFile(attached.CategoryFile("Work"), CategoryWith({"w"}));
    WriteFile(attached.BookmarksFolder() / "notes.txt", "not a category");
    attached.record->owner->catName = "work";
    for (int showing = 0; showing < 2; ++showing) { // built anew each time, never twice over
        popmOnCATPopup(attached.panel);
        std::string checked;
        EXPECT_EQ(CategoryItems(attached.panel, checked), (std::set<std::string>{"Home", "Work"}));
        EXPECT_EQ(checked, "Work");
    }
    // The fixed part stays; the separator that is not fixed went with the first showing.
    EXPECT_EQ(attached.panel->popmOnCAT->Items->Count, 2 + 5);
    EXPECT_EQ(attached.panel->popmOnCAT->AutoHotkeys, maManual);
}

TEST(Categories, ChoosingOneSavesTheCategoryInForceAndLoadsTheOther)
{
    AttachedPanel attached;
    ASSERT_TRUE(attached.Ready());
    WriteFile(attached.CategoryFile("Work"), CategoryWith({"w1", "w2"}));
    attached.record->owner->catName = "Home";
    auto* group = new vFoldPlace(&attached.settings->rootPlace);
    group->caption = "typed";
    attached.settings->rootPlace.subPlaces.Add(group);

    popmOnCATPopup(attached.panel);
    TMenuItem* work = attached.panel->popmOnCAT->Items->Items[0];
    ASSERT_EQ(work->Caption, "Work");
    work->Click();
    EXPECT_EQ(attached.record->owner->catName, "Work");
    EXPECT_EQ(GroupCaptions(*attached.settings), (std::vector<std::string>{"w1", "w2"}));
    EXPECT_EQ(attached.panel->lbCAT->Caption, "Work");
    // What Home held was written before the switch.
    vDKCore home;
    LoadCategory(home, AnsiString(attached.BookmarksFolder().string()), "Home");
    EXPECT_EQ(GroupCaptions(home), (std::vector<std::string>{"typed"}));
}

namespace {
// The user adds a group "typed" to the category in force, and the panel saves it as after every change.
bool AddGroupTyped(AttachedPanel& attached)
{
    const bool changed = ChangePanelBookmarks(attached.panel, *attached.settings, [](vFoldPlace& root) {
        auto* group = new vFoldPlace(&root);
        group->caption = "typed";
        root.subPlaces.Add(group);
    });
    attached.panel->SaveBookmarksAfterChange(false, false);
    return changed;
}
} // namespace

// Changes of the category in force that could not be written yet are not dropped by choosing another
// category or making a new one: the category stays, the user is told, and once the disk takes them the
// switch writes them first.
TEST(Categories, LeavingTheCategoryKeepsItWhileItsChangesAreNotWritten)
{
    struct Way {
        const char* name;
        void (*leave)(TfrmA* panel);
        const char* arrivesAt;
    };
    const Way ways[] = {
        {"choosing another",
         [](TfrmA* panel) {
             popmOnCATPopup(panel);
             panel->popmOnCAT->Items->Items[0]->Click();
         },
         "Work"},
        {"a new category", [](TfrmA* panel) { miNewCategoryClick(panel); }, "Category0"},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        AttachedPanel attached;
        ASSERT_TRUE(attached.Ready());
        WriteFile(attached.CategoryFile("Work"), CategoryWith({"w1"}));
        attached.record->owner->catName = "Home";
        FailingDisk disk;
        disk.FailAt(SafeSaveStep::write);
        {
            BoxAnswer answer(IDOK);
            ASSERT_TRUE(AddGroupTyped(attached));
            way.leave(attached.panel);
            ASSERT_FALSE(answer.Texts().empty());
            EXPECT_NE(answer.Texts().back().find(L"The category stays"), std::wstring::npos);
        }
        EXPECT_EQ(attached.record->owner->catName, "Home");
        EXPECT_EQ(GroupCaptions(*attached.settings), (std::vector<std::string>{"typed"}));

        disk.Heal();
        way.leave(attached.panel);
        EXPECT_EQ(attached.record->owner->catName, way.arrivesAt);
        vDKCore home;
        LoadCategory(home, AnsiString(attached.BookmarksFolder().string()), "Home");
        EXPECT_EQ(GroupCaptions(home), (std::vector<std::string>{"typed"}));
    }
}

// The dialog's close is the kept changes' last save, made while the slot still holds the settings, as
// the close runs it before the slot is freed: written when the disk takes them, and otherwise the user
// is told, with the file and the cause, that they are lost; the panel going afterwards tells nothing
// more.
namespace {

// A panel of the category "Home" on a disk that fails at the step, its boxes answered, after a group
// was typed: the change is kept for a later save, and the panel's retry is scheduled.
struct KeptChange {
    AttachedPanel attached;
    FailingDisk disk;
    BoxAnswer answer{IDOK};

    explicit KeptChange(SafeSaveStep step)
    {
        if (!attached.Ready())
            return;
        attached.record->owner->catName = "Home";
        disk.FailAt(step);
        AddGroupTyped(attached);
    }
    bool Kept() const
    {
        return attached.panel && !attached.settings->bookmarkChanges.empty() && attached.panel->tmrKeptSave &&
               attached.panel->tmrKeptSave->Enabled;
    }
};

} // namespace

TEST(Categories, ClosingTheDialogWritesTheKeptChangesOrSaysTheyAreLost)
{
    for (const bool healed : {true, false}) {
        SCOPED_TRACE(healed ? "the disk takes them at the close" : "the disk still refuses them");
        KeptChange change(SafeSaveStep::write);
        AttachedPanel& attached = change.attached;
        FailingDisk& disk = change.disk;
        BoxAnswer& answer = change.answer;
        ASSERT_TRUE(change.Kept()) << "the change was not kept with a retry scheduled";
        const size_t toldBefore = answer.Count();
        if (healed)
            disk.Heal();
        SaveKeptChangesAtClose(*attached.record, *attached.settings);
        DestroyCompanionForms(*attached.record);
        FreeDialogSlot(attached.slot);
        attached.slot = nullptr;
        attached.record = nullptr;
        disk.Heal();
        vDKCore home;
        LoadCategory(home, AnsiString(attached.BookmarksFolder().string()), "Home");
        if (healed) {
            EXPECT_EQ(answer.Count(), toldBefore);
            EXPECT_EQ(GroupCaptions(home), (std::vector<std::string>{"typed"}));
        } else {
            ASSERT_EQ(answer.Count(), toldBefore + 1) << "told not once";
            const std::wstring told = answer.Texts().back();
            const std::string shown(told.begin(), told.end());
            EXPECT_NE(told.find(L"are lost"), std::wstring::npos) << shown;
            EXPECT_NE(told.find(L"Home.qlb"), std::wstring::npos) << "the file is not named: " << shown;
            EXPECT_TRUE(GroupCaptions(home).empty());
        }
    }
}

// A change kept because the file was held is written by the panel's retry once the holder lets go,
// without another change and without a word to the user.
TEST(Categories, AChangeKeptForAHeldFileIsWrittenByTheRetry)
{
    KeptChange change(SafeSaveStep::share);
    AttachedPanel& attached = change.attached;
    FailingDisk& disk = change.disk;
    BoxAnswer& answer = change.answer;
    EXPECT_EQ(answer.Count(), 0u) << "a held file was told";
    ASSERT_TRUE(change.Kept());
    const int triesBefore = disk.Reached(SafeSaveStep::share);
    disk.Heal();
    EXPECT_TRUE(PumpUntil([&] { return !attached.panel->tmrKeptSave->Enabled; }, std::chrono::seconds(10)))
        << "the retry never wrote the kept change";
    EXPECT_GT(disk.Reached(SafeSaveStep::share), triesBefore);
    EXPECT_TRUE(attached.settings->bookmarkChanges.empty());
    vDKCore home;
    LoadCategory(home, AnsiString(attached.BookmarksFolder().string()), "Home");
    EXPECT_EQ(GroupCaptions(home), (std::vector<std::string>{"typed"}));
    EXPECT_EQ(answer.Count(), 0u);
}

TEST(Categories, ANewCategoryTakesTheFirstFreeNumberAndStartsEmpty)
{
    AttachedPanel attached;
    ASSERT_TRUE(attached.Ready());
    WriteFile(attached.CategoryFile("Category0"), CategoryWith({"a"}));
    WriteFile(attached.CategoryFile("Category2"), CategoryWith({"b"}));
    attached.record->owner->catName = "Category0";
    LoadCategory(*attached.settings, AnsiString(attached.BookmarksFolder().string()), "Category0");
    miNewCategoryClick(attached.panel);
    EXPECT_EQ(attached.record->owner->catName, "Category1");
    EXPECT_TRUE(GroupCaptions(*attached.settings).empty());
    EXPECT_TRUE(std::filesystem::exists(attached.CategoryFile("Category1")));
    EXPECT_EQ(ReadFile(attached.CategoryFile("Category0")), CategoryWith({"a"}))
        << "the old category is kept";
}

namespace {

// The category "Category0" (one group "a") in force beside the category "Other" (one group "o"), each
// with its file; the panel.
TfrmA* BesideAnotherCategory(AttachedPanel& attached)
{
    WriteFile(attached.CategoryFile("Category0"), CategoryWith({"a"}));
    WriteFile(attached.CategoryFile("Other"), CategoryWith({"o"}));
    attached.record->owner->catName = "Category0";
    return attached.panel;
}

// The same with the panel shown and "Edit name" opened as the user opens it (the editor has the keys).
TfrmA* RenamingBesideAnotherCategory(AttachedPanel& attached)
{
    TfrmA* panel = BesideAnotherCategory(attached);
    SetCategoryCaption(panel, "Category0");
    ShowWindow(HWND(panel->Handle), SW_SHOWNOACTIVATE);
    StartCategoryRename(panel);
    return panel;
}

} // namespace

TEST(Categories, RenamingRenamesTheFileUnlessTheNameIsTakenOrNoFileName)
{
    AttachedPanel attached;
    ASSERT_TRUE(attached.Ready());
    TfrmA* panel = BesideAnotherCategory(attached);
    struct Case {
        const char* typed;
        bool renamed;
        const char* after; // the category in force afterwards
        size_t messages;   // boxes shown
    };
    for (const Case& c : {Case{"Other", false, "Category0", 1}, Case{"bad/name", false, "Category0", 1},
                          Case{"Projects", true, "Projects", 0}}) {
        panel->edCName->Text = c.typed;
        BoxAnswer answer(IDOK);
        EXPECT_EQ(RenameCategory(panel), c.renamed) << c.typed;
        EXPECT_EQ(attached.record->owner->catName, c.after) << c.typed;
        EXPECT_EQ(answer.Count(), c.messages) << c.typed;
    }
    EXPECT_EQ(panel->lbCAT->Caption, "Projects");
    EXPECT_TRUE(std::filesystem::exists(attached.CategoryFile("Projects")));
    EXPECT_FALSE(std::filesystem::exists(attached.CategoryFile("Category0")));
    EXPECT_EQ(ReadFile(attached.CategoryFile("Other")), CategoryWith({"o"}));

    // A category never saved changes only its name; Enter ends the edit whatever the outcome.
    attached.record->owner->catName = "Unsaved";
    panel->edCName->Text = "Fresh";
    panel->edCName->Visible = true;
    edCNameKeyDown(panel, VK_RETURN);
    EXPECT_EQ(attached.record->owner->catName, "Fresh");
    EXPECT_FALSE(panel->edCName->Visible);
    EXPECT_FALSE(std::filesystem::exists(attached.CategoryFile("Fresh")));
}

// A name too long for the category strip ends with "..." in it, wide beside a closed panel and
// narrow at the dialog's left alike; the rename starts from the whole name.
TEST(Categories, ANameTooLongForTheStripEndsWithAnEllipsisAndIsRenamedWhole)
{
    AttachedPanel attached;
    ASSERT_TRUE(attached.Ready());
    TfrmA* panel = attached.panel;
    const AnsiString name = "Customers and suppliers";
    SetCategoryCaption(panel, name);
    // The closed panel at the dialog's right, then at its left.
    for (const bool onLeft : {false, true}) {
        SCOPED_TRACE(onLeft ? "at the dialog's left" : "at the dialog's right");
        panel->dockedLeft = onLeft;
        SetGroupBarWidth(panel);
        const int width = panel->pnlCAT->Width;
        EXPECT_EQ(width, onLeft ? groupBarNarrowWidth : categoryStripWideWidth);
        const std::string shown = AnsiString(panel->lbCAT->Caption).str();
        EXPECT_TRUE(shown.size() > 3 && shown.substr(shown.size() - 3) == "...") << shown;
        EXPECT_LE(panel->lbCAT->Left + panel->lbCAT->Width, width) << shown;
    }
    panel->dockedLeft = false;
    SetGroupBarWidth(panel);
    SetCategoryCaption(panel, "Work");
    EXPECT_EQ(panel->lbCAT->Caption, "Work");
    SetCategoryCaption(panel, name);
    StartCategoryRename(panel);
    EXPECT_EQ(panel->edCName->Text, name);
}

// The rename opened as the user opens it ("Edit name", which gives the editor the keys): Enter
// commits what was typed and closes the editor; on the name of another category the editor stays, the
// name selected and the keys its own again, and the user is told why; Escape leaves the category and
// its file as they were.
TEST(Categories, EnterCommitsTheRenameOpenedAsTheUserOpensItAndEscapeCancels)
{
    struct Case {
        const char* typed;
        WORD key;
        const char* after;  // the category in force afterwards
        const char* fileOf; // the category whose file holds the bookmarks afterwards
        size_t messages;    // boxes shown
        bool stays;         // the editor stays open
    };
    for (const Case& c : {Case{"Work", VK_RETURN, "Work", "Work", 0, false},
                          Case{"Other", VK_RETURN, "Category0", "Category0", 1, true},
                          Case{"Work", VK_ESCAPE, "Category0", "Category0", 0, false}}) {
        SCOPED_TRACE(std::string(c.typed) + (c.key == VK_RETURN ? " then Enter" : " then Escape"));
        AttachedPanel attached;
        ASSERT_TRUE(attached.Ready());
        TfrmA* panel = RenamingBesideAnotherCategory(attached);
        ASSERT_TRUE(panel->edCName->Visible);
        panel->edCName->Text = c.typed;
        BoxAnswer answer(IDOK);
        edCNameKeyDown(panel, c.key);
        EXPECT_EQ(bool(panel->edCName->Visible), c.stays);
        EXPECT_EQ(attached.record->owner->catName, c.after);
        EXPECT_EQ(ReadFile(attached.CategoryFile(c.fileOf)), CategoryWith({"a"}));
        EXPECT_EQ(ReadFile(attached.CategoryFile("Other")), CategoryWith({"o"}));
        EXPECT_EQ(answer.Count(), c.messages);
        const HWND editor = panel->edCName->Handle;
        EXPECT_EQ(KeyboardClaimedBy(uintptr_t(editor)), c.stays);
        if (c.stays) {
            ASSERT_EQ(answer.Texts().size(), 1u);
            EXPECT_NE(answer.Texts()[0].find(L"\"Other\" exists already"), std::wstring::npos);
            DWORD start = 1, end = 0;
            SendMessageW(editor, EM_GETSEL, WPARAM(&start), LPARAM(&end));
            EXPECT_EQ(start, 0u);
            EXPECT_EQ(end, 5u) << "the name is not selected";
            edCNameKeyDown(panel, VK_ESCAPE);
            EXPECT_FALSE(panel->edCName->Visible);
        }
    }
}

// A rename left by the user's click elsewhere commits the name typed; so does one whose focus the
// system had taken before the click (a window manager focuses the dialog the user clicks into before
// the click comes), which alone leaves the editor open. A name another category has is refused once,
// with one warning, and the editor stays.
TEST(Categories, ARenameLeftByAClickElsewhereIsCommittedAfterTheSystemTookTheFocus)
{
    ShownForm other(650, 300, 200, 120); // another window the user may click
    RECT r{};
    GetWindowRect(other.Handle, &r);
    struct Case {
        bool systemFirst; // the system took the focus before the click
        const char* typed;
        const char* after; // the category in force afterwards
        size_t messages;   // boxes shown
    };
    for (const Case& c : {Case{false, "Clicked", "Clicked", 0}, Case{true, "Clicked", "Clicked", 0},
                          Case{false, "Other", "Category0", 1}, Case{true, "Other", "Category0", 1}}) {
        SCOPED_TRACE(std::string(c.typed) +
                     (c.systemFirst ? ", the system took the focus first" : ", the editor had the focus"));
        AttachedPanel attached;
        ASSERT_TRUE(attached.Ready());
        TfrmA* panel = RenamingBesideAnotherCategory(attached);
        panel->edCName->Text = c.typed;
        ASSERT_EQ(GetFocus(), HWND(panel->edCName->Handle));
        if (c.systemFirst) {
            SetActiveWindow(attached.dialog->Handle);
            PumpPending();
            ASSERT_TRUE(panel->edCName->Visible) << "the system's focus move ended the rename";
            ASSERT_EQ(attached.record->owner->catName, "Category0");
        }
        BoxAnswer answer(IDOK);
        // Apart from the earlier case's click: two in a row at one place would make a double click.
        const POINT at{c.systemFirst ? (3 * r.left + r.right) / 4 : (r.left + 3 * r.right) / 4,
                       (r.top + r.bottom) / 2};
        ASSERT_TRUE(ClickOnto(other.Handle, at));
        const bool renamed = std::string(c.after) != "Category0";
        EXPECT_TRUE(PumpUntil([&] { return renamed ? !panel->edCName->Visible : answer.Count() > 0; }))
            << "the click did not end the rename";
        PumpPending();
        EXPECT_EQ(bool(panel->edCName->Visible), !renamed);
        EXPECT_EQ(attached.record->owner->catName, c.after);
        EXPECT_EQ(ReadFile(attached.CategoryFile(c.after)), CategoryWith({"a"}));
        EXPECT_EQ(ReadFile(attached.CategoryFile("Other")), CategoryWith({"o"}));
        EXPECT_EQ(answer.Count(), c.messages);
    }
}

TEST(Categories, DeletingSwitchesToAnotherOrKeepsTheLastOneEmpty)
{
    AttachedPanel attached;
    ASSERT_TRUE(attached.Ready());
    const AnsiString folder(attached.BookmarksFolder().string());
    WriteFile(attached.CategoryFile("Home"), CategoryWith({"h"}));
    WriteFile(attached.CategoryFile("Work"), CategoryWith({"w"}));
    attached.record->owner->catName = "Work";
    LoadCategory(*attached.settings, folder, "Work");
    {
        BoxAnswer no(IDNO);
        miDeleteCategoryClick(attached.panel);
    }
    EXPECT_TRUE(std::filesystem::exists(attached.CategoryFile("Work"))) << "kept when the user says no";
    {
        BoxAnswer yes(IDYES);
        miDeleteCategoryClick(attached.panel);
    }
    EXPECT_FALSE(std::filesystem::exists(attached.CategoryFile("Work")));
    EXPECT_EQ(attached.record->owner->catName, "Home");
    EXPECT_EQ(GroupCaptions(*attached.settings), (std::vector<std::string>{"h"}));
    {
        BoxAnswer yes(IDYES);
        miDeleteCategoryClick(attached.panel);
    }
    EXPECT_EQ(attached.record->owner->catName, "Home");
    EXPECT_TRUE(GroupCaptions(*attached.settings).empty());
    EXPECT_TRUE(std::filesystem::exists(attached.CategoryFile("Home"))) << "the last category goes on, empty";
}

TEST(Categories, ExportThenImportReplacesOrAddsTheGroups)
{
    AttachedPanel attached;
    ASSERT_TRUE(attached.Ready());
    const AnsiString folder(attached.BookmarksFolder().string());
    WriteFile(attached.CategoryFile("Work"), CategoryWith({"g1", "g2"}));
    attached.record->owner->catName = "Work";
    LoadCategory(*attached.settings, folder, "Work");
    RefreshPanelLists(*attached.record);
    const AnsiString exported(attached.data.Name("all.qlb"));
    ASSERT_TRUE(ExportBookmarks(attached.panel, exported, -1));

    // Each import is saved, and asks for the Explorer mirrors to be rebuilt, as any other change.
    const auto saved = [&] {
        vDKCore onDisk;
        LoadCategory(onDisk, folder, "Work");
        return GroupCaptions(onDisk);
    };
    attached.panel->shellLinksRefreshPending = 0;
    ImportBookmarks(attached.panel, exported, attached.settings->rootPlace.subPlaces.Count);
    EXPECT_EQ(GroupCaptions(*attached.settings), (std::vector<std::string>{"g1", "g2", "g1", "g2"}));
    EXPECT_EQ(saved(), (std::vector<std::string>{"g1", "g2", "g1", "g2"}));
    EXPECT_EQ(attached.panel->shellLinksRefreshPending, 1);
    // Owed from the change on, whatever becomes of the program.
    const AnsiString data(attached.data.Path().string());
    EXPECT_EQ(OwedMirrorMarks(data).size(), 1u);
    attached.panel->shellLinksRefreshPending = 0;
    ImportBookmarks(attached.panel, exported, -1);
    EXPECT_EQ(GroupCaptions(*attached.settings), (std::vector<std::string>{"g1", "g2"}));
    EXPECT_EQ(saved(), (std::vector<std::string>{"g1", "g2"}));
    EXPECT_EQ(attached.panel->shellLinksRefreshPending, 1);
    EXPECT_EQ(OwedMirrorMarks(data).size(), 2u);

    // A file import refuses changes nothing and says why.
    const AnsiString deep(attached.data.Name("deep.qlb"));
    std::string nested = "CAT{";
    for (int i = 0; i < 40; ++i)
        nested += "SUBM{foldPlacescaption='x';";
    for (int i = 0; i < 40; ++i)
        nested += ";}m0;";
    WriteFile(std::string(deep.str()), nested + ";}main;");
    {
        BoxAnswer answer(IDOK);
        ImportBookmarks(attached.panel, deep, -1);
        EXPECT_EQ(answer.Count(), 1u);
    }
    EXPECT_EQ(GroupCaptions(*attached.settings), (std::vector<std::string>{"g1", "g2"}));
}

TEST(Categories, AChangeTheCategoryFileCouldNotHoldIsRefusedWithAMessage)
{
    AttachedPanel attached;
    ASSERT_TRUE(attached.Ready());
    vDKCore& settings = *attached.settings;
    // One group whose place's caption leaves the file about a hundred bytes short of the most a load
    // reads: too little for another group.
    auto* group = new vFoldPlace(&settings.rootPlace);
    group->caption = "full";
    settings.rootPlace.subPlaces.Add(group);
    auto* filler = new vFoldPlace(group);
    group->subPlaces.Add(filler);
    const int64_t size = int64_t(WithCheckLines(CategoryFileText(settings).str()).size());
    filler->caption = AnsiString(std::string(size_t(maxReadFileSize - size - 100), 'x'));
    RefreshPanelLists(*attached.record);
    const AnsiString before = CategoryFileText(settings);

    vDKCore small;
    auto* imported = new vFoldPlace(&small.rootPlace);
    imported->caption = "imported";
    small.rootPlace.subPlaces.Add(imported);
    const AnsiString exported(attached.data.Name("small.qlb"));
    WriteFile(std::string(exported.str()), ExportText(small.rootPlace, false).str());
    {
        BoxAnswer answer(IDOK);
        ImportBookmarks(attached.panel, exported, settings.rootPlace.subPlaces.Count);
        EXPECT_EQ(answer.Count(), 1u);
    }
    {
        BoxAnswer answer(IDOK);
        CreateGroup(attached.panel);
        EXPECT_EQ(answer.Count(), 1u);
    }
    EXPECT_EQ(CategoryFileText(settings), before);
    EXPECT_TRUE(settings.bookmarkChanges.empty());
    EXPECT_EQ(attached.panel->sg1->RowCount, 1);
}

// A category file that loads but could not be written back (larger than a load reads, once every
// place is written with all its keys): a change of the panel's is not saved, the user is told with
// the panel's warning, and the panel shows the bookmarks as the file holds them.
TEST(Categories, AChangeThatCouldNotBeSavedIsUndoneWithAMessage)
{
    AttachedPanel attached;
    ASSERT_TRUE(attached.Ready());
    const std::string compact = CompactCategoryFile();
    WriteFile(attached.CategoryFile("Compact"), compact);
    attached.record->owner->catName = "Compact";
    LoadCategory(*attached.settings, AnsiString(attached.BookmarksFolder().string()), "Compact");
    RefreshPanelLists(*attached.record);
    ASSERT_EQ(GroupCaptions(*attached.settings), (std::vector<std::string>{"big", "small"}));

    std::vector<std::wstring> texts;
    {
        BoxAnswer answer(IDOK);
        ASSERT_TRUE(ChangePanelBookmarks(attached.panel, *attached.settings, [](vFoldPlace& root) {
            root.subPlaces.Current = root.subPlaces.Head->Next;
            root.subPlaces.DeleteCurrent();
        }));
        attached.panel->SaveBookmarksAfterChange(false, false);
        texts = answer.Texts();
    }
    const std::string expected = CategorySaveFailedMessage("Compact", true).str();
    EXPECT_EQ(texts, (std::vector<std::wstring>{std::wstring(expected.begin(), expected.end())}));
    EXPECT_EQ(GroupCaptions(*attached.settings), (std::vector<std::string>{"big", "small"}));
    EXPECT_EQ(attached.panel->sg1->RowCount, 2);
    EXPECT_TRUE(attached.settings->bookmarkChanges.empty());
    EXPECT_EQ(ReadFile(attached.CategoryFile("Compact")), compact);
}
