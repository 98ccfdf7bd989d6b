/*
 * The table pairs offsets in the shared text block with the panel's controls and is handed out as
 * a read-only view. Two converters carry the product's own texts between Windows-1251 bytes and
 * UTF-16, one unit at a time in each direction. The converters share no state with the table, so
 * either half can be used without the other.
 */
#include "hooklib/Panelcaptions.h"

#include "platform/Codepage.h"

#include <string>

namespace {

using P = CaptionProperty;

// A control may have two rows, one for each property: sbGetFoldSetFromCurrent takes its caption
// from 39354 and its hint from 39396. A control name alone is therefore no unique key. The offsets
// do not rise throughout either, since the stripText rows go back to 42422 after 43108, so a
// binary search by offset would miss rows.
constexpr PanelCaption panelCaptions[] = {
    {38682, "sbDiskSelect", P::hint},
    {38724, "sbFastFind", P::hint},
    {38766, "sbOpClose", P::hint},
    {38808, "sbOpIClose", P::hint},
    {38850, "lbRecFiles", P::caption},
    {38892, "lbRecFolders", P::caption},
    {38976, "lbFind", P::caption},
    {39018, "lbPlacesCapt", P::caption},
    {39060, "lbCAT", P::caption},
    {39102, "lbCapt", P::caption},
    {39144, "lbFilt", P::caption},
    {39186, "lbListType", P::caption},
    {39228, "lbCursPos", P::caption},
    {39270, "sbAddPlace", P::caption},
    {39312, "sbApplyChanges", P::caption},
    {39354, "sbGetFoldSetFromCurrent", P::caption},
    {39396, "sbGetFoldSetFromCurrent", P::hint},
    {39460, "sbShowPlaceEditor", P::hint},
    {39502, "sbFiltExample", P::hint},
    {39544, "lbPath", P::caption},
    {39586, "sbStartFind", P::hint},
    {39718, "miNewCategory", P::caption},
    {39760, "miEditcategoryname", P::caption},
    {39802, "miDeleteCategory", P::caption},
    {39844, "miHome1", P::caption},
    {39886, "miOpenFolder", P::caption},
    {39928, "miOpenFolderinExplorer", P::caption},
    {39970, "miDeleteFoldFromlist", P::caption},
    {40012, "miItemPathtoclipboard", P::caption},
    {40054, "miMoveUp", P::caption},
    {40096, "miMoveDown", P::caption},
    {40286, "miAddFolderToList", P::caption},
    {40334, "miCreateGroup", P::caption},
    {40376, "miPathtoclipboard", P::caption},
    {40418, "miGotopathinclipb1", P::caption},
    {40460, "miAdditional1", P::caption},
    {40502, "miDefaultfolder1", P::caption},
    {40544, "miOpenPanel", P::caption},
    {40586, "miSkin", P::caption},
    {40628, "miAbout", P::caption},
    {40670, "miHelp", P::caption},
    {40754, "miAddToToolbar", P::caption},
    {40796, "miAddFolderToCurrentGroup", P::caption},
    {40838, "Usedragdropto1", P::caption},
    {40886, "simplifyadding1", P::caption},
    {40928, "Toaddfolderinto1", P::caption},
    {40970, "groupjustdropit1", P::caption},
    {41012, "tothegroupimage1", P::caption},
    {41054, "Toaddfolderinto2", P::caption},
    {41096, "toolbardropiton1", P::caption},
    {41138, "agroupcaption1", P::caption},
    {41402, "miDefault", P::caption},
    {41444, "miLastused", P::caption},
    {43060, "miExportbookmarkstofile", P::caption},
    {43108, "miMergebookmarksfromfile1", P::caption},
    {42422, "folderLabelText", P::stripText},
    {42464, "copyPathCaption", P::stripText},
    {42506, "copyNameAndPathCaption", P::stripText},
};

} // namespace

std::span<const PanelCaption> PanelCaptions()
{
    // The span points into a constant array of static storage, so callers may keep it without
    // copying.
    return panelCaptions;
}

WideString ProductTextToWide(const AnsiString& text)
{
    std::u16string wide;
    wide.reserve(text.str().size());
    // The cast matters for the Cyrillic letters: where char is signed, bytes from 0x80 up would
    // otherwise reach the mapping as negative numbers.
    for (char c : text.str())
        wide.push_back(platform::Cp1251ToUnicode(static_cast<unsigned char>(c)));
    return WideString(wide);
}

AnsiString WideToProductText(const WideString& text)
{
    std::string bytes;
    bytes.reserve(text.str().size());
    for (char16_t c : text.str()) {
        const unsigned char b = platform::UnicodeToCp1251(c);
        // A result of 0 is read as "no such byte", except when the character itself is U+0000,
        // which is kept as a zero byte. Without the second test an embedded null would turn into
        // '?'.
        bytes.push_back(b || c == 0 ? char(b) : '?');
    }
    return AnsiString(bytes);
}
