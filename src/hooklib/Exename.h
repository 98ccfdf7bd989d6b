// Which executable owns a window, and two small shell conversions used beside it: a folder path
// into a shell item-ID list, and a shell STRRET into text.
//
// Applications are told apart by their executable: the black and white lists, the application
// records and the detection templates all compare its lower-cased base name (ExeBaseNameLower).
#pragma once

#include "classlib/core/AnsiString.h"
#include "classlib/core/WideString.h"

#include <cstdint>

// The shell's own structures (shtypes.h); callers that use the shell functions have them complete.
struct _ITEMIDLIST;
struct _STRRET;

// The lower-cased file name of an executable text: the part after the last "\" or ":" (the whole
// text when there is neither), lower-cased by the system code page's letters. Applied to what
// GetWindowExeName gives, so a base name and a full path of the same program compare equal.
AnsiString ExeBaseNameLower(const AnsiString& exeName);

// Windows only (Exename_win.cpp).

// The executable of the process that owns the window, in the system code page: the module's base
// name on Windows NT 4, its full path on NT 5 and later. Empty when the window has no process, the
// process cannot be opened (another user's, a protected one) or the system's process functions are
// missing (PSAPI on Windows 9x).
AnsiString GetWindowExeName(uintptr_t window);
// ExeBaseNameLower of GetWindowExeName: what the list checks, records and templates compare.
AnsiString GetWindowExeBaseNameLower(uintptr_t window);

// The two ways GetWindowExeName finds a process's executable, chosen by the system version; each
// answers empty for a process it cannot find or open.
namespace exename_detail {
// Windows NT 4: the process list of PSAPI; the first module's base name.
AnsiString ExeNameFromProcessList(uint32_t processId);
// Windows 9x and NT 5 or later: a toolhelp process snapshot; the first module's full file name
// (through PSAPI, so empty on 9x).
AnsiString ExeNameFromSnapshot(uint32_t processId);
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
