#include "platform/Fsys2.h"

#include <windows.h>

#include <string>

namespace platform {

namespace {

const wchar_t* W(const std::u16string& s)
{
    return reinterpret_cast<const wchar_t*>(s.c_str());
}

void Fill(const WIN32_FIND_DATAW& fd, FindEntryW& entry)
{
    entry.name = reinterpret_cast<const char16_t*>(fd.cFileName);
    entry.attributes = fd.dwFileAttributes;
    entry.size = int64_t(uint64_t(fd.nFileSizeHigh) << 32 | fd.nFileSizeLow);
    uint64_t ft = uint64_t(fd.ftLastWriteTime.dwHighDateTime) << 32 | fd.ftLastWriteTime.dwLowDateTime;
    entry.writeTime = int64_t(ft / 10000000ULL) - 11644473600LL;
}

// The path of what the handle is open on, as the system names it; empty when it cannot tell.
std::wstring FinalPath(HANDLE handle)
{
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        DWORD n = GetFinalPathNameByHandleW(handle, path.data(), DWORD(path.size()), FILE_NAME_NORMALIZED);
        if (n == 0)
            return std::wstring();
        if (n < path.size()) {
            path.resize(n);
            return path;
        }
        path.resize(n); // the size needed, with the terminating zero
    }
}

// The full path of the path, without trailing backslashes unless it is a drive's root; empty when
// it cannot be had.
std::wstring FullPath(const std::u16string& path)
{
    std::wstring full(MAX_PATH, L'\0');
    for (;;) {
        DWORD n = GetFullPathNameW(W(path), DWORD(full.size()), full.data(), nullptr);
        if (n == 0)
            return std::wstring();
        if (n < full.size()) {
            full.resize(n);
            break;
        }
        full.resize(n); // the size needed, with the terminating zero
    }
    while (full.size() > 3 && full.back() == L'\\')
        full.pop_back();
    return full;
}

// Whether the handle opened on the path is open on the path's own entry, not on what a link there
// leads to: Windows opens the link itself when asked to, Wine opens what it leads to whatever it is
// asked (and shows a link to a file as the file). The final path of the entry's folder and the
// entry's name as the folder lists it must give the handle's final path. When the system cannot say,
// the handle is taken to be the entry's.
bool OpenOnTheEntryItself(HANDLE handle, const std::u16string& path)
{
    std::wstring full = FullPath(path);
    size_t cut = full.find_last_of(L'\\');
    if (cut == std::wstring::npos || cut + 1 == full.size())
        return true;
    WIN32_FIND_DATAW entry;
    HANDLE search = FindFirstFileW(full.c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE)
        return true;
    FindClose(search);
    // The folder itself may be reached through links: that is the caller's choice.
    HANDLE folder = CreateFileW(full.substr(0, cut + 1).c_str(), 0,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (folder == INVALID_HANDLE_VALUE)
        return true;
    std::wstring expected = FinalPath(folder);
    CloseHandle(folder);
    std::wstring actual = FinalPath(handle);
    if (expected.empty() || actual.empty())
        return true;
    if (expected.back() != L'\\')
        expected += L'\\';
    expected += entry.cFileName;
    return CompareStringOrdinal(expected.c_str(), int(expected.size()), actual.c_str(), int(actual.size()),
                                TRUE) == CSTR_EQUAL;
}

// Why the entry open on the handle cannot be deleted as one of the kind asked for (a folder or not);
// 0 when it can.
DWORD CannotRemove(HANDLE handle, const std::u16string& path, bool folder)
{
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(handle, &info))
        return GetLastError();
    if (bool(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != folder)
        return folder ? ERROR_DIRECTORY : ERROR_ACCESS_DENIED; // as RemoveDirectoryW and DeleteFileW say
    if (!OpenOnTheEntryItself(handle, path))
        return ERROR_REPARSE_TAG_MISMATCH; // only what a link leads to could be deleted here
    return 0;
}

// Deletes the entry at the path, a folder or not as asked, through one handle opened on the entry
// itself: a link goes, never what it leads to. When the system would reach only what a link leads
// to, nothing is deleted.
bool RemoveEntry(const std::u16string& path, bool folder)
{
    if (path.empty())
        return false;
    HANDLE handle =
        CreateFileW(W(path), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                    OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return false;
    DWORD error = CannotRemove(handle, path, folder);
    if (error == 0) {
        FILE_DISPOSITION_INFO disposition = {TRUE};
        if (!SetFileInformationByHandle(handle, FileDispositionInfo, &disposition, sizeof disposition))
            error = GetLastError();
    }
    CloseHandle(handle);
    SetLastError(error);
    return error == 0;
}

} // namespace

uint32_t PathAttributes(const std::u16string& path)
{
    return path.empty() ? attrUnreadable : GetFileAttributesW(W(path));
}

bool MakeFolder(const std::u16string& path)
{
    return !path.empty() && CreateDirectoryW(W(path), nullptr);
}

bool RemoveFolder(const std::u16string& path)
{
    // Not RemoveDirectoryW: under Wine it removes what a link leads to.
    return RemoveEntry(path, true);
}

bool RemoveFile(const std::u16string& path)
{
    // Not DeleteFileW: under Wine it deletes what a link leads to.
    return RemoveEntry(path, false);
}

bool MoveEntry(const std::u16string& from, const std::u16string& to, bool replace, bool* shared)
{
    if (shared)
        *shared = false;
    if (from.empty() || to.empty())
        return false;
    if (MoveFileExW(W(from), W(to), replace ? MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH : 0))
        return true;
    const DWORD code = GetLastError();
    // An open target gives "access denied" (Wine too); a file held without sharing the other two.
    if (shared)
        *shared =
            code == ERROR_ACCESS_DENIED || code == ERROR_SHARING_VIOLATION || code == ERROR_LOCK_VIOLATION;
    return false;
}

struct FolderSearch::State {
    HANDLE handle = INVALID_HANDLE_VALUE;
    WIN32_FIND_DATAW record;
};

FolderSearch::FolderSearch() = default;

FolderSearch::~FolderSearch()
{
    Close();
}

bool FolderSearch::First(const std::u16string& pattern, FindEntryW& entry)
{
    Close();
    auto state = std::make_unique<State>();
    state->handle = FindFirstFileW(W(pattern), &state->record);
    if (state->handle == INVALID_HANDLE_VALUE)
        return false;
    Fill(state->record, entry);
    state_ = std::move(state);
    return true;
}

bool FolderSearch::Next(FindEntryW& entry)
{
    if (!state_ || !FindNextFileW(state_->handle, &state_->record))
        return false;
    Fill(state_->record, entry);
    return true;
}

void FolderSearch::Close()
{
    if (state_ && state_->handle != INVALID_HANDLE_VALUE)
        FindClose(state_->handle);
    state_.reset();
}

void* FolderSearch::NativeRecord()
{
    return state_ ? &state_->record : nullptr;
}

bool EnvironmentValue(const std::string& name, std::string& value)
{
    std::string buffer(MAX_PATH, '\0');
    for (;;) {
        SetLastError(0);
        DWORD n = GetEnvironmentVariableA(name.c_str(), buffer.data(), DWORD(buffer.size()));
        if (n == 0) {
            if (GetLastError() == ERROR_ENVVAR_NOT_FOUND)
                return false;
            value.clear();
            return true;
        }
        if (n < buffer.size()) {
            buffer.resize(n);
            value = buffer;
            return true;
        }
        buffer.resize(n); // n counts the terminating zero when the buffer was too small
    }
}

} // namespace platform
