/*
 * Checks the text forms of the settings records: code lists, view settings, recent lists, window
 * sizes and folder places. The round-trip tests write a record with GetAsText under a key prefix,
 * parse the result through Parsed and fill a second record with ReadFrom, so both sides must use
 * the same prefix. Other tests pin the exact text, because settings already written in that form
 * have to stay readable. The recent list is also tested in memory, for its order, its limit and
 * the way it recognises duplicates.
 */
#include "hooklib/Foldvalues.h"

#include "kelmlib/base/Structtxt.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The block a settings reader sees: the text parsed as the readers parse it.
struct Parsed {
    // Holds the parsed result for as long as the object lives, so one parse can serve several
    // reads.
    StructTXTReader reader;
    explicit Parsed(const AnsiString& text) { reader.ParseText(text, true, false, true); }
};

// Puts a bar after each name, in list order, so that empty names stay visible: "a||b|" means three
// items, the middle one empty. An empty list gives an empty string.
std::u16string Names(vRecentCollection& list)
{
    std::u16string out;
    for (FOBJLIST<vOneDir>::Node* n = list.items.Head; n; n = n->Next)
        out += n->Item->name.str() + u"|";
    return out;
}

// Characters no single-byte code page of the system can hold: Greek, CJK and a surrogate pair.
const char16_t* const Foreign = u"C:\\Φάκελος\\日本\\\U0001F600";

} // namespace

