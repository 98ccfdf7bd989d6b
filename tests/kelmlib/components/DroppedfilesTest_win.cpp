/*
 * Checks DeliverDroppedFiles against real global memory blocks laid out as the shell lays out a
 * drop. DropOf turns names and a point into a handle, Heard supplies the two handlers and logs
 * what they are given, and the tests compare that log with the names. Afterwards Finished tells
 * whether the handle has been released. DeliverDroppedFiles takes over each handle it is given, so
 * the tests free none themselves.
 */
#include "kelmlib/components/Droppedfiles_win.h"

#include "kelmlib/components/Dragdrop_win.h"

#include <gtest/gtest.h>

#include <shlobj.h>

#include <cstddef>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

std::vector<std::u16string> DropNames()
{
    // At 2000 characters this name is far longer than MAX_PATH (260), so a fixed path buffer would
    // cut it short. The names in other scripts would suffer in a conversion through an ANSI code
    // page.
    std::u16string longName = u"C:\\";
    longName.resize(2000, u'n');
    return {u"C:\\Папка\\файл.txt", u"C:\\Ελληνικά\\αρχείο.txt", longName, u"D:\\中文\\文件.txt",
            u"E:\\last"};
}

// A drop as the shell hands it to a window: the block CDropFiles builds, in a movable global block,
// with the drop point written into its header.
HDROP DropOf(const std::vector<std::u16string>& names, POINT point)
{
    CDropFiles files;
    for (const std::u16string& name : names)
        files.AddFile(WideString(name));
    EXPECT_TRUE(files.CreateBuffer());
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, SIZE_T(files.GetBuffSize()));
    auto* bytes = static_cast<uint8_t*>(GlobalLock(block));
    std::memcpy(bytes, files.GetBuffer(), size_t(files.GetBuffSize()));
    // The point goes in after the copy, since copying the whole buffer would overwrite the header
    // again.
    std::memcpy(bytes + offsetof(DROPFILES, pt), &point, sizeof point);
    GlobalUnlock(block);
    return static_cast<HDROP>(block);
}

bool Finished(HDROP drop)
{
    // A freed handle gives GMEM_INVALID_HANDLE. A later allocation may reuse the handle value, so
    // ask before making the next drop.
    return GlobalFlags(drop) == GMEM_INVALID_HANDLE;
}

// What the handlers heard, in order: "files x,y n" for the whole list, then each name.
struct Heard {
    std::vector<std::u16string> events;
    std::vector<std::u16string> list;

    // The returned handler keeps a pointer to this object, so the Heard must outlive the delivery.
    std::function<void(POINT, void*)> OnFiles()
    {
        return [this](POINT point, void* names) {
            std::string head = "files " + std::to_string(point.x) + "," + std::to_string(point.y);
            // The text is plain ASCII, so widening it character by character gives valid UTF-16.
            events.emplace_back(head.begin(), head.end());
            auto* all = static_cast<FOBJLIST<WideString>*>(names);
            for (WideString* name = all->GetFirst(); name; name = all->GetNext())
                list.push_back(name->str());
        };
    }
    std::function<void(WideString&)> OnFile()
    {
        return [this](WideString& name) { events.push_back(name.str()); };
    }
};

TEST(DeliverDroppedFiles, TheWholeListFirstThenEachNameInOrder)
{
    const std::vector<std::u16string> names = DropNames();
    HDROP drop = DropOf(names, POINT{12, 34});
    Heard heard;
    DeliverDroppedFiles(drop, heard.OnFiles(), heard.OnFile());
    std::vector<std::u16string> expected = {u"files 12,34"};
    expected.insert(expected.end(), names.begin(), names.end());
    EXPECT_EQ(heard.events, expected);
    EXPECT_EQ(heard.list, names);
    EXPECT_TRUE(Finished(drop));
}

TEST(DeliverDroppedFiles, EitherHandlerMayBeMissing)
{
    const std::vector<std::u16string> names = DropNames();
    Heard onlyFiles, onlyEach;
    HDROP drop = DropOf(names, POINT{1, 2});
    DeliverDroppedFiles(drop, onlyFiles.OnFiles(), nullptr);
    EXPECT_EQ(onlyFiles.events, (std::vector<std::u16string>{u"files 1,2"}));
    EXPECT_TRUE(Finished(drop));
    drop = DropOf(names, POINT{1, 2});
    DeliverDroppedFiles(drop, nullptr, onlyEach.OnFile());
    EXPECT_EQ(onlyEach.events, names);
    EXPECT_TRUE(Finished(drop));
}

TEST(DeliverDroppedFiles, ADropOfNoNamesFiresNothingAndIsFinished)
{
    HDROP drop = DropOf({}, POINT{5, 5});
    Heard heard;
    DeliverDroppedFiles(drop, heard.OnFiles(), heard.OnFile());
    EXPECT_TRUE(heard.events.empty());
    EXPECT_TRUE(Finished(drop));
    DeliverDroppedFiles(nullptr, heard.OnFiles(), heard.OnFile()); // no drop at all
    EXPECT_TRUE(heard.events.empty());
}

// A handler's exception goes on to the caller, and the drop is finished all the same.
TEST(DeliverDroppedFiles, TheDropIsFinishedWhenAHandlerThrows)
{
    const std::vector<std::u16string> names = DropNames();
    HDROP drop = DropOf(names, POINT{0, 0});
    EXPECT_THROW(DeliverDroppedFiles(
                     drop, [](POINT, void*) { throw std::runtime_error("whole list"); }, nullptr),
                 std::runtime_error);
    EXPECT_TRUE(Finished(drop));

    drop = DropOf(names, POINT{0, 0});
    std::vector<std::u16string> seen;
    // Throws once the second name is recorded; with five names in the drop, a seen list of exactly
    // two proves that delivery stopped there.
    auto throwOnSecond = [&](WideString& name) {
        seen.push_back(name.str());
        if (seen.size() == 2)
            throw std::runtime_error("second name");
    };
    EXPECT_THROW(DeliverDroppedFiles(drop, nullptr, throwOnSecond), std::runtime_error);
    EXPECT_EQ(seen, (std::vector<std::u16string>{names[0], names[1]}));
    EXPECT_TRUE(Finished(drop));
}

} // namespace
