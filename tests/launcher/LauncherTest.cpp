#include "launcher/Launcher.h"

#include "platform/Sync.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// Records every call the launcher makes, in order, with the arguments that matter.
class RecordingLibrary : public HookLibrary {
public:
    bool loads = true;
    bool bound[entryCount] = {true, true, true, true, true, true, true};
    bool firstSetupResult = true;
    uint32_t failingHook = hookKindCount; // this kind's installation fails
    const char* text = "txt";
    std::vector<std::string> calls;
    uint32_t handedHooks[hookKindCount] = {};
    // Runs inside the shut-down call, as the message loop of a box the library shows there would.
    std::function<void()> duringShutdown;

    bool Load() override
    {
        calls.push_back("Load");
        return loads;
    }
    void Bind() override { calls.push_back("Bind"); }
    bool IsBound(HookLibraryEntry entry) const override { return bound[entry]; }

    bool DoSetup(uint32_t mode, uintptr_t window, const SetupCallbacks* callbacks,
                 const uint32_t* hookHandles) override
    {
        EXPECT_TRUE(bound[entryDoSetup]);
        std::string call = "DoSetup " + std::to_string(mode) + " " + std::to_string(window);
        if (callbacks)
            call += " callbacks";
        if (hookHandles) {
            call += " hooks";
            std::memcpy(handedHooks, hookHandles, sizeof handedHooks);
        }
        calls.push_back(call);
        if (mode == 0 && duringShutdown)
            duringShutdown();
        return mode == 1 && !hookHandles ? firstSetupResult : true;
    }
    bool CallBackFunction(uint32_t mode, uint32_t a, uint32_t b, uint32_t c) override
    {
        EXPECT_TRUE(bound[entryCallBackFunction]);
        calls.push_back("CallBack " + std::to_string(mode) + " " + std::to_string(a) + " " +
                        std::to_string(b) + " " + std::to_string(c));
        return true;
    }
    bool Translate(int32_t index, char* buffer) override
    {
        EXPECT_TRUE(bound[entryTranslate]);
        if (!text)
            return false;
        std::strcpy(buffer, (std::string(text) + std::to_string(index)).c_str());
        return true;
    }
    uint32_t InstallHook(HookKind kind) override
    {
        calls.push_back("Install " + std::to_string(kind));
        return kind == failingHook ? 0 : 100 + kind;
    }
    void RemoveHook(uint32_t handle) override { calls.push_back("Remove " + std::to_string(handle)); }
    void Free() override { calls.push_back("Free"); }
};

using Calls = std::vector<std::string>;

class LauncherCoreTest : public ::testing::Test {
protected:
    RecordingLibrary library;
    LauncherCore launcher{library};
    SetupCallbacks callbacks;
};

TEST_F(LauncherCoreTest, StartsAndShutsDownInTheLibrarysOrder)
{
    launcher.Start(7, callbacks);
    EXPECT_EQ(library.calls, (Calls{"Load", "Bind", "DoSetup 1 7 callbacks", "Install 0", "Install 1",
                                    "Install 2", "Install 3", "DoSetup 1 0 hooks"}));
    EXPECT_EQ(library.handedHooks[0], 100u);
    EXPECT_EQ(library.handedHooks[3], 103u);

    library.calls.clear();
    launcher.Shutdown(7);
    EXPECT_EQ(library.calls,
              (Calls{"DoSetup 0 7", "Remove 100", "Remove 101", "Remove 102", "Remove 103", "Free"}));
    for (int kind = 0; kind < hookKindCount; ++kind)
        EXPECT_EQ(launcher.HookHandles()[kind], 0u);
}

TEST_F(LauncherCoreTest, FailedFirstSetupInstallsNoHooks)
{
    library.firstSetupResult = false;
    launcher.Start(7, callbacks);
    EXPECT_EQ(library.calls, (Calls{"Load", "Bind", "DoSetup 1 7 callbacks"}));

    library.calls.clear();
    launcher.Shutdown(7);
    EXPECT_EQ(library.calls, (Calls{"DoSetup 0 7", "Free"}));
}

