/*
 * Checks how a window handle leads to an application record and, inside it, a dialog record. The
 * lookup first tries records that already carry the handle, then asks the window source for title
 * and executable and matches both in lower case, creating what is missing. A fake source behind
 * WindowInfoSeam supplies the answers and counts the questions. Further tests cover forgetting
 * records and the index that hands out free record names, which must agree with a search of the
 * list itself.
 */
#include "hooklib/Recordlookup.h"

#include "hooklib/Dkcore.h"
#include "hooklib/Exename.h"
#include "hooklib/Folddialog.h"
#include "hooklib/Foldsettings.h"
#include "hooklib/Windowinfo.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

// Windows as the lookup sees them: a title and what the executable lookup gives, per handle.
class FakeWindows : public WindowInfoSource {
public:
    struct Window {
        AnsiString title;
        std::u16string exe;
    };
    std::map<uintptr_t, Window> windows;
    // Counts the calls, so a test can prove that a lookup was answered from the records alone.
    int asked = 0;

    void GetTitleAndExe(uintptr_t window, AnsiString& title, WideString& exe) override
    {
        ++asked;
        auto it = windows.find(window);
        // An unknown handle leaves title and exe as the caller passed them.
        if (it == windows.end())
            return;
        title = it->second.title;
        exe = WideString(it->second.exe);
    }
};

class RecordLookup : public ::testing::Test {
protected:
    FakeWindows fake;
    vDKCore settings;

    void SetUp() override { WindowInfoSeam.Set(&fake); }
    // The fake dies with the fixture, so the seam must not keep pointing at it for later tests.
    void TearDown() override { WindowInfoSeam.Set(nullptr); }

    // Fills the record directly, without the lookup's conversion: the path must already be the
    // lower-case file name, or no lookup will match it.
    vFoldApplication* AddApp(const char* name, const char16_t* path)
    {
        auto* app = new vFoldApplication(&settings);
        app->Name = name;
        app->applicationPath = WideString(path);
        settings.applications.Add(app);
        return app;
    }
    // The identity is compared with a lower-cased title, so tests pass it in lower case.
    static vFoldDialog* AddDialog(vFoldApplication* app, const char* name, const char* identity)
    {
        auto* dialog = new vFoldDialog(app);
        dialog->Name = name;
        dialog->dialogIdStr = kl(identity);
        app->dialogs.Add(dialog);
        return dialog;
    }
    static std::string Names(FOBJLIST<vFoldApplication>& list) { return list.Join(",").str(); }
    static std::string Names(FOBJLIST<vFoldDialog>& list) { return list.Join(",").str(); }
};

TEST_F(RecordLookup, FirstSightCreatesBothRecordsWithLowerCasedIdentities)
{
    fake.windows[10] = {"Open File", u"C:\\Program Files\\Tools\\MyEditor.EXE"};
    vFoldDialog* dialog = FindOrCreateDialogRecord(&settings, 10);
    ASSERT_NE(dialog, nullptr);
    ASSERT_EQ(settings.applications.Count, 1);
    vFoldApplication* app = settings.applications.GetAt(0);
    EXPECT_EQ(app->Name, "app1");
    // The executable lookup may give a path: the record keeps the file name only.
    EXPECT_EQ(app->applicationPath.str(), u"myeditor.exe");
    // The owner links lead back up from dialog to application to settings; later tests reach the
    // application through them.
    EXPECT_EQ(app->owner, &settings);
    EXPECT_EQ(dialog->Name, "dlg1");
    EXPECT_EQ(dialog->dialogIdStr.ToAnsiString(), "open file");
    EXPECT_EQ(dialog->owner, app);
    EXPECT_EQ(app->dialogs.GetAt(0), dialog);
}

// Records are named by the rule the list checks and the templates use (ExenameTest.cpp has its cases).
TEST_F(RecordLookup, ApplicationRecordsAreNamedAsTheListsAndTemplatesNameExecutables)
{
    // The second entry has a drive but no backslash before the name, and the last is an empty
    // executable name, which still gets a record of its own.
    const std::u16string exes[] = {u"C:\\Program Files\\Tools\\MyEditor.EXE", u"D:Редактор.EXE",
                                   u"C:\\Программы\\中文ПРОГ.EXE", u"C:\\Программы\\日本.exe", u""};
    uintptr_t window = 1;
    for (const std::u16string& exe : exes) {
        fake.windows[window] = {"Open", exe};
        vFoldDialog* dialog = FindOrCreateDialogRecord(&settings, window++);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->owner->applicationPath, ExeBaseNameLowerW(WideString(exe)));
    }
    // Five different names make five records; none was merged with another, the empty one
    // included.
    EXPECT_EQ(settings.applications.Count, 5);
}

