/*
 * Walks folders with the system's own search, writes registry values under keys made as needed,
 * and asks the shell for its special folders. The folder listers only fill a vWideWalk that
 * borrows the caller's masks and options for the length of the call; WalkFolderW does the walking.
 * The registry writer takes its open key from ForceRegPath and must close it.
 */
#include "kelmlib/base/Kelms.h"

#include "kelmlib/base/Fobjlist.h"
#include "kelmlib/base/Kelmswalk.h"
#include "kelmlib/base/Vmsgbox.h"
#include "kelmlib/base/kl.h"

#include <windows.h>

#include <shlobj.h>

bool ListDirContentExt64(const WideString& folder, FOBJLIST<WideString>& masks,
                         const vDirEntryEvent64& onEntry, bool listFolders, const vDirFolderEventW& onFolder)
{
    vSearInfoSet64 options;
    options.onEntry = onEntry;
    options.listFolders = listFolders;
    options.onFolder = onFolder;
    return ListDirContentExt64_2(folder, masks, &options, false);
}

bool ListDirContentExt64_2(const WideString& folder, FOBJLIST<WideString>& masks, vSearInfoSet64* options,
                           bool firstLevel)
{
    if (!options)
        return true;
    // passOver keeps its default of 0, so no entry is dropped for its attributes.
    vWideWalk walk;
    walk.masks = &masks;
    walk.listFolders = options->listFolders;
    walk.onFolder = &options->onFolder;
    walk.skipFirstLevelFiles = options->skipFirstLevelFiles;
    const vDirEntryEvent64& onEntry = options->onEntry;
    walk.report = [&onEntry](const WideString& path, const platform::FindEntryW&,
                             platform::FolderSearch& search) {
        if (onEntry)
            onEntry(path, static_cast<WIN32_FIND_DATAW*>(search.NativeRecord()));
    };
    return WalkFolderW(folder, walk, firstLevel);
}

HKEY ForceRegPath(kl& path, HKEY root)
{
    // count includes the terminating zero, so 1 is still the empty text.
    if (!path.data || path.count <= 1)
        return nullptr;
    FOBJLIST<kl> pieces;
    path.SplitByStr(pieces, "\\", true, true);
    HKEY key = root;
    for (auto* node = pieces.Head; node; node = node->Next) {
        const char* name = node->Item->data ? node->Item->data : "";
        HKEY next = nullptr;
        // These rights allow the next subkey to be made and a value to be set, but not values to
        // be read through the returned key.
        LONG rc = RegCreateKeyExA(key, name, 0, nullptr, REG_OPTION_NON_VOLATILE,
                                  KEY_CREATE_SUB_KEY | KEY_SET_VALUE, nullptr, &next, nullptr);
        // Done before rc is tested, so a failed step leaks no parent: for A\B, A is closed whether
        // or not B opened.
        if (key != root)
            RegCloseKey(key);
        if (rc != ERROR_SUCCESS)
            return nullptr;
        key = next;
    }
    // With no pieces key is still the root; null keeps the caller from closing it.
    return key == root ? nullptr : key;
}

bool ForceRegistryValue(const AnsiString& keyPath, const AnsiString& name, const AnsiString& value,
                        uint32_t type)
{
    return ForceRegistryValue(keyPath, name, value, type, HKEY_LOCAL_MACHINE);
}

bool ForceRegistryValue(const AnsiString& keyPath, const AnsiString& name, const AnsiString& value,
                        uint32_t type, HKEY root)
{
    kl path(keyPath);
    HKEY key = ForceRegPath(path, root);
    // The size counts the terminating zero: "abc" is written as 4 bytes.
    bool written =
        key && RegSetValueExA(key, name.c_str(), 0, type, reinterpret_cast<const BYTE*>(value.c_str()),
                              DWORD(value.Length() + 1)) == ERROR_SUCCESS;
    if (!written)
        StopMessage("Inst error", "Stop");
    if (key)
        RegCloseKey(key);
    return written;
}

bool GetSpecialFolderLocation(int folderId, WideString& path)
{
    path = WideString();
    IMalloc* shellMalloc = nullptr;
    if (FAILED(SHGetMalloc(&shellMalloc)) || !shellMalloc)
        return false;
    LPITEMIDLIST list = nullptr;
    if (FAILED(SHGetSpecialFolderLocation(nullptr, folderId, &list)) || !list) {
        shellMalloc->Release();
        return false;
    }
    bool found = false;
    wchar_t wide[520] = {};
    char narrow[520] = {};
    if (SHGetPathFromIDListW(list, wide)) {
        path = WideString(wide);
        found = true;
    } else if (SHGetPathFromIDListA(list, narrow)) {
        path = WideString(AnsiString(narrow));
        found = true;
    }
    // The shell allocated the list, so its allocator frees it and is released only afterwards.
    shellMalloc->Free(list);
    shellMalloc->Release();
    return found;
}