TEST_F(LauncherCoreTest, HookThatFailsIsHandedOverNullAndNotRemoved)
{
    library.failingHook = hookMouseLL;
    launcher.Start(7, callbacks);
    EXPECT_EQ(library.handedHooks[hookMouseLL], 0u);
    EXPECT_EQ(library.handedHooks[hookCallWndProc], 103u);

    library.calls.clear();
    launcher.Shutdown(7);
    EXPECT_EQ(library.calls, (Calls{"DoSetup 0 7", "Remove 100", "Remove 102", "Remove 103", "Free"}));
}

TEST_F(LauncherCoreTest, WithoutLibraryOrSetupEntryTheLibraryIsNeverCalled)
{
    struct Case {
        bool loads;
        bool doSetupBound;
        Calls start;
    };
    for (const Case& c : {Case{false, true, {"Load"}}, Case{true, false, {"Load", "Bind"}}}) {
        RecordingLibrary lib;
        lib.loads = c.loads;
        lib.bound[entryDoSetup] = c.doSetupBound;
        LauncherCore core(lib);
        core.Start(7, callbacks);
        core.ForwardMessage(0xC173, 13, 0);
        core.Idle();
        core.RunCommand(commandAbout);
        core.Shutdown(7);
        EXPECT_EQ(lib.calls, c.start) << c.loads;
        EXPECT_EQ(core.TipText(), AnsiString("Quillvane ()"));
    }
}

// The library's shut-down shows the stop's notices in message boxes, whose loops deliver further
// requests to stop: the terminate message's other copy (it reaches both of the launcher's windows),
// the session's end, Exit chosen again. None of them stops again or ends the loop: the loop ends
// once, after the shut-down has returned, so no quit ends a box the user has not answered.
TEST_F(LauncherCoreTest, StopRequestsWhileTheLibraryShutsDownNeitherStopAgainNorEndTheLoop)
{
    launcher.Start(7, callbacks);
    library.calls.clear();
    const auto letGo = [this] { library.calls.push_back("let go"); };
    const auto endLoop = [this] { library.calls.push_back("end loop"); };
    library.duringShutdown = [&] {
        EXPECT_TRUE(launcher.Stopping());
        EXPECT_FALSE(launcher.ShutDown()) << "the library's shut-down has not returned yet";
        library.calls.push_back("requests");
        launcher.Stop(7, letGo, endLoop);
        launcher.Stop(7, letGo, endLoop);
    };
    launcher.Stop(7, letGo, endLoop);
    EXPECT_EQ(library.calls, (Calls{"let go", "DoSetup 0 7", "requests", "Remove 100", "Remove 101",
                                    "Remove 102", "Remove 103", "Free", "end loop"}));
    EXPECT_TRUE(launcher.ShutDown());

    // Nor does a request after the stop, or the form's destruction once the loop has ended.
    library.calls.clear();
    launcher.Stop(7, letGo, endLoop);
    launcher.Stop(7, letGo, nullptr);
    EXPECT_TRUE(library.calls.empty()) << library.calls.front();
}

// The form destroyed with no request before (its loop ended otherwise) still has the library shut
// down, once; and without a library the stop still lets go of the launcher's own things and ends
// the loop.
TEST_F(LauncherCoreTest, StopWithoutRequestOrLibraryRunsWhatItCan)
{
    const auto stop = [](LauncherCore& core, RecordingLibrary& lib, bool endProgram) {
        core.Stop(
            7, [&lib] { lib.calls.push_back("let go"); },
            endProgram ? std::function<void()>([&lib] { lib.calls.push_back("end loop"); }) : nullptr);
    };
    launcher.Start(7, callbacks);
    library.calls.clear();
    stop(launcher, library, false);
    stop(launcher, library, false);
    EXPECT_EQ(library.calls, (Calls{"let go", "DoSetup 0 7", "Remove 100", "Remove 101", "Remove 102",
                                    "Remove 103", "Free"}));

    RecordingLibrary absent;
    absent.loads = false;
    LauncherCore core(absent);
    core.Start(7, callbacks);
    absent.calls.clear();
    stop(core, absent, true);
    EXPECT_EQ(absent.calls, (Calls{"let go", "end loop"}));
    EXPECT_TRUE(core.ShutDown());
}

