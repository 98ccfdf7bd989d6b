// The bookmark tree, its category files, export and import, categories, and the merge of two panels'
// saves.
#include "hooklib/Bookmarks.h"

#include "hooklib/CompactCategory.h"
#include "hooklib/Dkcore.h"
#include "hooklib/RefusedCopies.h"
#include "hooklib/Safesave.h"

#include "classlib/core/FileSys.h"

#include "platform/Fileio.h"

#include "support/FailingDisk.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace {

using PlaceList = FOBJLIST<vFoldPlace>;

// The library takes "\\" as the folder separator on POSIX too; the streams here do not.
std::string Native(const AnsiString& name)
{
    // On POSIX a name such as "/tmp/x\Category0.qlb" would otherwise name one file with a
    // backslash in it, and the streams would miss the file the library wrote.
    std::string s = name.str();
#ifndef _WIN32
    std::replace(s.begin(), s.end(), '\\', '/');
#endif
    return s;
}

// Writes the bytes as they are and replaces what the file held. Binary mode matters on Windows,
// where text mode would turn "\n" into "\r\n" and upset the byte-for-byte comparisons.
void Put(const AnsiString& name, const std::string& bytes)
{
    std::ofstream out(Native(name), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

// Gives no value for a file that can't be opened and an empty string for an empty one, so a test
// can tell a deleted file from one cut to nothing.
std::optional<std::string> Get(const AnsiString& name)
{
    std::ifstream in(Native(name), std::ios::binary);
    if (!in)
        return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A place as the panel makes one: start values, the caption and path, named among its siblings.
vFoldPlace* Add(vFoldPlace& parent, const std::string& caption, const std::u16string& path = u"")
{
    auto* place = new vFoldPlace(&parent);
    place->caption = AnsiString(caption);
    place->path = WideString(path);
    // The name is picked before the place joins the list, so it is the smallest free number among
    // its siblings: with m1 and m2 there it becomes m3. The tests that expect certain names rely
    // on this.
    place->name = MakeUniqueChildName("m%d", parent.subPlaces);
    parent.subPlaces.Add(place);
    return place;
}

// The tree as text: "G1[a,b],G2[]"; deeper levels in brackets too.
std::string Shape(vFoldPlace& place)
{
    std::string s;
    for (PlaceList::Node* n = place.subPlaces.Head; n; n = n->Next) {
        if (!s.empty())
            s += ",";
        s += n->Item->caption.str();
        // A root is its own parent, so the groups directly below it get brackets even when empty,
        // while a deeper place gets them only if it has children. Called on a group instead of a
        // root, the function therefore gives plain "x,y" for two places without children.
        if (n->Item->subPlaces.Count || place.parent == &place)
            s += "[" + Shape(*n->Item) + "]";
    }
    return s;
}

// Joins the captions without a separator. With one-letter captions the position in the string is
// the position in the list, which the order tables below use.
std::string Captions(PlaceList& list)
{
    std::string s;
    for (PlaceList::Node* n = list.Head; n; n = n->Next)
        s += n->Item->caption.str();
    return s;
}

// Joins the names in list order with commas. It shows the numbering, which Shape leaves out.
std::string Names(PlaceList& list)
{
    std::string s;
    for (PlaceList::Node* n = list.Head; n; n = n->Next)
        s += (s.empty() ? "" : ",") + AnsiString(n->Item->name).str();
    return s;
}

// Every parent pointer of the tree points to the place whose list holds it.
bool ParentsHold(vFoldPlace& place)
{
    // Walks the whole tree below the place and stops at the first wrong pointer. The parent of the
    // place passed in isn't looked at.
    for (PlaceList::Node* n = place.subPlaces.Head; n; n = n->Next)
        if (n->Item->parent != &place || !ParentsHold(*n->Item))
            return false;
    return true;
}

// Adds one place for each character to the owner's list, named through Add: "abc" gives the
// captions a, b, c with the names m1, m2, m3.
void FillList(PlaceList& list, vFoldPlace& owner, const std::string& captions)
{
    for (char c : captions)
        Add(owner, std::string(1, c));
    (void)list;
}

// A category's text as written for a root without groups.
const std::string emptyRootText =
    "foldPlaceslistType=2147483647;foldPlacessortType=0;foldPlaceslastFocusIndex=0;"
    "foldPlacessortAscending=false;foldPlacesfilter='';foldPlacespath='';foldPlacesimageDll='';"
    "foldPlacesimageIndex='-1';foldPlacescaption='';foldPlacesname='';";

// One place's text with an empty prefix, as a category file holds it.
std::string PlaceText(const std::string& caption, const std::string& pathCodes, const std::string& name,
                      const std::string& children = "")
{
    // The path is written as decimal UTF-16 codes with commas between them, so the path "C:" is
    // passed as "67,58"; the caption and name stand as plain text. The children come after the
    // place's own keys.
    return "listType=2147483647;sortType=0;lastFocusIndex=0;sortAscending=false;filter='';path='" +
           pathCodes + "';imageDll='';imageIndex='-1';caption='" + caption + "';name='" + name + "';" +
           children;
}

std::string Subm(const std::string& text, int i)
{
    // The label after the brace counts from 0 within its list, while the names inside count from
    // 1, so the first block is closed by "}m0;" and holds name='m1'. The ";" before the brace
    // follows the one the place's text already ends with.
    return "SUBM{" + text + ";}m" + std::to_string(i) + ";\n";
}

// The text with the first "from" replaced by "to".
std::string Replaced(std::string text, const std::string& from, const std::string& to)
{
    // A text that isn't found fails the test but is returned unchanged, because replace would
    // throw at npos and hide which search went wrong.
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

// Gives each test its own empty folder. The order of the members matters: dir is built from
// folder, and members are initialised in the order they are declared.
class Bookmarks : public ::testing::Test {
protected:
    TempFolder folder;
    AnsiString dir = AnsiString(folder.Path().string());
    AnsiString File(const char* category) { return CategoryFilePath(dir, category); }
};

// --- The category text ---

TEST(BookmarkText, CategoryWithoutGroupsWritesOnlyTheRootKeysAndTheRows)
{
    vDKCore core;
    // The two group-bar rows close the text. They follow an extra ";" and have no line end, and
    // they are written even when there are no groups.
    EXPECT_EQ(CategoryFileText(core).str(), emptyRootText + ";tRow=0;r=0");
    core.groupBarTopRow = 3;
    core.groupBarRow = -1;
    EXPECT_EQ(CategoryFileText(core).str(), emptyRootText + ";tRow=3;r=-1");

    vDKCore loaded;
    // This group and the default rows must be gone after the parse: reading a category replaces
    // the tree instead of adding to it.
    Add(loaded.rootPlace, "stale");
    ParseCategoryText(loaded, CategoryFileText(core));
    EXPECT_EQ(loaded.rootPlace.subPlaces.Count, 0);
    EXPECT_EQ(loaded.groupBarTopRow, 3);
    EXPECT_EQ(loaded.groupBarRow, -1);
}

// Spells the whole text out, so a change of key order, separators or numbering shows up here even
// if reading and writing still agree with each other.
TEST(BookmarkText, FormatIsTheCategoryFilesByteForByte)
{
    vDKCore core;
    vFoldPlace* g = Add(core.rootPlace, "Work", u"Ab");
    Add(*g, "docs", u"C:");
    Add(core.rootPlace, "Empty");
    core.groupBarRow = 1;
    // The block of docs lies inside the block of Work, after its keys. Labels start again in each
    // list, so docs and Work are both m0, and Empty is m1. The path "Ab" is written as 65,98.
    const std::string expected =
        emptyRootText + Subm(PlaceText("Work", "65,98", "m1", Subm(PlaceText("docs", "67,58", "m1"), 0)), 0) +
        Subm(PlaceText("Empty", "", "m2"), 1) + ";tRow=0;r=1";
    EXPECT_EQ(CategoryFileText(core).str(), expected);
}

TEST(BookmarkText, LoadRenumbersNamesAndSaveGivesTheSameBytes)
{
    // Names and labels as another writer left them: they become m1, m2, ... in list order.
    auto text = [](const std::string& a, const std::string& b, const std::string& c, const std::string& d) {
        // One template serves for the input and the expected output, so the names are all that may
        // differ between them. The second caption holds braces, a semicolon and a comment mark,
        // which must stay plain text between quotes.
        return emptyRootText +
               Subm(PlaceText("G one", "67,58,92,1055", a,
                              Subm(PlaceText("x\\x41y", "", b), 0) + Subm(PlaceText("p {2}; //", "", c), 1)),
                    0) +
               Subm(PlaceText("G2", "", d), 1) + ";tRow=1;r=1";
    };
    vDKCore core;
    // The names given here include a repeated q and an m7 out of order. Numbering starts again in
    // each list: the groups become m1 and m2, and so do the two places in the first group.
    ParseCategoryText(core, text("zz", "q", "m7", "q"));
    ASSERT_EQ(core.rootPlace.subPlaces.Count, 2);
    EXPECT_EQ(Names(core.rootPlace.subPlaces), "m1,m2");
    EXPECT_EQ(Names(core.rootPlace.subPlaces.GetAt(0)->subPlaces), "m1,m2");
    // The caption as it stood between its quotes: no \xHH decoding.
    EXPECT_EQ(core.rootPlace.subPlaces.GetAt(0)->subPlaces.GetAt(0)->caption.str(), "x\\x41y");
    // Code 1055 is 0x041F, a Cyrillic letter, so the path passes through the number list without
    // loss whatever the system's code page.
    EXPECT_EQ(core.rootPlace.subPlaces.GetAt(0)->path.str(), u"C:\\\u041F");
    EXPECT_TRUE(ParentsHold(core.rootPlace));
    EXPECT_EQ(CategoryFileText(core).str(), text("m1", "m1", "m2", "m2"));
}

// Just the blocks of type SUBM that lie directly in a place's block become its children. The label
// after the closing brace has no effect, whether it is "label,more" or "weird".
TEST(BookmarkText, LabelsAndOtherBlockTypesAreIgnored)
{
    // Inside G, the SUBM wrapped in OTHER isn't lifted out of it, and the lower-case subm counts
    // as another type. That leaves p as the one child. The LIST block beside G is passed over in
    // the same way.
    const std::string text =
        emptyRootText + "SUBM{" + PlaceText("G", "", "a") +
        "OTHER{SUBM{caption='hidden';}m0;}x;subm{caption='lower';}m1;SUBM{caption='p';}label,more;}weird;\n" +
        "LIST{SUBM{caption='deep';}m0;}n;" + ";tRow=0;r=0";
    vDKCore core;
    ParseCategoryText(core, text);
    EXPECT_EQ(Shape(core.rootPlace), "G[p]");
}

TEST(BookmarkText, QuotesInsideACaptionOrFilterReadAsUnderscores)
{
    // The value between the first and the last quote holds quotes: written back unescaped they would
    // end it early, so they are read as "_" and the text written reads back as itself.
    const std::string text = emptyRootText + "SUBM{caption=''a'b';filter='x''y';}m0;\n;tRow=0;r=0";
    vDKCore core;
    ParseCategoryText(core, text);
    ASSERT_EQ(core.rootPlace.subPlaces.Count, 1);
    EXPECT_EQ(core.rootPlace.subPlaces.Head->Item->caption.str(), "_a_b");
    EXPECT_EQ(core.rootPlace.subPlaces.Head->Item->filter.str(), "x__y");
    const AnsiString written = CategoryFileText(core);
    vDKCore again;
    ParseCategoryText(again, written);
    // After the first reading has replaced the quotes, another round of writing and reading must
    // change nothing more.
    EXPECT_EQ(CategoryFileText(again), written);
}

TEST(BookmarkText, TextThatDoesNotReadWholeGivesNoGroupsAtAll)
{
    vDKCore good;
    Add(*Add(good.rootPlace, "G"), "p");
    const std::string whole = CategoryFileText(good).str();
    // Each text is spoiled in one way. The search text "caption='p" is 10 characters long, so the
    // first cut falls just after the p and before its closing quote.
    const std::string broken[] = {
        whole.substr(0, whole.find("caption='p") + 10), // an unclosed quote
        whole.substr(0, whole.find("}m0;")),            // an unclosed brace
        whole + "}",                                    // a brace without its partner
        std::string(whole).insert(5, 1, '\0'),          // a zero byte
    };
    for (const std::string& text : broken) {
        vDKCore core;
        // A row left from an earlier category must go back to 0 with the groups. Otherwise the bar
        // would point at a group that isn't there.
        core.groupBarRow = 5;
        ParseCategoryText(core, AnsiString(text));
        EXPECT_EQ(core.rootPlace.subPlaces.Count, 0) << text;
        EXPECT_EQ(core.groupBarRow, 0);
    }
}

// --- Names and positions ---

TEST(BookmarkNames, UniqueChildNameIsTheSmallestFree)
{
    vFoldPlace root;
    EXPECT_EQ(MakeUniqueChildName("m%d", root.subPlaces).str(), u"m1");
    // m1 and m2 are taken and m4 leaves a gap, so the next name is m3. The place named M3 doesn't
    // fill the gap, because upper and lower case differ.
    for (const char* n : {"m1", "m2", "m4", "M3", "x"}) {
        auto* p = new vFoldPlace(&root);
        p->name = WideString(AnsiString(n));
        root.subPlaces.Add(p);
    }
    EXPECT_EQ(MakeUniqueChildName("m%d", root.subPlaces).str(), u"m3"); // case counts
    EXPECT_EQ(FindChildByName(root.subPlaces, WideString(u"m4")), root.subPlaces.GetAt(2));
    EXPECT_EQ(FindChildByName(root.subPlaces, WideString(u"m3")), nullptr);
    EXPECT_EQ(MakeUniqueChildName("x", root.subPlaces).str(), u""); // a format without a number
}

// An index alone can be out of date when another panel has changed the list, so the place there
// counts only if its caption fits. Otherwise the first place with that caption is taken, and null
// is returned if there is none.
TEST(BookmarkNames, FindChildAtChecksTheCaptionAndFallsBackToTheFirstOfIt)
{
    vFoldPlace root;
    FillList(root.subPlaces, root, "abcb");
    EXPECT_EQ(FindChildAt(root.subPlaces, 1, "b"), root.subPlaces.GetAt(1));
    EXPECT_EQ(FindChildAt(root.subPlaces, 3, "b"), root.subPlaces.GetAt(3));
    // Index 0 holds a, so the search starts over by caption and finds the first b at index 1, not
    // the one at 3.
    EXPECT_EQ(FindChildAt(root.subPlaces, 0, "b"), root.subPlaces.GetAt(1));
    // An index past the end isn't an error: it leads to the same search by caption.
    EXPECT_EQ(FindChildAt(root.subPlaces, 9, "c"), root.subPlaces.GetAt(2));
    EXPECT_EQ(FindChildAt(root.subPlaces, 0, "z"), nullptr);
}

TEST(BookmarkNames, InsertChildAfterTable)
{
    struct Row {
        const char* list;
        int32_t position;
        const char* expected;
    } rows[] = {
        {"abc", 0, "aXbc"},                       // position 0 puts it second, never first
        {"abc", -1, "aXbc"},                      // any negative position too
        {"abc", -4, "aXbc"},  {"abc", 1, "abXc"}, // k below the count: index k + 1
        {"abc", 2, "abcX"},                       // the last as anchor
        {"abc", 3, "abcX"},                       // at or past the count: appended
        {"abc", 100, "abcX"}, {"", 0, "X"},       // into an empty list: the only one
        {"", -1, "X"},        {"a", 0, "aX"},
    };
    for (const Row& row : rows) {
        vFoldPlace root;
        FillList(root.subPlaces, root, row.list);
        root.subPlaces.GetAt(0); // a cached position, which the insert must forget
        auto* x = new vFoldPlace(&root);
        x->caption = "X";
        InsertChildAfter(root.subPlaces, x, row.position);
        EXPECT_EQ(Captions(root.subPlaces), row.expected) << row.list << " " << row.position;
        EXPECT_EQ(root.subPlaces.Count, int32_t(std::string(row.expected).size()));
        // Reads by index as well as along the chain, since a position remembered from before the
        // insert would give the wrong place here while Captions still looked right.
        for (int32_t i = 0; i < root.subPlaces.Count; ++i)
            EXPECT_EQ(root.subPlaces.GetAt(i)->caption.str(), std::string(1, row.expected[i]));
    }
}

TEST(BookmarkNames, MoveItemToInsertionLineTable)
{
    struct Row {
        int32_t from;
        int32_t to;
        const char* expected;
    } rows[] = {
        {1, 3, "02134"},                    // before the one that stood at 3: it ends at row 2
        {2, 3, "01324"},                    // t = f + 1: swapped with the next
        {3, 2, "01324"},                    // t = f - 1: swapped with the previous
        {2, 2, "01234"},                    // t = f: nothing
        {0, 2, "10234"},   {3, 0, "30124"}, // before the first
        {4, 0, "40123"},   {1, 0, "10234"},  {0, 5, "12340"}, // t = n: the end
        {0, 100, "12340"},                                    // t past n: the end
        {4, 5, "01234"},                     // the last onto the end line: t = f + 1, no next
        {3, 5, "01243"},   {-1, 2, "01234"}, // from outside the list
        {5, 0, "01234"},   {2, -2, "01234"}, // a cleared insertion point
        {2, -4, "01234"},                    // the left margin
    };
    for (const Row& row : rows) {
        vFoldPlace root;
        FillList(root.subPlaces, root, "01234");
        MoveItemToInsertionLine(root.subPlaces, row.from, row.to);
        EXPECT_EQ(Captions(root.subPlaces), row.expected) << row.from << " -> " << row.to;
        EXPECT_EQ(root.subPlaces.Count, 5);
        // The list is linked both ways, so a move has to mend Prev and Tail too. A fault there
        // wouldn't show in the forward order.
        std::string back; // the chain read backwards holds the same order
        for (PlaceList::Node* n = root.subPlaces.Tail; n; n = n->Prev)
            back.insert(0, n->Item->caption.str());
        EXPECT_EQ(back, row.expected);
    }
    vFoldPlace empty;
    MoveItemToInsertionLine(empty.subPlaces, 0, 0);
    EXPECT_EQ(empty.subPlaces.Count, 0);
}

// The flag true moves towards the head. At either end, for a place that isn't in the list and for
// null, the answer is false and the order stays.
TEST(BookmarkNames, MoveBookmarkAndRecentItemSwapNeighbours)
{
    vFoldPlace root;
    FillList(root.subPlaces, root, "abc");
    vFoldPlace* a = root.subPlaces.GetAt(0);
    vFoldPlace* c = root.subPlaces.GetAt(2);
    vFoldPlace stranger;
    EXPECT_FALSE(MoveBookmark(root.subPlaces, a, true));
    EXPECT_FALSE(MoveBookmark(root.subPlaces, c, false));
    EXPECT_FALSE(MoveBookmark(root.subPlaces, &stranger, true));
    EXPECT_FALSE(MoveBookmark(root.subPlaces, nullptr, true));
    EXPECT_EQ(Captions(root.subPlaces), "abc");
    EXPECT_TRUE(MoveBookmark(root.subPlaces, a, false));
    EXPECT_EQ(Captions(root.subPlaces), "bac");
    // The pointers a and c are used after earlier moves, so a move must reorder the same objects
    // rather than make new ones. From "bac", moving c up gives "bca".
    EXPECT_TRUE(MoveBookmark(root.subPlaces, c, true));
    EXPECT_EQ(Captions(root.subPlaces), "bca");

    vRecentCollection recent;
    recent.items.Add(new vOneDir(WideString(u"x")));
    recent.items.Add(new vOneDir(WideString(u"y")));
    vOneDir* y = recent.items.GetAt(1);
    EXPECT_FALSE(MoveRecentItem(recent.items, y, false));
    EXPECT_TRUE(MoveRecentItem(recent.items, y, true));
    // The same object must stand first, not an equal copy of it, because the next call looks it up
    // by pointer.
    EXPECT_EQ(recent.items.GetAt(0), y);
    EXPECT_FALSE(MoveRecentItem(recent.items, y, true));
}

// Both kinds of quote become "_" and control characters become spaces. A category file puts its
// values between single quotes, so a quote in a caption could end the value early. The length
// stays the same.
TEST(BookmarkNames, CleanBookmarkText)
{
    EXPECT_EQ(CleanBookmarkText("O'Brien's").str(), "O_Brien_s");
    EXPECT_EQ(CleanBookmarkText("say \"hi\"").str(), "say _hi_");
    EXPECT_EQ(CleanBookmarkText("line\nend\ttab").str(), "line end tab");
    EXPECT_EQ(CleanBookmarkText("").str(), "");
}

// Characters that Windows forbids in file names are dropped, not replaced, and only then are runs
// of dots shortened to one: "..\..\evil" first becomes "....evil" and then ".evil". A caption of
// nothing but dots and spaces leaves an empty name.
TEST(BookmarkNames, CaptionToFileNameTable)
{
    struct Row {
        std::u16string caption;
        std::u16string expected;
    } rows[] = {
        {u"Docs", u"Docs"},
        {u"C:\\Work", u"CWork"},
        {u"a/b", u"ab"},
        {u"<x>", u"x"},
        {u"what?", u"what"},
        {u"a*b|c\"d", u"abcd"},
        {u"tab\there\x01", u"tabhere"},
        {u"..", u""},
        {u"...", u""},
        {u". .", u""},
        {u"..\\..\\evil", u".evil"},
        {u"a..b", u"a.b"},
        {u"name. . ", u"name"},
        {u"  lead", u"lead"},
        {u"CON", u"_CON"},
        {u"con.txt", u"_con.txt"},
        {u"Nul .tar.gz", u"_Nul .tar.gz"},
        {u"COM1", u"_COM1"},
        {u"lpt9.doc", u"_lpt9.doc"},
        {u"COM\u00B9", u"_COM\u00B9"},
        {u"COM10", u"COM10"},
        {u"COM0", u"COM0"},
        {u"CONsole", u"CONsole"},
        {u"\u041F\u0440\u043E\u0435\u043A\u0442", u"\u041F\u0440\u043E\u0435\u043A\u0442"},
        {u"", u""},
        {std::u16string(300, u'a'), std::u16string(255, u'a')},
        {std::u16string(254, u'a') + u". b", std::u16string(254, u'a')},
    };
    // Device names are matched without regard to case on the part before the first dot, ignoring a
    // space at its end, and get a leading "_"; COM0 and COM10 are no devices. The cut at 255 comes
    // before the trimming of the end: 254 letters and ". b" are cut to the letters and a dot, and
    // then the dot goes.
    for (const Row& row : rows)
        EXPECT_EQ(CaptionToFileName(WideString(row.caption)).str(), row.expected)
            << AnsiString(WideString(row.caption)).str();
}

// --- Categories ---

TEST(BookmarkCategories, NameChecksTable)
{
    // A name typed for a category is refused with a reason, where CaptionToFileName would mend it.
    // A dot inside is allowed, but not at the end.
    struct Row {
        const char* name;
        bool valid;
    } rows[] = {
        {"Work", true},    {"my.cat", true},  {"Category0", true}, {"COM0", true}, {"", false},
        {"a\\b", false},   {"a/b", false},    {"a:b", false},      {"a<b", false}, {"a>b", false},
        {"a\"b", false},   {"a|b", false},    {"a?", false},       {"a*", false},  {"x\ty", false},
        {"trail.", false}, {"trail ", false}, {"..", false},       {"con", false}, {"CON.txt", false},
        {"com1", false},   {"LPT9.x", false}, {"aux", false},
    };
    for (const Row& row : rows) {
        // The old text must be cleared for a valid name, since a caller may judge by the message
        // alone.
        AnsiString why = "stale";
        EXPECT_EQ(IsValidCategoryName(row.name, why), row.valid) << row.name;
        if (row.valid) {
            EXPECT_TRUE(why.IsEmpty());
        } else {
            EXPECT_FALSE(why.IsEmpty()) << row.name;
            // An empty name can't be looked for in the message, because a search for an empty
            // string succeeds in any text.
            if (*row.name) {
                EXPECT_NE(why.str().find(row.name), std::string::npos) << why.str();
            }
        }
    }
    AnsiString why;
    // The letters are all allowed, so the length alone is the reason for refusing.
    EXPECT_FALSE(IsValidCategoryName(AnsiString(std::string(250, 'a')), why));
}

// What follows the last dot of the name is replaced by the extension, so "a.b.c" gives "a.b.qlb".
// A dot in the folder's name is left alone, and a folder that already ends in a backslash doesn't
// get a second one.
TEST_F(Bookmarks, CategoryFilePathSetsTheExtension)
{
    const std::string base = dir.str() + "\\";
    EXPECT_EQ(CategoryFilePath(dir, "Category0").str(), base + "Category0.qlb");
    EXPECT_EQ(CategoryFilePath(dir, "my.cat").str(), base + "my.qlb");
    EXPECT_EQ(CategoryFilePath(dir, "a.b.c").str(), base + "a.b.qlb");
    EXPECT_EQ(CategoryFilePath(AnsiString("C:\\b\\"), "x").str(), "C:\\b\\x.qlb");
    EXPECT_EQ(CategoryFilePath(AnsiString("C:\\b.d"), "x").str(), "C:\\b.d\\x.qlb");
}

// The name to open must be one that can be shown: the wanted category if it has a file, otherwise
// some category that has one, and otherwise the first new name, Category0.
TEST_F(Bookmarks, ListNumberResolve)
{
    EXPECT_TRUE(ListCategories(dir).empty());
    EXPECT_EQ(NewCategoryName(dir).str(), "Category0");
    EXPECT_EQ(ResolveCategoryName(dir, "Work").str(), "Category0");

    Put(File("Category0"), "x");
    Put(File("Category2"), "x");
    Put(folder.Name("notes.txt"), "x");
    // A Windows search for *.qlb can also return longer extensions such as this one, because it
    // matches short 8.3 names too. The extension has to be compared in full.
    Put(folder.Name("short.qlbx"), "x");
    Put(folder.Name("Category2.qlb.bak"), "x");
    // A folder with a fitting name must not be taken for a category.
    std::filesystem::create_directory(folder.Path() / "folder.qlb");
    EXPECT_EQ(NewCategoryName(dir).str(), "Category1");

    std::vector<AnsiString> found = ListCategories(dir);
    std::vector<std::string> names;
    for (const AnsiString& n : found)
        names.push_back(n.str());
    // The order in which a folder is listed isn't fixed, so the names are sorted before they are
    // compared.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Category0", "Category2"}));

    EXPECT_EQ(ResolveCategoryName(dir, "Category2").str(), "Category2");
    // Without a file: whichever the folder search gives first.
    EXPECT_EQ(ResolveCategoryName(dir, "Work").str(), found.front().str());
    // A name with a path in it is handled like an unknown one, although a file called Category2
    // does exist in this folder.
    EXPECT_EQ(ResolveCategoryName(dir, "..\\Category2").str(), found.front().str());

    // A ".bak" copy left alone keeps its number taken.
    Put(folder.Name("Category1.qlb.bak"), "x");
    EXPECT_EQ(NewCategoryName(dir).str(), "Category3");
}

// A category is its file together with the ".bak" copy. Renaming and deleting have to take both,
// or a later category of the old name could be read from the copy left behind.
TEST_F(Bookmarks, RenameAndDelete)
{
    Put(File("Category0"), "zero");
    Put(SafeSaveBackupName(File("Category0")), "zero before");
    Put(File("Other"), "other");

    EXPECT_EQ(RenameCategoryFile(dir, "Category0", "Projects"), CategoryRename::renamed);
    EXPECT_FALSE(Get(File("Category0")));
    EXPECT_EQ(Get(File("Projects")), "zero");
    EXPECT_EQ(Get(SafeSaveBackupName(File("Projects"))), "zero before");
    EXPECT_FALSE(Get(SafeSaveBackupName(File("Category0"))));

    // Onto another category's file: refused, both files as they were.
    EXPECT_EQ(RenameCategoryFile(dir, "Projects", "Other"), CategoryRename::exists);
    EXPECT_EQ(Get(File("Projects")), "zero");
    EXPECT_EQ(Get(File("Other")), "other");
    // Not even a category without a file of its own takes that name.
    EXPECT_EQ(RenameCategoryFile(dir, "Unsaved", "Other"), CategoryRename::exists);
    // There is no file to move, so the new name is accepted for the category and no empty file is
    // made.
    EXPECT_EQ(RenameCategoryFile(dir, "Unsaved", "Fresh"), CategoryRename::nameOnly);
    EXPECT_FALSE(Get(File("Fresh")));
    EXPECT_EQ(RenameCategoryFile(dir, "Projects", "a:b"), CategoryRename::invalidName);
    EXPECT_EQ(RenameCategoryFile(dir, "Projects", "con"), CategoryRename::invalidName);
    EXPECT_EQ(Get(File("Projects")), "zero");

    EXPECT_TRUE(DeleteCategoryFile(dir, "Projects"));
    EXPECT_FALSE(Get(File("Projects")));
    EXPECT_FALSE(Get(SafeSaveBackupName(File("Projects"))));
    // Deleting twice isn't a success: the second call finds nothing and says so. The next one
    // names a path instead of a category and leaves Other alone.
    EXPECT_FALSE(DeleteCategoryFile(dir, "Projects"));
    EXPECT_FALSE(DeleteCategoryFile(dir, "..\\Other"));
    EXPECT_EQ(Get(File("Other")), "other");
}

// --- Loading and saving ---

TEST_F(Bookmarks, SaveThenLoadGivesTheSameTreeAndBytes)
{
    vDKCore core;
    vFoldPlace* g = Add(core.rootPlace, "Work", u"C:\\w");
    Add(*g, "docs", u"C:\\w\\docs");
    Add(*Add(*g, "src", u"C:\\src"), "deeper", u"D:\\");
    Add(core.rootPlace, "Home");
    core.groupBarTopRow = 1;
    core.groupBarRow = 1;
    ASSERT_TRUE(SaveCategory(core, dir, "Category0"));
    const std::string saved = *Get(File("Category0"));
    // The file is the category's text wrapped in check lines, so the writer's text and what stands
    // on the disk differ by just those lines.
    EXPECT_EQ(saved, WithCheckLines(CategoryFileText(core).str()));
    EXPECT_FALSE(Get(SafeSaveTempName(File("Category0"))));

    vDKCore again;
    LoadCategory(again, dir, "Category0");
    EXPECT_EQ(Shape(again.rootPlace), "Work[docs,src[deeper]],Home[]");
    EXPECT_EQ(again.groupBarTopRow, 1);
    EXPECT_EQ(again.groupBarRow, 1);
    EXPECT_TRUE(ParentsHold(again.rootPlace));
    // The rows, order and names that were loaded must give the same bytes again, so opening and
    // closing a category leaves its file unaltered.
    ASSERT_TRUE(SaveCategory(again, dir, "Category0"));
    EXPECT_EQ(Get(File("Category0")), saved);
}

// A missing file isn't damage: the panel starts with an empty tree and its rows at 0, whatever it
// showed before, and the first change can be saved in the usual way.
TEST_F(Bookmarks, MissingFileGivesAnEmptyCategoryAndTheNextSaveCreatesIt)
{
    vDKCore core;
    Add(core.rootPlace, "stale");
    core.groupBarRow = 4;
    LoadCategory(core, dir, "Category0");
    EXPECT_EQ(core.rootPlace.subPlaces.Count, 0);
    EXPECT_EQ(core.groupBarRow, 0);
    ChangeBookmarks(core, [](vFoldPlace& root) { Add(root, "G"); });
    ASSERT_TRUE(SaveCategory(core, dir, "Category0"));
    vDKCore again;
    LoadCategory(again, dir, "Category0");
    EXPECT_EQ(Shape(again.rootPlace), "G[]");
}

TEST_F(Bookmarks, DamagedFileIsRefusedWholeAndKeptAsideByTheNextSave)
{
    vDKCore good;
    Add(*Add(good.rootPlace, "G1"), "p");
    Add(good.rootPlace, "G2");
    // The text is taken without check lines on purpose. The refusals below have to come from the
    // parser itself, since there is no checksum to notice the damage.
    const std::string whole = CategoryFileText(good).str();
    // The first line end comes after the inner block of p, so that cut leaves G1 open. The second
    // cut adds 9, the length of "caption='", and so ends just inside the opening quote. An empty
    // file counts as damaged too, not as an empty category.
    struct Damage {
        const char* what;
        std::string bytes;
    } damages[] = {
        {"cut at a line end", whole.substr(0, whole.find('\n') + 1)},
        {"cut in a quote", whole.substr(0, whole.find("caption='p") + 9)},
        {"cut in a block", whole.substr(0, whole.rfind("}m1;"))},
        {"a zero byte", std::string(whole).replace(whole.find("G2"), 1, 1, '\0')},
        {"empty", ""},
    };
    for (const Damage& d : damages) {
        // A folder for each case keeps a copy set aside in one round from being found in the next.
        TempFolder own;
        const AnsiString ownDir(own.Path().string());
        const AnsiString path = CategoryFilePath(ownDir, "Category0");
        Put(path, d.bytes);
        vDKCore core;
        LoadCategory(core, ownDir, "Category0");
        EXPECT_EQ(core.rootPlace.subPlaces.Count, 0) << d.what;
        // A dialog closing saves: without a change of the user's, the damaged file stays as it is.
        EXPECT_FALSE(SaveCategory(core, ownDir, "Category0")) << d.what;
        EXPECT_EQ(Get(path), d.bytes) << d.what;
        // After a change by the user the save goes ahead. It must move the refused bytes to
        // another name first, because they may be all that is left of the old bookmarks.
        ChangeBookmarks(core, [](vFoldPlace& root) { Add(root, "new"); });
        ASSERT_TRUE(SaveCategory(core, ownDir, "Category0")) << d.what;
        EXPECT_EQ(Get(path), WithCheckLines(CategoryFileText(core).str())) << d.what;
        EXPECT_EQ(Shape(core.rootPlace), "new[]") << d.what; // nothing of the damaged file
        if (!d.bytes.empty()) {
            EXPECT_EQ(Get(SafeSaveBadName(path)), d.bytes) << d.what;
        }
    }
}

// Both the file and its ".bak" copy refused: after the saves of the user's changes every byte of both
// is still on the disk.
TEST_F(Bookmarks, ARefusedFileAndARefusedBakOutliveTheSaves)
{
    vDKCore user;
    Add(*Add(user.rootPlace, "G1"), "a", u"C:\\a");
    Add(*Add(user.rootPlace, "G2"), "b", u"C:\\b");
    // One panel state serves all the cases. The load callback therefore also checks that nothing
    // of the case before is left in the tree.
    vDKCore core;
    ExpectRefusedCopiesSurvive(
        RefusedCopiesCases(WithCheckLines(CategoryFileText(user).str())), "Category0.qlb",
        [&core](const AnsiString& dir) {
            LoadCategory(core, dir, "Category0");
            EXPECT_EQ(core.rootPlace.subPlaces.Count, 0);
        },
        [&core](const AnsiString& dir, int save) {
            // The number in the caption makes each save write different bytes. Otherwise a later
            // save could find nothing new and skip the very write that might overwrite a copy.
            ChangeBookmarks(core, [save](vFoldPlace& root) { Add(root, "new " + std::to_string(save)); });
            return SaveCategory(core, dir, "Category0");
        });
}

// The file stops inside a quote, so the load turns to the copy beside it. That copy has no check
// lines and is accepted all the same, as it parses whole.
TEST_F(Bookmarks, RefusedFileTakesItsBakCopy)
{
    vDKCore good;
    Add(good.rootPlace, "from bak");
    Put(SafeSaveBackupName(File("Category0")), CategoryFileText(good).str());
    Put(File("Category0"), "foldPlaceslistType=1;SUBM{caption='half");
    vDKCore core;
    LoadCategory(core, dir, "Category0");
    EXPECT_EQ(Shape(core.rootPlace), "from bak[]");
}

// A failing step must leave both sides intact: the old file on the disk and the change in memory.
// The failures cover the writing, the reading back and the final move.
TEST_F(Bookmarks, SaveFailureKeepsThePreviousContentAndTheChanges)
{
    vDKCore core;
    Add(core.rootPlace, "G1");
    ASSERT_TRUE(SaveCategory(core, dir, "Category0"));
    const std::string before = *Get(File("Category0"));
    for (SafeSaveStep step : {SafeSaveStep::write, SafeSaveStep::readBack, SafeSaveStep::move}) {
        // The failing disk lives for one round of the loop, so the save after the loop meets a
        // working disk again.
        FailingDisk disk;
        disk.FailAt(step);
        ChangeBookmarks(core, [](vFoldPlace& root) { Add(root, "more"); });
        EXPECT_FALSE(SaveCategory(core, dir, "Category0"));
        EXPECT_EQ(Get(File("Category0")), before);
        EXPECT_FALSE(core.bookmarkChanges.empty());
    }
    ASSERT_TRUE(SaveCategory(core, dir, "Category0"));
    EXPECT_TRUE(core.bookmarkChanges.empty());
    vDKCore again;
    LoadCategory(again, dir, "Category0");
    // Each of the three failed rounds added one group, and the last save writes all three
    // together.
    EXPECT_EQ(Shape(again.rootPlace), "G1[],more[],more[],more[]");
}

TEST_F(Bookmarks, InvalidCategoryNamesTouchNoFile)
{
    vDKCore core;
    Add(core.rootPlace, "G");
    EXPECT_FALSE(SaveCategory(core, dir, "..\\x"));
    EXPECT_FALSE(SaveCategory(core, dir, "a?"));
    // An empty folder shows that not even a temporary file was begun: the name is checked before
    // anything is written.
    EXPECT_TRUE(std::filesystem::is_empty(folder.Path()));
}

// The two-writers merge: two panels show the same category; each saves its own edit.
TEST_F(Bookmarks, TwoWritersKeepBothEdits)
{
    {
        vDKCore setup;
        Add(*Add(setup.rootPlace, "G1"), "p1");
        ASSERT_TRUE(SaveCategory(setup, dir, "Shared"));
    }
    // Both panels read the same state here. From now on each holds its own tree and its own list
    // of changes, and knows nothing of the other until it saves.
    vDKCore a;
    vDKCore b;
    LoadCategory(a, dir, "Shared");
    LoadCategory(b, dir, "Shared");

    // A adds a group in front of G1.
    ChangeBookmarks(a, [](vFoldPlace& root) {
        Add(root, "G0");
        MoveItemToInsertionLine(root.subPlaces, root.subPlaces.Count - 1, 0);
    });
    a.groupBarRow = 1;
    ASSERT_TRUE(SaveCategory(a, dir, "Shared"));

    // B adds a place to G1, which it saw at index 0: the merge finds it by its caption at index 1.
    ChangeBookmarks(b, [](vFoldPlace& root) {
        // The change runs now on b's tree and again, during the save, on the tree read from the
        // file. It must therefore look its group up in the root it is given and not keep a
        // pointer. If the other panel had removed G1, the search would give null and the change
        // would do nothing.
        if (vFoldPlace* g = FindChildAt(root.subPlaces, 0, "G1"))
            Add(*g, "p2");
    });
    b.groupBarRow = 0;
    ASSERT_TRUE(SaveCategory(b, dir, "Shared"));
    // Once written, the changes must be dropped, or the next merge would add p2 a second time.
    EXPECT_TRUE(b.bookmarkChanges.empty());
    EXPECT_EQ(Shape(b.rootPlace), "G0[],G1[p1,p2]");
    EXPECT_EQ(b.groupBarRow, 0); // B's own row

    vDKCore c;
    LoadCategory(c, dir, "Shared");
    EXPECT_EQ(Shape(c.rootPlace), "G0[],G1[p1,p2]");
    // Both panels numbered their groups separately. After the merge the names still run in list
    // order without a repeat.
    EXPECT_EQ(Names(c.rootPlace.subPlaces), "m1,m2");

    // And back the other way: A, which has not read B's save, adds another group.
    ChangeBookmarks(a, [](vFoldPlace& root) { Add(root, "G3"); });
    ASSERT_TRUE(SaveCategory(a, dir, "Shared"));
    LoadCategory(c, dir, "Shared");
    EXPECT_EQ(Shape(c.rootPlace), "G0[],G1[p1,p2],G3[]");
}

// At save time a file changed by someone else is merged only if it reads whole. Otherwise the
// panel writes its own tree and sets the file aside.
TEST_F(Bookmarks, DamagedFileAtSaveTimeIsNotMergedInPart)
{
    vDKCore other;
    Add(*Add(other.rootPlace, "Theirs"), "t1");
    Add(other.rootPlace, "Theirs2");
    {
        vDKCore setup;
        Add(setup.rootPlace, "G1");
        ASSERT_TRUE(SaveCategory(setup, dir, "Shared"));
    }
    vDKCore b;
    LoadCategory(b, dir, "Shared");
    // Someone's save of another tree, cut short after its first group.
    const std::string theirs = CategoryFileText(other).str();
    // The first line end closes the inner block of t1, so the block of Theirs stays open and the
    // text must be refused. Without that check the file would look like a valid one with fewer
    // groups.
    const std::string cut = theirs.substr(0, theirs.find('\n') + 1);
    Put(File("Shared"), cut);

    ChangeBookmarks(b, [](vFoldPlace& root) { Add(root, "G2"); });
    ASSERT_TRUE(SaveCategory(b, dir, "Shared"));
    // The result is what b had loaded plus its own change, with nothing of Theirs in it.
    EXPECT_EQ(Shape(b.rootPlace), "G1[],G2[]");
    EXPECT_EQ(Get(File("Shared")), WithCheckLines(CategoryFileText(b).str()));
    EXPECT_EQ(Get(SafeSaveBadName(File("Shared"))), cut);
}

// Merging reads the file anew and repeats the recorded changes, so a tree altered in another way
// would lose that part. This may not happen while the file is still as the panel last wrote it.
TEST_F(Bookmarks, UnchangedFileIsNotReadAgain)
{
    vDKCore core;
    Add(core.rootPlace, "G1");
    ASSERT_TRUE(SaveCategory(core, dir, "Category0"));
    // A change made outside ChangeBookmarks stays when nobody else wrote the file.
    Add(core.rootPlace, "direct");
    ASSERT_TRUE(SaveCategory(core, dir, "Category0"));
    vDKCore again;
    LoadCategory(again, dir, "Category0");
    EXPECT_EQ(Shape(again.rootPlace), "G1[],direct[]");
}

TEST_F(Bookmarks, ASaveWithNothingChangedLeavesTheFileAsItIs)
{
    vDKCore core;
    Add(core.rootPlace, "G1");
    ASSERT_TRUE(SaveCategory(core, dir, "Category0"));
    const AnsiString path = CategoryFilePath(dir, "Category0");
    // The copy appears when a save replaces the file, so removing it first turns its return into a
    // sign that the file was written.
    platform::RemoveFile(SafeSaveBackupName(path).str());
    // Every closing dialog saves: the file is not written again, so no copy of it is made either.
    ASSERT_TRUE(SaveCategory(core, dir, "Category0"));
    EXPECT_FALSE(FileExists(SafeSaveBackupName(path)));
    core.groupBarRow = 1; // the rows are part of the file
    ASSERT_TRUE(SaveCategory(core, dir, "Category0"));
    EXPECT_TRUE(FileExists(SafeSaveBackupName(path)));
}

// --- Check lines ---

TEST_F(Bookmarks, AByteChangedInASavedFileMakesItRefusedAndItsBakCopyRead)
{
    // Two saves give the two copies different content: the ".bak" holds G1 and G2, the file also
    // G3. The shape loaded below then tells which of them was read.
    vDKCore core;
    Add(*Add(core.rootPlace, "G1"), "a");
    Add(*Add(core.rootPlace, "G2"), "b");
    ASSERT_TRUE(SaveCategory(core, dir, "Category0"));
    ChangeBookmarks(core, [](vFoldPlace& root) { Add(root, "G3"); });
    ASSERT_TRUE(SaveCategory(core, dir, "Category0"));
    const std::string saved = *Get(File("Category0"));
    EXPECT_EQ(saved, WithCheckLines(CategoryFileText(core).str()));

    // The swapped characters have the same length, so a count of bytes wouldn't notice the first
    // two cases. The two cuts lose the end line or a part of it, while the bookmark text before it
    // is still complete.
    struct Damage {
        const char* what;
        std::string bytes;
    } damages[] = {
        // Read without its check lines this one still parses whole, G1 a block of another type.
        {"the \";\" before the first group a line end", Replaced(saved, ";SUBM{", "\nSUBM{")},
        {"a letter of a caption", Replaced(saved, "caption='b'", "caption='c'")},
        {"cut before its end line", saved.substr(0, saved.rfind("// qlvn end"))},
        {"cut in its end line", saved.substr(0, saved.size() - 3)},
    };
    for (const Damage& d : damages) {
        Put(File("Category0"), d.bytes);
        vDKCore loaded;
        LoadCategory(loaded, dir, "Category0");
        EXPECT_EQ(Shape(loaded.rootPlace), "G1[a],G2[b]") << d.what; // the ".bak" copy
    }
}

// Files from before the check lines have to stay readable. The first save wraps the same text in
// them even though the user changed nothing, and keeps the old bytes as the ".bak" copy.
TEST_F(Bookmarks, AFileWithoutCheckLinesLoadsAsBeforeAndGetsThemAtTheNextSave)
{
    vDKCore written;
    Add(*Add(written.rootPlace, "G1"), "a");
    written.groupBarRow = 1;
    const std::string old = CategoryFileText(written).str();
    Put(File("Category0"), old);
    vDKCore core;
    LoadCategory(core, dir, "Category0");
    EXPECT_EQ(Shape(core.rootPlace), "G1[a]");
    ASSERT_TRUE(SaveCategory(core, dir, "Category0"));
    const std::string saved = *Get(File("Category0"));
    EXPECT_EQ(saved, WithCheckLines(old));
    EXPECT_EQ(Get(SafeSaveBackupName(File("Category0"))), old);
    // A reader that knows nothing of check lines takes them for the comments they are.
    vDKCore plain;
    ParseCategoryText(plain, AnsiString(saved));
    EXPECT_EQ(Shape(plain.rootPlace), "G1[a]");
    EXPECT_EQ(plain.groupBarRow, 1);
}

// Without check lines some damage can't be told from a smaller category. The save still has to
// notice that the file holds more than was read from it, and then treat it as a refused one.
TEST_F(Bookmarks, AFileWithoutCheckLinesThatLosesAGroupIsNeverWrittenOverAsTheOnlyCopy)
{
    vDKCore written;
    Add(*Add(written.rootPlace, "G1"), "a");
    Add(*Add(written.rootPlace, "G2"), "b");
    // Written before files had check lines, then one byte changed: it still reads, without G1.
    const std::string damaged = Replaced(CategoryFileText(written).str(), ";SUBM{", "\nSUBM{");
    Put(File("Category0"), damaged);
    vDKCore core;
    LoadCategory(core, dir, "Category0");
    EXPECT_EQ(Shape(core.rootPlace), "G2[b]");

    // Every dialog that closes saves: the file stays as it is.
    EXPECT_FALSE(SaveCategory(core, dir, "Category0"));
    EXPECT_EQ(Get(File("Category0")), damaged);
    // The user's changes are saved; the file as it was stays beside, through the saves that follow.
    ChangeBookmarks(core, [](vFoldPlace& root) { Add(root, "G3"); });
    ASSERT_TRUE(SaveCategory(core, dir, "Category0"));
    // A second save is needed for the proof: the ".bak" holds just the content before the last
    // save, so the damaged bytes would be gone from there by now. The name for refused files must
    // keep them.
    ChangeBookmarks(core, [](vFoldPlace& root) { Add(root, "G4"); });
    ASSERT_TRUE(SaveCategory(core, dir, "Category0"));
    EXPECT_EQ(Get(SafeSaveBadName(File("Category0"))), damaged);
    vDKCore again;
    LoadCategory(again, dir, "Category0");
    EXPECT_EQ(Shape(again.rootPlace), "G2[b],G3[],G4[]");
}

// --- The size a category file can have ---

// Removes the first place of the group at the index.
BookmarkChange FirstPlaceRemoved(int32_t group)
{
    // The index is captured by value, because the change is stored and run again long after this
    // function has returned. The group must exist and hold a place, as neither is checked here.
    return [group](vFoldPlace& root) {
        PlaceList& places = root.subPlaces.GetAt(group)->subPlaces;
        // DeleteCurrent works on the list's own cursor, so it has to be set to the first place
        // before the call.
        places.Current = places.Head;
        places.DeleteCurrent();
    };
}

// Gives the category one group of places with long captions that make the file, with the longest
// group-bar rows, room bytes short of the most a load reads (over it for a negative room).
void FillCategory(vDKCore& core, int64_t room)
{
    vFoldPlace* group = Add(core.rootPlace, "G");
    // "-2147483648" has 11 characters and the "0" that stands there now has 1, so each of the two
    // rows may grow by 10 bytes, 20 together.
    const int64_t longestRows = 2 * int64_t(std::string("-2147483648").size() - 1); // more than "0"
    // Tells how many bytes are still to be filled, measured on the real text with its check lines,
    // after taking off the wanted room and the 20 bytes kept for the rows. It turns negative when
    // the file is past that goal.
    auto missing = [&core, room, longestRows] {
        return maxReadFileSize - room - longestRows -
               int64_t(WithCheckLines(CategoryFileText(core).str()).size());
    };
    auto place = [group](int64_t number, size_t caption) {
        auto* p = new vFoldPlace(group);
        p->caption = AnsiString(std::string(caption, 'x'));
        // The name is set directly, as a search for a free name among all the siblings isn't
        // needed when the numbers just count up.
        p->name = WideString(AnsiString("m" + std::to_string(number)));
        group->subPlaces.Add(p);
        return p;
    };
    const int64_t empty = missing();
    place(1, 4000);
    // The difference before and after one place is what a place costs: its caption of 4000 letters
    // and its keys, quotes and block marks.
    const int64_t each = empty - missing();
    // Stops one place short of what the division allows. Later names and labels have more digits
    // than the first, and the space held back pays for them and leaves some for the last place.
    for (int64_t n = 2; n < empty / each; ++n)
        place(n, 4000);
    // The last one takes what is left; the end line's length field may take another digit.
    vFoldPlace* last = place(empty / each, 0);
    // The first round fills the caption, and the second corrects for a digit that the growth
    // itself added to the length. That correction may be negative, so the sum is made with signed
    // numbers before it becomes a size.
    for (int i = 0; i < 2; ++i)
        last->caption = AnsiString(std::string(size_t(int64_t(last->caption.str().size()) + missing()), 'x'));
}

// The limit is checked when a change is made, not when it is saved, so the user can't build up a
// tree that no load would read back.
TEST_F(Bookmarks, AChangeAfterWhichTheFileCouldNotBeReadIsRefused)
{
    vDKCore core;
    FillCategory(core, 10);
    auto caption = [](std::string text) {
        // The text is copied into the change, since the change may be run again at a save, when
        // the string passed in no longer exists.
        return [text](vFoldPlace& root) { root.subPlaces.GetAt(0)->caption = AnsiString(text); };
    };
    const BookmarkChange newGroup = [](vFoldPlace& root) { Add(root, "New"); };
    const BookmarkChange lessPlaces = FirstPlaceRemoved(0);
    struct Step {
        const char* what;
        BookmarkChange change;
        bool taken;
    };
    // What the steps change: the groups, the first one's caption, its places.
    auto state = [&core] {
        vFoldPlace& group = *core.rootPlace.subPlaces.Head->Item;
        return std::to_string(core.rootPlace.subPlaces.Count) + " " + group.caption.str() + " " +
               std::to_string(group.subPlaces.Count);
    };
    auto run = [&core, &state](const std::vector<Step>& steps) {
        for (const Step& step : steps) {
            const std::string before = state();
            const size_t kept = core.bookmarkChanges.size();
            EXPECT_EQ(ChangeBookmarks(core, step.change), step.taken) << step.what;
            // A refused change has already been tried on the tree, or at least measured, so both
            // the tree and the list of changes must be as they were before.
            if (!step.taken) {
                EXPECT_EQ(state(), before) << step.what;
                EXPECT_EQ(core.bookmarkChanges.size(), kept) << step.what;
            }
        }
    };
    // There are 10 bytes of room. "G0123456789A" is 11 longer than "G" and is refused, though the
    // rows are "0" now and 20 bytes are in fact unused: the check counts the rows at their
    // longest. "H0123456789" is 10 longer and just fits.
    run({
        {"a new group", newGroup, false},
        {"a caption 11 bytes longer", caption("G0123456789A"), false},
        {"a caption as long", caption("H"), true},
        {"a caption 10 bytes longer", caption("H0123456789"), true},
    });
    // Filled to the last byte, the file is written and read back with any rows the group bar shows.
    core.groupBarRow = INT32_MIN;
    core.groupBarTopRow = INT32_MIN;
    ASSERT_TRUE(SaveCategory(core, dir, "Category0"));
    EXPECT_EQ(Get(File("Category0"))->size(), size_t(maxReadFileSize));
    vDKCore again;
    LoadCategory(again, dir, "Category0");
    EXPECT_EQ(again.groupBarRow, INT32_MIN);
    EXPECT_EQ(again.rootPlace.subPlaces.GetAt(0)->caption.str(), "H0123456789");
    EXPECT_EQ(again.rootPlace.subPlaces.GetAt(0)->subPlaces.Count,
              core.rootPlace.subPlaces.GetAt(0)->subPlaces.Count);

    // A tree already too large (grown outside ChangeBookmarks) may become smaller, not larger.
    core.rootPlace.subPlaces.GetAt(0)->caption = AnsiString("H0123456789" + std::string(100, 'x'));
    // A caption one letter shorter is taken although the file remains 99 bytes over. Removing a
    // place then frees more than 4000 bytes, so the save that follows succeeds.
    run({
        {"a new group", newGroup, false},
        {"a shorter caption, still too large", caption("H0123456789" + std::string(99, 'x')), true},
        {"a place less", lessPlaces, true},
    });
    EXPECT_TRUE(SaveCategory(core, dir, "Category0"));
}

// The tests look for the parts a user needs and leave the rest of the wording free to change.
TEST(BookmarkChangeMessage, NamesTheCategoryAndTheLimit)
{
    const std::string m = BookmarkChangeRefusedMessage("Work").str();
    EXPECT_NE(m.find("\"Work\""), std::string::npos) << m;
    EXPECT_NE(m.find("4 MB"), std::string::npos) << m;
    EXPECT_NE(m.find("Nothing was changed"), std::string::npos) << m;
}

// The groups of CompactCategoryFile, saved as the writer writes them: "big" empty.
std::string SmallCategoryFile()
{
    // The group with the places is at index 1, the same as in CompactCategoryFile, so one change
    // and one set of checks fit both files.
    vDKCore small;
    Add(small.rootPlace, "big");
    vFoldPlace* group = Add(small.rootPlace, "small");
    Add(*group, "x");
    Add(*group, "y");
    small.groupBarRow = 1;
    return WithCheckLines(CategoryFileText(small).str());
}

// A change the file can never hold is undone and the user told why. One that could not be written
// now (another program holds the file open, or the disk refused a step) stays as the user sees it and
// is written by the next save; only a failed step is told, once, with its cause.
TEST_F(Bookmarks, AChangeNotSavedIsUndoneOnlyWhenItCanNeverBeWritten)
{
    const BookmarkChange removeX = FirstPlaceRemoved(1);
    // The first file can be read as it is, but the writer's form of it is larger than the limit
    // even after x is removed. Waiting can't help there, so the change is undone. The other two
    // failures may pass, so their change is kept.
    const struct {
        const char* what;
        std::string file;
        std::optional<SafeSaveStep> failing;
        bool undone;
        const char* told; // a part of the message; null: nothing told
    } cases[] = {
        {"the file would be too large", CompactCategoryFile(), std::nullopt, true, "larger than 4 MB"},
        {"another program holds the file open", SmallCategoryFile(), SafeSaveStep::share, false, nullptr},
        {"the disk refuses the file", SmallCategoryFile(), SafeSaveStep::write, false, "not saved yet"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder own;
        const AnsiString where(own.Path().string());
        const AnsiString file = CategoryFilePath(where, "Category0");
        Put(file, c.file);
        vDKCore core;
        LoadCategory(core, where, "Category0");
        ASSERT_EQ(Shape(*core.rootPlace.subPlaces.GetAt(1)), "x,y");
        // Made after the file was put in place and loaded, so that the failure meets nothing but
        // the saves.
        FailingDisk disk;
        if (c.failing)
            disk.FailAt(*c.failing);
        // The change is accepted even for the file that can't be written, because it makes the
        // tree smaller. That the result is still too large comes out at the save.
        ASSERT_TRUE(ChangeBookmarks(core, removeX));
        const std::string message = SaveCategoryChanges(core, where, "Category0").str();
        if (c.told) {
            EXPECT_NE(message.find(c.told), std::string::npos) << message;
            EXPECT_NE(message.find("\"Category0\""), std::string::npos) << message;
        } else {
            EXPECT_EQ(message, "");
        }
        EXPECT_EQ(Get(file), c.file);
        EXPECT_EQ(Shape(*core.rootPlace.subPlaces.GetAt(1)), c.undone ? "x,y" : "y");
        // An undone change must leave the list too, or the next save would try it again. A change
        // that is waiting has to stay there, as the list is what the next save works from.
        EXPECT_EQ(core.bookmarkChanges.empty(), c.undone);
        EXPECT_EQ(core.groupBarRow, 1);
        if (c.undone)
            continue;
        // Told once: the next failing save says nothing more; the one after the disk heals writes it.
        EXPECT_EQ(SaveCategoryChanges(core, where, "Category0"), "");
        disk.Heal();
        EXPECT_EQ(SaveCategoryChanges(core, where, "Category0"), "");
        vDKCore again;
        LoadCategory(again, where, "Category0");
        // Loads the file into a fresh state, since the tree in memory showed y all along and
        // proves nothing about the disk.
        EXPECT_EQ(Shape(*again.rootPlace.subPlaces.GetAt(1)), "y");
    }
    // A save that succeeds, or one without a change waiting, says nothing.
    Put(File("Category0"), SmallCategoryFile());
    vDKCore core;
    LoadCategory(core, dir, "Category0");
    EXPECT_EQ(SaveCategoryChanges(core, dir, "Category0"), "");
    ASSERT_TRUE(ChangeBookmarks(core, removeX));
    EXPECT_EQ(SaveCategoryChanges(core, dir, "Category0"), "");
    EXPECT_EQ(Shape(*core.rootPlace.subPlaces.GetAt(1)), "y");
}

// The flag tells the file that is too large from the one that couldn't be written. Both messages
// name the category and say that the change was not made, and they differ in the reason.
TEST(BookmarkChangeMessage, ASaveThatFailedNamesTheCategoryAndWhy)
{
    const std::string large = CategorySaveFailedMessage("Work", true).str();
    const std::string refused = CategorySaveFailedMessage("Work", false).str();
    for (const std::string& m : {large, refused}) {
        EXPECT_NE(m.find("\"Work\""), std::string::npos) << m;
        EXPECT_NE(m.find("not made"), std::string::npos) << m;
    }
    EXPECT_NE(large.find("4 MB"), std::string::npos) << large;
    EXPECT_NE(refused.find("could not be written"), std::string::npos) << refused;
}

// --- Export and import ---

class BookmarkExport : public ::testing::Test {
protected:
    // The tree that is exported: G1 with a and b, b1 below b, and G2 with c. It has one level more
    // than a group with places, so an export that stops early shows up.
    vFoldPlace source;
    void SetUp() override
    {
        vFoldPlace* g1 = Add(source, "G1", u"C:\\g1");
        // Values other than the defaults, to see whether a group's own fields come back and not
        // just its captions and children.
        g1->imageIndex = 3;
        g1->filter = "*.txt";
        Add(*g1, "a", u"C:\\a");
        Add(*Add(*g1, "b", u"C:\\b"), "b1");
        Add(*Add(source, "G2"), "c");
    }
    static std::string Groups(vFoldPlace& root) { return Shape(root); }
};

// One text is imported in three ways. Position -1 replaces the whole tree, the number of groups
// appends, and a position between them inserts after the group there.
TEST_F(BookmarkExport, MainExportReplacesAndAdds)
{
    const AnsiString text = ExportText(source, false);
    EXPECT_EQ(text.str().substr(0, 4), "CAT{");
    EXPECT_EQ(text.str().substr(text.str().size() - 7), ";}main;");

    vFoldPlace root;
    Add(*Add(root, "X"), "y");
    ASSERT_EQ(ImportBookmarksText(root, text, -1), ImportResult::imported);
    EXPECT_EQ(Groups(root), "G1[a,b[b1]],G2[c]");
    // Compares the full text and not just the shape, so paths, filters, image indexes and names
    // must be equal as well.
    EXPECT_EQ(root.GetAsText("foldPlaces"), source.GetAsText("foldPlaces"));
    EXPECT_TRUE(ParentsHold(root));

    ASSERT_EQ(ImportBookmarksText(root, text, root.subPlaces.Count), ImportResult::imported);
    EXPECT_EQ(Groups(root), "G1[a,b[b1]],G2[c],G1[a,b[b1]],G2[c]");
    EXPECT_EQ(Names(root.subPlaces), "m1,m2,m3,m4");
    EXPECT_TRUE(ParentsHold(root));

    // Between existing groups: after the group at the position.
    vFoldPlace between;
    Add(between, "X");
    Add(between, "Y");
    ASSERT_EQ(ImportBookmarksText(between, text, 0), ImportResult::imported);
    EXPECT_EQ(Captions(between.subPlaces), "XG1G2Y");
    // X and Y keep m1 and m2, and the new groups take the next free numbers. Names therefore
    // follow the order of arrival here, not the order in the list.
    EXPECT_EQ(Names(between.subPlaces), "m1,m3,m4,m2");
}

// The export of one group carries another label, by which the import knows that the block's own
// keys belong to a group. In a main export the groups are the blocks inside.
TEST_F(BookmarkExport, SingleGroupComesBackAsOneGroup)
{
    vFoldPlace& g1 = *source.subPlaces.GetAt(0);
    const AnsiString text = ExportText(g1, true);
    EXPECT_EQ(text.str().substr(text.str().size() - 12), ";}singleGrp;");

    vFoldPlace root;
    Add(root, "X");
    ASSERT_EQ(ImportBookmarksText(root, text, root.subPlaces.Count), ImportResult::imported);
    EXPECT_EQ(Groups(root), "X[],G1[a,b[b1]]");
    vFoldPlace& back = *root.subPlaces.GetAt(1);
    EXPECT_EQ(back.imageIndex, 3);
    EXPECT_EQ(back.filter.str(), "*.txt");
    EXPECT_EQ(back.path.str(), u"C:\\g1");
    EXPECT_EQ(AnsiString(back.name).str(), "m2");
    // The name is the one thing that differs, m2 beside X against m1 in the source. With it made
    // equal, the whole texts can be compared.
    back.name = g1.name;
    EXPECT_EQ(back.GetAsText("p"), g1.GetAsText("p"));

    ASSERT_EQ(ImportBookmarksText(root, text, -1), ImportResult::imported);
    EXPECT_EQ(Groups(root), "G1[a,b[b1]]");
}

// With position -1 the old tree is cleared once, before the first block. If each block cleared it
// again, just the last G2 would be left.
TEST_F(BookmarkExport, TwoCatBlocksReplaceOnce)
{
    const AnsiString text = ExportText(source, false) + "\n" + ExportText(*source.subPlaces.GetAt(1), true);
    vFoldPlace root;
    Add(root, "X");
    ASSERT_EQ(ImportBookmarksText(root, text, -1), ImportResult::imported);
    EXPECT_EQ(Groups(root), "G1[a,b[b1]],G2[c],G2[c]");
}

TEST_F(BookmarkExport, FilesRoundTripWithoutBakCopies)
{
    TempFolder folder;
    const AnsiString all = folder.Name("all.qlb");
    const AnsiString one = folder.Name("one.qlb");
    // An export may overwrite a file the user chose, and it leaves no ".bak" beside it. It is
    // written without check lines, so the file is the export text itself.
    Put(all, "previous");
    ASSERT_TRUE(ExportBookmarks(all, source, false));
    ASSERT_TRUE(ExportBookmarks(one, *source.subPlaces.GetAt(1), true));
    EXPECT_EQ(Get(all), ExportText(source, false).str());
    EXPECT_FALSE(Get(SafeSaveBackupName(all)));

    vFoldPlace root;
    ASSERT_EQ(ImportBookmarksFile(root, all, -1), ImportResult::imported);
    ASSERT_EQ(ImportBookmarksFile(root, one, root.subPlaces.Count), ImportResult::imported);
    EXPECT_EQ(Groups(root), "G1[a,b[b1]],G2[c],G2[c]");
    // A missing file must not clear the tree although the position asks for a replacement.
    EXPECT_EQ(ImportBookmarksFile(root, folder.Name("missing.qlb"), -1), ImportResult::nothing);
    EXPECT_EQ(Groups(root), "G1[a,b[b1]],G2[c],G2[c]");
}

// Nesting below the CAT block: k SUBM levels.
std::string Nested(int levels)
{
    // Two levels give CAT{SUBM{caption='L0';SUBM{caption='L1';}m0;}m0;}main; so the CAT block
    // itself isn't counted as a level.
    std::string text = "CAT{";
    for (int i = 0; i < levels; ++i)
        text += "SUBM{caption='L" + std::to_string(i) + "';";
    for (int i = 0; i < levels; ++i)
        text += "}m0;";
    return text + "}main;";
}

// A text has to be accepted in full before the tree is touched. This matters most at position -1,
// where emptying the tree too early would cost the user the old bookmarks.
TEST_F(BookmarkExport, RefusedImportsChangeNothing)
{
    TempFolder folder;
    const AnsiString big = folder.Name("big.qlb");
    std::string large = ExportText(source, false).str();
    // Spaces fill a valid export up to one byte past the limit, so the size is the one reason for
    // refusing it.
    large += std::string(size_t(maxImportFileSize) + 1 - large.size(), ' ');
    Put(big, large);

    // The row with a zero byte is given its length, because a string made from the bare literal
    // would end at that byte. A text with no CAT block isn't damaged: it just holds nothing to
    // import.
    struct Row {
        std::string text;
        ImportResult expected;
    } rows[] = {
        {Nested(maxImportDepth + 1), ImportResult::tooDeep},
        {Nested(150), ImportResult::tooDeep},
        {large, ImportResult::tooLarge},
        {"CAT{SUBM{caption='a;}m0;}main;", ImportResult::damaged},
        {"CAT{SUBM{caption='a';}m0;}main;}", ImportResult::damaged},
        {"CAT{SUBM{caption='a';}m0;", ImportResult::damaged},
        {std::string("CAT{SUBM{caption='a';}m0;\0}main;", 31), ImportResult::damaged},
        {"SUBM{caption='a';}m0;", ImportResult::nothing},
        {"", ImportResult::nothing},
    };
    for (int32_t position : {-1, 1}) {
        for (const Row& row : rows) {
            vFoldPlace root;
            Add(*Add(root, "X"), "y");
            const AnsiString before = root.GetAsText("p");
            EXPECT_EQ(ImportBookmarksText(root, AnsiString(row.text), position), row.expected)
                << row.text.substr(0, 60);
            EXPECT_EQ(root.GetAsText("p"), before);
        }
        vFoldPlace root;
        Add(root, "X");
        // The same limit has to hold for the way through a file, which has its own reading before
        // the text is parsed.
        EXPECT_EQ(ImportBookmarksFile(root, big, position), ImportResult::tooLarge);
        EXPECT_EQ(Groups(root), "X[]");
    }

    vFoldPlace root;
    // The deepest nesting allowed still goes in. The loop follows the first child down and counts
    // the levels that arrived.
    ASSERT_EQ(ImportBookmarksText(root, Nested(maxImportDepth), -1), ImportResult::imported);
    int depth = 0;
    for (vFoldPlace* p = &root; p->subPlaces.Count; p = p->subPlaces.GetAt(0))
        ++depth;
    EXPECT_EQ(depth, maxImportDepth);
}

// No message is made for an import that worked or found nothing. The three refusals name the file
// and assure the user that nothing was changed.
TEST(BookmarkImportMessages, NameTheFileAndSayWhy)
{
    EXPECT_TRUE(ImportResultMessage(ImportResult::imported, "f.qlb").IsEmpty());
    EXPECT_TRUE(ImportResultMessage(ImportResult::nothing, "f.qlb").IsEmpty());
    for (ImportResult r : {ImportResult::tooLarge, ImportResult::tooDeep, ImportResult::damaged}) {
        const std::string m = ImportResultMessage(r, "C:\\x\\f.qlb").str();
        EXPECT_NE(m.find("C:\\x\\f.qlb"), std::string::npos) << m;
        EXPECT_NE(m.find("Nothing was changed"), std::string::npos) << m;
    }
    EXPECT_NE(ImportResultMessage(ImportResult::tooLarge, "f").str().find("4 MB"), std::string::npos);
    EXPECT_NE(ImportResultMessage(ImportResult::tooDeep, "f").str().find("16 levels"), std::string::npos);
}

// --- Size: many places are named in order (their speed is the benchmark's) ---

// An export text of n "CAT" blocks of one group with one place each, as n group exports put together.
AnsiString OneGroupBlocks(int n)
{
    std::string text;
    for (int i = 0; i < n; ++i)
        text += "CAT{SUBM{caption='g" + std::to_string(i) + "';SUBM{caption='p';}m0;}m0;}main;\n";
    return AnsiString(text);
}

TEST(BookmarkScale, ManyCatBlocksAreNamedInOnePass)
{
    // The smallest free names among the groups there, in order.
    vFoldPlace root;
    Add(root, "A");
    // Add named this group m2. Renaming it to m3 leaves a gap at 2, so the three imported groups
    // become m2, m4 and m5.
    Add(root, "C")->name = WideString(u"m3");
    ASSERT_EQ(ImportBookmarksText(root, OneGroupBlocks(3), root.subPlaces.Count), ImportResult::imported);
    EXPECT_EQ(Captions(root.subPlaces), "ACg0g1g2");
    EXPECT_EQ(Names(root.subPlaces), "m1,m3,m2,m4,m5");
    EXPECT_EQ(Names(root.subPlaces.Tail->Item->subPlaces), "m1");

    // Twice the blocks cost twice the naming, into an empty tree and after as many groups.
    for (bool after : {false, true}) {
        uint64_t work[2] = {};
        for (int k = 0; k < 2; ++k) {
            // The first round imports 1000 blocks and the second 2000, and the work counted for
            // the two is compared below.
            const int n = 1000 << k;
            vFoldPlace into;
            for (int i = 1; after && i <= n; ++i) {
                auto* group = new vFoldPlace(&into);
                group->name = WideString(AnsiString("m" + std::to_string(i)));
                into.subPlaces.Add(group);
            }
            // The counter runs on across calls, so the difference is what this import alone has
            // cost. Counting steps instead of time makes the result the same on any machine.
            const uint64_t before = BookmarkNamingWork();
            ASSERT_EQ(ImportBookmarksText(into, OneGroupBlocks(n), after ? n : -1), ImportResult::imported);
            work[k] = BookmarkNamingWork() - before;
            ASSERT_EQ(into.subPlaces.Count, after ? 2 * n : n);
            EXPECT_EQ(AnsiString(into.subPlaces.Tail->Item->name).str(),
                      "m" + std::to_string(after ? 2 * n : n));
        }
        // If each block looked through all the groups again, twice the blocks would cost about
        // four times the work. The 16 allows for a small fixed cost.
        EXPECT_LE(work[1], 2 * work[0] + 16) << (after ? "after existing groups" : "into an empty tree");
    }
}

// The places are added without names, so the names checked below can come only from the loading.
TEST(BookmarkScale, ManyPlacesAreNamedInOrder)
{
    vDKCore core;
    vFoldPlace* g = Add(core.rootPlace, "G");
    for (int i = 0; i < 20000; ++i) {
        auto* p = new vFoldPlace(g);
        p->caption = "p";
        g->subPlaces.Add(p);
    }
    const AnsiString text = CategoryFileText(core);
    vDKCore loaded;
    ParseCategoryText(loaded, text);
    ASSERT_EQ(loaded.rootPlace.subPlaces.Count, 1);
    PlaceList& places = loaded.rootPlace.subPlaces.GetAt(0)->subPlaces;
    ASSERT_EQ(places.Count, 20000);
    EXPECT_EQ(AnsiString(places.Tail->Item->name).str(), "m20000");
    EXPECT_EQ(MakeUniqueChildName("m%d", places).str(), u"m20001");
    // Adding them all again after the existing ones.
    vFoldPlace& group = *loaded.rootPlace.subPlaces.GetAt(0);
    StructTXTReader reader;
    ASSERT_EQ(reader.ParseText(text, true, false, true), 0);
    // The first block of the parsed text is G, so its 20000 places are added to the group behind
    // the 20000 already there. Their numbers go on from m20001 to m40000.
    BuildPlaceTree(group, *reader.children.Head->Item, group.subPlaces.Count);
    EXPECT_EQ(group.subPlaces.Count, 40000);
    EXPECT_EQ(AnsiString(group.subPlaces.Tail->Item->name).str(), "m40000");
}

} // namespace
