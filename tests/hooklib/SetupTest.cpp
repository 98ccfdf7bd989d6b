#include "hooklib/Setup.h"

#include "hooklib/Dkcore.h"
#include "hooklib/Langtexts.h"
#include "hooklib/Safesave.h"
#include "hooklib/Saveworker.h"
#include "hooklib/Settingsfile.h"
#include "hooklib/Shareddata.h"

#include "classlib/core/FileSys.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

char* FieldOf(SharedBlock& block, TextSlot slot)
{
    return reinterpret_cast<char*>(&block) + slot.offset;
}

} // namespace

TEST(SetupPaths, FilesLieInTheProductFolderBelowApplicationData)
{
    for (const char* appData : {"C:\\Users\\ann\\AppData\\Roaming", "C:\\Users\\ann\\AppData\\Roaming\\"}) {
        SCOPED_TRACE(appData);
        vSetupPaths paths = SetupPaths(appData);
        EXPECT_EQ(paths.dataFolder, "C:\\Users\\ann\\AppData\\Roaming\\KelmSoft_Quillvane\\cfg");
        EXPECT_EQ(paths.settingsFile, "C:\\Users\\ann\\AppData\\Roaming\\KelmSoft_Quillvane\\cfg\\ql.set");
        EXPECT_EQ(paths.templatesFile,
                  "C:\\Users\\ann\\AppData\\Roaming\\KelmSoft_Quillvane\\cfg\\detect.set");
        EXPECT_EQ(paths.bookmarksFolder,
                  "C:\\Users\\ann\\AppData\\Roaming\\KelmSoft_Quillvane\\cfg\\bookmarks");
    }
}

TEST(SetupPaths, ProgramFolderIsTheExecutablesFolderWithoutBackslash)
{
    struct Case {
        const char* exe;
        const char* folder;
    };
    for (const Case& c : {Case{"C:\\Program Files\\Quillvane\\qlvn.exe", "C:\\Program Files\\Quillvane"},
                          Case{"c:\\qlvn.exe", "c:"}, Case{"qlvn.exe", ""}, Case{"", ""}}) {
        SCOPED_TRACE(c.exe);
        EXPECT_EQ(FolderOfExecutable(c.exe), c.folder);
    }
    EXPECT_EQ(TutorialAddress("C:\\Program Files\\Quillvane"),
              "file://C:\\Program Files\\Quillvane/help/tutorial.htm");
}

// A save that keeps failing is tried again only every retryInterval, and the flag stays until one
// succeeds.
TEST(IdleSave, FailedSaveKeepsTheFlagAndIsRetriedLater)
{
    vIdleSave idle;
    int attempts = 0;
    bool diskWorks = false;
    uint32_t now = 1000;
    // Ends at once, as a save whose outcome is taken at the same idle call.
    auto save = [&](uint64_t changes) {
        ++attempts;
        idle.SaveDone(changes, diskWorks, now);
    };
    auto idleAt = [&](uint32_t time) {
        now = time;
        return idle.Idle(now, save);
    };

    EXPECT_FALSE(idleAt(1000)) << "nothing changed, nothing to save";
    idle.MarkChanged();
    EXPECT_TRUE(idleAt(1000));
    EXPECT_TRUE(idle.Changed()) << "a failed save must not clear the flag";
    EXPECT_FALSE(idleAt(1001));
    EXPECT_FALSE(idleAt(1000 + vIdleSave::retryInterval - 1));
    EXPECT_EQ(attempts, 1);

    diskWorks = true;
    EXPECT_TRUE(idleAt(1000 + vIdleSave::retryInterval));
    EXPECT_EQ(attempts, 2);
    EXPECT_FALSE(idle.Changed());
    EXPECT_FALSE(idleAt(1000 + vIdleSave::retryInterval + 1)) << "saved once, not again";

    // A change after a good save is saved at the very next idle call.
    idle.MarkChanged();
    EXPECT_TRUE(idleAt(1000 + vIdleSave::retryInterval + 2));
    EXPECT_EQ(attempts, 3);
}

