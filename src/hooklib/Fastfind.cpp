/*
 * Runs a wildcard search over a folder tree on one thread and hands the results to another. Run
 * chooses the passes, the directory walk calls back with folders and files, and accepted files
 * wait in pending_ until TakeFound moves them out. One mutex guards that list, the count, the root
 * and the current folder, while the stop flags are atomics that need no lock. Tell runs with the
 * mutex free, because its receiver may call TakeFound, which locks it.
 */
#include "hooklib/Fastfind.h"

#include "hooklib/Foldvalues.h"
#include "hooklib/Shareddata.h"

#include "kelmlib/base/Kelms.h"
#include "kelmlib/base/Usefullib.h"

#include "classlib/core/SysUtils.h"

#include "platform/Codepage.h"
#include "platform/Wildcard.h"

#include <cstring>
#include <utility>

namespace {

WideString WithoutTrailingBackslash(const WideString& path)
{
    return ExcludeTrailingBackslashW(path);
}

bool IsAbsolute(const std::u16string& path)
{
    // A drive letter with a colon is enough, so "c:sub" counts as absolute too and is not put
    // below the given folder.
    return (path.size() >= 2 && path[1] == u':') || (!path.empty() && (path[0] == u'\\' || path[0] == u'/'));
}

} // namespace

void SetFoundData(vOneDir& item, double date, int32_t size)
{
    static_assert(sizeof(double) == 2 * sizeof(int32_t));
    // The date's bits fill words 0 and 1, so the size goes into word 2; FoundDate must copy the
    // same two words back.
    std::memcpy(&item.findData[0], &date, sizeof date);
    item.findData[2] = size;
}

double FoundDate(const vOneDir& item)
{
    double date = 0;
    std::memcpy(&date, &item.findData[0], sizeof date);
    return date;
}

int32_t FoundSize(const vOneDir& item)
{
    return item.findData[2];
}

double DosDateTimeToDateTime(uint16_t date, uint16_t time)
{
    // The date packs year, month and day as 7, 4 and 5 bits: 0x5A21 gives 1980 + 45 = 2025, month
    // 1, day 1. Seconds are stored halved, so 29 means 58.
    const uint16_t year = uint16_t(1980 + (date >> 9));
    const uint16_t month = (date >> 5) & 15;
    const uint16_t day = date & 31;
    const uint16_t hour = time >> 11;
    const uint16_t minute = (time >> 5) & 63;
    const uint16_t second = uint16_t((time & 31) * 2);
    try {
        return EncodeDate(year, month, day) + EncodeTime(hour, minute, second, 0);
    } catch (const EConvertError&) {
        return 0;
    }
}

vSearchPlace SettleSearchPlace(const WideString& typedMask, const WideString& folder)
{
    vSearchPlace place{WithoutTrailingBackslash(folder), WideString(platform::WideLower(typedMask.str()))};
    if (typedMask.str().find(u'\\') == std::u16string::npos)
        return place;
    WideString typed = typedMask;
    // With folder "c:\work", typing "sub\*.txt" gives "c:\work\sub\*.txt", which ends as folder
    // "c:\work\sub" and mask "*.txt".
    if (!IsAbsolute(typed.str()))
        typed = place.folder + WideString(u"\\") + typed;
    // Asked before the split below, which would otherwise turn an existing "c:\work\sub" into a
    // search of "c:\work" for the name "sub". The empty mask makes Run look for "*".
    if (DirExistsW(typed)) {
        place.folder = WithoutTrailingBackslash(typed);
        place.mask = WideString();
        return place;
    }
    place.folder = WithoutTrailingBackslash(ExtractFilePathW(typed));
    place.mask = WideString(platform::WideLower(ExtractFileNameW(typed).str()));
    return place;
}

vSearchContext::vSearchContext(const WideString& folder, const WideString& mask)
    : folder_(WithoutTrailingBackslash(folder)), mask_(mask)
{
}

vSearchContext::~vSearchContext() = default;

void vSearchContext::Run()
{
    busy.store(1);
    // The end is told however the passes end, a failed allocation too: the owner's buttons wait
    // for it.
    struct Ending {
        vSearchContext& search;
        ~Ending()
        {
            // busy falls before the message goes out, so a receiver that reads it on
            // CmdSearchFinished finds 0.
            search.busy.store(0);
            search.Tell(CmdSearchFinished);
        }
    } ending{*this};
    // A stop raised before the thread got here skips the passes, but the end is still told.
    if (!stop.load()) {
        const std::u16string& mask = mask_.str();
        ClearFound();
        if (mask.empty()) {
            SearchFolderTree(folder_, WideString(u"*"));
        } else if (mask.find(u'*') != std::u16string::npos) {
            SearchFolderTree(folder_, mask_);
        } else {
            // For "rep" the first pass takes "rep*" and finds "report.txt"; the second takes
            // "*rep*", adds "myrep.txt" and leaves out "report.txt" through excluded_.
            const WideString prefix = mask_ + WideString(u"*");
            SearchFolderTree(folder_, prefix);
            // Both flags count here: reaching the result cap raises stop alone, and that must
            // prevent the second pass too.
            if (!stop.load() && !stopRequest.load()) {
                excluded_ = prefix.str();
                SearchFolderTree(folder_, WideString(u"*") + mask_ + WideString(u"*"));
            }
        }
    }
}

