#include "hooklib/Fastfind.h"

#include "hooklib/Foldvalues.h"
#include "hooklib/Shareddata.h"

#include "classlib/core/SysUtils.h"

#include "platform/Codepage.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Names = std::set<std::string>;

void Put(const fs::path& file, const std::string& bytes = "x")
{
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
}

WideString Wide(const fs::path& path)
{
    return WideString(AnsiString(path.string()));
}

std::string Text(const WideString& text)
{
    return platform::WideToAnsi(text.str());
}

// A search run to its end on this thread, as the panel would see it: every result in the order it
// came, and the commands the search told.
struct SearchRun {
    std::vector<std::string> results;        // relative to the search root
    std::vector<std::u16string> wideResults; // the same, as the search keeps them
    std::vector<uintptr_t> commands;
    std::vector<int32_t> sizes;
    std::vector<double> dates;
    std::string root;
};

SearchRun RunSearch(const fs::path& folder, const WideString& typedMask)
{
    const vSearchPlace place = SettleSearchPlace(typedMask, Wide(folder));
    vSearchContext context(place.folder, place.mask);
    SearchRun run;
    context.notify = [&run](uintptr_t command) { run.commands.push_back(command); };
    context.Run();
    FOBJLIST<vOneDir> found;
    context.TakeFound(found);
    for (auto* node = found.Head; node; node = node->Next) {
        run.results.push_back(Text(node->Item->GetDir()));
        run.wideResults.push_back(node->Item->GetDir().str());
        run.sizes.push_back(FoundSize(*node->Item));
        run.dates.push_back(FoundDate(*node->Item));
    }
    run.root = Text(context.SearchRoot());
    return run;
}

SearchRun RunSearch(const fs::path& folder, const std::string& typedMask)
{
    return RunSearch(folder, WideString(AnsiString(typedMask)));
}

template <class Name>
std::set<Name> Slice(const std::vector<Name>& list, size_t from, size_t to)
{
    return std::set<Name>(list.begin() + std::ptrdiff_t(std::min(from, list.size())),
                          list.begin() + std::ptrdiff_t(std::min(to, list.size())));
}

// Names that begin with "rep", that contain it elsewhere, that do not hold it, and a folder whose
// name begins with it (folders are never results).
struct RepTree {
    TempFolder dir;
    RepTree()
    {
        const fs::path& p = dir.Path();
        Put(p / "report.txt", "12345");
        Put(p / "Rep2.doc");
        Put(p / "other.txt");
        Put(p / "sub" / "prep.txt");
        Put(p / "sub" / "deep" / "xrepx.log");
        Put(p / "sub" / "deep" / "reply.md");
        fs::create_directories(p / "repfolder");
        Put(p / "repfolder" / "inside.txt");
    }
};

TEST(FastFind, PrefixResultsComeBeforeTheNamesThatHoldTheMaskElsewhere)
{
    RepTree tree;
    const SearchRun run = RunSearch(tree.dir.Path(), "Rep");
    ASSERT_EQ(run.results.size(), 5u);
    EXPECT_EQ(Slice(run.results, 0, 3), (Names{"report.txt", "Rep2.doc", "sub\\deep\\reply.md"}));
    EXPECT_EQ(Slice(run.results, 3, 5), (Names{"sub\\prep.txt", "sub\\deep\\xrepx.log"}));
    // The root's own files come before those of its subfolders.
    EXPECT_EQ(Slice(run.results, 0, 2), (Names{"report.txt", "Rep2.doc"}));
    EXPECT_EQ(run.root, tree.dir.Path().string());
    EXPECT_EQ(run.commands.size(), 6u);
    EXPECT_EQ(run.commands.back(), uintptr_t(CmdSearchFinished));
}

TEST(FastFind, MasksTakeTheirPasses)
{
    TempFolder dir;
    for (const char* name : {"abc.txt", "a_c", "xadc.txt", "ac.txt", "B.TXT", "sub/notes.txt", "sub/z.log"})
        Put(dir.Path() / name);
    struct Case {
        const char* mask;
        std::vector<Names> passes; // the results of each pass, in pass order
    };
    const Case cases[] = {
        // With "*": the one pass as typed, lower-cased; a second pass would add other names.
        {"*.TXT", {{"abc.txt", "xadc.txt", "ac.txt", "B.TXT", "sub\\notes.txt"}}},
        {"a*c", {{"a_c"}}},
        // Without: a?c*, then *a?c*.
        {"a?c", {{"abc.txt", "a_c"}, {"xadc.txt"}}},
        // Empty: every file.
        {"", {{"abc.txt", "a_c", "xadc.txt", "ac.txt", "B.TXT", "sub\\notes.txt", "sub\\z.log"}}},
        {"nothing", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask);
        const SearchRun run = RunSearch(dir.Path(), c.mask);
        size_t at = 0;
        for (const Names& pass : c.passes) {
            EXPECT_EQ(Slice(run.results, at, at + pass.size()), pass);
            at += pass.size();
        }
        EXPECT_EQ(run.results.size(), at);
    }
}