TEST(IdleSave, RetryWaitHoldsAcrossTheTickCountWrap)
{
    vIdleSave idle;
    int attempts = 0;
    const uint32_t nearWrap = 0xFFFFFFFFu - 100;
    auto failing = [&](uint64_t changes) {
        ++attempts;
        idle.SaveDone(changes, false, nearWrap);
    };
    idle.MarkChanged();
    idle.Idle(nearWrap, failing);
    EXPECT_FALSE(idle.Idle(nearWrap + 200, failing)); // wrapped to 99
    EXPECT_TRUE(idle.Idle(nearWrap + vIdleSave::retryInterval, failing));
    EXPECT_EQ(attempts, 2);
}

TEST(IdleSave, ShutdownSaveOutcomeIsTaken)
{
    vIdleSave idle;
    idle.MarkChanged();
    idle.SaveDone(idle.Begin(), false, 50);
    EXPECT_TRUE(idle.Changed());
    idle.SaveDone(idle.Begin(), true, 60);
    EXPECT_FALSE(idle.Changed());
}

// The save runs elsewhere and its outcome comes back at a later idle call: no second save begins
// meanwhile, and a change made after its text was taken is not cleared by its good end, whatever
// else happens before that end.
TEST(IdleSave, AChangeMadeWhileASaveIsUnderWayStaysToBeSaved)
{
    struct Case {
        const char* what;
        bool changeDuring;   // a change after the text was taken
        bool succeeded;      // how the save ended
        bool changedAfter;   // "changed" once the outcome is taken
        bool nextSaveAtOnce; // the next idle call begins a save
    };
    const Case cases[] = {
        {"nothing changed since, saved", false, true, false, false},
        {"changed since, saved", true, true, true, true},
        {"changed since, failed", true, false, true, false}, // the retry waits
        {"nothing changed since, failed", false, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        vIdleSave idle;
        std::vector<uint64_t> begun;
        auto start = [&](uint64_t changes) { begun.push_back(changes); };
        idle.MarkChanged();
        ASSERT_TRUE(idle.Idle(1000, start));
        ASSERT_EQ(begun.size(), 1u);
        EXPECT_TRUE(idle.Saving());
        if (c.changeDuring)
            idle.MarkChanged();
        EXPECT_FALSE(idle.Idle(1001, start)) << "a second save began while one was under way";
        idle.SaveDone(begun[0], c.succeeded, 1002);
        EXPECT_FALSE(idle.Saving());
        EXPECT_EQ(idle.Changed(), c.changedAfter);
        EXPECT_EQ(idle.Idle(1003, start), c.nextSaveAtOnce);
        if (c.nextSaveAtOnce) {
            ASSERT_EQ(begun.size(), 2u);
            EXPECT_GT(begun[1], begun[0]) << "the next save holds the later change";
            idle.SaveDone(begun[1], true, 1004);
            EXPECT_FALSE(idle.Changed());
        }
    }
}

// The stop's last save begins while an idle save is under way: the earlier one's good end leaves the
// later change unsaved, the last one's clears it; an outcome of an older text never counts for newer
// changes.
TEST(IdleSave, AnOlderSavesGoodEndNeverCoversALaterChange)
{
    vIdleSave idle;
    idle.MarkChanged();
    uint64_t idleText = 0;
    ASSERT_TRUE(idle.Idle(1000, [&](uint64_t changes) { idleText = changes; }));
    idle.MarkChanged();
    const uint64_t lastText = idle.Begin();
    EXPECT_GT(lastText, idleText);
    idle.SaveDone(idleText, true, 1001);
    EXPECT_TRUE(idle.Changed());
    idle.SaveDone(lastText, true, 1002);
    EXPECT_FALSE(idle.Changed());
    idle.SaveDone(idleText, true, 1003); // late, and older
    EXPECT_FALSE(idle.Changed());
}

namespace {

// The launcher's writes as its save worker makes them: each waits until the test lets one end with
// the outcome it gives, and the texts written are kept in order. The worker's ends are counted.
class ScriptedDisk {
public:
    SafeSaveResult Save(const AnsiString& fileName, const AnsiString& text)
    {
        std::unique_lock<std::mutex> guard(lock_);
        written_.push_back(fileName.str() + ":" + text.str());
        changed_.notify_all();
        changed_.wait(guard, [this] { return !outcomes_.empty(); });
        SafeSaveResult result;
        result.outcome = outcomes_.front();
        result.cause = "scripted";
        outcomes_.erase(outcomes_.begin());
        return result;
    }
    void Ended()
    {
        std::lock_guard<std::mutex> guard(lock_);
        ++ended_;
        changed_.notify_all();
    }
    // Lets the next write end with the outcome; waits until the worker has ended it.
    bool EndWrite(SafeSaveOutcome outcome)
    {
        std::unique_lock<std::mutex> guard(lock_);
        const size_t ended = ended_;
        outcomes_.push_back(outcome);
        changed_.notify_all();
        return changed_.wait_for(guard, std::chrono::seconds(20), [&] { return ended_ > ended; });
    }
    bool AwaitWrites(size_t count)
    {
        std::unique_lock<std::mutex> guard(lock_);
        return changed_.wait_for(guard, std::chrono::seconds(20), [&] { return written_.size() >= count; });
    }
    std::vector<std::string> Written()
    {
        std::lock_guard<std::mutex> guard(lock_);
        return written_;
    }

private:
    std::mutex lock_;
    std::condition_variable changed_;
    std::vector<std::string> written_;
    std::vector<SafeSaveOutcome> outcomes_;
    size_t ended_ = 0;
};

} // namespace

// The launcher's idle save through its save worker: the text is taken as the save begins, a change made
// while the worker writes is written by the next save, a busy write is retried without a word, and the
// outcomes of other files go their own way.
TEST(LauncherSaves, AChangeMadeWhileTheWorkerWritesIsWrittenNext)
{
    ScriptedDisk disk;
    vDKCore core;
    core.settingsFile = "ql.set";
    core.loadResult = SettingsLoadResult::file;
    vLauncherState launcher;
    launcher.core = &core;
    vSaveWorker worker([&](const AnsiString& file, const AnsiString& text) { return disk.Save(file, text); },
                       [&] { disk.Ended(); });
    launcher.saves = &worker;
    std::vector<std::string> others;
    auto idleAt = [&](uint32_t now) {
        TakeSaveOutcomes(launcher, now, false,
                         [&](const vSaveOutcome& outcome) { others.push_back(outcome.fileName.str()); });
        return launcher.idleSave.Idle(
            now, [&](uint64_t changes) { BeginSettingsSave(launcher, changes, now, false); });
    };
    const std::string before = GetSettingsText(core, nullptr).str();

    launcher.idleSave.MarkChanged();
    ASSERT_TRUE(idleAt(1000));
    ASSERT_TRUE(disk.AwaitWrites(1));
    core.aPanelPageInd = 5;
    launcher.idleSave.MarkChanged();
    const std::string after = GetSettingsText(core, nullptr).str();
    ASSERT_NE(after, before);
    worker.Queue("detect.set", "templates", 1);
    EXPECT_FALSE(idleAt(1001)) << "a second save began while one was under way";
    ASSERT_TRUE(disk.EndWrite(SafeSaveOutcome::busy));
    ASSERT_TRUE(disk.EndWrite(SafeSaveOutcome::saved));
    EXPECT_FALSE(idleAt(1002)) << "a busy write was retried before the retry interval";
    EXPECT_TRUE(launcher.idleSave.Changed());
    EXPECT_TRUE(launcher.notices.empty()) << "a busy write was told";
    EXPECT_EQ(others, (std::vector<std::string>{"detect.set"}));

    ASSERT_TRUE(idleAt(1002 + vIdleSave::retryInterval));
    ASSERT_TRUE(disk.EndWrite(SafeSaveOutcome::saved));
    idleAt(1003 + vIdleSave::retryInterval);
    EXPECT_FALSE(launcher.idleSave.Changed());
    EXPECT_EQ(disk.Written(),
              (std::vector<std::string>{"ql.set:" + before, "detect.set:templates", "ql.set:" + after}));
    EXPECT_FALSE(idleAt(1004 + vIdleSave::retryInterval)) << "saved, then nothing to save";
    launcher.saves = nullptr;
    launcher.core = nullptr;
}

TEST(RequestChecks, DialogRequestsNeedASlotOrAnAttach)
{
    struct Case {
        uint32_t command;
        bool isWindow, inSlot, attaching;
        bool accepted;
    };
    const Case cases[] = {
        {CmdMarkChanged, false, false, false, true}, // names no window
        {CmdMirrorOwed, false, false, false, true},  // names no window
        {CmdQueryKind, false, false, false, false},
        {CmdQueryKind, true, false, false, true},
        {CmdQueryTitle, true, false, false, true},
        {CmdQueryAllowed, false, false, false, false},
        {CmdPullSettings, true, false, false, false},
        {CmdPullSettings, true, false, true, false}, // only an attached dialog hands settings back
        {CmdPullSettings, true, true, false, true},
        {CmdPushSettings, true, false, false, false},
        {CmdPushSettings, true, true, false, true},
        {CmdDetachRequest, true, false, false, false},
        {CmdDetachRequest, true, true, false, true},
        {CmdRestorePlacement, true, false, false, false},
        {CmdRestorePlacement, true, false, true, true},
        {CmdAttachBounce, true, false, false, false},
        {CmdAttachBounce, true, false, true, true},
        {CmdAttachBounce, true, true, false, true},
        {CmdAttachBounce, false, true, true, false}, // a stale slot of a window that is gone
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "command " << c.command << " window " << c.isWindow << " slot "
                                        << c.inSlot << " attaching " << c.attaching);
        EXPECT_EQ(AcceptRequest(c.command, c.isWindow, c.inSlot, c.attaching), c.accepted);
    }
}

