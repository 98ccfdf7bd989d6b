#include "hooklib/Langtexts.h"

#include "hooklib/Safesave.h"

#include "kelmlib/base/Fobjlist.h"
#include "kelmlib/base/kl.h"

#include <string>

namespace {

char* SlotText(SharedBlock* view, TextSlot slot)
{
    return reinterpret_cast<char*>(view) + slot.offset;
}

// The file's whole content up to its first zero byte; false when it is missing, cannot be read, or is
// larger than maxReadFileSize (then it is not read at all).
bool LoadWholeFile(const AnsiString& fileName, kl& text)
{
    std::string bytes;
    if (ReadFileWithinLimit(fileName, bytes) != FileRead::read)
        return false;
    text = kl(bytes.c_str());
    return true;
}

} // namespace

void LoadLanguageTexts(SharedBlock* view)
{
    if (!view)
        return;
    AnsiString folder = GetBlockText(view->programFolder);
    kl selector;
    if (!LoadWholeFile(folder + "\\activelang.txt", selector))
        return;
    // A file name holds no line break; an editor's final one must not hide the language file.
    kl name = selector.Trim("\r\n", false, true);
    // Without the language file nothing changes: the selector's own text is no language file.
    kl text;
    if (name.count < 2 || !LoadWholeFile(folder + "\\" + name.ToAnsiString(), text))
        return;

    // Lines become "^"-separated pieces, and "#" a line break inside a text. With CR LF ends every
    // line, even an empty one, is an entry (its CR trims away); bare LF ends skip empty lines.
    text.ReplaceChar('\r', ' ');
    text.ReplaceChar('\n', '^');
    text.ReplaceChar('#', '\n');
    FOBJLIST<kl> pieces;
    text.SplitPlain(pieces, '^');
    if (pieces.Count < 2)
        return;

    for (int entry = 0; entry < interfaceTextCount; ++entry) {
        kl piece = entry < pieces.Count ? pieces.GetAt(entry)->Trim(" ", false, true) : kl();
        TextSlot slot = InterfaceTextSlot(entry);
        // A file of fewer entries than the table empties the rest, so no text of an earlier
        // language is left among the new ones.
        SetBlockText(SlotText(view, slot), slot.size, piece.data, piece.count - 1);
    }
}

AnsiString GetInterfaceTextAt(const SharedBlock* view, int32_t offset)
{
    for (int entry = 0; entry < interfaceTextCount; ++entry)
        if (InterfaceTextSlot(entry).offset == offset)
            return GetInterfaceText(view, entry);
    return AnsiString();
}

AnsiString GetInterfaceText(const SharedBlock* view, int entry)
{
    TextSlot slot = InterfaceTextSlot(entry);
    if (!view || slot.size == 0)
        return AnsiString();
    return GetBlockText(reinterpret_cast<const char*>(view) + slot.offset, slot.size);
}
