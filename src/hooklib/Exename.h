// Which executable owns a window, and two small shell conversions used beside it: a folder path
// into a shell item-ID list, and a shell STRRET into text.
//
// Applications are told apart by their executable: the black and white lists, the application
// records and the detection templates all compare its lower-cased base name (ExeBaseNameLowerW), in
// UTF-16, so names the system code page has no letters for stay apart.
#pragma once

#include "classlib/core/AnsiString.h"
#include "classlib/core/WideString.h"

#include <cstdint>

// The shell's own structures (shtypes.h); callers that use the shell functions have them complete.
struct _ITEMIDLIST;
struct _STRRET;

class vRecentCollection;

// The lower-cased file name of an executable text: the part after the last "\" or ":" (the whole
// text when there is neither), lower-cased in UTF-16 (platform::WideLower). Applied to what
// GetWindowExeNameW gives, so a base name and a full path of the same program compare equal.
WideString ExeBaseNameLowerW(const WideString& exe);

// Whether an application list (the black or the white list) holds the executable: an entry's name
// and the base name compared lower-cased in UTF-16.
bool ExeListHas(const vRecentCollection& list, const WideString& exeLower);

// Windows only (Exename_win.cpp).

// The executable of the process that owns the window: the module's base name on Windows NT 4, its
// full path on NT 5 and later. Empty when the window has no process, the process cannot be opened
// (another user's, a protected one) or the system's process functions are missing (Windows 9x).
WideString GetWindowExeNameW(uintptr_t window);
// ExeBaseNameLowerW of GetWindowExeNameW: what the list checks, records and templates compare.
WideString GetWindowExeBaseNameLowerW(uintptr_t window);

// The two ways GetWindowExeNameW finds a process's executable, chosen by the system version; each
// answers empty for a process it cannot find or open.
namespace exename_detail {
// Windows NT 4: the process list of PSAPI; the first module's base name.
WideString ExeNameFromProcessList(uint32_t processId);
// Windows 9x and NT 5 or later: a toolhelp process snapshot finds the process; its image name comes
// from QueryFullProcessImageNameW where the system has it (Vista and later: it reaches processes of a
// higher integrity level too), else from PSAPI's first module (NT 5). Windows 9x has neither the wide
// snapshot functions nor PSAPI, and its answer stays empty.
WideString ExeNameFromSnapshot(uint32_t processId);
} // namespace exename_detail

// The absolute item-ID list of a folder, parsed by the desktop folder; a "\" is appended when the
// path does not end with one, so both spellings give the same list. Null when the path is empty or
// cannot be parsed. The caller frees the list with the shell allocator (CoTaskMemFree).
_ITEMIDLIST* PathToItemIdList(const WideString& path);

// Fills the buffer with the STRRET's text in the system code page: the wide text converted
// (STRRET_WSTR; the wide text stays the caller's to free), the text at the offset inside the item
// list (STRRET_OFFSET), or the text held in the structure (STRRET_CSTR). The buffer is zero-filled
// first and receives at most size - 1 bytes and a zero; an unknown form, a null STRRET or an offset
// form without a list leave it empty. Nothing is done for a null buffer or a size below 1.
void StrRetToText(const _ITEMIDLIST* list, const _STRRET* strret, char* buffer, int size);
