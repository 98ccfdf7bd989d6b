// Folder listings into lists of directory-entry records, and the user's order of a folder's files,
// kept in an order file beside them: one name per line, lines separated by CR LF, no line break after
// the last name.
#pragma once

#include "kelmlib/base/Fobject.h"
#include "kelmlib/base/Fobjlist.h"
#include "kelmlib/base/Vfilerec.h"
#include "kelmlib/base/kl.h"

#include "classlib/core/AnsiString.h"
#include "classlib/core/FileSys.h"

#include <memory>

// ---- Record lists ---------------------------------------------------------------------------------
// (The names joined with a separator: the list's own Join.)

// The first record whose lower-case name equals the text exactly, or null. Moves no cursor.
vFileRec* FindByLowerName(FOBJLIST<vFileRec>& list, const AnsiString& lowerName);
// A new record at the tail with the record's name, lower-case name, time, size and attributes; the
// two date-times of the copy stay 0.
void AddCopy(FOBJLIST<vFileRec>& list, const vFileRec& record);
// The pieces of the text between occurrences of the separator, each appended as a record named by
// the piece (every other field 0). With skipQuoted a separator inside quotes does not split; with
// keepEmpty empty pieces (also one after a final separator) become records with an empty name.
void SplitToFileRecs(const kl& text, FOBJLIST<vFileRec>& list, const char* separator, bool skipQuoted,
                     bool keepEmpty);

// ---- Listing --------------------------------------------------------------------------------------

// Fills the record from the entry the search handed out last.
void FillFileRecord(vFileRecord& record, const TSearchRec& found);
// Whether a name is kept by a comma-separated list of masks, split as FillArrayByDirContent does.
class vMaskList {
public:
    explicit vMaskList(const AnsiString& masks);
    bool Matches(const AnsiString& name) const;

private:
    FOBJLIST<kl> pieces_;
};
// Names beginning with "#" or "@" are marked to be left out of listings that skip them.
bool IsSkipMarked(const AnsiString& name);

// Lists one folder (given without a trailing backslash; its sub-folders are not entered). Without
// append the list is emptied first. Every sub-folder is kept: this call's folders stand together at
// the head of the list in the order found, ahead of what it held. A file is appended at the tail
// when a piece of the comma-separated masks matches its name (pieces are not trimmed, so a blank
// after a comma belongs to the next mask; the match is case-sensitive). With skipMarked, names
// beginning with "#" or "@" are passed over. A folder that cannot be read leaves the list as the
// append flag made it.
template <class Text, class Record>
void FillArrayByDirContent(const Text& folder, const Text& masks, FOBJLIST<Record>& list, bool append,
                           bool skipMarked)
{
    if (!append)
        list.Clear();
    const vMaskList wanted{AnsiString(masks)};
    typename FOBJLIST<Record>::Node* lastFolder = nullptr; // this call's last folder
    TSearchRec found;
    for (int rc = FindFirst(AnsiString(folder) + "\\*.*", faAnyFile, found); rc == 0; rc = FindNext(found)) {
        if ((skipMarked && IsSkipMarked(found.Name)) || found.Name == "." || found.Name == "..")
            continue;
        const bool isFolder = found.Attr & faDirectory;
        if (!isFolder && !wanted.Matches(found.Name))
            continue;
        auto record = std::make_unique<Record>();
        FillFileRecord(*record, found);
        if (!isFolder) {
            list.Add(record.get());
        } else if (lastFolder) {
            list.Add(record.get(), lastFolder);
            lastFolder = lastFolder->Next;
        } else if (!list.Head) {
            list.Add(record.get());
            lastFolder = list.Head;
        } else {
            // At the head: linked after it, then swapped with it.
            list.Add(record.get(), list.Head);
            list.MoveUp(list.Head->Next);
            lastFolder = list.Head;
        }
        record.release();
    }
    FindClose(found);
}

// Lists the entries that match the pattern (folder, backslash, mask) in the order found, appended
// at the tail (the list is emptied first without append). The attribute set 0 counts as archive
// (32); an entry is kept when its attributes are the set, or the set with read-only, archive or both
// added. "." and "..", and with skipMarked names beginning with "#" or "@", are passed over.
void FillArrayByFileMask(const AnsiString& pattern, FOBJLIST<vFileRec>& list, int attributes, bool append,
                         bool skipMarked);

// ---- Ordered file lists ---------------------------------------------------------------------------

// Keeps the files of a folder in the order of an order file. The owner sets Mask and empties the
// three lists before each Resort.
class vDirResorter : public vNamedObject {
public:
    kl Mask;                     // the ordered files' name mask, such as "*.*"
    FOBJLIST<vFileRec> FileList; // the files found
    FOBJLIST<vFileRec> SortList; // the files in their order: what the owner reads
    FOBJLIST<vFileRec> LostList; // names of the order file whose files are gone

    vDirResorter();
    ~vDirResorter() override;

    // With scan, lists the archive files of the order file's folder that match Mask into FileList.
    // When the order file exists, its lines (split at CR LF only: quotes are part of names) followed
    // by the found files it does not name make SortList; names without a file move to LostList and
    // the others take the file's spelling and fields. Without an order file SortList gets the found
    // files in the order found. Then the order file is written anew from SortList (it never names
    // itself) through a new file that replaces the old one; a failed write is not reported. An order
    // file that cannot be read whole (or holds a zero byte) gives no names and is left as it is.
    void Resort(const AnsiString& orderFile, bool scan);
};

// ---- File names -----------------------------------------------------------------------------------

// Whether the name of the path (what follows its last backslash: name and extension) may be used as
// a file name: it holds none of ' " : < > / \ | ? * and no character below 32. The folder part is
// not examined, so a drive letter with its colon there is allowed.
bool IsValidFileName(const kl& fileName);
