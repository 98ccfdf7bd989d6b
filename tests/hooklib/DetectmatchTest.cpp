/*
 * Checks how a window is recognised: by single rules, by a whole template and by the ordered list
 * of templates, and how a child window is found or described through its neighbours. The tests
 * build windows in a synthetic tree, and WindowTreeSeam leads the code under test to it instead of
 * to real windows. DetectDialogKind leaves the matched name and the notes in the settings, so a
 * test reads these right after the call. The Presets tests at the end load the shipped template
 * file and try it on dialogs laid out like those of Windows.
 */
#include "hooklib/Detectmatch.h"

#include "QlvnTestProgramDir.h"
#include "hooklib/Detect.h"
#include "hooklib/Dkcore.h"
#include "hooklib/Safesave.h"
#include "hooklib/Shareddata.h"
#include "hooklib/Windowtree.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

namespace {

std::string S(const kl& text)
{
    return text.ToAnsiString().str();
}

// Passes every question on to another tree, counting the questions about each window.
struct CountingTree : WindowTree {
    // Held by reference, so the tree passed in has to outlive this one.
    WindowTree& inner;
    // The key is the window together with the question, so a number above 1 means that the same
    // thing was asked twice about the same window.
    std::map<std::pair<uintptr_t, std::string>, int> asked;
    explicit CountingTree(WindowTree& tree) : inner(tree) {}
    // The inner tree has already answered when this is entered, as the answer is an argument. It
    // goes back unchanged, so the code under test sees what it would see without the counting.
    template <class T>
    T Count(uintptr_t w, const char* what, T answer)
    {
        ++asked[{w, what}];
        return answer;
    }
    bool Exists(uintptr_t w) override { return Count(w, "exists", inner.Exists(w)); }
    uint32_t Style(uintptr_t w) override { return Count(w, "style", inner.Style(w)); }
    uint32_t ExStyle(uintptr_t w) override { return Count(w, "exstyle", inner.ExStyle(w)); }
    bool Visible(uintptr_t w) override { return Count(w, "visible", inner.Visible(w)); }
    AnsiString ClassName(uintptr_t w) override { return Count(w, "class", inner.ClassName(w)); }
    AnsiString Title(uintptr_t w) override { return Count(w, "title", inner.Title(w)); }
    // Has a key of its own, so asking for the narrow and for the wide title doesn't look like a
    // repeated question.
    WideString TitleWide(uintptr_t w) override { return Count(w, "titlew", inner.TitleWide(w)); }
    vWindowRect Rect(uintptr_t w) override { return Count(w, "rect", inner.Rect(w)); }
    uintptr_t Parent(uintptr_t w) override { return Count(w, "parent", inner.Parent(w)); }
    std::vector<uintptr_t> Children(uintptr_t w) override { return Count(w, "children", inner.Children(w)); }
    std::vector<uintptr_t> Descendants(uintptr_t w) override
    {
        return Count(w, "descendants", inner.Descendants(w));
    }
    WideString ExeName(uintptr_t w) override { return Count(w, "exe", inner.ExeName(w)); }
};

// Each test gets an empty tree and settings without templates. The override refers to the tree, so
// tree has to stay declared above it and is destroyed after it.
class Matcher : public ::testing::Test {
protected:
    vSyntheticWindowTree tree;
    platform::SeamOverride<WindowTree> scope{WindowTreeSeam, tree};
    vDKCore settings;

    // Adds at the end of the list, which matters because templates are tried in order. The class
    // defaults to that of a common dialog; an empty class leaves the window's class untested.
    vDialogDetectorSet* AddTemplate(const char* name, int32_t type, const char* className = "#32770")
    {
        auto* detector = new vDialogDetectorSet;
        detector->Name = name;
        detector->type = type;
        detector->className = kl(className);
        DetectTemplates(settings).Add(detector);
        return detector;
    }
    // Names the rule before adding it, as the name is chosen from those already in the list. It
    // needs nothing from the fixture, so it works on any template.
    static vOneDetectClass* AddRule(vDialogDetectorSet* detector, const char* className, int32_t minCount,
                                    int32_t maxCount)
    {
        auto* rule = new vOneDetectClass;
        rule->Name = GetUniqueNameInList("odc%d", detector->rules);
        rule->className = kl(className);
        rule->minCount = minCount;
        rule->maxCount = maxCount;
        detector->rules.Add(rule);
        return rule;
    }
    // A dialog with a tree view and two buttons: a Browse-for-folder layout.
    uintptr_t FolderDialog(int32_t width, int32_t height)
    {
        uintptr_t dialog = tree.AddDialog("#32770", "Browse", width, height);
        tree.Add(dialog, "SysTreeView32");
        tree.Add(dialog, "Button", "OK");
        tree.Add(dialog, "Button", "Cancel");
        return dialog;
    }
};

} // namespace