TEST_F(RecordLookup, PathAndBaseNameOfOneExecutableMeetInOneRecord)
{
    fake.windows[1] = {"Open", u"C:\\Tools\\App.exe"};
    fake.windows[2] = {"Open", u"APP.EXE"};
    vFoldDialog* first = FindOrCreateDialogRecord(&settings, 1);
    // The full path and the bare upper-case name both reduce to "app.exe", and the titles agree,
    // so even the dialog record is the same.
    EXPECT_EQ(FindOrCreateDialogRecord(&settings, 2), first);
    EXPECT_EQ(settings.applications.Count, 1);
}

TEST_F(RecordLookup, NewRecordsTakeTheSmallestFreeNumber)
{
    AddApp("app1", u"one.exe");
    AddApp("app3", u"three.exe");
    vFoldApplication* known = AddApp("app4", u"four.exe");
    AddDialog(known, "dlg1", "first");
    AddDialog(known, "dlg3", "third");

    fake.windows[5] = {"New", u"two.exe"};
    fake.windows[6] = {"Second", u"four.exe"};
    EXPECT_EQ(FindOrCreateDialogRecord(&settings, 5)->owner->Name, "app2");
    // The new record fills the gap in the numbers but is appended at the end, so list order is not
    // number order.
    EXPECT_EQ(Names(settings.applications), "app1,app3,app4,app2");
    // Dialog numbers are counted within their application: dlg1 and dlg3 are taken in app4, which
    // leaves dlg2.
    EXPECT_EQ(FindOrCreateDialogRecord(&settings, 6)->Name, "dlg2");
    EXPECT_EQ(Names(known->dialogs), "dlg1,dlg3,dlg2");
}

TEST_F(RecordLookup, TitlesThatDifferOnlyInCaseShareOneRecord)
{
    fake.windows[1] = {"Открыть Файл", u"app.exe"};
    fake.windows[2] = {"ОТКРЫТЬ файл", u"app.exe"};
    fake.windows[3] = {"Save As", u"app.exe"};
    vFoldDialog* open = FindOrCreateDialogRecord(&settings, 1);
    // Lower-casing must cover Cyrillic letters as well as ASCII, or the second window would get a
    // record of its own.
    EXPECT_EQ(open->dialogIdStr.ToAnsiString(), "открыть файл");
    EXPECT_EQ(FindOrCreateDialogRecord(&settings, 2), open);
    EXPECT_NE(FindOrCreateDialogRecord(&settings, 3), open);
    EXPECT_EQ(settings.applications.GetAt(0)->dialogs.Count, 2);
}

TEST_F(RecordLookup, IdentitiesCompareWholeTexts)
{
    vFoldApplication* app = AddApp("app1", u"app.exe");
    // The existing identity starts with the new one, so a comparison over the shorter length would
    // wrongly take it.
    vFoldDialog* longer = AddDialog(app, "dlg1", "open file");
    fake.windows[1] = {"Open", u"app.exe"};
    vFoldDialog* shorter = FindOrCreateDialogRecord(&settings, 1);
    EXPECT_NE(shorter, longer);
    EXPECT_EQ(shorter->Name, "dlg2");
}

TEST_F(RecordLookup, AnUnreadableTitleGivesTheEmptyIdentity)
{
    vFoldApplication* app = AddApp("app1", u"app.exe");
    AddDialog(app, "dlg1", "open");
    vFoldDialog* untitled = AddDialog(app, "dlg2", "");
    fake.windows[1] = {"", u"app.exe"};
    // An empty title matches only the record with an empty identity, not the first record of the
    // application.
    EXPECT_EQ(FindOrCreateDialogRecord(&settings, 1), untitled);
}

TEST_F(RecordLookup, ATitleIsReadToItsBufferOf255Characters)
{
    fake.windows[1] = {AnsiString(std::string(300, 'T')), u"app.exe"};
    // Only the first 255 of the 300 characters reach the identity, so longer titles that differ
    // after that point share a record.
    EXPECT_EQ(FindOrCreateDialogRecord(&settings, 1)->dialogIdStr.ToAnsiString(), std::string(255, 't'));
}

TEST_F(RecordLookup, ARecordWithTheWindowIsFoundWithoutAsking)
{
    vFoldApplication* app = AddApp("app1", u"app.exe");
    AddDialog(app, "dlg1", "other");
    vFoldDialog* prepared = AddDialog(app, "dlg2", "open");
    prepared->window = 42;
    // The title no longer fits the stored identity. Had the lookup asked for it, a new record
    // would have been created; the handle match has to come first.
    fake.windows[42] = {"Renamed meanwhile", u"app.exe"};
    EXPECT_EQ(FindOrCreateDialogRecord(&settings, 42), prepared);
    EXPECT_EQ(fake.asked, 0);
    EXPECT_EQ(FindDialogRecordByWindow(&settings, 42), prepared);
    EXPECT_EQ(FindAppDialogByWindow(app, 42), prepared);
    // The search by window only looks: an unknown handle gives null and creates nothing.
    EXPECT_EQ(FindDialogRecordByWindow(&settings, 43), nullptr);
}

