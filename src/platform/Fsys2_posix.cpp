/*
 * Carries out file operations on UTF-16 paths with POSIX calls, turning each path into native
 * bytes first and reporting what it finds as Windows-style attribute bits. Entries are examined
 * with lstat, so a link is described and removed as itself, not as what it leads to. A folder
 * search keeps its open directory, folder and mask in state_: First sets them up and fetches the
 * first match through Next, later Next calls read on from there, and Close releases the directory.
 */
#include "platform/Fsys2.h"

#include "platform/Codepage.h"
#include "platform/Wildcard.h"

#include <algorithm>
#include <cstdlib>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

std::string Native(const std::u16string& path)
{
    std::string native = WideToAnsi(path);
    std::replace(native.begin(), native.end(), '\\', '/');
    return native;
}

// Fills st from the entry itself, so Next can take size and time from it; st holds nothing usable
// when attrUnreadable comes back. The name must be the last path component alone, since it decides
// the hidden bit.
uint32_t AttributesOf(const std::string& native, const std::string& name, struct stat& st)
{
    if (::lstat(native.c_str(), &st) != 0)
        return attrUnreadable;
    uint32_t attributes = 0;
    // A link to a folder gets the reparse and directory bits; a link to a file, or one whose
    // target is gone, gets reparse and archive.
    if (S_ISLNK(st.st_mode)) {
        struct stat target;
        attributes =
            attrReparsePoint |
            (::stat(native.c_str(), &target) == 0 && S_ISDIR(target.st_mode) ? attrDirectory : attrArchive);
    } else {
        attributes = S_ISDIR(st.st_mode) ? attrDirectory : attrArchive;
    }
    // Only the owner's write bit counts: mode 0444 is read-only, 0644 is not.
    if (!(st.st_mode & S_IWUSR))
        attributes |= attrReadOnly;
    // The size test keeps "." from being hidden and the last test does so for "..", while
    // ".profile" is hidden.
    if (name.size() > 1 && name[0] == '.' && name != "..")
        attributes |= attrHidden;
    return attributes;
}

// Windows wildcards: * any run, ? one character, letters without case. A mask ending in ".*" also
// takes names without an extension, so "*.*" takes every name, as on Windows.
bool Matches(const std::u16string& name, const std::u16string& mask)
{
    return MatchWildcard(WideLower(mask), WideLower(name), u".*");
}

} // namespace

uint32_t PathAttributes(const std::u16string& path)
{
    if (path.empty())
        return attrUnreadable;
    std::string native = Native(path);
    size_t slash = native.find_last_of('/');
    struct stat st;
    // With a trailing slash the name is empty, so such a path is never reported as hidden.
    return AttributesOf(native, slash == std::string::npos ? native : native.substr(slash + 1), st);
}

bool MakeFolder(const std::u16string& path)
{
    // The process's umask narrows 0777. An existing folder or a missing parent makes mkdir fail,
    // so both give false.
    return !path.empty() && ::mkdir(Native(path).c_str(), 0777) == 0;
}

bool RemoveFolder(const std::u16string& path)
{
    std::string native = Native(path);
    struct stat st;
    if (::lstat(native.c_str(), &st) != 0)
        return false;
    // A link goes as Windows removes a junction: the link only.
    return S_ISLNK(st.st_mode) ? ::unlink(native.c_str()) == 0 : ::rmdir(native.c_str()) == 0;
}

bool RemoveFile(const std::u16string& path)
{
    std::string native = Native(path);
    struct stat st;
    // Under lstat a link to a folder is not a directory, so it passes this test and the link is
    // unlinked.
    if (::lstat(native.c_str(), &st) != 0 || S_ISDIR(st.st_mode))
        return false;
    return ::unlink(native.c_str()) == 0;
}

bool MoveEntry(const std::u16string& from, const std::u16string& to, bool replace, bool* shared)
{
    if (shared)
        *shared = false;
    if (from.empty() || to.empty())
        return false;
    const std::string a = Native(from), b = Native(to);
    struct stat st;
    // The a != b test lets an entry be renamed to its own name, which would otherwise be refused
    // because the target exists.
    if (!replace && a != b && ::lstat(b.c_str(), &st) == 0)
        return false;
    // rename(2) replaces the target in one step within one file system, open or not.
    return ::rename(a.c_str(), b.c_str()) == 0;
}

// There is no destructor to close dir; FolderSearch::Close does that, so a State with an open dir
// must reach state_.
struct FolderSearch::State {
    DIR* dir = nullptr;
    std::string folder; // native, with its trailing slash
    std::u16string mask;
};

FolderSearch::FolderSearch() = default;

FolderSearch::~FolderSearch()
{
    Close();
}

bool FolderSearch::First(const std::u16string& pattern, FindEntryW& entry)
{
    Close();
    std::string native = Native(pattern);
    size_t slash = native.rfind('/');
    auto state = std::make_unique<State>();
    // "src\*.cpp" gives folder "src/" and mask "*.cpp"; a bare "*.cpp" gives "./". Next appends
    // names directly, hence the kept slash.
    state->folder = slash == std::string::npos ? "./" : native.substr(0, slash + 1);
    state->mask = AnsiToWide(slash == std::string::npos ? native : native.substr(slash + 1));
    state->dir = ::opendir(state->folder.c_str());
    if (!state->dir)
        return false;
    // Next reads state_, so the state has to be in place before the call.
    state_ = std::move(state);
    if (Next(entry))
        return true;
    Close();
    return false;
}

bool FolderSearch::Next(FindEntryW& entry)
{
    if (!state_)
        return false;
    // Names come in the file system's own order, unsorted, and "." and ".." are matched against
    // the mask like the rest.
    while (dirent* e = ::readdir(state_->dir)) {
        std::string name = e->d_name;
        std::u16string wname = AnsiToWide(name);
        if (!Matches(wname, state_->mask))
            continue;
        std::string full = state_->folder + name;
        struct stat st;
        uint32_t attributes = AttributesOf(full, name, st);
        // An entry can vanish between readdir and lstat; it is passed over and the search goes on.
        if (attributes == attrUnreadable)
            continue;
        entry.name = wname;
        entry.attributes = attributes;
        entry.size = S_ISDIR(st.st_mode) ? 0 : int64_t(st.st_size);
        entry.writeTime = st.st_mtime;
        return true;
    }
    return false;
}

void FolderSearch::Close()
{
    if (state_ && state_->dir)
        ::closedir(state_->dir);
    // With state_ null, a second Close does nothing and Next returns false.
    state_.reset();
}

void* FolderSearch::NativeRecord()
{
    return nullptr;
}

bool EnvironmentValue(const std::string& name, std::string& value)
{
    const char* v = std::getenv(name.c_str());
    if (!v)
        return false;
    // A variable set to nothing still gives true with an empty value; a missing one leaves value
    // untouched.
    value = v;
    return true;
}

} // namespace platform
