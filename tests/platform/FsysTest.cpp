/*
 * Checks the platform's removing and moving of file system entries, links among them, on a real
 * temporary folder. The tests build their entries with the standard library inside a Scratch and
 * hand the names over through Seam. They then look at the disk again with Exists or by reading a
 * file back, so a call is judged by what it did as well as by what it answered.
 */
#include "platform/Codepage.h"
#include "platform/Fsys2.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace fs = std::filesystem;

namespace {

// A folder of its own below the temporary folder, removed with everything in it afterwards.
class Scratch {
public:
    Scratch()
    {
        // The clock's count sets apart the folders of Scratch objects made one after another, as
        // the loops below make them.
        auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
        path_ = fs::temp_directory_path() / ("qlvn-fsys-" + std::to_string(stamp));
        fs::create_directory(path_);
    }
    // A copy would remove the folder while the other object still uses it.
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
    ~Scratch()
    {
        // With an error code the removal reports failure without throwing, which a destructor must
        // not do; what could not be removed then stays behind.
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const fs::path& Path() const { return path_; }

private:
    fs::path path_;
};

std::u16string Seam(const fs::path& path)
{
    return platform::AnsiToWide(path.string());
}

// The temporary stream is closed at the end of the statement, so no open handle is in the way of
// the call under test.
void Put(const fs::path& file)
{
    std::ofstream(file, std::ios::binary) << "x";
}

// Looks at the entry itself and does not follow a link: a link whose target is gone still exists
// here. A status that cannot be read counts as not existing.
bool Exists(const fs::path& path)
{
    std::error_code ec;
    return fs::exists(fs::symlink_status(path, ec));
}

enum class Entry { file, emptyFolder, fullFolder, none };

} // namespace

TEST(Fsys2, RemoveTakesOnlyItsOwnKind)
{
    struct Case {
        const char* name;
        Entry entry;
        bool folderCall; // RemoveFolder, else RemoveFile
        const char* suffix;
        bool removed;
    } cases[] = {
        {"a file by RemoveFile", Entry::file, false, "", true},
        {"an empty folder by RemoveFolder", Entry::emptyFolder, true, "", true},
        {"an empty folder named with a trailing backslash", Entry::emptyFolder, true, "\\", true},
        {"a file by RemoveFolder", Entry::file, true, "", false},
        {"a folder by RemoveFile", Entry::emptyFolder, false, "", false},
        {"a folder that holds a file", Entry::fullFolder, true, "", false},
        {"nothing there", Entry::none, false, "", false},
    };
    for (const Case& c : cases) {
        // A new folder for each row, so that an entry one row leaves behind cannot meet the next.
        Scratch dir;
        fs::path entry = dir.Path() / "entry";
        if (c.entry == Entry::file)
            Put(entry);
        if (c.entry == Entry::emptyFolder || c.entry == Entry::fullFolder)
            fs::create_directory(entry);
        if (c.entry == Entry::fullFolder)
            Put(entry / "inside");
        // The suffix goes only into the name under test; the entry is made and looked for without
        // it.
        std::u16string path = Seam(entry) + platform::AnsiToWide(c.suffix);
        EXPECT_EQ(c.folderCall ? platform::RemoveFolder(path) : platform::RemoveFile(path), c.removed)
            << c.name;
        // An entry must survive each refused call. A file given to RemoveFolder is expected to be
        // there still, while "nothing there" is refused too but leaves nothing to find.
        EXPECT_EQ(Exists(entry), c.entry != Entry::none && !c.removed) << c.name;
    }
}

// On POSIX the seam tells a link from what it leads to by lstat; this is where a link to a file is
// checked on the build machine. Under Wine, links made on the Linux side are checked by the base
// library's cleaning test with its fixture; Windows' own links where the system lets the test make them.
TEST(Fsys2, LinksGoNeverWhatTheyLeadTo)
{
    for (bool folder : {false, true}) {
        Scratch dir;
        fs::path target = dir.Path() / "target";
        fs::path link = dir.Path() / "link";
        if (folder) {
            fs::create_directory(target);
            Put(target / "inside");
        } else {
            Put(target);
        }
        std::error_code ec;
        if (folder)
            fs::create_directory_symlink(target, link, ec);
        else
            fs::create_symlink(target, link, ec);
        uint32_t attributes = platform::PathAttributes(Seam(link));
        // The skip returns from the whole test, and the Scratch still cleans up on the way out.
        // The attributes are asked for as well because an entry that does not show as a link would
        // prove nothing below.
        if (ec || attributes == platform::attrUnreadable || !(attributes & platform::attrReparsePoint))
            GTEST_SKIP() << "this system cannot make a symbolic link";
        // A link to a folder must carry the folder attribute beside the link one; the matching
        // remove call is chosen by the same kind.
        EXPECT_EQ(bool(attributes & platform::attrDirectory), folder);

        EXPECT_TRUE(folder ? platform::RemoveFolder(Seam(link)) : platform::RemoveFile(Seam(link))) << folder;
        EXPECT_FALSE(Exists(link)) << folder;
        // For a folder the file inside is looked for, since a removal that went through the link
        // could empty the target.
        EXPECT_TRUE(Exists(folder ? target / "inside" : target)) << folder;
    }
}

TEST(Fsys2, MoveEntryReplacesAFileOnlyWhenAsked)
{
    auto read = [](const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    Scratch dir;
    const fs::path from = dir.Path() / "new", to = dir.Path() / "old";
    std::ofstream(from, std::ios::binary) << "new";
    std::ofstream(to, std::ios::binary) << "old";
    // Starts as true, so that false afterwards shows the call wrote it.
    bool shared = true;
    EXPECT_FALSE(platform::MoveEntry(Seam(from), Seam(to), false, &shared)) << "replaced without being asked";
    EXPECT_FALSE(shared);
    EXPECT_EQ(read(to), "old");
    EXPECT_TRUE(platform::MoveEntry(Seam(from), Seam(to), true, &shared));
    EXPECT_EQ(read(to), "new");
    EXPECT_FALSE(Exists(from));

    // A folder, with what it holds, to a free name.
    fs::create_directory(dir.Path() / "folder");
    Put(dir.Path() / "folder" / "inside");
    EXPECT_TRUE(platform::MoveEntry(Seam(dir.Path() / "folder"), Seam(dir.Path() / "moved"), false));
    EXPECT_TRUE(Exists(dir.Path() / "moved" / "inside"));
    // Permission to replace does not help when the source is missing.
    EXPECT_FALSE(platform::MoveEntry(Seam(dir.Path() / "missing"), Seam(dir.Path() / "other"), true));
}
