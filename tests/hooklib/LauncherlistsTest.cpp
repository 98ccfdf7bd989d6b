/*
 * Checks the launcher's black and white lists of programs, held in vDKCore as blAppL and whAppL.
 * isWhiteListActive (safe mode) picks the list that adding and removing work on, so a test sets it
 * before filling a list. Names enter at the front as lower-case base names, and both lists must
 * survive the way through GetSettingsText and ReadSettingsText, also when a dialog hands back
 * older settings. The last tests cover the delete question, the rule for closing the settings
 * window and the clearing of a small cache in the shared block.
 */
#include "hooklib/Launcherlists.h"

#include "hooklib/Dkcore.h"
#include "hooklib/Folddialog.h"
#include "hooklib/Foldsettings.h"
#include "hooklib/Foldvalues.h"
#include "hooklib/Shareddata.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Each name is followed by '|', so one comparison checks names, order and count together; an empty
// list gives an empty string.
std::u16string Joined(const std::vector<WideString>& names)
{
    std::u16string out;
    for (const WideString& name : names)
        out += name.str() + u"|";
    return out;
}

std::u16string Joined(vRecentCollection& list)
{
    std::u16string out;
    for (auto* n = list.items.Head; n; n = n->Next)
        out += n->Item->name.str() + u"|";
    return out;
}

WideString Program(int i)
{
    // The name is plain ASCII, so copying it character by character gives valid UTF-16.
    std::string name = "prog" + std::to_string(i) + ".exe";
    return WideString(std::u16string(name.begin(), name.end()));
}

// Twenty programs into the active list, the first added last in the list.
void AddTwenty(vDKCore& core)
{
    // A failed ASSERT_TRUE returns from this helper only; the calling test goes on, with a list
    // that is too short.
    for (int i = 0; i < 20; ++i)
        ASSERT_TRUE(AddToActiveAppList(core, Program(i)));
}

TEST(Launcherlists, ActiveListFollowsTheMode)
{
    vDKCore core;
    AddToActiveAppList(core, WideString(u"black.exe"));
    // Switching the mode only redirects later calls. What the other list holds stays there, as the
    // switch back below shows.
    core.isWhiteListActive = true;
    AddToActiveAppList(core, WideString(u"white.exe"));
    EXPECT_EQ(Joined(core.blAppL), u"black.exe|");
    EXPECT_EQ(Joined(core.whAppL), u"white.exe|");
    EXPECT_EQ(Joined(ActiveAppNames(core)), u"white.exe|");
    core.isWhiteListActive = false;
    EXPECT_EQ(Joined(ActiveAppNames(core)), u"black.exe|");
}

TEST(Launcherlists, BothListsKeepEveryProgramNewestFirst)
{
    for (bool safeMode : {false, true}) {
        vDKCore core;
        core.isWhiteListActive = safeMode;
        AddTwenty(core);
        vRecentCollection& list = ActiveAppList(core);
        ASSERT_EQ(list.items.Count, 20) << "safe mode " << safeMode;
        EXPECT_EQ(list.items.GetAt(0)->name.str(), u"prog19.exe");
        EXPECT_EQ(list.items.GetAt(19)->name.str(), u"prog0.exe") << "the first program was dropped";
    }
}

TEST(Launcherlists, AddedNamesAreLowerCasedBaseNamesKeptOnce)
{
    struct Case {
        const char16_t* added;
        const char16_t* listed;
    };
    const Case cases[] = {
        {u"C:\\Program Files\\Editor\\EDITOR.EXE", u"editor.exe|"},
        {u"Editor.exe", u"editor.exe|"},
        {u"ПРОГРАММА.EXE", u"программа.exe|editor.exe|"},
    };
    // Adding a name that is already listed still returns true, though the list keeps a single
    // entry. The Cyrillic name shows that lower-casing is not limited to ASCII, and it lands ahead
    // of the older entry.
    for (const Case& c : cases) {
        vDKCore core;
        AddToActiveAppList(core, WideString(u"editor.exe"));
        EXPECT_TRUE(AddToActiveAppList(core, WideString(c.added)));
        EXPECT_EQ(Joined(core.blAppL), c.listed);
    }
}

TEST(Launcherlists, LauncherAndNamesTheListCannotHoldAddNothing)
{
    // Refused are an empty name, the launcher's own program with or without a path and in either
    // case, and a name with a wildcard.
    for (const char16_t* name : {u"", u"qlvn.exe", u"C:\\Quillvane\\QLVN.EXE", u"a*.exe"}) {
        vDKCore core;
        EXPECT_FALSE(AddToActiveAppList(core, WideString(name)));
        EXPECT_EQ(core.blAppL.items.Count, 0);
    }
    EXPECT_TRUE(IsLauncherExe(WideString(u"Z:\\build\\program\\qlvn.exe")));
    EXPECT_FALSE(IsLauncherExe(WideString(u"notepad.exe")));
}

TEST(Launcherlists, RemovalIgnoresCaseAndOnlyTouchesTheActiveList)
{
    vDKCore core;
    AddToActiveAppList(core, WideString(u"one.exe"));
    AddToActiveAppList(core, WideString(u"two.exe"));
    // Added straight to the white list, past the mode, so that the same name stands in both lists
    // before the removal.
    core.whAppL.AddItem(WideString(u"one.exe"));
    EXPECT_TRUE(RemoveFromActiveAppList(core, WideString(u"ONE.EXE")));
    EXPECT_FALSE(RemoveFromActiveAppList(core, WideString(u"one.exe")));
    EXPECT_EQ(Joined(core.blAppL), u"two.exe|");
    EXPECT_EQ(Joined(core.whAppL), u"one.exe|");
}