// The launcher serves a push only to a window it answered a kind, and a pull or detach only while it
// holds the text it pushed there: a slot in the block proves nothing, as any program can write it.
TEST(ServedDialogs, PushNeedsAKindAnswerAndPullADetachNeedAPushedText)
{
    vServedDialogs served;
    const uintptr_t planted = 0x50, dialog = 0x60;
    struct Case {
        uint32_t command;
        uintptr_t window;
        bool allowed;
    };
    auto check = [&](std::initializer_list<Case> cases) {
        for (const Case& c : cases)
            EXPECT_EQ(ServedAllows(served, c.command, c.window), c.allowed)
                << "command " << c.command << " window " << c.window;
    };
    check({{CmdPushSettings, dialog, false},
           {CmdPullSettings, planted, false},
           {CmdDetachRequest, planted, false},
           {CmdQueryKind, planted, true},
           {CmdMarkChanged, 0, true}});
    EXPECT_FALSE(served.Pushed(dialog, "text")) << "no text is kept for a window never answered";
    served.KindAnswered(dialog);
    check({{CmdPushSettings, dialog, true},
           {CmdPullSettings, dialog, false},
           {CmdPushSettings, planted, false}});
    ASSERT_TRUE(served.Pushed(dialog, "text"));
    check({{CmdPullSettings, dialog, true},
           {CmdDetachRequest, dialog, true},
           {CmdPullSettings, planted, false}});
    EXPECT_EQ(*served.PushedText(dialog), AnsiString("text"));
    served.Forget(dialog);
    check({{CmdPullSettings, dialog, false}, {CmdPushSettings, dialog, false}});
}