void vSearchContext::SearchFolderTree(const WideString& root, const WideString& pattern)
{
    if (stopRequest.load())
        return;
    const WideString top = WithoutTrailingBackslash(root);
    {
        std::lock_guard<std::mutex> hold(lock_);
        root_ = top;
    }
    FOBJLIST<WideString> masks;
    masks.Add(WideString(platform::WideLower(pattern.str())));
    const vDirEntryEventW onFile = [this](const WideString& path, _wffblk* block) {
        OnSearchFileFound(path, *block);
    };
    // The root's own files first, then the subfolders with theirs.
    ListDirContentExt(top, masks, onFile, false, vDirFolderEventW());
    vSearInfoSet walk;
    walk.onEntry = onFile;
    walk.onFolder = [this](const WideString& folder, bool& stopWalk) {
        OnSearchFolderEntered(folder, stopWalk);
    };
    // The root's own files were listed by the call above; without this they would be reported
    // twice.
    walk.skipFirstLevelFiles = 1;
    ListDirContentExt2(top, masks, &walk, true);
}

void vSearchContext::RequestStop()
{
    // stopRequest makes file callbacks drop what they get at once; stop makes the walk end when it
    // enters the next folder.
    stopRequest.store(1);
    stop.store(1);
}

void vSearchContext::Abandon()
{
    abandoned_.store(1);
    RequestStop();
}

bool vSearchContext::TakeFound(FOBJLIST<vOneDir>& into)
{
    std::lock_guard<std::mutex> hold(lock_);
    // Read and reset under the same lock as the list, so a clearing is reported once and together
    // with the results that follow it.
    const bool cleared = std::exchange(cleared_, false);
    while (FOBJLIST<vOneDir>::Node* node = pending_.Head) {
        // The item is detached from its node first, so that deleting the node leaves the item
        // alive for the new list. count_ stays as it is, so taking results makes no room under the
        // cap.
        vOneDir* item = std::exchange(node->Item, nullptr);
        pending_.DeleteRange(0, 0);
        into.Add(item);
    }
    return cleared;
}

int32_t vSearchContext::GetFoundCount() const
{
    std::lock_guard<std::mutex> hold(lock_);
    return count_;
}

WideString vSearchContext::SearchRoot() const
{
    std::lock_guard<std::mutex> hold(lock_);
    return root_;
}

WideString vSearchContext::CurrentFolder() const
{
    std::lock_guard<std::mutex> hold(lock_);
    return currentFolder_;
}

void vSearchContext::ClearFound()
{
    std::lock_guard<std::mutex> hold(lock_);
    pending_.Clear();
    count_ = 0;
    cleared_ = true;
}

void vSearchContext::OnSearchFolderEntered(const WideString& folder, bool& stopWalk)
{
    if (stop.load())
        stopWalk = true;
    std::lock_guard<std::mutex> hold(lock_);
    currentFolder_ = folder;
}

void vSearchContext::OnSearchFileFound(const WideString& path, const _wffblk& block)
{
    if (stopRequest.load())
        return;
    // excluded_ is empty during the first pass. The name is lower-cased because the pattern was
    // built from a lower-cased mask.
    if (!excluded_.empty() && platform::MatchWildcard(excluded_, platform::WideLower(block.ff_name)))
        return;
    AddFoundItem(path, block);
}

void vSearchContext::AddFoundItem(const WideString& path, const _wffblk& block)
{
    {
        std::lock_guard<std::mutex> hold(lock_);
        // Files of the current folder can still arrive after the cap was reached, since stop is
        // looked at on folder entry; they are dropped here.
        if (count_ >= maxFoundItems) {
            stop.store(1);
            return;
        }
        // Results are kept relative to the root, without the backslash after it.
        std::u16string relative = path.str();
        // For root "c:\work" this is 7 + 1 = 8, so "c:\work\sub\a.txt" is kept as "sub\a.txt". A
        // path that does not begin with the root stays whole.
        const size_t rootLength = root_.str().size() + 1;
        if (relative.size() > rootLength && relative.compare(0, root_.str().size(), root_.str()) == 0)
            relative.erase(0, rootLength);
        auto* item = new vOneDir();
        item->path = WideString(relative);
        SetFoundData(*item, DosDateTimeToDateTime(block.ff_fdate, block.ff_ftime), block.ff_fsize);
        pending_.Add(item);
        // The one that reaches the cap ends the walk at the next folder.
        if (++count_ >= maxFoundItems)
            stop.store(1);
    }
    Tell(CmdSearchProgress);
}

void vSearchContext::Tell(uintptr_t command)
{
    if (notify && !abandoned_.load())
        notify(command);
}

void vSearchOwner::Hold(std::shared_ptr<vSearchContext> context)
{
    // The previous search must be abandoned, not merely dropped, or its thread would go on telling
    // the panel. Passing the context already held would abandon that one.
    Release();
    context_ = std::move(context);
}

void vSearchOwner::Release()
{
    // Comes before the reset, while the pointer is still there; the thread's own reference may
    // keep the context alive afterwards.
    if (context_)
        context_->Abandon();
    context_.reset();
}