TEST_F(RecordLookup, NoWindowMatchesNoRecord)
{
    // The launcher's records carry no window (0): a lookup for window 0 must not take the first.
    vFoldApplication* app = AddApp("app1", u"app.exe");
    AddDialog(app, "dlg1", "open");
    fake.windows[0] = {"Save", u"app.exe"};
    EXPECT_EQ(FindDialogRecordByWindow(&settings, 0), nullptr);
    // With window 0 the handle search is passed over and the title decides, which gives a new
    // record beside "open".
    EXPECT_EQ(FindOrCreateDialogRecord(&settings, 0)->dialogIdStr.ToAnsiString(), "save");
}

TEST_F(RecordLookup, FindOrCreateDialogByIdAppendsOnlyWhenMissing)
{
    vFoldApplication* app = AddApp("app1", u"app.exe");
    vFoldDialog* open = FindOrCreateDialogById(app, kl("open"));
    EXPECT_EQ(FindOrCreateDialogById(app, kl("open")), open);
    vFoldDialog* save = FindOrCreateDialogById(app, kl("save"));
    // The repeated request for "open" used up no number, so "save" is the second record.
    EXPECT_EQ(Names(app->dialogs), "dlg1,dlg2");
    EXPECT_EQ(save->owner, app);
}

TEST_F(RecordLookup, ForgetRemovesTheDialogAndAnEmptiedApplication)
{
    vFoldApplication* kept = AddApp("app1", u"keep.exe");
    AddDialog(kept, "dlg1", "a");
    AddDialog(kept, "dlg2", "b");
    vFoldApplication* single = AddApp("app2", u"single.exe");
    AddDialog(single, "dlg1", "only");
    AddApp("app3", u"bare.exe");
    fake.windows[1] = {"A", u"C:\\keep.exe"};
    fake.windows[2] = {"Only", u"single.exe"};
    fake.windows[3] = {"X", u"bare.exe"};
    fake.windows[4] = {"Y", u"unknown.exe"};

    // The window only selects the application, through its executable; the dialog is chosen by
    // name. Window 1 is titled "A", yet the record removed is dlg2 with identity "b".
    EXPECT_TRUE(ForgetDialogRecord(&settings, 1, "dlg2"));
    EXPECT_EQ(Names(kept->dialogs), "dlg1");
    // A name the application does not hold changes nothing.
    EXPECT_TRUE(ForgetDialogRecord(&settings, 1, "dlg9"));
    EXPECT_EQ(Names(kept->dialogs), "dlg1");
    EXPECT_EQ(Names(settings.applications), "app1,app2,app3");

    // dlg1 is the only dialog of app2, so the application goes with it and the pointer to it must
    // not be used afterwards.
    EXPECT_TRUE(ForgetDialogRecord(&settings, 2, "dlg1"));
    EXPECT_EQ(Names(settings.applications), "app1,app3");
    // An application without dialog records goes whatever the name.
    EXPECT_TRUE(ForgetDialogRecord(&settings, 3, "dlg1"));
    EXPECT_EQ(Names(settings.applications), "app1");

    // False means that no application record fits the executable. Unlike the find-or-create
    // lookups, forgetting does not add one.
    EXPECT_FALSE(ForgetDialogRecord(&settings, 4, "dlg1"));
    EXPECT_EQ(Names(settings.applications), "app1");
}

} // namespace

// The index a load names its records with gives what the list itself would give, whatever names the
// file had: gaps, numbers written otherwise, names of another kind, repeated names.
TEST(RecordNames, GiveTheNameTheListWouldGive)
{
    // With app2 and app4 taken, the four steps give app1, app3, app5 and app6. With app1 twice and
    // app3, they give app2, app4, app5 and app6: a repeated name takes up one number only.
    const std::vector<std::vector<const char*>> cases = {
        {},
        {"app1", "app2", "app3"},
        {"app2", "app4"},
        {"app01", "app 1", "App1", "app", "dlg1", "app-1"},
        {"app1", "app1", "app3"},
    };
    for (const auto& names : cases) {
        vDKCore settings;
        for (const char* name : names) {
            auto* app = new vFoldApplication(&settings);
            app->Name = name;
            settings.applications.Add(app);
        }
        // Built once from the names already in the list; names given later have to be reported to
        // it with Add.
        vRecordNames index("app", settings.applications);
        for (const char* name : names)
            EXPECT_TRUE(index.Has(name)) << name;
        // Names given one after another, as a load gives them to unnamed records.
        for (int step = 0; step < 4; ++step) {
            // The expected name is searched afresh in the list at each step, before the new record
            // joins it, so both sides see the same names.
            const AnsiString expected = GetUniqueNameInList("app%d", settings.applications);
            const AnsiString given = index.NextFree();
            EXPECT_EQ(given, expected) << "after " << settings.applications.Join(",").str();
            EXPECT_FALSE(index.Has(given));
            auto* app = new vFoldApplication(&settings);
            app->Name = given;
            settings.applications.Add(app);
            // NextFree does not reserve the name it returns, as the Has check above shows. Without
            // this call the index would fall behind the list and could give the same name again.
            index.Add(given);
        }
    }
}
