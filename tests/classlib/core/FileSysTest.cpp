/*
 * Checks the file queries against real files and folders made in a temporary folder per test. The
 * search tests collect names through a helper that runs a whole search from FindFirst to
 * FindClose.
 */
#include "classlib/core/FileSys.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>

namespace {
std::set<std::string> Found(const AnsiString& pattern, int attr)
{
    // A set makes the result independent of the order in which the file system lists names.
    std::set<std::string> names;
    TSearchRec rec;
    for (int rc = FindFirst(pattern, attr, rec); rc == 0; rc = FindNext(rec))
        names.insert(rec.Name.str());
    FindClose(rec);
    return names;
}
} // namespace

TEST(FileSys, ExistenceTellsFilesFromFolders)
{
    TempFolder dir;
    // The stream is a temporary, closed at the end of the statement, so the file is complete
    // before it is looked up.
    std::ofstream(dir.Name("f.txt").c_str()) << "x";
    std::filesystem::create_directory(dir.Path() / "d");
    EXPECT_TRUE(FileExists(dir.Name("f.txt")));
    EXPECT_FALSE(FileExists(dir.Name("d")));
    EXPECT_FALSE(FileExists(dir.Name("none")));
    EXPECT_FALSE(FileExists(""));
    EXPECT_TRUE(DirectoryExists(dir.Name("d")));
    EXPECT_FALSE(DirectoryExists(dir.Name("f.txt")));
}

TEST(FileSys, FindListsFoldersOnlyWhenAsked)
{
    TempFolder dir;
    std::ofstream(dir.Name("a.txt").c_str()) << "x";
    std::ofstream(dir.Name("B.TXT").c_str()) << "yy";
    std::ofstream(dir.Name("c.log").c_str()) << "z";
    std::filesystem::create_directory(dir.Path() / "d.txt");
    EXPECT_EQ(Found(dir.Name("*.txt"), faArchive), (std::set<std::string>{"a.txt", "B.TXT"}));
    // faDirectory adds folders to the files rather than selecting folders alone.
    EXPECT_EQ(Found(dir.Name("*.txt"), faDirectory), (std::set<std::string>{"a.txt", "B.TXT", "d.txt"}));
    EXPECT_EQ(Found(dir.Name("?.log"), faAnyFile), (std::set<std::string>{"c.log"}));
    std::ofstream(dir.Name("plain").c_str()) << "x";
    // "*.*" has to match "plain" too, although it has no dot.
    EXPECT_EQ(Found(dir.Name("*.*"), faArchive), (std::set<std::string>{"a.txt", "B.TXT", "c.log", "plain"}));
    EXPECT_TRUE(Found(dir.Name("*.none"), faAnyFile).empty());
    TSearchRec rec;
    EXPECT_NE(FindFirst(dir.Name("missing") + "\\*", faAnyFile, rec), 0);
    // After a failed FindFirst, the record must still be usable for a call that reports no more
    // entries.
    EXPECT_NE(FindNext(rec), 0);
}