TEST_F(Matcher, OnlyPopupBorderedOrSystemMenuWindowsAreTried)
{
    // With no class, masks or rules this template fits any window, so the window style alone
    // decides the cases below.
    AddTemplate("any", dtFileDialog, "");
    struct Case {
        uint32_t style;
        uint8_t kind;
    };
    // Any one of the first three styles is enough by itself. A child window or one with just a
    // sizing frame is turned away before the templates are looked at.
    const Case cases[] = {
        {wsPopup, dkFileDialog},       {wsBorder, dkFileDialog}, {wsSysMenu, dkFileDialog},
        {wsVisible | wsChild, dkNone}, {wsThickFrame, dkNone},   {0, dkNone},
    };
    for (const Case& c : cases) {
        uintptr_t window = tree.AddDialog("#32770", "x", 500, 400);
        tree.SetStyle(window, c.style);
        // A name left from an earlier window must be cleared even when the window isn't tried at
        // all.
        settings.matchedTemplateName = kl("stale");
        EXPECT_EQ(DetectDialogKind(settings, window), c.kind) << std::hex << c.style;
        EXPECT_EQ(S(settings.matchedTemplateName), c.kind ? "any" : "") << std::hex << c.style;
    }
}

TEST_F(Matcher, TheFirstMatchingTemplateWins)
{
    uintptr_t dialog = FolderDialog(400, 400);
    // The dialog has a tree view and two buttons but no Edit, so this template fails on its rule
    // and the search goes on to the next.
    AddRule(AddTemplate("needsEdit", dtNonStandard), "Edit", 1, 1);
    AddTemplate("folders", dtBrowseFolder);
    AddTemplate("files", dtFileDialog);

    EXPECT_EQ(DetectDialogKind(settings, dialog), dkBrowseFolder);
    EXPECT_EQ(S(settings.matchedTemplateName), "folders");
    // The text of the template that failed before the match stays in the notes.
    EXPECT_EQ(S(settings.matcherNotes), "Object count mismatched:'Edit' min=1, max=1, current=0");

    // The order becomes needsEdit, files, folders. Both of the last two fit, so moving one of them
    // up changes the answer.
    DetectTemplates(settings).MoveUp(DetectTemplates(settings).Tail);
    EXPECT_EQ(DetectDialogKind(settings, dialog), dkFileDialog);
    EXPECT_EQ(S(settings.matchedTemplateName), "files");
}

// A rule counts every descendant whose class begins with the rule's text. "ComboBox" therefore
// counts 2 here, the ComboBoxEx32 and the ComboBox inside it, and an empty text counts all three
// windows. Letter case matters: "combobox" counts none.
TEST_F(Matcher, RuleClassesCountByPrefix)
{
    uintptr_t dialog = tree.AddDialog("#32770", "x", 500, 400);
    uintptr_t extended = tree.Add(dialog, "ComboBoxEx32");
    tree.Add(extended, "ComboBox");
    tree.Add(dialog, "RichEdit20W"); // "Edit" only at the start counts

    struct Case {
        const char* className;
        int32_t count;
    };
    const Case cases[] = {{"ComboBox", 2}, {"ComboBoxEx32", 1}, {"Edit", 0}, {"Rich", 1},
                          {"", 3},         {"combobox", 0}};
    for (const Case& c : cases) {
        vOneDetectClass rule;
        rule.className = kl(c.className);
        // With both bounds at the expected number the rule passes for exactly that count, and one
        // window more or less would fail it.
        rule.minCount = c.count;
        rule.maxCount = c.count;
        EXPECT_TRUE(CountMatchingChildren(rule, dialog)) << c.className;
        // The rule object itself keeps the last count and the rectangle of the window asked about,
        // so a caller can read them after the call.
        EXPECT_EQ(rule.currentCount, c.count) << c.className;
        EXPECT_EQ(rule.lastWindowRect, tree.Rect(dialog));
    }
}

TEST_F(Matcher, HiddenWindowsAreNotCounted)
{
    uintptr_t dialog = tree.AddDialog("#32770", "x", 500, 400);
    for (int i = 0; i < 3; ++i)
        tree.Add(dialog, "Button");
    tree.Hide(tree.Add(dialog, "Button"));
    uintptr_t hiddenGroup = tree.Add(dialog, "#32770");
    tree.Hide(hiddenGroup);
    tree.Add(hiddenGroup, "Button"); // its own style is visible, its parent's is not

    vDialogDetectorSet* detector = AddTemplate("two buttons", dtFileDialog);
    // Of the five Buttons one is hidden and one sits in a hidden group, so three count. That is
    // above the limit of 2.
    AddRule(detector, "Button", 2, 2);
    kl report;
    EXPECT_FALSE(MatchDetectorSet(*detector, dialog, u"", report));
    EXPECT_EQ(S(report), "Object count mismatched:'Button' min=2, max=2, current=3");
    // The bounds belong to the range: with 2 to 3 allowed, a count of 3 passes.
    detector->rules.GetAt(0)->maxCount = 3;
    EXPECT_TRUE(MatchDetectorSet(*detector, dialog, u"", report));
}

