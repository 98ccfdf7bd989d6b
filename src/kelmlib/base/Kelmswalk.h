// The one walk behind the wide folder listers; each lister brings its own record for the callback.
// Private to the Kelms unit.
#pragma once

#include "kelmlib/base/Kelms.h"

#include "platform/Fsys2.h"

#include <functional>
#include <string>

struct vWideWalk {
    FOBJLIST<WideString>* masks = nullptr;
    bool listFolders = false;
    const vDirFolderEventW* onFolder = nullptr; // null or empty: no folder is entered
    bool skipFirstLevelFiles = false;
    // Entries with any of these attribute bits are passed over altogether.
    uint32_t passOver = 0;
    // Hands the entry to the lister's onEntry with the record it wants.
    std::function<void(const WideString& path, const platform::FindEntryW& entry,
                       platform::FolderSearch& search)>
        report;
    // The name being matched, lower-cased (the buffer kept from name to name).
    mutable std::u16string lowered;
};

// False when onFolder stopped the walk at any depth.
bool WalkFolderW(const WideString& folder, const vWideWalk& walk, bool firstLevel);
