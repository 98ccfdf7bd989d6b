/*
 * Checks how a request to take a dialog or an Explorer window to a folder, file or filter becomes
 * a plan. PlanGoToFolder gets the request and a TargetProbe, and answers with the route, the text
 * or folder for it, a fallback, a file name to keep in the box and the target to remember.
 * FakeProbe answers from fixed sets, so the results do not depend on the disk. The helper
 * functions build requests for the table, and RouteTable compares each plan with its row. A
 * separate test covers which windows may be asked for their shell browser.
 */
#include "hooklib/Gotofolder.h"

#include "hooklib/Shareddata.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

// Matches whole strings exactly, so a folder asked about without its trailing backslash counts as
// missing. The folder rows therefore also prove that the planner adds the backslash before it
// asks.
class FakeProbe : public TargetProbe {
public:
    // A hex escape runs on as long as hex digits follow. Here t and the dot end it; a letter from
    // a to f in that place would be swallowed into the character.
    std::set<std::u16string> files{u"C:\\Docs\\a.txt", u"C:\\Docs\\\x00e9t\x00e9.txt"};
    std::set<std::u16string> folders{u"C:\\Temp\\", u"C:\\Docs\\"};
    // Both methods record here and nothing clears it, so a test that compares the set needs a new
    // probe for each case.
    std::set<std::u16string> asked;

    bool FileExists(const WideString& path) override
    {
        asked.insert(path.str());
        return files.count(path.str()) != 0;
    }
    bool FolderExists(const WideString& path) override
    {
        asked.insert(path.str());
        return folders.count(path.str()) != 0;
    }
};

using R = GoToRoute;

// Open/Save dialogs that hand out their browser, titled as Open or Save dialogs.
GoToFolderRequest Open(const char16_t* path, bool isFile)
{
    GoToFolderRequest r;
    r.kind = dkFileDialog;
    r.path = path;
    r.isFile = isFile;
    r.titleMatchesOpen = true;
    r.mayQueryBrowser = true;
    return r;
}

// Starts from an Open request, so the browser stays available, and swaps the title flags so that
// only the Save title matches.
GoToFolderRequest Save(const char16_t* path, bool isFile, bool doNotClose)
{
    GoToFolderRequest r = Open(path, isFile);
    r.titleMatchesOpen = false;
    r.titleMatchesSave = true;
    r.doNotCloseModeForSaveD = doNotClose;
    return r;
}

// Sets all three flags at once, so leaving out openMode turns the Open mode off. The Save mode is
// not touched: With(Save(file, true, true), true, false) still has it on. The request is a copy,
// so the caller's one is unchanged.
GoToFolderRequest With(GoToFolderRequest r, bool ctrl, bool browse, bool openMode = false)
{
    r.ctrlDown = ctrl;
    r.browse = browse;
    r.doNotCloseModeForOpenD = openMode;
    return r;
}

// Sets no title flag and no mode, unlike Open and Save, so those keep the defaults of
// GoToFolderRequest.
GoToFolderRequest Kind(uint8_t kind, const char16_t* path, bool isFile, bool browser)
{
    GoToFolderRequest r;
    r.kind = kind;
    r.path = path;
    r.isFile = isFile;
    r.mayQueryBrowser = browser;
    return r;
}

GoToFolderRequest NoBrowser(GoToFolderRequest r)
{
    r.mayQueryBrowser = false;
    return r;
}

// Fields a row leaves out are still compared, against the defaults below, unless the row expects a
// refusal. A row with only a route and a text thus also demands no fallback, no kept name and
// nothing remembered.
struct Expected {
    R route;
    const char16_t* where = u""; // browseFolder for the shell browser, else the text
    const char16_t* fallback = u"";
    const char16_t* kept = u"";
    bool selected = false;
    // Doubles as the expected value of plan.remember: null means it must be false, and any string
    // means it must be true with this path.
    const char16_t* lastPath = nullptr; // nullptr: no last target
    const char16_t* lastFolder = u"";
};

struct Case {
    // Printed with each failed check, as the loop gives no other hint which row it was on.
    const char* what;
    GoToFolderRequest request;
    Expected expected;
};

const char16_t file[] = u"C:\\Docs\\a.txt";
const char16_t docs[] = u"C:\\Docs\\";
const char16_t filter[] = u"C:\\Docs\\*.txt";

