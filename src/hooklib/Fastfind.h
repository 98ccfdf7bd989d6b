// The panel's fast find without its windows: where a typed mask searches, the passes over a folder
// tree, the cap on the results, the stop flags, and the search context that the find thread shares
// with the panel.
//
// The context is reference-counted: the thread holds it for its whole run and the panel holds it
// through a vSearchOwner. When the panel goes first, its owner stops the search and cuts the context
// off from it, so the thread never tells or touches anything that has gone; the context goes with
// the thread's last reference.
#pragma once

#include "kelmlib/base/Fobjlist.h"

#include "classlib/core/WideString.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

class vOneDir;
struct _wffblk;

// Results a search keeps; the one that reaches it stops the walk.
constexpr int32_t maxFoundItems = 1000;

// A result's modification time (a date-time) and size, kept in the entry's fast-find words.
void SetFoundData(vOneDir& item, double date, int32_t size);
double FoundDate(const vOneDir& item);
int32_t FoundSize(const vOneDir& item);
// The date-time of the DOS date and time of a find record; 0 for a date that is no date.
double DosDateTimeToDateTime(uint16_t date, uint16_t time);

// Where a search goes and the mask it uses (lower-cased), from the typed mask and the folder the
// search would take otherwise. A mask that names an existing folder searches that folder for every
// file; a mask with a folder part searches that folder (taken below the given folder when it is
// relative) for the name part; any other mask searches the given folder. The folder loses a trailing
// backslash, a drive root too ("c:"): the walk adds one before every name.
struct vSearchPlace {
    WideString folder;
    WideString mask;
};
vSearchPlace SettleSearchPlace(const WideString& typedMask, const WideString& folder);

// One search: what it looks for, its flags, and the results the thread made that the panel has not
// taken yet.
class vSearchContext {
public:
    // folder: where to search (a trailing backslash is dropped); mask: the lower-cased mask.
    vSearchContext(const WideString& folder, const WideString& mask);
    ~vSearchContext();
    vSearchContext(const vSearchContext&) = delete;
    vSearchContext& operator=(const vSearchContext&) = delete;

    // Called on the search thread with CmdSearchProgress after each result (returning once the
    // owner has shown it) and with CmdSearchFinished after the last pass. Set before the thread
    // starts; never called once the owner has let go.
    std::function<void(uintptr_t command)> notify;

    // The record's stop request: no result is taken any more.
    std::atomic<uint8_t> stopRequest{0};
    // The panel's stop: the walk ends at the next folder.
    std::atomic<uint8_t> stop{0};
    // 1 from the thread's first step to its last.
    std::atomic<uint8_t> busy{0};

    // The whole search, on the search thread: a mask holding "*" runs one pass with the mask as it
    // is; any other mask a pass for the names that begin with it and, unless stopped, a pass for the
    // names that contain it elsewhere, whose results follow those of the first. An empty mask finds
    // every file. Ends with CmdSearchFinished.
    void Run();
    // One pass below root with the pattern: the root's own files first, then its subfolders depth
    // first in the order the file system gives them. Nothing when a stop was requested.
    void SearchFolderTree(const WideString& root, const WideString& pattern);

    // Both stop flags, as the Stop button raises them.
    void RequestStop();
    // The owner has gone: the search stops and tells nothing more.
    void Abandon();
    bool Abandoned() const { return abandoned_.load(); }

    // Owner's side. Moves the results not taken yet to the end of into and returns true when the
    // search emptied its results since the last take (the owner empties its own list first, then).
    bool TakeFound(FOBJLIST<vOneDir>& into);
    // The results the search holds, taken or not.
    int32_t GetFoundCount() const;
    // The folder results are relative to (no trailing backslash).
    WideString SearchRoot() const;
    // The folder the walk entered last.
    WideString CurrentFolder() const;

private:
    WideString folder_;
    WideString mask_;
    std::u16string excluded_; // a second pass leaves out the names the first one found
    std::atomic<uint8_t> abandoned_{0};

    mutable std::mutex lock_;
    FOBJLIST<vOneDir> pending_;
    bool cleared_ = false;
    int32_t count_ = 0;
    WideString root_;
    WideString currentFolder_;

    void ClearFound();
    void OnSearchFolderEntered(const WideString& folder, bool& stopWalk);
    void OnSearchFileFound(const WideString& path, const _wffblk& block);
    void AddFoundItem(const WideString& path, const _wffblk& block);
    void Tell(uintptr_t command);
};

// The panel's hold on its search: a new search replaces the last one, and the holder's end lets the
// last one go (stopped and cut off) while its thread may still run.
class vSearchOwner {
public:
    vSearchOwner() = default;
    vSearchOwner(const vSearchOwner&) = delete;
    vSearchOwner& operator=(const vSearchOwner&) = delete;
    ~vSearchOwner() { Release(); }

    void Hold(std::shared_ptr<vSearchContext> context);
    void Release();
    vSearchContext* operator->() const { return context_.get(); }
    vSearchContext* get() const { return context_.get(); }
    explicit operator bool() const { return bool(context_); }
    // Sees the search without holding it: expired once the owner and the thread both let it go.
    std::weak_ptr<vSearchContext> Watch() const { return context_; }

private:
    std::shared_ptr<vSearchContext> context_;
};
