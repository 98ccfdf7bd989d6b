// The bookmark readers on outside text: a category file's text (ParseCategoryText) and an export
// file's (ImportBookmarksText). Both texts come from files anyone may have written, so nothing may
// crash, throw or take time beyond the text's size; a category text that was read writes out as a
// text that reads back to the same bytes, and an import that is refused leaves the tree as it was.
//
// The first byte picks the reader and, for an import, the position.
#include "hooklib/Bookmarks.h"
#include "hooklib/Dkcore.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

bool ParentsHold(vFoldPlace& place, int depth)
{
    if (depth > 1000)
        return false;
    for (FOBJLIST<vFoldPlace>::Node* n = place.subPlaces.Head; n; n = n->Next)
        if (n->Item->parent != &place || !ParentsHold(*n->Item, depth + 1))
            return false;
    return true;
}

void Category(const AnsiString& text)
{
    vDKCore core;
    ParseCategoryText(core, text);
    Check(ParentsHold(core.rootPlace, 0));
    const AnsiString written = CategoryFileText(core);
    vDKCore again;
    ParseCategoryText(again, written);
    Check(CategoryFileText(again) == written);
}

void Import(const AnsiString& text, int32_t position)
{
    vFoldPlace root;
    for (int i = 0; i < 2; ++i) {
        auto* group = new vFoldPlace(&root);
        group->caption = "existing";
        group->name = MakeUniqueChildName("m%d", root.subPlaces);
        root.subPlaces.Add(group);
    }
    const AnsiString before = root.GetAsText("foldPlaces");
    const ImportResult result = ImportBookmarksText(root, text, position);
    Check(ParentsHold(root, 0));
    if (result != ImportResult::imported) {
        Check(root.GetAsText("foldPlaces") == before);
        return;
    }
    // What was imported exports and imports again to the same tree (unless the import made it one
    // level deeper than an import takes: a single group's places below their group).
    const AnsiString exported = ExportText(root, false);
    vFoldPlace back;
    const ImportResult again = ImportBookmarksText(back, exported, -1);
    Check(again == ImportResult::imported || again == ImportResult::tooDeep ||
          again == ImportResult::tooLarge);
    if (again == ImportResult::imported && position == -1)
        Check(back.GetAsText("foldPlaces") == root.GetAsText("foldPlaces"));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const AnsiString text(reinterpret_cast<const char*>(data) + 1, int(size - 1));
    switch (data[0] % 4) {
    case 0:
        Category(text);
        break;
    case 1:
        Import(text, -1);
        break;
    case 2:
        Import(text, 0);
        break;
    default:
        Import(text, 2);
        break;
    }
    return 0;
}