const Case cases[] = {
    // Open/Save dialog in the normal mode: the whole path typed and confirmed.
    {"open: file accepted", Open(file, true), {R::fileNameBox, file, u"", u"", false, file, docs}},
    {"open: folder gets its backslash", Open(u"C:\\Temp", false), {R::fileNameBox, u"C:\\Temp\\"}},
    {"open: network folder untested", Open(u"\\\\srv\\share", false), {R::fileNameBox, u"\\\\srv\\share\\"}},
    {"open: filter untested", Open(filter, true), {R::fileNameBox, filter}},
    {"open: missing file", Open(u"C:\\Docs\\gone.txt", true), {R::refused}},
    {"open: missing folder", Open(u"C:\\Gone", false), {R::refused}},
    {"open: empty folder", Open(u"", false), {R::refused}},
    {"open: missing network file", Open(u"\\\\srv\\share\\x.txt", true), {R::refused}},
    // The do-not-close mode: browsed to the folder, a file's name left in the box unconfirmed.
    {"open mode",
     With(Open(file, true), false, false, true),
     {R::shellBrowser, docs, docs, u"a.txt", false, file, docs}},
    {"open mode, Ctrl: normal",
     With(Open(file, true), true, false, true),
     {R::fileNameBox, file, u"", u"", false, file, docs}},
    {"open, Ctrl: mode",
     With(Open(file, true), true, false),
     {R::shellBrowser, docs, docs, u"a.txt", false, file, docs}},
    {"open mode, title not open",
     [] {
         // None of the helpers can clear the title flag on an Open request, so it is done by hand.
         // Without a matching title the mode has no effect, and the path is typed and confirmed as
         // usual.
         GoToFolderRequest r = With(Open(file, true), false, false, true);
         r.titleMatchesOpen = false;
         return r;
     }(),
     {R::fileNameBox, file, u"", u"", false, file, docs}},
    {"open: folder browsed",
     With(Open(u"C:\\Temp", false), false, true),
     {R::shellBrowser, u"C:\\Temp\\", u"C:\\Temp\\"}},
    {"open, Ctrl: folder still browsed",
     With(Open(u"C:\\Temp", false), true, true, true),
     {R::shellBrowser, u"C:\\Temp\\", u"C:\\Temp\\"}},
    {"open mode without browser: folder typed",
     NoBrowser(With(Open(file, true), false, false, true)),
     {R::fileNameBox, docs, u"", u"a.txt", false, file, docs}},
    {"open mode: name outside the code page kept",
     With(Open(u"C:\\Docs\\\x00e9t\x00e9.txt", true), false, false, true),
     {R::shellBrowser, docs, docs, u"\x00e9t\x00e9.txt", false, u"C:\\Docs\\\x00e9t\x00e9.txt", docs}},
    // Save dialogs: an existing file is never confirmed, whatever the mode and Ctrl.
    {"save mode: existing file",
     Save(file, true, true),
     {R::shellBrowser, docs, docs, u"a.txt", true, file, docs}},
    {"save mode, Ctrl: existing file",
     With(Save(file, true, true), true, false),
     {R::shellBrowser, docs, docs, u"a.txt", true, file, docs}},
    {"save, no mode: existing file",
     Save(file, true, false),
     {R::shellBrowser, docs, docs, u"a.txt", true, file, docs}},
    {"save, no browser: existing file",
     NoBrowser(Save(file, true, false)),
     {R::fileNameBox, docs, u"", u"a.txt", true, file, docs}},
    {"save mode: filter", Save(filter, true, true), {R::shellBrowser, docs, docs, u"*.txt"}},
    {"save mode, Ctrl: filter typed", With(Save(filter, true, true), true, false), {R::fileNameBox, filter}},
    {"save: folder typed", Save(u"C:\\Temp\\", false, false), {R::fileNameBox, u"C:\\Temp\\"}},
    // Explorer windows: browsed to the folder, typed when that fails.
    {"explorer: folder",
     Kind(dkExplorer, u"C:\\Temp", false, true),
     {R::shellBrowser, u"C:\\Temp\\", u"C:\\Temp\\"}},
    {"explorer: file",
     Kind(dkExplorer, file, true, true),
     {R::shellBrowser, docs, file, u"", false, file, docs}},
    {"explorer: filter", Kind(dkExplorer, filter, true, true), {R::shellBrowser, docs, docs}},
    {"explorer without browser",
     Kind(dkExplorer, u"C:\\Temp", false, false),
     {R::fileNameBox, u"C:\\Temp\\", u"", u"", false, u"C:\\Temp\\", u"C:\\Temp\\"}},
    {"explorer without browser: filter",
     Kind(dkExplorer, filter, true, false),
     {R::fileNameBox, docs, u"", u"", false, filter, docs}},
    {"explorer: missing folder", Kind(dkExplorer, u"C:\\Gone\\", false, true), {R::refused}},
    // Browse-for-folder dialogs: the selection message.
    {"browse-for-folder: folder",
     Kind(dkBrowseFolder, u"C:\\Temp", false, false),
     {R::folderSelection, u"C:\\Temp\\", u"", u"", false, u"C:\\Temp\\", u"C:\\Temp\\"}},
    {"browse-for-folder: filter",
     Kind(dkBrowseFolder, filter, true, false),
     {R::folderSelection, docs, u"", u"", false, filter, docs}},
    {"browse-for-folder: Ctrl and mode play no part",
     With(Kind(dkBrowseFolder, file, true, false), true, false, true),
     {R::folderSelection, file, u"", u"", false, file, file}},
};

