// Case 9: the bookmark category reader (ParseCategoryText) on category texts written by the category
// writer itself, of many groups and of one group with many places, against the settings text reader
// alone on the same text (what building and naming the tree adds to the parse); an import that adds a
// tree's groups after as many existing ones (the naming among existing siblings); and an import of a
// text of many "CAT" blocks of one group each.
#include "Cases.h"
#include "Harness.h"

#include "hooklib/Bookmarks.h"
#include "hooklib/Dkcore.h"

#include "kelmlib/base/Structtxt.h"

#include <cstdio>
#include <stdexcept>
#include <string>

namespace bench {
namespace {

// "m" and the number, appended (GCC 12 warns falsely about "m" + std::to_string(n)).
std::string MName(int64_t n)
{
    std::string s("m");
    s.append(std::to_string(n));
    return s;
}

std::string Caption(const char* what, int64_t n)
{
    std::string s(what);
    s.append(" ").append(std::to_string(n));
    return s;
}

vFoldPlace* AddPlace(vFoldPlace& parent, int64_t n, const char* what)
{
    auto* place = new vFoldPlace(&parent);
    place->caption = AnsiString(Caption(what, n));
    place->path = WideString(u"C:\\Users\\Пользователь\\Documents\\Проект " + Number(n) + u"\\");
    place->name = WideString(AnsiString(MName(parent.subPlaces.Count + 1)));
    parent.subPlaces.Add(place);
    return place;
}

// A category text of about the size: groups of two places each, or one group holding every place.
std::string CategoryText(int64_t bytes, bool oneGroup, int64_t& places)
{
    vDKCore core;
    vFoldPlace* group = oneGroup ? AddPlace(core.rootPlace, 0, "Group") : nullptr;
    int64_t size = 0;
    places = 0;
    for (int64_t n = 0; size < bytes; ++n) {
        vFoldPlace* holder = group;
        if (!oneGroup) {
            holder = AddPlace(core.rootPlace, n, "Group");
            size += int64_t(holder->GetAsText(AnsiString()).Length()) + 12;
        }
        for (int p = 0; p < (oneGroup ? 1 : 2); ++p, ++places)
            size += int64_t(AddPlace(*holder, places, "place")->GetAsText(AnsiString()).Length()) + 12;
    }
    core.groupBarRow = 1;
    return CategoryFileText(core).str();
}

Result Load(const std::string& text, int64_t places, bool oneGroup)
{
    AnsiString a(text);
    return Measure([&] {
        vDKCore core;
        Stopwatch w;
        ParseCategoryText(core, a);
        double t = w.Seconds();
        vFoldPlace* first = core.rootPlace.subPlaces.Head ? core.rootPlace.subPlaces.Head->Item : nullptr;
        if (!first || (oneGroup && first->subPlaces.Count != places) ||
            (!oneGroup && core.rootPlace.subPlaces.Count * 2 != places))
            throw std::runtime_error("the category text did not load whole");
        // The last place is named after its position: named in order, without a search per place.
        vFoldPlace* last = oneGroup ? first->subPlaces.Tail->Item : core.rootPlace.subPlaces.Tail->Item;
        const int64_t expected = oneGroup ? places : places / 2;
        if (AnsiString(last->name).str() != MName(expected))
            throw std::runtime_error("the places are not named m1, m2, ...");
        return t;
    });
}

// Import of an export of n groups after n existing groups named m1..mn: every new name is searched
// among the existing siblings.
Result ImportAfter(const std::string& text, int64_t groups)
{
    vDKCore source;
    ParseCategoryText(source, AnsiString(text));
    const AnsiString exported = ExportText(source.rootPlace, false);
    return Measure([&] {
        vDKCore core;
        ParseCategoryText(core, AnsiString(text));
        Stopwatch w;
        ImportResult r = ImportBookmarksText(core.rootPlace, exported, core.rootPlace.subPlaces.Count);
        double t = w.Seconds();
        if (r != ImportResult::imported || core.rootPlace.subPlaces.Count != 2 * groups ||
            AnsiString(core.rootPlace.subPlaces.Tail->Item->name).str() != MName(2 * groups))
            throw std::runtime_error("the import did not add every group");
        return t;
    });
}

// "CAT" blocks of one small group each, as many as make about the size: the most blocks a text of that
// size can bring (a hostile import, or many one-group exports put together).
std::string OneGroupBlocks(int64_t bytes, int64_t& groups)
{
    std::string text;
    for (groups = 0; int64_t(text.size()) < bytes; ++groups)
        text += "CAT{SUBM{caption='" + Caption("Group", groups) + "';path='67,58,92';}m0;}main;\n";
    return text;
}

// Import of the text into an empty category: the groups of all blocks, named m1 .. mn.
Result ImportBlocks(const std::string& text, int64_t groups)
{
    const AnsiString a(text);
    return Measure([&] {
        vDKCore core;
        Stopwatch w;
        ImportResult r = ImportBookmarksText(core.rootPlace, a, -1);
        double t = w.Seconds();
        if (r != ImportResult::imported || core.rootPlace.subPlaces.Count != groups ||
            AnsiString(core.rootPlace.subPlaces.Tail->Item->name).str() != MName(groups))
            throw std::runtime_error("the import did not bring every group");
        return t;
    });
}

void CategoryTexts()
{
    PrintHeader("9. Bookmark category text: ParseCategoryText against the settings reader alone "
                "(linear: growth ~10)");
    for (bool oneGroup : {false, true}) {
        Series series;
        for (int64_t size : {100000, 1000000, 10000000}) {
            int64_t places = 0;
            const std::string text = CategoryText(Scaled(size), oneGroup, places);
            const std::string name =
                std::string(oneGroup ? "one group, " : "groups of 2, ") + SizeText(int64_t(text.size()));
            series.Row(name, int64_t(text.size()), Load(text, places, oneGroup),
                       SettingsTextParse(text, true));
            char note[160];
            std::snprintf(note, sizeof note, "  %zu B, %lld places in %lld groups", text.size(),
                          static_cast<long long>(places), static_cast<long long>(oneGroup ? 1 : places / 2));
            PrintNote(note);
        }
    }
    // An import reads at most maxImportFileSize: 100 KB and 1 MB.
    Series series;
    for (int64_t size : {100000, 1000000}) {
        int64_t places = 0;
        const std::string text = CategoryText(Scaled(size), false, places);
        series.Row("import after as many groups, " + SizeText(int64_t(text.size())), int64_t(text.size()),
                   ImportAfter(text, places / 2), Result());
    }
    // One "CAT" block per group: the groups of all blocks are named in one pass, not each block's
    // among those of the blocks before it. Against the settings reader alone.
    Series blocks;
    for (int64_t size : {100000, 1000000}) {
        int64_t groups = 0;
        const std::string text = OneGroupBlocks(Scaled(size), groups);
        blocks.Row("import of one-group blocks, " + SizeText(int64_t(text.size())), int64_t(text.size()),
                   ImportBlocks(text, groups), SettingsTextParse(text, true));
        char note[96];
        std::snprintf(note, sizeof note, "  %zu B, %lld \"CAT\" blocks", text.size(),
                      static_cast<long long>(groups));
        PrintNote(note);
    }
}

} // namespace

void RunBookmarkCases()
{
    if (CaseSelected(9))
        CategoryTexts();
}

} // namespace bench