// Names and masks are compared in UTF-16. Through the code page a mask outside it became question
// marks, and "日本*.txt" listed every name of two characters or more before ".txt".
TEST(FastFind, AMaskOutsideTheCodePageFindsOnlyWhatItNames)
{
    TempFolder dir;
    for (const char* name : {"ab.txt", "abc.txt", "sub/xy.txt", "sub/ab.log"})
        Put(dir.Path() / name);
    struct Case {
        const char16_t* mask;
        Names found;
    };
    const Case cases[] = {
        {u"日本*.txt", {}},
        {u"日本", {}}, // both passes
        {u"*本", {}},
        // The wildcards and the case keep their rules: "?" takes any one character, names and masks
        // are compared lower-cased.
        {u"?b.*", {"ab.txt", "sub\\ab.log"}},
        {u"AB", {"ab.txt", "abc.txt", "sub\\ab.log"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
        const SearchRun run = RunSearch(dir.Path(), WideString(c.mask));
        EXPECT_EQ(Names(run.results.begin(), run.results.end()), c.found);
        EXPECT_EQ(run.results.size(), c.found.size());
    }
}

#ifdef _WIN32
// The system gives the names in UTF-16: one outside the code page is found by its own characters
// (lower-cased by the same rules as any other), and no other name is taken for it.
TEST(FastFind, NamesOutsideTheCodePageAreFoundByTheirOwnCharacters)
{
    TempFolder dir;
    for (const char16_t* name : {u"日本語.txt", u"x日本.txt", u"中文.txt", u"ab.txt", u"sub/Ελληνικά.TXT"})
        Put(dir.Path() / fs::path(name));
    using WideNames = std::set<std::u16string>;
    struct Case {
        const char16_t* mask;
        std::vector<WideNames> passes; // the results of each pass, in pass order
    };
    const Case cases[] = {
        {u"日本*.txt", {{u"日本語.txt"}}},
        // The prefix pass, then the names that hold the mask elsewhere, without those found first.
        {u"日本", {{u"日本語.txt"}, {u"x日本.txt"}}},
        {u"中?.TXT", {{u"中文.txt"}}},
        {u"ΕΛΛΗΝ", {{u"sub\\Ελληνικά.TXT"}}},
        {u"??.*", {{u"中文.txt", u"ab.txt"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
        const SearchRun run = RunSearch(dir.Path(), WideString(c.mask));
        size_t at = 0;
        for (const WideNames& pass : c.passes) {
            EXPECT_EQ(Slice(run.wideResults, at, at + pass.size()), pass);
            at += pass.size();
        }
        EXPECT_EQ(run.wideResults.size(), at);
    }
}
#endif

TEST(FastFind, AResultKeepsItsSizeAndTime)
{
    RepTree tree;
    const SearchRun run = RunSearch(tree.dir.Path(), "report");
    ASSERT_EQ(run.results, (std::vector<std::string>{"report.txt"}));
    EXPECT_EQ(run.sizes[0], 5);
    // Written a moment ago.
    EXPECT_GT(run.dates[0], EncodeDate(2024, 1, 1));
}

TEST(FastFind, DosDateAndTime)
{
    // 17 May 2020, 12:34:56.
    const uint16_t date = uint16_t((2020 - 1980) << 9 | 5 << 5 | 17);
    const uint16_t time = uint16_t(12 << 11 | 34 << 5 | 56 / 2);
    EXPECT_DOUBLE_EQ(DosDateTimeToDateTime(date, time), EncodeDate(2020, 5, 17) + EncodeTime(12, 34, 56, 0));
    EXPECT_EQ(DosDateTimeToDateTime(uint16_t(40 << 9 | 0 << 5 | 17), 0), 0.0); // month 0
    EXPECT_EQ(DosDateTimeToDateTime(uint16_t(40 << 9 | 2 << 5 | 30), 0), 0.0); // 30 February
}

TEST(FastFind, TheThousandthResultEndsTheWalk)
{
    TempFolder dir;
    // 1200 matches in three folders, 400 each: the cap falls inside the third folder walked.
    for (const char* folder : {"a", "b", "c"})
        for (int i = 0; i < 400; ++i)
            Put(dir.Path() / folder / ("f" + std::to_string(i) + ".txt"));
    Put(dir.Path() / "d" / "last.txt");
    const SearchRun run = RunSearch(dir.Path(), "f");
    EXPECT_EQ(run.results.size(), size_t(maxFoundItems));
    EXPECT_EQ(Names(run.results.begin(), run.results.end()).size(), size_t(maxFoundItems));
    // 1000 progress messages and the end: no second pass after the cap.
    EXPECT_EQ(run.commands.size(), size_t(maxFoundItems) + 1);
}

TEST(FastFind, StopKeepsWhatWasFound)
{
    TempFolder dir;
    for (int i = 0; i < 30; ++i)
        Put(dir.Path() / ("s" + std::to_string(i % 3)) / ("n" + std::to_string(i) + ".txt"));
    vSearchContext context(Wide(dir.Path()), WideString(u"n"));
    int progress = 0;
    context.notify = [&](uintptr_t command) {
        if (command == CmdSearchProgress && ++progress == 3)
            context.RequestStop();
    };
    context.Run();
    EXPECT_EQ(progress, 3);
    EXPECT_EQ(context.GetFoundCount(), 3);
    EXPECT_EQ(context.busy.load(), 0);
    FOBJLIST<vOneDir> found;
    EXPECT_TRUE(context.TakeFound(found));
    EXPECT_EQ(found.Count, 3);
    // Taken once: a second take has nothing new and no emptying to report.
    EXPECT_FALSE(context.TakeFound(found));
    EXPECT_EQ(found.Count, 3);
}

TEST(FastFind, AStopBeforeTheThreadStartsSearchesNothing)
{
    RepTree tree;
    vSearchContext context(Wide(tree.dir.Path()), WideString(u"rep"));
    std::vector<uintptr_t> commands;
    context.notify = [&](uintptr_t command) { commands.push_back(command); };
    context.RequestStop();
    context.Run();
    EXPECT_EQ(commands, (std::vector<uintptr_t>{CmdSearchFinished}));
    EXPECT_EQ(context.GetFoundCount(), 0);
}

// The owner lets the search go while its thread waits inside the progress call: the thread finishes
// on its own reference, tells nothing more, and the context goes with it.
TEST(FastFind, TheContextOutlivesItsOwnerWhileTheThreadRuns)
{
    TempFolder dir;
    for (int i = 0; i < 50; ++i)
        Put(dir.Path() / ("d" + std::to_string(i)) / "hit.txt");
    struct Gate {
        std::mutex lock;
        std::condition_variable changed;
        bool entered = false;
        bool open = false;
        int calls = 0;
    } gate;
    std::weak_ptr<vSearchContext> watch;
    std::thread thread;
    {
        vSearchOwner owner;
        auto context = std::make_shared<vSearchContext>(Wide(dir.Path()), WideString(u"hit"));
        context->notify = [&gate](uintptr_t) {
            std::unique_lock<std::mutex> hold(gate.lock);
            ++gate.calls;
            gate.entered = true;
            gate.changed.notify_all();
            gate.changed.wait(hold, [&] { return gate.open; });
        };
        watch = context;
        thread = std::thread([search = context] { search->Run(); });
        owner.Hold(std::move(context));
        std::unique_lock<std::mutex> hold(gate.lock);
        gate.changed.wait(hold, [&] { return gate.entered; });
    }
    // The owner is gone; the thread still holds the context.
    EXPECT_FALSE(watch.expired());
    {
        std::lock_guard<std::mutex> hold(gate.lock);
        gate.open = true;
    }
    gate.changed.notify_all();
    thread.join();
    EXPECT_TRUE(watch.expired());
    EXPECT_EQ(gate.calls, 1) << "the search told its owner something after the owner had gone";
}

TEST(FastFind, ASecondSearchReplacesTheFirst)
{
    vSearchOwner owner;
    auto first = std::make_shared<vSearchContext>(WideString(u"c:"), WideString(u"a"));
    owner.Hold(first);
    owner.Hold(std::make_shared<vSearchContext>(WideString(u"c:"), WideString(u"b")));
    EXPECT_TRUE(first->Abandoned());
    EXPECT_EQ(first->stop.load(), 1);
    EXPECT_EQ(first->stopRequest.load(), 1);
    EXPECT_FALSE(owner->Abandoned());
}

TEST(SettleSearchPlace, TheTypedFolderBecomesTheRoot)
{
    TempFolder dir;
    fs::create_directories(dir.Path() / "Sub");
    const std::string base = dir.Path().string();
    struct Case {
        std::string typed;
        std::string folder; // the folder the search takes otherwise
        std::string root;
        std::string mask;
    };
    const Case cases[] = {
        {"Rep", base + "\\", base, "rep"},
        {"*.TXT", base, base, "*.txt"},
        // An existing folder, typed whole: every file below it.
        {base + "\\Sub", base, base + "\\Sub", ""},
        {base + "\\Sub\\", "c:\\", base + "\\Sub", ""},
        // A folder part: that folder, for the name part; a relative one below the given folder.
        {"c:\\nowhere\\A*.Doc", base, "c:\\nowhere", "a*.doc"},
        {"Sub\\x?.txt", base, base + "\\Sub", "x?.txt"},
        {"Sub", base, base, "sub"},
        {"", "c:\\", "c:", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const vSearchPlace place =
            SettleSearchPlace(WideString(AnsiString(c.typed)), WideString(AnsiString(c.folder)));
        EXPECT_EQ(Text(place.folder), c.root);
        EXPECT_EQ(Text(place.mask), c.mask);
    }
}

} // namespace