// Codes are decimal UTF-16 units, not whole characters: U+1F600 is written as its two surrogates,
// 55357 and 56832.
TEST(FoldvaluesCodes, CodeListsOfUnits)
{
    EXPECT_EQ(WideStringToCodes(WideString(u"Ab")), AnsiString("65,98"));
    EXPECT_EQ(WideStringToCodes(WideString()), AnsiString());
    EXPECT_EQ(WideStringToCodes(WideString(u"\U0001F600")), AnsiString("55357,56832"));

    // The text ends at the first piece that yields zero, and an empty piece or one without digits
    // counts as zero: "65,,98" gives only "A". Blanks before a number and letters after it are
    // ignored. 65601 is 65536 + 65, so its low 16 bits are 65, "A".
    struct Case {
        const char* codes;
        const char16_t* text;
    } cases[] = {
        {"65,98", u"Ab"},  {"65,0,98", u"A"}, {"", u""},          {"0", u""},
        {"65,,98", u"A"},  {"65,98,", u"Ab"}, {" 66x,67", u"BC"}, {"65601", u"A"}, // cut to 16 bits
        {"-1", u"\xFFFF"}, {"abc", u""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CodesToWideString(c.codes).str(), std::u16string(c.text)) << c.codes;
}

TEST(FoldvaluesCodes, PieceLimit)
{
    std::string codes = "65";
    // Starts at 1 because the string already holds one piece, so the loop ends with exactly
    // MaxCodeListPieces of them.
    for (int i = 1; i < MaxCodeListPieces; ++i)
        codes += ",65";
    EXPECT_EQ(CodesToWideString(AnsiString(codes)).Length(), MaxCodeListPieces);
    // One piece too many loses the whole text instead of cutting it short, so whatever writes a
    // code list must keep within the limit.
    EXPECT_TRUE(CodesToWideString(AnsiString(codes + ",65")).IsEmpty());
}

TEST(FoldvaluesCodes, ForeignTextRoundTrips)
{
    WideString text(Foreign);
    EXPECT_EQ(CodesToWideString(WideStringToCodes(text)), text);
}

TEST(FoldvaluesText, IntegersAndBooleans)
{
    // Reading stops at the first character that cannot continue the integer, so "1e3" is 1. Values
    // out of range are clamped to the nearest int32_t limit instead of wrapping, and a sign counts
    // only directly before a digit, which makes "- 5" zero.
    struct Case {
        const char* text;
        int32_t value;
    } cases[] = {
        {"", 0},
        {"abc", 0},
        {"  42x", 42},
        {"-7", -7},
        {"+3", 3},
        {"1.9", 1},
        {"1e3", 1},
        {"2147483647", 2147483647},
        {"99999999999", 2147483647},
        {"-2147483648", INT32_MIN},
        {"-99999999999", INT32_MIN},
        {"- 5", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TextToInt(c.text), c.value) << c.text;

    EXPECT_TRUE(IsTrueText("true"));
    EXPECT_TRUE(IsTrueText("True"));
    EXPECT_FALSE(IsTrueText("1"));
    EXPECT_FALSE(IsTrueText("TRUE"));

    // ReadBoolDefault accepts "1" although IsTrueText does not. The default is used only when the
    // key is absent: "no" reads as false even with a default of true.
    Parsed p("a=1;b=True;c=no;");
    EXPECT_TRUE(ReadBoolDefault(p.reader, "a", false));
    EXPECT_TRUE(ReadBoolDefault(p.reader, "b", false));
    EXPECT_FALSE(ReadBoolDefault(p.reader, "c", true));
    EXPECT_TRUE(ReadBoolDefault(p.reader, "absent", true));
    EXPECT_FALSE(ReadBoolDefault(p.reader, "absent", false));
}

TEST(FoldvaluesText, CommentCopyKeepsOnOneLine)
{
    // Each line-break character becomes one space, hence two for CR LF. A break left in the copy
    // would end the // comment early, and the rest would be parsed as settings.
    EXPECT_EQ(CommentCopy(AnsiString("a\r\nb")), AnsiString("a  b"));
    EXPECT_EQ(CommentCopy(WideString(u"x\ny")), AnsiString("x y"));
}

TEST(FoldvaluesView, WritesAndReads)
{
    vViewSettings v;
    EXPECT_EQ(v.listType, ViewModeKeep);
    v.listType = 4;
    v.sortType = -2;
    v.lastFocusIndex = 17;
    v.sortAscending = true;
    AnsiString text = v.GetAsText("q");
    // The prefix is joined to every key without a separator, and booleans are written as words.
    EXPECT_EQ(text, AnsiString("qlistType=4;qsortType=-2;qlastFocusIndex=17;qsortAscending=true;"));

    vViewSettings back;
    Parsed p(text);
    back.ReadFrom(p.reader, "q");
    EXPECT_EQ(back.listType, 4);
    EXPECT_EQ(back.sortType, -2);
    EXPECT_EQ(back.lastFocusIndex, 17);
    EXPECT_TRUE(back.sortAscending);

    // Absent keys overwrite what the record held: listType goes from 4 to 0 and sortAscending from
    // true to false.
    Parsed empty("");
    back.ReadFrom(empty.reader, "q");
    EXPECT_EQ(back.listType, 0);
    EXPECT_FALSE(back.sortAscending);
}

TEST(FoldvaluesOneDir, DirIsPathOrName)
{
    // The name stands in for the folder until a path is set; from then on the path wins.
    vOneDir d(WideString(u"name"));
    EXPECT_EQ(d.GetDir().str(), u"name");
    d.path = WideString(u"C:\\p");
    EXPECT_EQ(d.GetDir().str(), u"C:\\p");
}

TEST(FoldvaluesRecent, TextForm)
{
    vRecentCollection list;
    list.items.Add(new vOneDir(WideString(u"C:\\a")));
    list.items.Add(new vOneDir(WideString(u"C:\\b")));
    // The names are joined with '*' first and then coded as one list, which is why 42 stands
    // between the two paths. The readable copy runs to the line end, so the newline is needed
    // before another key can follow.
    EXPECT_EQ(list.GetAsText("p", true), AnsiString("pItms='67,58,92,97,42,67,58,92,98';//C:\\a*C:\\b\n"));
    list.items.GetAt(0)->useCount = 3;
    // Use counts follow in list order, one for each item, zeros included, so that a position in
    // one list matches the same position in the other.
    EXPECT_EQ(list.GetAsText("p", false),
              AnsiString("pItms='67,58,92,97,42,67,58,92,98';//C:\\a*C:\\b\npUseC='3*0';"));
    vRecentCollection empty;
    EXPECT_EQ(empty.GetAsText("rcf", true), AnsiString("rcfItms='';//\n"));
}

TEST(FoldvaluesRecent, ReadsPiecesAndCounts)
{
    vRecentCollection list;
    list.items.Add(new vOneDir(WideString(u"old")));
    // a**b, with counts for two of the three items
    Parsed p("xItms='97,42,42,98';xUseC='5*7';");
    // Reading replaces the list, so "old" disappears. The codes 97,42,42,98 spell a**b, and the
    // nothing between the asterisks becomes an item with an empty name. The third item has no
    // count and gets 0.
    list.ReadFrom(p.reader, "x", false);
    EXPECT_EQ(Names(list), u"a||b|");
    EXPECT_EQ(list.items.GetAt(0)->useCount, 5);
    EXPECT_EQ(list.items.GetAt(1)->useCount, 7);
    EXPECT_EQ(list.items.GetAt(2)->useCount, 0);

    // With the flag true the stored counts are ignored: the first item gets 0 although the text
    // still says 5.
    list.ReadFrom(p.reader, "x", true);
    EXPECT_EQ(list.items.GetAt(0)->useCount, 0);

    // An empty value means no items, not one item with an empty name.
    Parsed none("xItms='';");
    list.ReadFrom(none.reader, "x", true);
    EXPECT_EQ(list.items.Count, 0);
}

// Names are coded from UTF-16 directly: a pass through the 8-bit code page would store '?' for them.
TEST(FoldvaluesRecent, ForeignNamesRoundTrip)
{
    vRecentCollection list;
    list.items.Add(new vOneDir(WideString(Foreign)));
    list.items.Add(new vOneDir(WideString(u"D:\\Ελλάδα")));
    vRecentCollection back;
    Parsed p(list.GetAsText("rec", true));
    back.ReadFrom(p.reader, "rec", true);
    EXPECT_EQ(Names(back), Names(list));
}

// A list whose names together outgrow a code list would read back as no list at all: the oldest
// entries stay out of the text instead.
TEST(FoldvaluesRecent, OverlongListKeepsItsNewestEntries)
{
    vRecentCollection list;
    // Two such names fit one code list, three do not.
    std::u16string longName(size_t(MaxCodeListPieces) * 3 / 8, u'x');
    // Add appends, so the letter shows the position: a is at the head, where the newest entry
    // belongs, and d is at the tail.
    for (char16_t c : std::u16string(u"abcd"))
        list.items.Add(new vOneDir(WideString(std::u16string(1, c) + longName)));
    vRecentCollection back;
    Parsed p(list.GetAsText("rec", true));
    back.ReadFrom(p.reader, "rec", true);
    ASSERT_EQ(back.items.Count, 2);
    EXPECT_EQ(back.items.GetAt(0)->name.str()[0], u'a');
    EXPECT_EQ(back.items.GetAt(1)->name.str()[0], u'b');
}

TEST(FoldvaluesRecent, AddItemKeysAndLimit)
{
    vRecentCollection list;
    list.items.Add(new vOneDir(WideString(u"c:\\other")));
    list.items.Add(new vOneDir(WideString(u"c:\\work")));
    // Matches c:\work despite the case and the trailing backslash. The entry moves to the front in
    // its new spelling, and no second one is added.
    EXPECT_TRUE(list.AddItem(WideString(u"C:\\Work\\")));
    EXPECT_EQ(Names(list), u"C:\\Work\\|c:\\other|");

    // A path with a wildcard is refused and leaves the list as it was.
    EXPECT_FALSE(list.AddItem(WideString(u"C:\\*.txt")));
    EXPECT_EQ(list.items.Count, 2);

    // Adds pa to pt, each at the front, so position n holds letter number 19 - n: position 14
    // gives 5, which is f.
    for (int i = 0; i < 20; ++i)
        list.AddItem(WideString(u"p" + std::u16string(1, char16_t(u'a' + i))));
    EXPECT_EQ(list.items.Count, RecentListLimit);
    EXPECT_EQ(list.items.GetAt(0)->name.str(), u"pt");
    EXPECT_EQ(list.items.GetAt(14)->name.str(), u"pf");
    // Equals the listed pk apart from case, so it moves up without pushing out another entry.
    list.AddItem(WideString(u"PK"));
    EXPECT_EQ(list.items.Count, RecentListLimit);
    EXPECT_EQ(list.items.GetAt(0)->name.str(), u"PK");
    EXPECT_EQ(list.items.GetAt(1)->name.str(), u"pt");

    // Removal matches by the same rules as adding, so "PT\" takes out pt and the second call finds
    // nothing.
    EXPECT_TRUE(list.RemoveItem(WideString(u"PT\\")));
    EXPECT_FALSE(list.RemoveItem(WideString(u"pt")));
    EXPECT_EQ(list.items.Count, RecentListLimit - 1);
}

// Entries are compared lower-cased in UTF-16. Through the 8-bit code page two different names
// outside it would both become "C:\??" and count as one.
TEST(FoldvaluesRecent, DuplicatesComparedInUtf16)
{
    vRecentCollection list;
    list.AddItem(WideString(u"C:\\日本"));
    list.AddItem(WideString(u"C:\\中国"));
    EXPECT_EQ(list.items.Count, 2);
    // Lower-casing covers letters beyond ASCII, so these two calls leave a single entry and the
    // count rises only from 2 to 3.
    list.AddItem(WideString(u"C:\\ÄRGER"));
    list.AddItem(WideString(u"c:\\ärger\\"));
    EXPECT_EQ(list.items.Count, 3);
    EXPECT_EQ(list.IndexOf(WideString(u"C:\\ФАЙЛ")), -1);
    list.AddItem(WideString(u"c:\\файл"));
    EXPECT_EQ(list.IndexOf(WideString(u"C:\\ФАЙЛ")), 0);
}

// Marks by the exact path: an entry that differs only in case or a trailing backslash is not listed.
TEST(FoldvaluesRecent, MarkListedInComparesExactPaths)
{
    vRecentCollection global, dialog;
    for (const char16_t* p : {u"C:\\a.txt", u"C:\\B.txt", u"C:\\c.txt", u"C:\\d\\"})
        global.items.Add(new vOneDir(WideString(p)));
    for (const char16_t* p : {u"C:\\a.txt", u"C:\\b.txt", u"C:\\d"})
        dialog.items.Add(new vOneDir(WideString(p)));
    global.items.GetAt(2)->listedMark = 1; // a mark left from an earlier menu is cleared

    vRecentCollection::MarkListedIn(global, dialog);
    std::u16string marks;
    for (FOBJLIST<vOneDir>::Node* n = global.items.Head; n; n = n->Next)
        marks += char16_t(u'0' + n->Item->listedMark);
    EXPECT_EQ(marks, u"1000");

    vRecentCollection empty;
    // An empty list still clears the earlier marks.
    vRecentCollection::MarkListedIn(global, empty);
    EXPECT_EQ(global.items.GetAt(0)->listedMark, 0);
}

TEST(FoldvaluesSizes, NewRecordAndAbsentKeysDiffer)
{
    vFoldSzSet fresh;
    EXPECT_EQ(fresh.xPos, 0);
    EXPECT_EQ(fresh.yPos, 0);
    EXPECT_EQ(fresh.w, 60);
    EXPECT_EQ(fresh.h, 50);
    EXPECT_TRUE(fresh.rememberSize);
    EXPECT_TRUE(fresh.rememberPos);

    // The reader's defaults are not those of a new record: position 200,200 instead of 0,0, and
    // both remember flags off instead of on. Only the size, 60 by 50, is the same, so neither set
    // can replace the other.
    Parsed empty("");
    fresh.ReadFrom(empty.reader, "fd");
    EXPECT_EQ(fresh.xPos, 200);
    EXPECT_EQ(fresh.yPos, 200);
    EXPECT_EQ(fresh.w, 60);
    EXPECT_EQ(fresh.h, 50);
    EXPECT_FALSE(fresh.rememberSize);
    EXPECT_FALSE(fresh.rememberPos);
}

TEST(FoldvaluesSizes, RoundTrip)
{
    vFoldSzSet s;
    s.xPos = -12;
    // Zero is a real value here. It must come back as 0 and not turn into the 200 that an absent
    // key gives.
    s.yPos = 0;
    s.w = 800;
    s.h = 0;
    s.rememberSize = false;
    AnsiString text = s.GetAsText("fd");
    EXPECT_EQ(text, AnsiString("fdrememberSize=false;fdrememberPos=true;fdxPos=-12;fdyPos=0;fdw=800;fdh=0;"));
    vFoldSzSet back;
    Parsed p(text);
    back.ReadFrom(p.reader, "fd");
    EXPECT_EQ(back.xPos, -12);
    EXPECT_EQ(back.yPos, 0);
    EXPECT_EQ(back.w, 800);
    EXPECT_EQ(back.h, 0);
    EXPECT_FALSE(back.rememberSize);
    EXPECT_TRUE(back.rememberPos);

    Parsed one("fdrememberPos=1;");
    back.ReadFrom(one.reader, "fd");
    EXPECT_TRUE(back.rememberPos);
}

TEST(FoldvaluesPlace, TextWithSubPlaces)
{
    vFoldPlace root;
    // A root is its own parent, so a walk up the tree has to stop where a place equals its parent;
    // it meets no null there.
    EXPECT_EQ(root.parent, &root);
    EXPECT_EQ(root.imageIndex, -1);
    root.filter = "*.txt";
    root.caption = "Docs";
    root.path = WideString(u"C:\\Д");
    root.imageDll = WideString(u"i.dll");
    root.imageIndex = 3;
    root.name = WideString(u"top");
    root.listType = 4;
    auto* first = new vFoldPlace(&root);
    first->caption = "one";
    auto* second = new vFoldPlace(&root);
    second->caption = "two";
    root.subPlaces.Add(first);
    root.subPlaces.Add(second);

    // The path and imageDll are written as code lists, which keeps the Cyrillic letter as 1044,
    // while filter, caption and name are plain quoted text. Each sub-place follows in a SUBM
    // block, written with an empty prefix and numbered from 0 after the closing brace.
    AnsiString text = root.GetAsText("foldPlaces");
    std::string own = "foldPlaceslistType=4;foldPlacessortType=0;foldPlaceslastFocusIndex=0;"
                      "foldPlacessortAscending=false;foldPlacesfilter='*.txt';foldPlacespath='67,58,92,1044';"
                      "foldPlacesimageDll='105,46,100,108,108';foldPlacesimageIndex='3';"
                      "foldPlacescaption='Docs';foldPlacesname='top';";
    std::string expected = own + "SUBM{" + first->GetAsText("").str() + ";}m0;\n" + "SUBM{" +
                           second->GetAsText("").str() + ";}m1;\n";
    EXPECT_EQ(text.str(), expected);

    vFoldPlace back;
    Parsed p(text);
    back.ReadFrom(p.reader, "foldPlaces");
    EXPECT_EQ(back.filter, AnsiString("*.txt"));
    EXPECT_EQ(back.caption, AnsiString("Docs"));
    EXPECT_EQ(back.path.str(), u"C:\\Д");
    EXPECT_EQ(back.imageDll.str(), u"i.dll");
    EXPECT_EQ(back.imageIndex, 3);
    EXPECT_EQ(back.name.str(), u"top");
    EXPECT_EQ(back.listType, 4);
    EXPECT_EQ(back.subPlaces.Count, 0); // sub-places are the tree reader's
}