TEST_F(Matcher, EachFailingTestReportsItsText)
{
    uintptr_t dialog = tree.AddDialog("#32770", "Save As", 500, 400);
    tree.Add(dialog, "Button");
    struct Case {
        const char* title;
        const char* className;
        const char* app;
        const char* report; // null: matches
    };
    // The tests run in the order title, class, executable, and the first one that fails writes the
    // text. An empty mask accepts anything. A mask has to cover the whole value: "#3277" doesn't
    // fit "#32770", though it is the beginning of it.
    const Case cases[] = {
        {"Save*", "#32770", "word.exe", nullptr},
        {"", "", "", nullptr},
        {"save*", "#32770", "", "Title mismatched:'Save As' - 'save*'"}, // masks keep letter case
        {"Save?As", "#32770", "", nullptr},
        {"Save*", "#3277", "", "Class mismatched:'#32770' - '#3277'"},
        {"Open*", "Nothing", "", "Title mismatched:'Save As' - 'Open*'"}, // the first failure reports
        {"Save*", "#32770", "excel.exe", "App exe name mismatched:'word.exe' - 'excel.exe'"},
        {"Save*", "#32770", "w*.exe", nullptr},
        {"Save*", "#32770", "Word.EXE", nullptr}, // the application mask ignores letter case
    };
    for (const Case& c : cases) {
        vDialogDetectorSet detector;
        detector.titleMask = kl(c.title);
        detector.className = kl(c.className);
        detector.appMask = kl(c.app);
        // Filled in beforehand to show that a match leaves the report as it was.
        kl report("before");
        bool matched = MatchDetectorSet(detector, dialog, u"word.exe", report);
        EXPECT_EQ(matched, c.report == nullptr) << c.title << " " << c.className << " " << c.app;
        EXPECT_EQ(S(report), c.report ? c.report : "before");
    }
}

// The application mask, a text of the system code page, against executable names in UTF-16: the
// wildcards take whole characters, letter case is ignored, and a name the code page has no letters
// for is shown with '?' in the report only.
TEST_F(Matcher, ApplicationMaskMatchesTheExecutableInUtf16)
{
    uintptr_t dialog = tree.AddDialog("#32770", "Save As", 500, 400);
    struct Case {
        const char16_t* exe;
        const char* mask;
        const char* report; // null: matches
    };
    // A question mark stands for one character, not one byte: the eight Cyrillic letters need
    // eight of them and the two Japanese ones need two, while one or three fail. A star also fits
    // an empty name, but "a*" doesn't.
    const Case cases[] = {
        {u"редактор.exe", "Редактор.EXE", nullptr},
        {u"редактор.exe", "ред*", nullptr},
        {u"редактор.exe", "редактор", "App exe name mismatched:'редактор.exe' - 'редактор'"},
        {u"редактор.exe", "????????.exe", nullptr},
        {u"日本.exe", "??.exe", nullptr},
        {u"日本.exe", "*.EXE", nullptr},
        {u"日本.exe", "?.exe", "App exe name mismatched:'??.exe' - '?.exe'"},
        {u"日本.exe", "???.exe", "App exe name mismatched:'??.exe' - '???.exe'"},
        {u"", "*", nullptr},
        {u"", "a*", "App exe name mismatched:'' - 'a*'"},
    };
    for (const Case& c : cases) {
        vDialogDetectorSet detector;
        detector.titleMask = kl("Save*");
        detector.className = kl("#32770");
        detector.appMask = kl(c.mask);
        kl report("before");
        EXPECT_EQ(MatchDetectorSet(detector, dialog, WideString(c.exe), report), c.report == nullptr)
            << c.mask;
        EXPECT_EQ(S(report), c.report ? c.report : "before");
    }
}

// DetectDialogKind isn't given an executable name and asks the tree for it. The first template is
// for another program and is passed over; the second fits in spite of the capital letter.
TEST_F(Matcher, DialogKindComparesTheTreesExecutableName)
{
    uintptr_t dialog = tree.AddDialog("#32770", "Save As", 500, 400);
    tree.SetExeName(dialog, WideString(u"редактор.exe"));
    vDialogDetectorSet* other = AddTemplate("other", dtFileDialog);
    other->appMask = kl("word.exe");
    vDialogDetectorSet* editor = AddTemplate("editor", dtNonStandard);
    editor->appMask = kl("Редактор.exe");
    // A kind is the template's type plus one, which keeps 0 free for dkNone.
    EXPECT_EQ(DetectDialogKind(settings, dialog), dtNonStandard + 1);
    EXPECT_EQ(S(settings.matchedTemplateName), "editor");
}

