/*
 * Removes folder trees, finds free folder names, fills and searches string lists, and shortens or
 * builds text. The functions keep no state between calls and work apart from one another, save
 * that RemoveDirectories calls itself for sub-folders. One attribute test serves both the folder
 * removal and the free-name search, so the two agree on what counts as a folder.
 */
#include "kelmlib/base/Vclhelpers.h"

#include "classlib/core/FileSys.h"
#include "classlib/core/SysUtils.h"
#include "kelmlib/base/Fobjlist.h"
#include "kelmlib/base/Kelms.h"
#include "kelmlib/base/Usefullib.h"
#include "kelmlib/base/Vmsgbox.h"
#include "kelmlib/base/kl.h"
#include "platform/Codepage.h"
#include "platform/Fsys2.h"

#include <algorithm>
#include <cstdio>
#include <limits>

namespace {

uint32_t Attributes(const AnsiString& path)
{
    return platform::PathAttributes(platform::AnsiToWide(path.str()));
}

bool IsFolder(uint32_t attributes)
{
    // The unreadable marker is ruled out first: its bits are not attributes and must not reach the
    // directory test.
    return attributes != platform::attrUnreadable && (attributes & platform::attrDirectory);
}

} // namespace

bool RemoveDirectories(const AnsiString& folder, const AnsiString& mask)
{
    if (folder.IsEmpty())
        return false;
    const uint32_t attributes = Attributes(folder);
    if (!IsFolder(attributes))
        return false;
    const std::u16string wide = platform::AnsiToWide(folder.str());
    // A link to a folder: the link goes, never what it leads to.
    if (attributes & platform::attrReparsePoint)
        return platform::RemoveFolder(wide);
    DirectoryClean(folder, mask, false);
    TSearchRec rec;
    for (int rc = FindFirst(folder + "\\" + mask, faDirectory, rec); rc == 0; rc = FindNext(rec)) {
        // Exactly the folder attribute: a folder with any other bit (links included) is passed over.
        if (rec.Attr != faDirectory || rec.Name == "." || rec.Name == "..")
            continue;
        // The result is dropped: a sub-folder that stays does not stop the walk, and the answer
        // comes from the last removal alone.
        RemoveDirectories(folder + "\\" + rec.Name, mask);
    }
    // Closed before the folder is removed, because an open search handle can keep Windows from
    // deleting it.
    FindClose(rec);
    return platform::RemoveFolder(wide);
}

AnsiString GetUniqueDirNameInDir(const AnsiString& folder, const AnsiString& format)
{
    const AnsiString base = DeleteLastPathDelimiters(folder);
    // The bound stops one short of the largest int32_t, so ++i cannot overflow. With "New%d" and
    // folders New1 and New2 present, the third turn returns "New3".
    for (int32_t i = 1; i < std::numeric_limits<int32_t>::max(); ++i) {
        AnsiString name = Format(format, i);
        if (!IsFolder(Attributes(base + "\\" + name)))
            return name;
    }
    return AnsiString();
}

void FillStringsByFileNames(const AnsiString& pattern, TStrings* list, bool keepExtension, bool warnIfNone,
                            int attributes)
{
    list->Clear();
    const int wanted = attributes == 0 ? faArchive : attributes;
    TSearchRec rec;
    for (int rc = FindFirst(pattern, wanted, rec); rc == 0; rc = FindNext(rec)) {
        const int a = rec.Attr;
        // Whole values are compared, not single bits, so a file that is also hidden is left out.
        if (a != wanted && a != wanted + faReadOnly && a != wanted + faArchive &&
            a != wanted + faReadOnly + faArchive)
            continue;
        if (rec.Name == "." || rec.Name == "..")
            continue;
        list->Add(keepExtension ? rec.Name : RemoveExtension(rec.Name));
    }
    FindClose(rec);
    if (list->GetCount() == 0 && warnIfNone)
        StopMessage("Не найдено ни одного файла...", "Stop");
}

int FindInStrings(const AnsiString& text, TStrings* list)
{
    const int count = list->GetCount();
    for (int i = 0; i < count; ++i)
        if (list->Get(i).str() == text.str())
            return i;
    return -1;
}

AnsiString SafeTxtLineChange(const AnsiString& text, int longest, int tail)
{
    const std::string& s = text.str();
    const int64_t n = int64_t(s.size());
    std::string result = s;
    if (int64_t(longest) < n) {
        // Clamping keeps both lengths within the text: a tail above longest gives an empty head,
        // not a negative length. For 20 characters, longest 10 and tail 3, 7 + 3 dots + 3 make 13.
        const int64_t head = std::clamp<int64_t>(int64_t(longest) - tail, 0, n);
        const int64_t last = std::clamp<int64_t>(tail, 0, n);
        result = s.substr(0, size_t(head)) + "..." + s.substr(size_t(n - last));
    }
    for (char& c : result)
        if (static_cast<unsigned char>(c) < 31)
            c = '?';
    return AnsiString(result);
}

AnsiString FirstVersionParts(const AnsiString& version, int32_t parts)
{
    if (parts <= 0)
        return AnsiString();
    FOBJLIST<kl> pieces;
    // Empty pieces are gone before counting, so "1..2.3" with 2 parts gives "1.2".
    kl(version.c_str()).Split(pieces, '.', false);
    AnsiString result;
    const int32_t count = std::min<int32_t>(parts, pieces.Count);
    for (int32_t i = 0; i < count; ++i) {
        if (i > 0)
            result += ".";
        result += pieces.GetAt(i)->ToAnsiString();
    }
    return result;
}

AnsiString FileVersionValueName(uint16_t language, uint16_t codePage)
{
    char digits[9];
    // Language 0x0409 with code page 0x04B0 gives "040904B0"; the ninth char of digits holds the
    // terminator.
    std::snprintf(digits, sizeof digits, "%08X", (uint32_t(language) << 16) | codePage);
    return AnsiString("\\StringFileInfo\\") + digits + "\\FileVersion";
}