// Dialogs come and go for days: what the launcher keeps for them goes with them.
TEST(ServedDialogs, TwoHundredDialogsAttachedAndClosedLeaveNothingBehind)
{
    vServedDialogs served;
    std::set<uintptr_t> alive;
    for (uintptr_t i = 1; i <= 200; ++i) {
        const uintptr_t window = 0x1000 + 4 * i;
        alive.insert(window);
        served.KindAnswered(window);
        served.Pushed(window, AnsiString(std::string(2000, 'x')));
        if (i % 2)
            served.Forget(window); // detached: its text was taken back
        alive.erase(window);       // closed (the odd ones) or their program died (the even ones)
        if (i % 50 == 0)
            served.ForgetGone([&](uintptr_t w) { return alive.count(w) != 0; });
    }
    EXPECT_EQ(served.Count(), 0u);
    EXPECT_EQ(served.TextCount(), 0u);
}

TEST(ServedDialogs, WindowsWithTextInTheOrderTheyCame)
{
    vServedDialogs served;
    for (uintptr_t window : {0x30u, 0x10u, 0x20u, 0x40u})
        served.KindAnswered(window);
    for (uintptr_t window : {0x20u, 0x30u, 0x10u})
        served.Pushed(window, "t");
    served.KindAnswered(0x30); // answered again: keeps its place
    EXPECT_EQ(served.WindowsWithText(), (std::vector<uintptr_t>{0x30, 0x10, 0x20}));
}