TEST_F(Matcher, ExplorerClassesAnswerFourOnlyWithoutAMatchingTemplate)
{
    uintptr_t explorer = tree.AddDialog("ExploreWClass", "C:\\", 800, 600);
    uintptr_t cabinet = tree.AddDialog("CabinetWClass", "C:\\", 800, 600);
    // Without any template the class ExploreWClass has an answer of its own, with no template
    // name. CabinetWClass has none and gives dkNone.
    EXPECT_EQ(DetectDialogKind(settings, explorer), dkExplorer);
    EXPECT_EQ(S(settings.matchedTemplateName), "");
    EXPECT_EQ(DetectDialogKind(settings, cabinet), dkNone);

    // As soon as templates fit, they decide for both classes. The second one shows that the class
    // field is a mask as well: "*xplore*" fits ExploreWClass.
    AddTemplate("cabinet", dtNonStandard, "CabinetWClass");
    AddTemplate("explore", dtFileDialog, "*xplore*");
    EXPECT_EQ(DetectDialogKind(settings, cabinet), dkNonStandard);
    EXPECT_EQ(DetectDialogKind(settings, explorer), dkFileDialog);
    EXPECT_EQ(S(settings.matchedTemplateName), "explore");
}

TEST_F(Matcher, BrowseFolderTemplatesStopAt525PixelsWide)
{
    AddTemplate("folders", dtBrowseFolder);
    // Both windows have the same children and differ by one pixel: 524 is accepted and 525 is not.
    uintptr_t narrow = FolderDialog(524, 400);
    uintptr_t wide = FolderDialog(525, 400);
    EXPECT_EQ(DetectDialogKind(settings, narrow), dkBrowseFolder);

    // Text put here beforehand shows that a template turned down for the width writes nothing into
    // the notes.
    settings.matcherNotes = kl("earlier");
    EXPECT_EQ(DetectDialogKind(settings, wide), dkNone);
    EXPECT_EQ(S(settings.matcherNotes), "earlier"); // no text for the width

    // The width limit belongs to the type of the template, not to the window: a file dialog
    // template takes the same wide window.
    AddTemplate("files", dtFileDialog);
    EXPECT_EQ(DetectDialogKind(settings, wide), dkFileDialog);
}

TEST_F(Matcher, TheKindQueryAppliesTheSizeLimits)
{
    AddRule(AddTemplate("files", dtFileDialog), "SHELLDLL_DefView", 1, 1);
    AddRule(AddTemplate("folders", dtBrowseFolder), "SysTreeView32", 1, 1);
    struct Case {
        const char* child;
        int32_t width;
        int32_t height;
        uint8_t detected; // DetectDialogKind
        uint8_t answered; // QueryDialogKind
    };
    // QueryDialogKind takes the detected kind and then applies limits. Below 267 pixels in height
    // both kinds are dropped, and below 420 in width the file dialog alone, so at 410 by 500 the
    // folder dialog stays and the file dialog goes. 420 by 267 is the smallest file dialog
    // accepted.
    const Case cases[] = {
        {"SHELLDLL_DefView", 410, 500, dkFileDialog, dkNone}, // a file dialog narrower than 420
        {"SysTreeView32", 410, 500, dkBrowseFolder, dkBrowseFolder},
        {"SHELLDLL_DefView", 420, 267, dkFileDialog, dkFileDialog},
        {"SHELLDLL_DefView", 600, 266, dkFileDialog, dkNone},
        {"SysTreeView32", 300, 266, dkBrowseFolder, dkNone},
        {"Button", 600, 400, dkNone, dkNone},
    };
    // The child class picks the template: the shell view leads to the file dialog, the tree view
    // to the folder dialog, and a Button to neither.
    for (const Case& c : cases) {
        uintptr_t dialog = tree.AddDialog("#32770", "d", c.width, c.height);
        tree.Add(dialog, c.child);
        EXPECT_EQ(DetectDialogKind(settings, dialog), c.detected)
            << c.child << " " << c.width << "x" << c.height;
        EXPECT_EQ(QueryDialogKind(settings, dialog), c.answered)
            << c.child << " " << c.width << "x" << c.height;
    }
}

// The windows belong to another process and every question costs a round trip: one query asks each
// question about a window once, whatever the number of templates and rules, and answers as before.
TEST_F(Matcher, OneQueryAsksAboutEachWindowOnce)
{
    // Stands in front of the fixture's tree for this test. The override is declared after the
    // counter, so it ends first.
    CountingTree counter(tree);
    platform::SeamOverride<WindowTree> counted{WindowTreeSeam, counter};

    const uintptr_t dialog = FolderDialog(400, 400);
    // Templates that fail at their last rule, then one that matches.
    for (int i = 0; i < 5; ++i) {
        // In each of these the tree view rule passes and the Button rule fails, as the dialog has
        // two Buttons and not three. With "hit" that makes twelve rules, so code that asked the
        // tree anew for each rule would push the counts above 1.
        vDialogDetectorSet* miss = AddTemplate(("miss" + std::to_string(i)).c_str(), dtBrowseFolder);
        AddRule(miss, "SysTreeView32", 1, 1);
        AddRule(miss, "Button", 3, 3);
    }
    vDialogDetectorSet* hit = AddTemplate("hit", dtBrowseFolder);
    AddRule(hit, "SysTreeView32", 1, 1);
    AddRule(hit, "Button", 2, 2);

    EXPECT_EQ(QueryDialogKind(settings, dialog), dkBrowseFolder);
    EXPECT_EQ(S(settings.matchedTemplateName), "hit");
    // With an empty map the loop below would check nothing and still pass.
    ASSERT_FALSE(counter.asked.empty());
    for (const auto& [question, times] : counter.asked)
        EXPECT_EQ(times, 1) << question.second << " of window " << question.first;

    // A second query asks again: nothing is kept from one query to the next.
    tree.Hide(tree.Children(dialog).at(0));
    // The window hidden is the tree view, the first child made, and all six templates ask for one.
    // An answer kept from the first query would still give a folder dialog here.
    EXPECT_EQ(QueryDialogKind(settings, dialog), dkNone);
}

