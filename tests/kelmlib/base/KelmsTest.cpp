#include "kelmlib/base/Kelms.h"

#include "kelmlib/base/Fobjlist.h"
#include "kelmlib/base/kl.h"
#include "support/TempFolder.h"

#include "platform/Codepage.h"
#include "platform/Fsys2.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <malloc.h>
#include <windows.h>
#else
#include <pthread.h>
#endif

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Names = std::set<std::string>;

void Put(const fs::path& file, const std::string& bytes = "x")
{
    std::ofstream(file, std::ios::binary) << bytes;
}

// A small tree:  a.txt  B.TXT  c.log  .h.txt  sub\d.txt  sub\deep\e.txt  sub\deep\f.log  other\g.txt
struct Tree {
    TempFolder dir;
    AnsiString root;
    WideString rootW;

    Tree()
    {
        const fs::path& p = dir.Path();
        Put(p / "a.txt");
        Put(p / "B.TXT", "yyy");
        Put(p / "c.log");
        Put(p / ".h.txt"); // hidden by its dot on POSIX, and under Wine
        fs::create_directories(p / "sub" / "deep");
        Put(p / "sub" / "d.txt");
        Put(p / "sub" / "deep" / "e.txt");
        Put(p / "sub" / "deep" / "f.log");
        fs::create_directory(p / "other");
        Put(p / "other" / "g.txt");
        root = AnsiString(p.string());
        rootW = WideString(root);
    }

    // The path below the root, with backslashes.
    std::string Relative(const std::string& path) const
    {
        std::string rest = path.substr(size_t(root.Length()) + 1);
        for (char& c : rest)
            if (c == '/')
                c = '\\';
        return rest;
    }
    std::string Relative(const WideString& path) const { return Relative(platform::WideToAnsi(path.str())); }
};

FOBJLIST<WideString>* MasksW(std::initializer_list<const char16_t*> masks)
{
    auto* list = new FOBJLIST<WideString>;
    for (const char16_t* m : masks)
        list->Add(WideString(m));
    return list;
}

FOBJLIST<kl>* Masks(std::initializer_list<const char*> masks)
{
    auto* list = new FOBJLIST<kl>;
    for (const char* m : masks)
        list->Add(kl(m));
    return list;
}

// Runs a wide lister and collects the relative paths it reports (in order) and the folders offered.
struct WideRun {
    std::vector<std::string> entries;
    std::vector<std::string> folders;
    bool result = false;
};

WideRun RunExt(const Tree& t, std::initializer_list<const char16_t*> masks, bool listFolders, bool withFolder,
               const std::string& stopAt = "")
{
    WideRun run;
    std::unique_ptr<FOBJLIST<WideString>> list(MasksW(masks));
    vDirFolderEventW onFolder;
    if (withFolder)
        onFolder = [&](const WideString& path, bool& stop) {
            run.folders.push_back(t.Relative(path));
            stop = run.folders.back() == stopAt;
        };
    run.result = ListDirContentExt(
        t.rootW, *list, [&](const WideString& path, _wffblk*) { run.entries.push_back(t.Relative(path)); },
        listFolders, onFolder);
    return run;
}

Names Sorted(const std::vector<std::string>& v)
{
    return Names(v.begin(), v.end());
}

bool Exists(const fs::path& p)
{
    std::error_code ec;
    return fs::exists(fs::symlink_status(p, ec));
}

// Sets or removes an environment variable for one test and puts the old value back.
class EnvOverride {
public:
    EnvOverride(const char* name, const char* value) : name_(name)
    {
        if (const char* old = std::getenv(name))
            old_ = old;
        Set(value);
    }
    ~EnvOverride() { Set(old_ ? old_->c_str() : nullptr); }

private:
    void Set(const char* value)
    {
#ifdef _WIN32
        _putenv((name_ + "=" + (value ? value : "")).c_str());
#else
        if (value)
            setenv(name_.c_str(), value, 1);
        else
            unsetenv(name_.c_str());
#endif
    }
    std::string name_;
    std::optional<std::string> old_;
};

