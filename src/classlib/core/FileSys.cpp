/*
 * Tests existence through the platform layer and lists folders: FindFirst collects the matches at
 * once and FindNext hands them out one by one. The list and its position live in the record until
 * FindClose, a new FindFirst or the record's end.
 */
#include "classlib/core/FileSys.h"

#include "platform/Fsys.h"

#include <vector>

namespace {
constexpr int kNoMoreFiles = 18; // the system's "no more files" code
}

struct TSearchRec::Pending {
    std::vector<platform::FindEntry> entries;
    size_t next = 0;
    int attr = 0;
};

// Defined here because unique_ptr can destroy Pending only where that type is complete.
TSearchRec::TSearchRec() = default;
TSearchRec::~TSearchRec() = default;

bool FileExists(const AnsiString& fileName)
{
    return platform::FileExists(fileName.str());
}

bool DirectoryExists(const AnsiString& directory)
{
    return platform::DirectoryExists(directory.str());
}

int FindFirst(const AnsiString& path, int attr, TSearchRec& rec)
{
    rec.pending = std::make_unique<TSearchRec::Pending>();
    rec.pending->attr = attr;
    if (!platform::FindEntries(path.str(), rec.pending->entries)) {
        rec.pending.reset();
        return 3; // path not found
    }
    return FindNext(rec);
}

int FindNext(TSearchRec& rec)
{
    if (!rec.pending)
        return kNoMoreFiles;
    auto& p = *rec.pending;
    const int special = faHidden | faSysFile | faDirectory;
    while (p.next < p.entries.size()) {
        const auto& e = p.entries[p.next++];
        // Skips an entry with a special bit that attr lacks.
        if (int(e.attributes) & special & ~p.attr)
            continue;
        rec.Name = AnsiString(e.name);
        rec.Attr = int(e.attributes);
        rec.Size = e.size;
        rec.WriteTime = e.writeTime;
        return 0;
    }
    return kNoMoreFiles;
}

void FindClose(TSearchRec& rec)
{
    rec.pending.reset();
}