TEST(CopyLauncherText, CopiesTheSlotTextTerminated)
{
    auto block = std::make_unique<SharedBlock>();
    std::strcpy(FieldOf(*block, InterfaceTextSlot(launcherTextFirst + 8)), "Exit");
    char buffer[translateBufferSize];
    std::memset(buffer, 'x', sizeof buffer);
    ASSERT_TRUE(CopyLauncherText(block.get(), 8, buffer));
    EXPECT_STREQ(buffer, "Exit");
    EXPECT_EQ(buffer[5], 'x') << "nothing beyond the text is written";
}

// Another process may leave a field without its zero: the copy stops at the field's end and at the
// caller's 512 bytes, and is terminated.
TEST(CopyLauncherText, UnterminatedFieldsStayWithinFieldAndBuffer)
{
    auto block = std::make_unique<SharedBlock>();
    std::memset(block.get(), 'A', sizeof(SharedBlock));
    std::vector<char> buffer(translateBufferSize + 16, '#');

    ASSERT_TRUE(CopyLauncherText(block.get(), 9, buffer.data()));
    EXPECT_EQ(std::strlen(buffer.data()), size_t(InterfaceTextSlot(launcherTextFirst + 9).size));

    std::fill(buffer.begin(), buffer.end(), '#');
    ASSERT_TRUE(CopyLauncherText(block.get(), -1, buffer.data()));
    EXPECT_EQ(std::strlen(buffer.data()), size_t(translateBufferSize - 1));
    for (size_t i = translateBufferSize; i < buffer.size(); ++i)
        EXPECT_EQ(buffer[i], '#') << "written past the caller's buffer at " << i;
}

TEST(CopyLauncherText, OtherIndexesAndNullsLeaveTheBufferAlone)
{
    auto block = std::make_unique<SharedBlock>();
    char buffer[translateBufferSize];
    std::memset(buffer, 'x', sizeof buffer);
    for (int32_t index : {-2, 10, 1000, INT32_MIN}) {
        SCOPED_TRACE(index);
        EXPECT_FALSE(CopyLauncherText(block.get(), index, buffer));
        EXPECT_EQ(buffer[0], 'x');
    }
    EXPECT_FALSE(CopyLauncherText(nullptr, 0, buffer));
    EXPECT_FALSE(CopyLauncherText(block.get(), 0, nullptr));
    EXPECT_EQ(buffer[0], 'x');
}

TEST(PrivateMessages, EachHasItsOwnName)
{
    std::set<std::string> names;
    for (int i = 0; i < privateMessageCount; ++i) {
        ASSERT_NE(PrivateMessageName(i), nullptr);
        ASSERT_NE(PrivateMessageNumber(i), nullptr);
        names.insert(PrivateMessageName(i));
    }
    EXPECT_EQ(names.size(), size_t(privateMessageCount));
    EXPECT_EQ(PrivateMessageName(privateMessageCount), nullptr);
    EXPECT_EQ(PrivateMessageNumber(0), &UM_COMMAND);
}

TEST(ShippedTemplates, CopiedOnlyWhereTheUserHasNone)
{
    TempFolder program, data;
    std::ofstream(program.Name("detect.set").c_str(), std::ios::binary) << "SHIPPED";
    AnsiString user = data.Name("detect.set");
    EXPECT_TRUE(SupplyShippedTemplates(user, AnsiString(program.Path().string())));
    std::ifstream in(user.c_str(), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "SHIPPED");

    // The user's own file (edited templates) stays as it is.
    std::ofstream(user.c_str(), std::ios::binary | std::ios::trunc) << "MINE";
    EXPECT_FALSE(SupplyShippedTemplates(user, AnsiString(program.Path().string())));
    std::ifstream again(user.c_str(), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(again), {}), "MINE");

    // Nor is a file made beside the user's ".bak" copy, which the load is to take (or keep).
    AnsiString copied = data.Name("copied.set");
    std::ofstream(SafeSaveBackupName(copied).c_str(), std::ios::binary) << "MINE";
    EXPECT_FALSE(SupplyShippedTemplates(copied, AnsiString(program.Path().string())));
    EXPECT_FALSE(FileExists(copied));

    // No shipped file: nothing to copy.
    TempFolder empty;
    AnsiString other = data.Name("other.set");
    EXPECT_FALSE(SupplyShippedTemplates(other, AnsiString(empty.Path().string())));
    EXPECT_FALSE(FileExists(other));
}