// Makes a link to a folder; false when the system cannot (the attributes must show a real link).
bool MakeFolderLink(const fs::path& link, const fs::path& target)
{
    std::error_code ec;
    fs::create_directory_symlink(target, link, ec);
    uint32_t a = platform::PathAttributes(platform::AnsiToWide(link.string()));
    return !ec && a != platform::attrUnreadable && (a & platform::attrReparsePoint);
}

// Runs the call on a thread of its own with about 64 KB of stack; answers what the call answered.
constexpr size_t smallStack = 64 * 1024;

struct SmallStackJob {
    const std::function<bool()>* call;
    bool result = false;
};

#ifdef _WIN32
DWORD WINAPI RunSmallStackJob(void* job)
{
    // Wine gives every thread 1 MB of stack at least: all but the small stack is taken up first.
    MEMORY_BASIC_INFORMATION stack{};
    VirtualQuery(&stack, &stack, sizeof stack);
    size_t left = size_t(reinterpret_cast<char*>(&stack) - static_cast<char*>(stack.AllocationBase));
    volatile char* taken = static_cast<char*>(_alloca(left > smallStack ? left - smallStack : 1));
    taken[0] = 0;
    auto* j = static_cast<SmallStackJob*>(job);
    j->result = (*j->call)();
    return 0;
}
#else
void* RunSmallStackJob(void* job)
{
    auto* j = static_cast<SmallStackJob*>(job);
    j->result = (*j->call)();
    return nullptr;
}
#endif

bool OnSmallStack(const std::function<bool()>& call)
{
    SmallStackJob job{&call};
#ifdef _WIN32
    HANDLE thread =
        CreateThread(nullptr, smallStack, RunSmallStackJob, &job, STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
    EXPECT_NE(thread, nullptr);
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
#else
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, smallStack);
    pthread_t thread;
    EXPECT_EQ(pthread_create(&thread, &attributes, RunSmallStackJob, &job), 0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);
#endif
    return job.result;
}

} // namespace