TEST(GoToFolder, RouteTable)
{
    for (const Case& c : cases) {
        FakeProbe probe;
        const GoToFolderPlan plan = PlanGoToFolder(c.request, probe);
        const Expected& e = c.expected;
        EXPECT_EQ(plan.route, e.route) << c.what;
        // A refused plan has no target, so it must not ask for one to be remembered, and its other
        // fields are not compared.
        if (plan.route != e.route || e.route == R::refused) {
            EXPECT_FALSE(plan.remember) << c.what;
            continue;
        }
        // Only one of the two fields matters for a route: the folder when browsing, the text for
        // typing and for the selection message.
        EXPECT_EQ((plan.route == R::shellBrowser ? plan.browseFolder : plan.text).str(), e.where) << c.what;
        EXPECT_EQ(plan.fallbackText.str(), e.fallback) << c.what;
        EXPECT_EQ(plan.keptName.str(), e.kept) << c.what;
        EXPECT_EQ(plan.selectKeptName, e.selected) << c.what;
        EXPECT_EQ(plan.remember, e.lastPath != nullptr) << c.what;
        // The check above does not stop the test when it fails, so lastPath may still be null here
        // and has to be tested before it is compared as a string.
        if (plan.remember && e.lastPath) {
            EXPECT_EQ(plan.lastTargetPath.str(), e.lastPath) << c.what;
            EXPECT_EQ(plan.lastTargetFolder.str(), e.lastFolder) << c.what;
        }
    }
}

TEST(GoToFolder, OnlyExplorerFallsBackToTypingWhenBrowsingFails)
{
    FakeProbe probe;
    const GoToFolderPlan explorer = PlanGoToFolder(Kind(dkExplorer, u"C:\\Temp", false, true), probe);
    // Explorer gets the typed text after any browsing failure, not only when there is no browser.
    EXPECT_TRUE(explorer.fallbackOnAnyFailure);
    // For this same request the table expects nothing to be remembered by the plan itself; the
    // flag ties that to the fallback instead.
    EXPECT_TRUE(explorer.fallbackRemembers);
    // The do-not-close mode types its folder only when the dialog has no browser at all.
    const GoToFolderPlan keepOpen = PlanGoToFolder(Save(file, true, true), probe);
    EXPECT_FALSE(keepOpen.fallbackOnAnyFailure);
    EXPECT_FALSE(keepOpen.fallbackRemembers);
}

TEST(GoToFolder, ChecksTheExistenceOnlyOfWhatNeedsIt)
{
    // An empty set means that neither probe method may be called: filters and network folders go
    // through untested. For the others the set must match exactly, so a local folder is asked
    // about once its backslash is added, and no other spelling of it is tried.
    struct Case {
        GoToFolderRequest request;
        std::set<std::u16string> asked;
    } cases[] = {
        {Open(u"C:\\Temp", false), {u"C:\\Temp\\"}},
        {Open(file, true), {file}},
        {Open(filter, true), {}},
        {Open(u"\\\\srv\\share", false), {}},
        {Kind(dkBrowseFolder, u"C:\\Docs", false, false), {docs}},
    };
    for (const Case& c : cases) {
        FakeProbe probe;
        // The plan itself is not needed; only the paths the probe was asked about count.
        PlanGoToFolder(c.request, probe);
        EXPECT_EQ(probe.asked, c.asked)
            << std::string(c.request.path.str().begin(), c.request.path.str().end());
    }
}

TEST(GoToFolder, ShellBrowserQueryGoesOnlyToFileDialogsAndExplorer)
{
    struct Case {
        const char* what;
        // Filled by position: kind, class name, whether there is a view, whether it is an Office
        // dialog. The last two are both bool, so swapping them would still compile and quietly
        // change what a row tests.
        ShellBrowserFacts facts;
        bool query;
    } cases[] = {
        {"common file dialog", {dkFileDialog, "#32770", true, false}, true},
        {"file dialog holding the view in its child dialog", {dkFileDialog, "#32770", true, false}, true},
        {"Explorer", {dkExplorer, "CabinetWClass", false, false}, true},
        {"old Explorer", {dkExplorer, "ExploreWClass", false, false}, true},
        {"template-matched dialog without a view", {dkFileDialog, "#32770", false, false}, false},
        {"template-matched window of its own class", {dkFileDialog, "MyAppFileDlg", true, false}, false},
        {"Office dialog", {dkFileDialog, "bosa_sdm_Mso96", true, true}, false},
        {"Office dialog of class #32770", {dkFileDialog, "#32770", true, true}, false},
        {"Browse-for-folder dialog", {dkBrowseFolder, "#32770", false, false}, false},
        {"Browse-for-folder even with a view", {dkBrowseFolder, "#32770", true, false}, false},
        {"Explorer kind of another class", {dkExplorer, "IExploreFrame", false, false}, false},
        {"class case matters", {dkExplorer, "cabinetwclass", false, false}, false},
    };
    // A file dialog passes only with class #32770, a view and no Office mark. For Explorer the
    // class name alone decides, compared with case, and a missing view does no harm. A
    // Browse-for-folder dialog is turned down even when it has a view.
    for (const Case& c : cases)
        EXPECT_EQ(MaySendShellBrowserQuery(c.facts), c.query) << c.what;
}

} // namespace
