#include "platform/Fsys2.h"

#include <windows.h>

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
    // Removes a junction or a folder link itself, never what it leads to.
    return RemoveDirectoryW(W(path));
}

bool RemoveFile(const std::u16string& path)
{
    return DeleteFileW(W(path));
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