TEST_F(LauncherCoreTest, ForwardsMessagesIdleAndGuardedCommands)
{
    launcher.Start(7, callbacks);
    library.calls.clear();
    launcher.ForwardMessage(0xC173, 13, 42);
    launcher.Idle();
    launcher.RunCommand(commandSettings);
    launcher.RunCommand(commandDialogTemplates);
    EXPECT_EQ(library.calls, (Calls{"CallBack 1 49523 13 42", "CallBack 0 0 0 0", "CallBack 2 4 32 33",
                                    "CallBack 2 0 32 33"}));
}

TEST_F(LauncherCoreTest, UnboundCallbackForwardsNothing)
{
    library.bound[entryCallBackFunction] = false;
    launcher.Start(7, callbacks);
    library.calls.clear();
    launcher.ForwardMessage(1, 2, 3);
    launcher.Idle();
    launcher.RunCommand(commandHelp);
    EXPECT_TRUE(library.calls.empty());
}

TEST_F(LauncherCoreTest, TextsComeFromTheLibraryOrAreEmpty)
{
    launcher.Start(7, callbacks);
    EXPECT_EQ(launcher.Text(2), AnsiString("txt2"));
    EXPECT_EQ(launcher.TipText(), AnsiString("Quillvane (txt0)"));
    library.text = nullptr;
    EXPECT_EQ(launcher.Text(2), AnsiString());
    EXPECT_EQ(launcher.TipText(), AnsiString("Quillvane ()"));
    library.bound[entryTranslate] = false;
    library.text = "txt";
    EXPECT_EQ(launcher.Text(3), AnsiString());
}

TEST_F(LauncherCoreTest, TextFillingTheWholeBufferStaysBounded)
{
    class FullBuffer : public RecordingLibrary {
        bool Translate(int32_t, char* buffer) override
        {
            std::memset(buffer, 'a', translateBufferSize);
            return true;
        }
    } lib;
    LauncherCore core(lib);
    core.Start(7, callbacks);
    EXPECT_EQ(core.Text(-1).Length(), translateBufferSize);
}

std::vector<std::string> reports;

// A clean run exits with 0 and reports nothing; a catch anywhere gives the distinct code and one report
// with the total, which does not wrap when both counts are large.
TEST(LauncherExitCode, IsDistinctAndReportsTheTotalWhenAnyEntryGuardCaught)
{
    struct Case {
        uint32_t launcher, library;
        int code;
        const char* total; // in the report; null: no report
    } cases[] = {
        {0, 0, 0, nullptr},
        {1, 0, exitCodeEntryCatches, "caught 1 exceptions"},
        {0, 2, exitCodeEntryCatches, "caught 2 exceptions"},
        {0xFFFFFFFF, 1, exitCodeEntryCatches, "caught 4294967296 exceptions"},
    };
    const platform::AssertionReporter previous = platform::SetAssertionReporter(
        [](const char* expression, const char*) { reports.push_back(expression); });
    for (const Case& c : cases) {
        reports.clear();
        EXPECT_EQ(ExitCodeAfterRun(c.launcher, c.library), c.code) << c.launcher << " + " << c.library;
        if (!c.total) {
            EXPECT_TRUE(reports.empty()) << reports.front();
            continue;
        }
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_NE(reports[0].find(c.total), std::string::npos) << reports[0];
    }
    platform::SetAssertionReporter(previous);
    EXPECT_NE(exitCodeEntryCatches, 0);
}

} // namespace
