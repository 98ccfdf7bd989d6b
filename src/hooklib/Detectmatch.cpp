/*
 * Finds out what kind of dialog a window is, and writes and looks up the specs that name a child
 * window by its neighbours. QueryDialogKind puts a cache over the window tree for the length of
 * one query. DetectDialogKind then walks the templates, MatchDetectorSet tests one of them and
 * CountMatchingChildren one child rule. The methods fetch the tree through Tree(), so the same
 * code runs with or without the cache. BuildClassSpec and the FindChild methods both list windows
 * with CollectVisibleChildren, so a neighbour means the same to both.
 */
#include "hooklib/Detectmatch.h"

#include "hooklib/Detect.h"
#include "hooklib/Dkcore.h"
#include "hooklib/Shareddata.h"

#include "kelmlib/base/Kelms.h"
#include "kelmlib/base/Usefullib.h"

#include "platform/Codepage.h"
#include "platform/Wildcard.h"

#include <string>
#include <string_view>

namespace {

// The tree of the detection under way on this thread (which asks about each window once), else
// the tree in use.
thread_local WindowTree* detectionTree = nullptr;

// During QueryDialogKind the reference points to a cache on that call's stack, so it must not be
// kept beyond the method that asked for it.
WindowTree& Tree()
{
    return detectionTree ? *detectionTree : WindowTreeSeam.Current();
}

AnsiString Text(const kl& k)
{
    return k.ToAnsiString();
}

bool Matches(const kl& mask, const AnsiString& text)
{
    const AnsiString m = Text(mask);
    // An empty mask places no condition on the text, so a template only tests the fields it fills
    // in.
    return m.IsEmpty() || MatchMask(m.c_str(), text.c_str(), '*', '?');
}

// The template's application mask against the executable's base name, both lower-cased in UTF-16:
// executables whose names the code page has no letters for are not taken for one another.
bool MatchesExe(const kl& mask, const WideString& exeName)
{
    const WideString m = Lw(WideString(platform::AnsiToWide(Text(mask).str())));
    return m.IsEmpty() || platform::MatchWildcard(m.str(), Lw(exeName).str());
}

bool BeginsWith(const AnsiString& text, const AnsiString& start)
{
    // A text shorter than start compares unequal, and an empty start fits any text.
    return text.str().compare(0, start.str().size(), start.str()) == 0;
}

AnsiString Lower(const AnsiString& text)
{
    // The case change is made in UTF-16, so it works on characters and not on single bytes of the
    // code page.
    return AnsiString(platform::WideToAnsi(platform::WideLower(platform::AnsiToWide(text.str()))));
}

// Every piece between commas, the empty ones too.
std::vector<std::string> SplitAtCommas(const std::string& text)
{
    std::vector<std::string> pieces;
    size_t start = 0;
    // The index runs one past the last character so that the end of the text closes the last
    // piece: "a,,b" gives "a", "" and "b", and an empty text gives one empty piece.
    for (size_t i = 0; i <= text.size(); ++i)
        if (i == text.size() || text[i] == ',') {
            pieces.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    return pieces;
}

} // namespace

uint8_t DetectDialogKind(vDKCore& settings, uintptr_t window)
{
    // Cleared ahead of the first return, so that a name found for an earlier window cannot be
    // taken for this one's.
    settings.matchedTemplateName = kl("");
    WindowTree& tree = Tree();
    if (!(tree.Style(window) & DialogStyleMask))
        return dkNone;
    const AnsiString className = tree.ClassName(window);
    const WideString exeName = tree.ExeName(window);
    // The first match ends the walk, so the list order decides between templates that both fit. A
    // match does not clear matcherNotes: the text of an earlier mismatch stays there.
    for (auto* n = DetectTemplates(settings).Head; n; n = n->Next) {
        vDialogDetectorSet& detector = *n->Item;
        // A type the file made up names no dialog kind (type 3 would pass for an Explorer window).
        if (detector.type < dtFileDialog || detector.type > dtNonStandard)
            continue;
        if (MatchDetectorSet(detector, window, exeName, settings.matcherNotes)) {
            settings.matchedTemplateName = kl(detector.Name);
            return uint8_t(detector.type + 1);
        }
    }
    // Leaving out the first letter lets the class begin with "E" or "e"; "ExploreWClass" fits.
    return className.str().find("xplore") != std::string::npos ? dkExplorer : dkNone;
}

uint8_t QueryDialogKind(vDKCore& settings, uintptr_t window)
{
    // Tree() is asked before detectionTree changes, so the cache reads from the tree that was in
    // use until now.
    vCachedWindowTree cache(Tree());
    WindowTree* const outer = detectionTree;
    detectionTree = &cache;
    // Declared after the cache and so destroyed before it: on every way out the thread's pointer
    // is put back while the cache still exists.
    struct Restore {
        WindowTree* outer;
        ~Restore() { detectionTree = outer; }
    } restore{outer};
    // A window that is too low is turned away before any template is tried. DetectDialogKind,
    // which clears the name otherwise, does not run then, so it is cleared here.
    if (!HasMinimumDialogHeight(window)) {
        settings.matchedTemplateName = kl("");
        return dkNone;
    }
    uint8_t kind = DetectDialogKind(settings, window);
    // The width limit depends on the kind and can only be tested now: a window 400 wide and 300
    // high loses the file dialog kind but keeps another one.
    return HasMinimumDialogSize(window, kind) ? kind : uint8_t(dkNone);
}

bool MatchDetectorSet(vDialogDetectorSet& detector, uintptr_t window, const WideString& exeName, kl& report)
{
    WindowTree& tree = Tree();
    // A width of 524 goes on to the other tests, 525 fails.
    if (detector.type == dtBrowseFolder && tree.Rect(window).Width() >= BrowseFolderMaxWidth)
        return false;
    const AnsiString title = tree.Title(window);
    if (!Matches(detector.titleMask, title)) {
        report = kl("Title mismatched:'" + title + "' - '" + Text(detector.titleMask) + "'");
        return false;
    }
    const AnsiString className = tree.ClassName(window);
    if (!Matches(detector.className, className)) {
        report = kl("Class mismatched:'" + className + "' - '" + Text(detector.className) + "'");
        return false;
    }
    if (!MatchesExe(detector.appMask, exeName)) {
        report =
            kl("App exe name mismatched:'" + AnsiString(exeName) + "' - '" + Text(detector.appMask) + "'");
        return false;
    }
    // Every rule must hold, and a template without rules passes here. The walk stops at the first
    // failure, so later rules keep the counts of an earlier window.
    for (auto* n = detector.rules.Head; n; n = n->Next) {
        vOneDetectClass& rule = *n->Item;
        if (!CountMatchingChildren(rule, window)) {
            report = kl("Object count mismatched:'" + Text(rule.className) +
                        "' min=" + AnsiString(std::to_string(rule.minCount)) +
                        ", max=" + AnsiString(std::to_string(rule.maxCount)) +
                        ", current=" + AnsiString(std::to_string(rule.currentCount)));
            return false;
        }
    }
    return true;
}

bool CountMatchingChildren(vOneDetectClass& rule, uintptr_t window)
{
    WindowTree& tree = Tree();
    // The rule object lives on from window to window, so the count has to start again at 0.
    rule.currentCount = 0;
    rule.lastWindowRect = tree.Rect(window);
    // An empty class name makes every visible descendant count.
    const AnsiString wanted = Text(rule.className);
    for (uintptr_t child : tree.Descendants(window))
        if (tree.Visible(child) && BeginsWith(tree.ClassName(child), wanted))
            ++rule.currentCount;
    // Both bounds are inclusive: a minimum and maximum of 0 ask that no such window is visible.
    return rule.minCount <= rule.currentCount && rule.currentCount <= rule.maxCount;
}

bool MatchMaskList(const AnsiString& text, const AnsiString& maskList)
{
    const AnsiString lowerText = Lower(text);
    kl masks(Lower(maskList));
    FOBJLIST<kl> pieces;
    masks.SplitPlain(pieces, ';');
    for (auto* n = pieces.Head; n; n = n->Next) {
        AnsiString mask = Text(*n->Item);
        // Without this an empty piece, as in "open;;save", would become "*" below and match every
        // title.
        if (mask.IsEmpty())
            continue;
        // "open" becomes "open*" and fits "Open file". A "?" does not count as a star, so "op?n"
        // becomes "op?n*".
        if (mask.str().find('*') == std::string::npos)
            mask += "*";
        if (MatchMask(mask.c_str(), lowerText.c_str(), '*', '?'))
            return true;
    }
    return false;
}

// Appends to the list and leaves what it already holds, which FindChildByClassTriple needs for its
// leading guard. Window 0 adds nothing.
void CollectVisibleChildren(uintptr_t window, std::vector<vClassedWindow>& list)
{
    WindowTree& tree = Tree();
    if (!window)
        return;
    for (uintptr_t child : tree.Descendants(window))
        if (tree.Visible(child))
            list.push_back({tree.ClassName(child), child});
}

uintptr_t FindChildByClassSpec(uintptr_t dialog, const AnsiString& spec)
{
    if (spec.IsEmpty())
        return 0;
    std::vector<std::string> pieces = SplitAtCommas(spec.str());
    // Exactly two commas are needed; a class name that itself has a comma cannot be written in a
    // spec.
    if (pieces.size() != 3)
        return 0;
    return FindChildByClassTriple(dialog, AnsiString(pieces[0]), AnsiString(pieces[1]),
                                  AnsiString(pieces[2]));
}

uintptr_t FindChildByClassTriple(uintptr_t dialog, const AnsiString& prev, const AnsiString& className,
                                 const AnsiString& next)
{
    // Guards with an empty class before the first and after the last window: an empty prev or next
    // asks for the start or the end of the list.
    std::vector<vClassedWindow> list(1);
    CollectVisibleChildren(dialog, list);
    list.emplace_back();
    if (list.size() <= 3)
        return 0;
    // The guards give each window tested here a neighbour on both sides. Class names are compared
    // whole, not by their beginning, and the first fit in enumeration order is answered.
    for (size_t i = 1; i + 1 < list.size(); ++i)
        if ((prev == "*" || list[i - 1].className == prev) && list[i].className == className &&
            (next == "*" || list[i + 1].className == next))
            return list[i].window;
    return 0;
}

AnsiString BuildClassSpec(uintptr_t window, AnsiString* prev, AnsiString* next)
{
    WindowTree& tree = Tree();
    std::vector<vClassedWindow> list;
    CollectVisibleChildren(tree.Parent(window), list);
    // Both stay empty when the window is not in the list, for instance because it is hidden.
    AnsiString before;
    AnsiString after;
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].window == window) {
            if (i > 0)
                before = list[i - 1].className;
            if (i + 1 < list.size())
                after = list[i + 1].className;
            break;
        }
    if (prev)
        *prev = before;
    if (next)
        *next = after;
    // For the Edit in a row of Static, Edit and Button this gives "Static,Edit,Button".
    return before + "," + tree.ClassName(window) + "," + after;
}

AnsiString GetWindowTextAsString(uintptr_t window)
{
    return Tree().Title(window);
}

AnsiString GetWindowClassAsString(uintptr_t window)
{
    return Tree().ClassName(window);
}

WideString GetWindowTextAsWide(uintptr_t window)
{
    return Tree().TitleWide(window);
}

bool HasMinimumDialogHeight(uintptr_t window)
{
    return window && Tree().Rect(window).Height() >= DialogMinHeight;
}

bool HasMinimumDialogSize(uintptr_t window, uint8_t kind)
{
    if (!HasMinimumDialogHeight(window))
        return false;
    return kind != dkFileDialog || Tree().Rect(window).Width() >= FileDialogMinWidth;
}