TEST(Launcherlists, ListsOfTwentyComeBackWholeFromTheSettingsFile)
{
    vDKCore core;
    AddTwenty(core);
    core.isWhiteListActive = true;
    AddTwenty(core);
    vDKCore back;
    ASSERT_TRUE(ReadSettingsText(back, GetSettingsText(core, nullptr), nullptr));
    EXPECT_EQ(Joined(back.blAppL), Joined(core.blAppL));
    EXPECT_EQ(Joined(back.whAppL), Joined(core.whAppL));
    EXPECT_EQ(back.blAppL.items.Count, 20);
    // And a program added after the reading still keeps the oldest.
    ASSERT_TRUE(AddToActiveAppList(back, WideString(u"late.exe")));
    // The reading also restored safe mode, so the late program went to the white list: 20 + 1.
    EXPECT_EQ(back.whAppL.items.Count, 21);
}

TEST(Launcherlists, FiveHundredLongNamesComeBackWholeFromTheSettingsFile)
{
    vDKCore core;
    // Some 14000 characters: more than the lists' code text once held.
    for (int i = 0; i < 500; ++i)
        ASSERT_TRUE(AddToActiveAppList(core, WideString(u"a-rather-long-name-" + Program(i).str())));
    vDKCore back;
    ASSERT_TRUE(ReadSettingsText(back, GetSettingsText(core, nullptr), nullptr));
    ASSERT_EQ(back.blAppL.items.Count, 500) << "the settings file shortened the black list";
    // The newest name comes first, so the first one added sits at index 499.
    EXPECT_EQ(back.blAppL.items.GetAt(499)->name.str(), u"a-rather-long-name-prog0.exe");
}

// The launcher's settings and a dialog that was given its text: what the settings window changes
// while the dialog is open must outlive the dialog handing its text back.
TEST(Launcherlists, WindowEditsOutliveADialogHandingItsSettingsBack)
{
    vDKCore launcher;
    auto* app = new vFoldApplication(&launcher);
    app->Name = "app1";
    app->applicationPath = WideString(u"editor.exe");
    launcher.applications.Add(app);
    auto* record = new vFoldDialog(app);
    record->Name = "dlg1";
    app->dialogs.Add(record);
    AddToActiveAppList(launcher, WideString(u"old.exe"));
    // Taken before the window's edits, this text is both what the dialog starts from and what its
    // answer is later compared with.
    const AnsiString pushed = GetSettingsText(launcher, record);
    vDKCore dialog;
    ASSERT_TRUE(ReadSettingsText(dialog, pushed, nullptr));

    // The settings window, meanwhile: safe mode with twenty programs, one removed from the black list.
    RemoveFromActiveAppList(launcher, WideString(u"old.exe"));
    launcher.isWhiteListActive = true;
    AddTwenty(launcher);
    launcher.openTextMask = "open*";
    const std::u16string white = Joined(launcher.whAppL);

    // The dialog's core built its own records from the text, so its record has to be fetched
    // there; the launcher's record is a different object.
    vFoldDialog* dialogRecord = dialog.applications.GetAt(0)->dialogs.GetAt(0);
    // The dialog's text still lists old.exe and has safe mode off, as it was pushed. Passing the
    // pushed text as well lets values the dialog left alone keep the launcher's newer state.
    ReadSettingsText(launcher, GetSettingsText(dialog, dialogRecord), record, &pushed);
    EXPECT_TRUE(launcher.isWhiteListActive);
    EXPECT_EQ(Joined(launcher.whAppL), white);
    EXPECT_EQ(launcher.blAppL.items.Count, 0) << "the removed program came back";
    EXPECT_EQ(launcher.openTextMask, AnsiString("open*"));
}

TEST(Launcherlists, DeleteQuestionQuotesTheName)
{
    EXPECT_EQ(DeleteAppQuestion("Delete", "notepad.exe", "from the list"),
              AnsiString("Delete 'notepad.exe' from the list"));
    // Empty parts still leave both spaces and the quotes in place.
    EXPECT_EQ(DeleteAppQuestion("", "", ""), AnsiString(" '' "));
}

TEST(Launcherlists, SafeModeWithAnEmptyWhiteListRefusesToClose)
{
    vRecentCollection white;
    // Only safe mode together with an empty white list keeps the window open; one program in the
    // list is enough to close it.
    EXPECT_FALSE(SettingsWindowMayClose(true, white));
    EXPECT_TRUE(SettingsWindowMayClose(false, white));
    white.AddItem(WideString(u"editor.exe"));
    EXPECT_TRUE(SettingsWindowMayClose(true, white));
}

TEST(Launcherlists, ClearingTheCacheZeroesItsFiveBytesOnly)
{
    auto block = std::make_unique<SharedBlock>();
    // A non-zero fill makes both mistakes visible: a byte that was not cleared and a neighbour
    // that was.
    std::memset(block.get(), 0xA5, sizeof(SharedBlock));
    ClearAllowedCache(block.get());
    const auto* bytes = reinterpret_cast<const unsigned char*>(block.get());
    // The loop looks at 38600 to 38611, so it covers the five cleared bytes, 38604 to 38608, with
    // a few on either side.
    for (size_t at = 38600; at < 38612; ++at)
        EXPECT_EQ(bytes[at], at >= 38604 && at < 38609 ? 0 : 0xA5) << "byte " << at;
    ClearAllowedCache(nullptr);
}

} // namespace