// A type the file made up must not turn into a kind: type 3 would read as an Explorer window.
TEST_F(Matcher, TemplatesOfUnknownTypeNeverMatch)
{
    uintptr_t dialog = FolderDialog(400, 400);
    // These three fit the dialog in everything but their type. With the type plus one as the kind,
    // 3 would give 4, the Explorer answer, -1 would give 0, and the largest 32-bit number would
    // overflow.
    AddTemplate("bogus", 3);
    AddTemplate("negative", -1);
    AddTemplate("huge", 0x7FFFFFFF);
    EXPECT_EQ(DetectDialogKind(settings, dialog), dkNone);
    // A proper template behind the unknown ones is still reached, so they are skipped and don't
    // end the search.
    AddTemplate("good", dtNonStandard);
    EXPECT_EQ(DetectDialogKind(settings, dialog), dkNonStandard);
    EXPECT_EQ(S(settings.matchedTemplateName), "good");
}

// Each mask in the list fits if the text begins with it, as though a star stood at its end;
// "Reopen" therefore needs "*open". Letter case doesn't count, Cyrillic letters included, unlike
// in a template's title mask. Empty pieces are passed over, as otherwise ";;" would fit every
// text.
TEST(MaskList, MatchesPrefixesInAnyCase)
{
    struct Case {
        const char* text;
        const char* masks;
        bool matches;
    };
    const Case cases[] = {
        {"Open File", "open", true},
        {"OPEN", "open;save", true},
        {"Reopen", "open", false},
        {"Reopen", "*open", true},
        {"Сохранить как", "save;сохран", true},
        {"СОХРАНИТЬ", "сохран", true},
        {"Save As", ";;save;", true},
        {"Save As", "", false},
        {"Save As", ";;", false},
        {"Open", "op?n*", true},
        {"Print", "open;save", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MatchMaskList(c.text, c.masks), c.matches) << c.text << " / " << c.masks;
}

// The initializers build the dialog in the order of declaration, and specs depend on that order,
// so moving a member changes the results. The visible windows, nested ones included, run: Static,
// SHELLDLL_DefView, SysListView32, Static, ComboBoxEx32, ComboBox, Edit, Static, Edit, Button.
class ClassSpec : public ::testing::Test {
protected:
    vSyntheticWindowTree tree;
    platform::SeamOverride<WindowTree> scope{WindowTreeSeam, tree};
    uintptr_t dialog = tree.AddDialog("#32770", "Open", 600, 400);
    uintptr_t lookIn = tree.Add(dialog, "Static");
    // Stands before the other Edits, so a search that failed to skip hidden windows would find
    // this one first for "*,Edit,*".
    uintptr_t hiddenEdit = tree.Add(dialog, "Edit");
    uintptr_t view = tree.Add(dialog, "SHELLDLL_DefView");
    uintptr_t list = tree.Add(view, "SysListView32");
    uintptr_t nameLabel = tree.Add(dialog, "Static");
    uintptr_t nameBox = tree.Add(dialog, "ComboBoxEx32");
    uintptr_t nameCombo = tree.Add(nameBox, "ComboBox");
    uintptr_t nameEdit = tree.Add(nameCombo, "Edit");
    uintptr_t typeLabel = tree.Add(dialog, "Static");
    uintptr_t plainEdit = tree.Add(dialog, "Edit");
    uintptr_t ok = tree.Add(dialog, "Button");

    void SetUp() override { tree.Hide(hiddenEdit); }
};

TEST_F(ClassSpec, FindsTheWindowBetweenItsNeighbours)
{
    struct Case {
        const char* spec;
        uintptr_t found;
    };
    // A spec names the class before, the class wanted and the class after. A star accepts any
    // neighbour, and an empty piece asks for the edge of the list. For "Static,Edit,Button" the
    // first Edit fails, as a ComboBox stands before it, and the search goes on to the plain one.
    const Case cases[] = {
        {"*,Edit,*", nameEdit},             // the first visible Edit
        {"ComboBox,Edit,Static", nameEdit}, // neighbours in enumeration order, nested ones included
        {"Static,Edit,Button", plainEdit},
        {",Static,*", lookIn}, // empty prev: the start of the list
        {"*,Button,", ok},     // empty next: the end
        {"*,Static,", 0},      // no Static ends the list
        {"*,,*", 0},           // an empty class finds nothing
        {"Edit", 0},           // not three pieces
        {"*,Edit", 0},
        {"*,Edit,*,*", 0},
        {"", 0},
        {"SHELLDLL_DefView,SysListView32,Static", list},
        {"*,edit,*", 0}, // exact comparison
    };
    for (const Case& c : cases)
        EXPECT_EQ(FindChildByClassSpec(dialog, c.spec), c.found) << c.spec;
    // Takes the three pieces separately. Classes are compared whole here, not by their beginning
    // as in the rules, so ComboBox and ComboBoxEx32 are different things.
    EXPECT_EQ(FindChildByClassTriple(dialog, "Static", "ComboBoxEx32", "ComboBox"), nameBox);
    (void)nameLabel;
    (void)typeLabel;
}

TEST_F(ClassSpec, ADialogWithOneVisibleWindowHasNoSpecMatch)
{
    uintptr_t single = tree.AddDialog("#32770", "x", 400, 300);
    tree.Add(single, "Edit");
    tree.Hide(tree.Add(single, "Button"));
    // One visible window is left after hiding the Button, and even ",Edit,", which describes a
    // window standing alone, finds nothing.
    EXPECT_EQ(FindChildByClassSpec(single, "*,Edit,*"), 0u);
    EXPECT_EQ(FindChildByClassSpec(single, ",Edit,"), 0u);
}

TEST_F(ClassSpec, BuildsTheSpecFromTheParentsVisibleWindows)
{
    // Both start with a text, so the empty result for prev shows that it was overwritten and not
    // merely left alone. The hidden Edit after the first Static is skipped, which makes the shell
    // view the next window.
    AnsiString prev("x");
    AnsiString next("x");
    EXPECT_EQ(BuildClassSpec(lookIn, &prev, &next), ",Static,SHELLDLL_DefView");
    EXPECT_EQ(prev, "");
    EXPECT_EQ(next, "SHELLDLL_DefView");
    // The two outputs can be left out. The empty last piece says that no visible window follows
    // the button.
    EXPECT_EQ(BuildClassSpec(ok), "Edit,Button,");
    EXPECT_EQ(BuildClassSpec(plainEdit), "Static,Edit,Button");
    // What the editor builds for a window of the dialog finds that window again.
    for (uintptr_t window : {lookIn, view, nameBox, typeLabel, plainEdit, ok})
        EXPECT_EQ(FindChildByClassSpec(dialog, BuildClassSpec(window)), window);
    // Inside the name box the combo box is the parent: its only visible window is the edit.
    EXPECT_EQ(BuildClassSpec(nameEdit), ",Edit,");
}

TEST(WindowText, ReadsAtMost255Characters)
{
    vSyntheticWindowTree tree;
    platform::SeamOverride<WindowTree> scope{WindowTreeSeam, tree};
    uintptr_t window =
        tree.AddDialog(AnsiString(std::string(300, 'C')), AnsiString(std::string(300, 'T')), 10, 10);
    // Title and class are 300 characters long and come back cut to 255, in the narrow and the wide
    // form alike. A handle the tree doesn't know gives an empty text.
    EXPECT_EQ(GetWindowTextAsString(window), AnsiString(std::string(255, 'T')));
    EXPECT_EQ(GetWindowClassAsString(window), AnsiString(std::string(255, 'C')));
    EXPECT_EQ(GetWindowTextAsWide(window).str(), std::u16string(255, u'T'));
    EXPECT_EQ(GetWindowTextAsString(window + 1), "");
}

// --- The shipped presets on the layouts Windows gives its dialogs ---

namespace {

// The shipped template file, as the build copied it into its program folder.
std::filesystem::path ShippedTemplates()
{
    return std::filesystem::path(QLVN_TEST_PROGRAM_DIR) / "detect.set";
}

// The layouts below are built by hand, window by window, in the order the dialog has them. Class
// counts and neighbours both depend on this, so adding, moving or hiding a window can change which
// template fits.
class Presets : public ::testing::Test {
protected:
    vSyntheticWindowTree tree;
    platform::SeamOverride<WindowTree> scope{WindowTreeSeam, tree};
    vDKCore settings;

    // A fatal failure here keeps the test body from running, so no test goes on with an empty list
    // of templates.
    void SetUp() override { ASSERT_TRUE(LoadDetectFile(settings, ShippedTemplates().string().c_str())); }

    // Returns the new window, so calls can be nested to build a chain: the innermost call makes
    // the outermost window. Hiding a window also takes those below it out of the count, though
    // they stay visible by their own style.
    uintptr_t Add(uintptr_t parent, const char* className, bool visible = true)
    {
        uintptr_t window = tree.Add(parent, className);
        if (!visible)
            tree.Hide(window);
        return window;
    }
    // The Explorer-style Open or Save dialog as Windows lays it out (GetOpenFileName with
    // OFN_EXPLORER, the layout before the item dialog): after the shell view come the visible
    // "File name:" label, the name box, the "Files of type:" label and its combo box.
    uintptr_t ExplorerFileDialog(bool open, uintptr_t* nameEdit = nullptr)
    {
        uintptr_t dialog = tree.AddDialog("#32770", open ? "Open" : "Save As", 563, 419);
        Add(dialog, "Static");   // Look in:
        Add(dialog, "ComboBox"); // the folder combo box
        Add(dialog, "Static", false);
        Add(dialog, "ToolbarWindow32"); // back, up, new folder, views
        Add(dialog, "ToolbarWindow32"); // places bar
        Add(dialog, "ListBox", false);
        uintptr_t view = Add(dialog, "SHELLDLL_DefView");
        uintptr_t list = Add(view, "SysListView32");
        Add(list, "SysHeader32", false);
        Add(dialog, "Static"); // File name:
        // The name box is three windows deep, and the innermost, the Edit, is the one handed back
        // for the search by spec.
        uintptr_t box = Add(dialog, "ComboBoxEx32");
        uintptr_t edit = Add(Add(box, "ComboBox"), "Edit");
        if (nameEdit)
            *nameEdit = edit;
        Add(dialog, "Static");        // Files of type:
        Add(dialog, "ComboBox");      // the types
        // This check box is visible in the Open dialog alone, which gives Open three visible
        // Buttons and Save two. The presets have to accept both numbers.
        Add(dialog, "Button", open);  // open as read-only
        Add(dialog, "Button");        // Open / Save
        Add(dialog, "Button");        // Cancel
        Add(dialog, "Button", false); // Help
        Add(dialog, "ScrollBar");     // size grip
        return dialog;
    }
    // The item dialog of later systems: the file list and the name box inside a DirectUI host.
    uintptr_t ItemFileDialog()
    {
        uintptr_t dialog = tree.AddDialog("#32770", "Open", 780, 520);
        // Each control sits in a holder of its own inside the DirectUI host, so the templates can
        // find these classes only by looking at all descendants and not just at the direct
        // children.
        uintptr_t host = Add(Add(dialog, "DUIViewWndClassName"), "DirectUIHWND");
        Add(Add(Add(host, "CtrlNotifySink"), "NamespaceTreeControl"), "SysTreeView32");
        Add(Add(Add(host, "CtrlNotifySink"), "SHELLDLL_DefView"), "DirectUIHWND");
        Add(Add(Add(host, "CtrlNotifySink"), "ComboBox"), "Edit");
        Add(Add(host, "CtrlNotifySink"), "ComboBox");
        Add(Add(host, "CtrlNotifySink"), "Button");
        Add(Add(host, "CtrlNotifySink"), "Button");
        uintptr_t bar = Add(Add(dialog, "WorkerW"), "ReBarWindow32");
        uintptr_t address = Add(Add(bar, "Address Band Root"), "msctls_progress32");
        Add(Add(address, "Breadcrumb Parent"), "ToolbarWindow32");
        // The address box is hidden, and with it the ComboBox and Edit below. The one Edit that
        // counts is that of the name box.
        Add(Add(Add(address, "ComboBoxEx32", false), "ComboBox"), "Edit");
        Add(Add(Add(bar, "UniversalSearchBand"), "Search Box"), "SearchEditBoxWrapperClass");
        return dialog;
    }
    // The Windows 3.1 style of GetOpenFileName (a hook without OFN_EXPLORER).
    uintptr_t OldFileDialog(uintptr_t* nameEdit = nullptr)
    {
        // At 430 by 300 the dialog is just above the limits of QueryDialogKind, 420 and 267, so it
        // isn't dropped for its size.
        uintptr_t dialog = tree.AddDialog("#32770", "Open", 430, 300);
        Add(dialog, "Static"); // File name:
        // The name box is a plain Edit here with no combo box around it, so its neighbours differ
        // from those in the newer dialogs.
        uintptr_t edit = Add(dialog, "Edit");
        if (nameEdit)
            *nameEdit = edit;
        Add(dialog, "ListBox");  // files
        Add(dialog, "Static");   // Folders:
        Add(dialog, "Static");   // the current folder
        Add(dialog, "ListBox");  // folders
        Add(dialog, "Static");   // List files of type:
        Add(dialog, "ComboBox"); // types
        Add(dialog, "Static");   // Drives:
        Add(dialog, "ComboBox"); // drives
        Add(dialog, "Button");   // OK
        Add(dialog, "Button");   // Cancel
        Add(dialog, "Button", false);
        Add(dialog, "Button"); // Network...
        Add(dialog, "Button"); // read only
        return dialog;
    }
    uintptr_t BrowseFolderDialog(bool newStyle)
    {
        // Both widths are below 420, which is allowed for folder dialogs, and well below 525,
        // where templates of that type stop.
        uintptr_t dialog = tree.AddDialog("#32770", "Browse For Folder", newStyle ? 320 : 310, 360);
        Add(dialog, "Static"); // the caller's title text
        if (newStyle) {
            // In the new style the tree view is one level deeper, and there is an Edit and a third
            // Button. The old style has the tree view as a direct child and two Buttons, and both
            // must be taken for a folder dialog.
            Add(Add(dialog, "SHBrowseForFolder ShellNameSpace Control"), "SysTreeView32");
            Add(dialog, "Static"); // Folder:
            Add(dialog, "Edit");
            Add(dialog, "Button"); // Make New Folder
        } else {
            Add(dialog, "Static", false); // status text
            Add(dialog, "SysTreeView32");
        }
        Add(dialog, "Button");
        Add(dialog, "Button");
        return dialog;
    }
    uintptr_t MessageBoxDialog()
    {
        // The size passes the limits, so the answer dkNone has to come from the templates and not
        // from the size check.
        uintptr_t dialog = tree.AddDialog("#32770", "Error", 420, 300);
        Add(dialog, "Static"); // icon
        Add(dialog, "Static"); // text
        Add(dialog, "Button");
        Add(dialog, "Button");
        return dialog;
    }
    uintptr_t OrdinaryDialog()
    {
        // Has an edit, combo boxes, a list, a tree view and buttons, all classes seen in the real
        // dialogs, and a size within every limit. The presets must turn it down by how many there
        // are or which are lacking.
        uintptr_t dialog = tree.AddDialog("#32770", "Options", 500, 400);
        Add(dialog, "Static");
        Add(dialog, "Edit");
        Add(dialog, "ComboBox");
        Add(dialog, "ComboBox");
        Add(dialog, "ListBox");
        Add(dialog, "SysTreeView32");
        Add(dialog, "Button");
        Add(dialog, "Button");
        Add(dialog, "Button");
        Add(dialog, "Button");
        return dialog;
    }
};

} // namespace

TEST_F(Presets, RecogniseTheCommonDialogsOfWindows)
{
    // Filled in while the cases below are built. Elements of a braced list are evaluated in order,
    // so all three are set before the second loop uses them.
    uintptr_t openEdit = 0;
    uintptr_t saveEdit = 0;
    uintptr_t oldEdit = 0;
    struct Case {
        const char* what;
        uintptr_t dialog;
        uint8_t kind;
    };
    const Case cases[] = {
        {"Explorer-style Open", ExplorerFileDialog(true, &openEdit), dkFileDialog},
        {"Explorer-style Save", ExplorerFileDialog(false, &saveEdit), dkFileDialog},
        {"item dialog", ItemFileDialog(), dkFileDialog},
        {"old-style Open", OldFileDialog(&oldEdit), dkFileDialog},
        {"Browse for folder", BrowseFolderDialog(false), dkBrowseFolder},
        {"Browse for folder, new style", BrowseFolderDialog(true), dkBrowseFolder},
        {"message box", MessageBoxDialog(), dkNone},
        {"ordinary dialog", OrdinaryDialog(), dkNone},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(QueryDialogKind(settings, c.dialog), c.kind) << c.what << ": " << S(settings.matcherNotes);
        // The names of the presets begin with an underscore. When nothing matched the name is
        // empty, the search finds no underscore, and both sides are false.
        EXPECT_EQ(S(settings.matchedTemplateName).rfind('_', 0) == 0, c.kind != dkNone) << c.what;
    }

    // The file-name box is found through the specs of the template that matched.
    struct Box {
        uintptr_t dialog;
        uintptr_t edit;
    };
    // These cases are taken by index, so a change in the order of the list above has to be
    // followed here. The item dialog isn't among them.
    for (Box box :
         {Box{cases[0].dialog, openEdit}, Box{cases[1].dialog, saveEdit}, Box{cases[3].dialog, oldEdit}}) {
        // Run again for this dialog, because the settings hold just the last matched name, and the
        // loop before ended with a dialog that matched nothing.
        ASSERT_NE(DetectDialogKind(settings, box.dialog), dkNone);
        vDialogDetectorSet* detector = DetectTemplates(settings).FindByName(settings.matchedTemplateName);
        ASSERT_NE(detector, nullptr);
        kl specs = detector->editBoxClassName;
        FOBJLIST<kl> pieces;
        specs.SplitPlain(pieces, ';');
        ASSERT_GT(pieces.Count, 0);
        // The field can hold several specs separated by semicolons. The first of them alone must
        // already lead to the name box of the dialog.
        EXPECT_EQ(FindChildByClassSpec(box.dialog, pieces.GetAt(0)->ToAnsiString()), box.edit)
            << S(settings.matchedTemplateName);
    }
}

TEST_F(Presets, AreSystemPresetsWrittenAsTheWriterWritesThem)
{
    // The underscore at the start of each name is checked for the whole list, not just for the
    // templates that the dialogs above happen to match.
    ASSERT_GE(DetectTemplates(settings).Count, 4);
    for (auto* n = DetectTemplates(settings).Head; n; n = n->Next)
        EXPECT_EQ(n->Item->Name.str().rfind('_', 0), 0u) << n->Item->Name.str();
    // Reading and writing again gives the shipped bytes: the file is in the writer's own layout.
    AnsiString shipped;
    // Read through the same routine that guards the other files. The text it hands over has to be
    // without check lines, since GetDetectText writes none and the two are compared byte for byte.
    ASSERT_NE(LoadFileSafely(ShippedTemplates().string().c_str(), shipped, nullptr), SafeLoadSource::none);
    EXPECT_EQ(GetDetectText(settings).str(), shipped.str());
}