TEST(MatchMask, Cases)
{
    struct Case {
        const char* mask;
        const char* text;
        bool match;
    } cases[] = {
        {"*", "", true},           {"", "anything", true},
        {"?", "", false},          {"a*b", "a", false},
        {"*.TXT", "a.txt", false}, {"*.txt", "a.txt", true},
        {"a?c", "abc", true},      {"a?c", "ac", false},
        {"a*", "a", true},         {"*b", "ab", true},
        {"*b", "ba", false},       {"abc", "ab", false},
        {"ab", "abc", false},      {"**", "", true},
        {"*x", "", false},         {"a*b*c", "abbbcbc", true},
        {"*a*b", "xaxxb", true},   {"*a*b", "xbxxa", false},
        {"?*?", "ab", true},       {"?*?", "a", false},
        {"*?", "", false},         {"a**b", "ab", true},
        {"*.*", "noext", false},   {"\xC0*", "\xC0\xE1", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MatchMask(c.mask, c.text, '*', '?'), c.match) << c.mask << " / " << c.text;
}

TEST(MatchMask, WildcardsAreTheGivenCharacters)
{
    EXPECT_TRUE(MatchMask("a%c", "abbc", '%', '_'));
    EXPECT_TRUE(MatchMask("a_c", "abc", '%', '_'));
    EXPECT_FALSE(MatchMask("a*c", "abbc", '%', '_'));
    EXPECT_TRUE(MatchMask("a*c", "a*c", '%', '_'));
}

TEST(MatchMask, ManyRunsAgainstALongTextFinishes)
{
    // A matcher that tries every split of the text between the runs would not finish this.
    std::string text(20000, 'a');
    EXPECT_FALSE(MatchMask("*a*a*a*a*a*a*a*a*a*a*a*a*b", text.c_str(), '*', '?'));
    text.back() = 'b';
    EXPECT_TRUE(MatchMask("*a*a*a*a*a*a*a*a*a*a*a*a*b", text.c_str(), '*', '?'));
}

TEST(KelmsExistence, FilesFoldersAndPatterns)
{
    Tree t;
    WideString sub = t.rootW + WideString(u"\\sub");
    EXPECT_TRUE(DirExistsW(sub));
    EXPECT_FALSE(FileExistsW(sub));
    EXPECT_TRUE(FileExistsW(t.rootW + WideString(u"\\a.txt")));
    EXPECT_FALSE(DirExistsW(t.rootW + WideString(u"\\a.txt")));
    EXPECT_FALSE(DirExistsW(WideString()));
    EXPECT_FALSE(FileExistsW(WideString()));
    EXPECT_FALSE(FileExistsW(t.rootW + WideString(u"\\none")));
    // Patterns: the first entry found decides.
    EXPECT_TRUE(FileExistsW(t.rootW + WideString(u"\\*.log")));
    EXPECT_FALSE(FileExistsW(t.rootW + WideString(u"\\su?")));
    EXPECT_TRUE(KELMS::DirExists(kl(t.root)));
    EXPECT_FALSE(KELMS::DirExists(kl(t.root + "\\a.txt")));
    EXPECT_FALSE(KELMS::DirExists(kl(t.root + "\\none")));
}

TEST(KelmsExistence, ExcludeTrailingBackslashTakesOne)
{
    EXPECT_EQ(ExcludeTrailingBackslashW(WideString(u"C:\\a\\\\")), WideString(u"C:\\a\\"));
    EXPECT_EQ(ExcludeTrailingBackslashW(WideString(u"C:\\a")), WideString(u"C:\\a"));
    EXPECT_EQ(ExcludeTrailingBackslashW(WideString(u"\\")), WideString());
    EXPECT_EQ(ExcludeTrailingBackslashW(WideString()), WideString());
}

TEST(ForceDirs, MakesMissingParentsAndTellsFilesFromFolders)
{
    TempFolder dir;
    Put(dir.Path() / "file");
    AnsiString root(dir.Path().string());
    EXPECT_TRUE(ForceDirs(kl(root + "\\a\\b\\c\\\\")));
    EXPECT_TRUE(fs::is_directory(dir.Path() / "a" / "b" / "c"));
    EXPECT_TRUE(ForceDirs(kl(root + "\\a\\b")));         // already there
    EXPECT_FALSE(ForceDirs(kl(root + "\\file")));        // a file stands where the folder must be
    EXPECT_FALSE(ForceDirs(kl(root + "\\file\\below"))); // ... or where a parent must be
    EXPECT_FALSE(fs::is_directory(dir.Path() / "file"));
    EXPECT_FALSE(ForceDirs(kl("")));
    EXPECT_FALSE(ForceDirs(kl()));
    EXPECT_TRUE(ForceDirs(kl("C:")));
    EXPECT_TRUE(ForceDirs(kl("C:\\")));
    EXPECT_TRUE(ForceDirs(kl("\\\\")));

    WideString rootW(root);
    EXPECT_TRUE(ForceDirsW(rootW + WideString(u"\\w\\x\\y\\")));
    EXPECT_TRUE(fs::is_directory(dir.Path() / "w" / "x" / "y"));
    EXPECT_TRUE(ForceDirsW(rootW + WideString(u"\\w")));
    EXPECT_FALSE(ForceDirsW(rootW + WideString(u"\\file")));
    EXPECT_FALSE(ForceDirsW(rootW + WideString(u"\\file\\below")));
    EXPECT_FALSE(ForceDirsW(WideString()));
    EXPECT_TRUE(ForceDirsW(WideString(u"C:")));
    EXPECT_TRUE(ForceDirsW(WideString(u"C:\\")));
}

TEST(ForceDirs, LeadingBackslashesKeepTheirMeaning)
{
    TempFolder dir, elsewhere;
    fs::path oldCurrent = fs::current_path();
    fs::current_path(elsewhere.Path());
    // A network root is a stop point: taken as given, never made below the current folder.
    EXPECT_TRUE(ForceDirs(kl("\\\\qlvn-no-server\\share")));
    EXPECT_TRUE(ForceDirs(kl("\\\\qlvn-no-server\\share\\")));
    EXPECT_TRUE(ForceDirsW(WideString(u"\\\\qlvn-no-server\\share")));
    EXPECT_FALSE(Exists(elsewhere.Path() / "qlvn-no-server"));

    // A path from the drive's root (one leading backslash) is made there, not below the current folder.
    std::string p = dir.Path().string();
    p = p.substr(p.find_first_of("\\/"));
    for (char& c : p)
        if (c == '/')
            c = '\\';
    EXPECT_TRUE(ForceDirs(kl((p + "\\r1\\r2").c_str())));
    EXPECT_TRUE(fs::is_directory(dir.Path() / "r1" / "r2"));
    fs::current_path(oldCurrent);
    EXPECT_TRUE(fs::is_empty(elsewhere.Path()));
}

TEST(ForceDirs, DeepPathsNeedNoDeepStack)
{
    TempFolder dir;
    Put(dir.Path() / "file");
    // Deep enough for a recursion one level deep per path part to overflow a small stack.
    std::string deep;
    for (int i = 0; i < 2000; ++i)
        deep += "\\a";
    std::string made;
    for (int i = 0; i < 40; ++i)
        made += "\\ab";
    struct Case {
        const char* name;
        std::string below; // the path below the temporary folder
        bool result;
        const char* exists; // a folder that is there afterwards, or null
    } cases[] = {
        {"thousands of parts below a file", "\\file" + deep, false, nullptr},
        {"40 missing folders", "\\m" + made, true, "m/ab/ab/ab"},
        {"doubled backslashes", "\\x\\\\y\\\\\\z\\", true, "x/y/z"},
    };
    const std::string root = dir.Path().string();
    for (const Case& c : cases) {
        EXPECT_EQ(OnSmallStack([&] { return ForceDirs(kl((root + c.below).c_str())); }), c.result) << c.name;
        EXPECT_EQ(OnSmallStack([&] { return ForceDirsW(WideString(AnsiString(root + c.below))); }), c.result)
            << c.name;
        if (c.exists) {
            EXPECT_TRUE(fs::is_directory(dir.Path() / c.exists)) << c.name;
        }
    }
    EXPECT_TRUE(fs::is_regular_file(dir.Path() / "file"));
}

TEST(DirectoryClean, DeletesWhatMatchesTheMask)
{
    TempFolder dir;
    const fs::path& p = dir.Path();
    Put(p / "x.tmp");
    Put(p / "y.txt");
    fs::create_directories(p / "d.tmp" / "inner.tmp");
    Put(p / "d.tmp" / "z.tmp");
    Put(p / "d.tmp" / "inner.tmp" / "w.tmp");
    fs::create_directory(p / "plain");
    Put(p / "plain" / "v.tmp");
    DirectoryClean(AnsiString(p.string()) + "\\\\", "*.tmp", true);
    EXPECT_FALSE(Exists(p / "x.tmp"));
    EXPECT_FALSE(Exists(p / "d.tmp")); // cleaned and removed, at every depth
    EXPECT_TRUE(Exists(p / "y.txt"));
    EXPECT_TRUE(Exists(p / "plain" / "v.tmp")); // the folder's name does not match: not entered
    EXPECT_TRUE(Exists(p));                     // still holds y.txt and plain
}

TEST(DirectoryClean, RemovesTheFolderOnlyWhenTheMaskMatchedSomething)
{
    TempFolder dir;
    fs::create_directories(dir.Path() / "keep");
    Put(dir.Path() / "keep" / "a.txt");
    DirectoryClean(AnsiString((dir.Path() / "keep").string()), "*.none", true);
    EXPECT_TRUE(Exists(dir.Path() / "keep" / "a.txt"));

    fs::create_directories(dir.Path() / "gone" / "s" / "t");
    Put(dir.Path() / "gone" / "s" / "b.txt");
    DirectoryClean(AnsiString((dir.Path() / "gone").string()), "*", true);
    EXPECT_FALSE(Exists(dir.Path() / "gone"));

    fs::create_directories(dir.Path() / "stays" / "s");
    DirectoryClean(AnsiString((dir.Path() / "stays").string()), "*", false);
    EXPECT_TRUE(fs::is_empty(dir.Path() / "stays"));
}

TEST(DirectoryClean, RemovesALinkNotWhatItLeadsTo)
{
    TempFolder dir;
    fs::create_directories(dir.Path() / "precious");
    Put(dir.Path() / "precious" / "data.txt");
    fs::create_directories(dir.Path() / "clean");
    Put(dir.Path() / "clean" / "junk.txt");
    if (!MakeFolderLink(dir.Path() / "clean" / "link", dir.Path() / "precious"))
        GTEST_SKIP() << "this system cannot make a symbolic link to a folder";

    // The listers report the link but never enter it.
    FOBJLIST<WideString> masks;
    masks.Add(WideString(u"*"));
    std::vector<std::string> reported;
    auto onEntry = [&](const WideString& path, _wffblk*) {
        reported.push_back(platform::WideToAnsi(path.str()));
    };
    auto onFolder = [](const WideString&, bool&) {};
    EXPECT_TRUE(ListDirContentExt(WideString(AnsiString((dir.Path() / "clean").string())), masks, onEntry,
                                  true, onFolder));
    EXPECT_EQ(reported.size(), 2u); // junk.txt and link, nothing from inside
    FOBJLIST<kl> masksA;
    masksA.Add(kl("*"));
    std::vector<std::string> reportedA;
    ListDirContent(
        AnsiString((dir.Path() / "clean").string()), masksA,
        [&](const AnsiString& path, TSearchRec*) { reportedA.push_back(path.str()); }, nullptr);
    for (const std::string& path : reportedA)
        EXPECT_EQ(path.find("data.txt"), std::string::npos);

    DirectoryClean(AnsiString((dir.Path() / "clean").string()), "*", true);
    EXPECT_FALSE(Exists(dir.Path() / "clean"));
    EXPECT_TRUE(Exists(dir.Path() / "precious" / "data.txt"));
}

// Links below the cleaned folder, to what lies outside it. On POSIX the file-system seam tells a link
// from what it leads to by lstat, so a link to a file is checked here on the build machine; under Wine
// a link made on the Linux side looks like a plain file, and KelmsWin's fixture test checks that.
TEST(DirectoryClean, DeletesNothingThroughALink)
{
    enum Target { file, folder, emptyFolder };
    struct Case {
        const char* name;
        Target target;
    } cases[] = {{"a link to a file", file},
                 {"a link to a folder", folder},
                 {"a link to an empty folder", emptyFolder}};
    for (const Case& c : cases) {
        TempFolder dir;
        fs::path target = dir.Path() / "outside";
        if (c.target == file) {
            Put(target);
        } else {
            fs::create_directory(target);
            if (c.target == folder)
                Put(target / "data.txt");
        }
        fs::create_directories(dir.Path() / "clean" / "sub");
        Put(dir.Path() / "clean" / "sub" / "junk.txt");
        fs::path link = dir.Path() / "clean" / "sub" / "link";
        std::error_code ec;
        if (c.target == file)
            fs::create_symlink(target, link, ec);
        else
            fs::create_directory_symlink(target, link, ec);
        uint32_t a = platform::PathAttributes(platform::AnsiToWide(link.string()));
        if (ec || a == platform::attrUnreadable || !(a & platform::attrReparsePoint))
            GTEST_SKIP() << "this system cannot make a symbolic link";

        DirectoryClean(AnsiString((dir.Path() / "clean").string()), "*", true);
        EXPECT_FALSE(Exists(dir.Path() / "clean")) << c.name; // the link went with the rest
        EXPECT_TRUE(Exists(c.target == folder ? target / "data.txt" : target)) << c.name;
    }
}

TEST(GetTempDir, FromTheEnvironment)
{
    {
        EnvOverride temp("TEMP", nullptr);
        EXPECT_EQ(GetTempDir(), AnsiString("c:\\temp"));
    }
    {
        EnvOverride temp("TEMP", "");
        EXPECT_EQ(GetTempDir(), AnsiString("c:\\temp"));
    }
    {
        EnvOverride temp("TEMP", "D:\\scratch");
        EXPECT_EQ(GetTempDir(), AnsiString("D:\\scratch"));
    }
    {
        // Longer than the 260 characters the value was once read into: read whole.
        std::string longValue = "D:\\" + std::string(400, 'n');
        EnvOverride temp("TEMP", longValue.c_str());
        EXPECT_EQ(GetTempDir(), AnsiString(longValue));
    }
}

TEST(ListDirContentExt, LowerCasesNamesAndTakesMasksInOrder)
{
    Tree t;
    // B.TXT matches *.txt once lower-cased; a mask with capitals matches nothing; .h.txt is hidden.
    EXPECT_EQ(Sorted(RunExt(t, {u"*.txt"}, false, false).entries), (Names{"B.TXT", "a.txt"}));
    EXPECT_TRUE(RunExt(t, {u"*.TXT"}, false, false).entries.empty());
    // An entry that several masks match is reported once; an empty mask matches nothing.
    EXPECT_EQ(Sorted(RunExt(t, {u"a*", u"*.txt", u"", u"*.log"}, false, false).entries),
              (Names{"B.TXT", "a.txt", "c.log"}));
    EXPECT_TRUE(RunExt(t, {u""}, false, false).entries.empty());
}

TEST(ListDirContentExt, FoldersAndDescent)
{
    Tree t;
    // Without a folder callback: no descent; folders reported only when asked, without a mask test.
    WideRun run = RunExt(t, {}, true, false);
    EXPECT_EQ(Sorted(run.entries), (Names{"other", "sub"}));
    EXPECT_TRUE(run.result);
    // With one: every folder is offered and walked.
    run = RunExt(t, {u"*.txt"}, false, true);
    EXPECT_TRUE(run.result);
    EXPECT_EQ(Sorted(run.entries),
              (Names{"B.TXT", "a.txt", "other\\g.txt", "sub\\d.txt", "sub\\deep\\e.txt"}));
    EXPECT_EQ(Sorted(run.folders), (Names{"other", "sub", "sub\\deep"}));
    // A folder's subfolder is offered right after it (depth first).
    auto folderAt = [&](const std::string& s) {
        return std::find(run.folders.begin(), run.folders.end(), s);
    };
    EXPECT_EQ(folderAt("sub\\deep") - folderAt("sub"), 1);
}

TEST(ListDirContentExt, StopEndsTheWholeListing)
{
    Tree t;
    WideRun run = RunExt(t, {u"*"}, true, true, "sub\\deep");
    EXPECT_FALSE(run.result);
    // Nothing is listed after deep was refused; what came before stays reported.
    ASSERT_FALSE(run.folders.empty());
    EXPECT_EQ(run.folders.back(), "sub\\deep");
    ASSERT_FALSE(run.entries.empty());
    EXPECT_EQ(run.entries.back(), "sub\\deep");
    EXPECT_NE(std::find(run.entries.begin(), run.entries.end(), "sub"), run.entries.end());

    run = RunExt(t, {u"*"}, false, true, "sub");
    EXPECT_FALSE(run.result);
    EXPECT_EQ(run.folders.back(), "sub");
}

TEST(ListDirContentExt, RecordDescribesTheEntry)
{
    Tree t;
    FOBJLIST<WideString> masks;
    masks.Add(WideString(u"b.txt"));
    int calls = 0;
    ListDirContentExt(
        t.rootW, masks,
        [&](const WideString&, _wffblk* r) {
            ++calls;
            EXPECT_EQ(std::u16string(r->ff_name), u"B.TXT");
            EXPECT_EQ(r->ff_fsize, 3);
            EXPECT_FALSE(r->ff_attrib & platform::attrDirectory);
            EXPECT_GE(r->ff_fdate >> 9, 2020 - 1980);
        },
        false, nullptr);
    EXPECT_EQ(calls, 1);
}

TEST(ListDirContentExt2, SkipsTheFirstLevelFilesOnlyWhenAllIsSet)
{
    Tree t;
    FOBJLIST<WideString> masks;
    masks.Add(WideString(u"*.txt"));
    std::vector<std::string> got;
    vSearInfoSet o;
    o.onEntry = [&](const WideString& path, _wffblk*) { got.push_back(t.Relative(path)); };
    o.onFolder = [](const WideString&, bool&) {};
    o.skipFirstLevelFiles = 1;
    EXPECT_TRUE(ListDirContentExt2(t.rootW, masks, &o, true));
    EXPECT_EQ(Sorted(got), (Names{"other\\g.txt", "sub\\d.txt", "sub\\deep\\e.txt"}));

    got.clear();
    EXPECT_TRUE(ListDirContentExt2(t.rootW, masks, &o, false));
    EXPECT_EQ(got.size(), 5u);

    // Without a folder callback the flag does nothing (and nothing is entered).
    got.clear();
    o.onFolder = nullptr;
    o.listFolders = 1;
    EXPECT_TRUE(ListDirContentExt2(t.rootW, masks, &o, true));
    EXPECT_EQ(Sorted(got), (Names{"B.TXT", "a.txt", "other", "sub"}));
}

TEST(ListDirContentExt, UnreadableFolderGivesTrueAndNothing)
{
    Tree t;
    WideRun run;
    FOBJLIST<WideString> masks;
    masks.Add(WideString(u"*"));
    EXPECT_TRUE(ListDirContentExt(
        t.rootW + WideString(u"\\missing"), masks,
        [&](const WideString&, _wffblk*) { run.entries.push_back("?"); }, true,
        [](const WideString&, bool&) {}));
    EXPECT_TRUE(run.entries.empty());
}

TEST(ListDirContent, WalksEverythingAndMatchesNamesAsFound)
{
    Tree t;
    std::unique_ptr<FOBJLIST<kl>> masks(Masks({"*.txt", "*.t?t"}));
    std::vector<std::string> got, folders;
    auto onEntry = [&](const AnsiString& path, TSearchRec* rec) {
        got.push_back(t.Relative(path.str()));
        EXPECT_EQ(rec->Name, AnsiString(got.back().substr(got.back().find_last_of('\\') + 1)));
    };
    ListDirContent(t.root, *masks, onEntry, [&](const AnsiString& path, bool&) {
        folders.push_back(path == t.root ? std::string("<root>") : t.Relative(path.str()));
    });
    // Case counts (B.TXT is not taken); hidden files are listed by this one; each file once.
    EXPECT_EQ(got.size(), 5u);
    EXPECT_EQ(Sorted(got), (Names{".h.txt", "a.txt", "other\\g.txt", "sub\\d.txt", "sub\\deep\\e.txt"}));
    EXPECT_EQ(Sorted(folders), (Names{"<root>", "other", "sub", "sub\\deep"}));
    EXPECT_EQ(folders.front(), "<root>");
}

TEST(ListDirContent, SkipLeavesOneFolderOut)
{
    Tree t;
    std::unique_ptr<FOBJLIST<kl>> masks(Masks({"*"}));
    std::vector<std::string> got;
    auto onEntry = [&](const AnsiString& path, TSearchRec*) { got.push_back(t.Relative(path.str())); };
    ListDirContent(t.root, *masks, onEntry,
                   [&](const AnsiString& path, bool& skip) { skip = path.str().ends_with("sub"); });
    EXPECT_EQ(Sorted(got), (Names{".h.txt", "B.TXT", "a.txt", "c.log", "other\\g.txt"}));

    got.clear();
    ListDirContent(t.root, *masks, onEntry, [](const AnsiString&, bool& skip) { skip = true; });
    EXPECT_TRUE(got.empty());

    // Without masks nothing at all.
    FOBJLIST<kl> none;
    ListDirContent(t.root, none, onEntry, nullptr);
    EXPECT_TRUE(got.empty());
}

TEST(ListDirContentNoDirs, OneLevelFoldersOnlyWhenAsked)
{
    Tree t;
    std::unique_ptr<FOBJLIST<kl>> masks(Masks({"*.log", "", "a*"}));
    std::vector<std::string> got;
    auto onEntry = [&](const AnsiString& path, TSearchRec*) { got.push_back(t.Relative(path.str())); };
    ListDirContentNoDirs(t.root, *masks, onEntry, false);
    EXPECT_EQ(Sorted(got), (Names{"a.txt", "c.log"}));
    got.clear();
    ListDirContentNoDirs(t.root, *masks, onEntry, true);
    EXPECT_EQ(Sorted(got), (Names{"a.txt", "c.log", "other", "sub"}));
    got.clear();
    FOBJLIST<kl> none;
    ListDirContentNoDirs(t.root, none, onEntry, true);
    EXPECT_EQ(Sorted(got), (Names{"other", "sub"}));
}
