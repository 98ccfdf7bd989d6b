/*
 * Checks the message box helpers by putting a function of its own in place of the one that shows
 * boxes. The fixture's function records each request and returns the next queued answer, so a test
 * queues answers, calls a helper, then checks what was asked and what the helper made of the
 * answer. That function sits in a single shared slot: whoever sets it gets the former one back and
 * has to restore it. The file and folder helpers work on real paths in a temporary folder, and the
 * last tests exercise the slot itself.
 */
#include "kelmlib/base/Vmsgbox.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

namespace {

// Holds copies, so that a request can be checked after the call and its arguments are gone.
struct Box {
    std::string text;
    std::string caption;
    int flags;
};

// Takes the boxes instead of the screen and answers them from a list (idCancel when it runs out).
class VmsgboxCaptured : public ::testing::Test {
protected:
    std::vector<Box> boxes;
    // Used from the front, one for each box. Tests assign the whole list, which also drops answers
    // left from before.
    std::deque<int> answers;

    void SetUp() override
    {
        // The function captures the fixture, so it must be out of the slot before the fixture is
        // destroyed; TearDown sees to that even when the test failed.
        previous_ = SetMessageBoxFunc([this](const AnsiString& text, const AnsiString& caption, int flags) {
            boxes.push_back({text.str(), caption.str(), flags});
            if (answers.empty())
                return int(idCancel);
            int answer = answers.front();
            answers.pop_front();
            return answer;
        });
    }
    void TearDown() override { SetMessageBoxFunc(previous_); }

private:
    MessageBoxFunc previous_;
};

} // namespace

TEST_F(VmsgboxCaptured, CaptionsAndFlags)
{
    struct Case {
        const char* name;
        std::function<void()> show;
        // The caption after defaulting: a missing, empty or null one becomes "Stop", or "Warning"
        // for WarnMessage, while ConfirmSave leaves it empty.
        const char* caption;
        // Plain numbers rather than the named constants, so a constant that changes its value
        // makes the test fail.
        int flags;
    } cases[] = {
        {"StopMessage", [] { StopMessage("t"); }, "Stop", 0x10},
        {"StopMessage captioned", [] { StopMessage("t", "Mine"); }, "Mine", 0x10},
        {"WarnMessage", [] { WarnMessage("t", ""); }, "Warning", 0x30},
        {"WarnMessage captioned", [] { WarnMessage("t", "Mine"); }, "Mine", 0x30},
        {"MBox null", [] { MBox("t", nullptr); }, "Stop", 0x10},
        {"MBox empty", [] { MBox("t", ""); }, "Stop", 0x10},
        {"MBox captioned", [] { MBox("t", "Mine"); }, "Mine", 0x10},
        {"AskYesNo", [] { AskYesNo("t"); }, "Stop", 0x24},
        {"AskYesNoRed", [] { AskYesNoRed("t"); }, "Stop", 0x14},
        {"AskYesNoWarn", [] { AskYesNoWarn("t"); }, "Stop", 0x34},
        {"AskYesNoWarn captioned", [] { AskYesNoWarn("t", "Mine"); }, "Mine", 0x34},
        {"AskYesNoCancel",
         [] {
             bool c;
             AskYesNoCancel("t", c);
         },
         "Stop", 0x23},
        {"ConfirmSave", [] { ConfirmSave("t"); }, "", 0x23},
    };
    for (const Case& c : cases) {
        // No answers are queued, so each box gets idCancel; only the request matters here.
        // Clearing lets index 0 be this case's box.
        boxes.clear();
        c.show();
        ASSERT_EQ(boxes.size(), 1u) << c.name;
        EXPECT_EQ(boxes[0].text, "t") << c.name;
        EXPECT_EQ(boxes[0].caption, c.caption) << c.name;
        EXPECT_EQ(boxes[0].flags, c.flags) << c.name;
    }
}

TEST_F(VmsgboxCaptured, EmptyTextShowsAnEmptyMessage)
{
    StopMessage("");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "");
    EXPECT_EQ(boxes[0].caption, "Stop");
}

TEST_F(VmsgboxCaptured, YesNoQuestionsAnswerTrueOnlyForYes)
{
    using Ask = bool (*)(const AnsiString&, AnsiString);
    // The casts give the three functions one type. A call through a pointer has no default
    // arguments, so the caption is passed explicitly.
    for (Ask ask : {Ask(&AskYesNo), Ask(&AskYesNoRed), Ask(&AskYesNoWarn)}) {
        answers = {idYes, idNo, 0};
        EXPECT_TRUE(ask("q", ""));
        EXPECT_FALSE(ask("q", ""));
        EXPECT_FALSE(ask("q", "")); // a box that could not be shown
    }
}

TEST_F(VmsgboxCaptured, AskYesNoCancelReportsCancel)
{
    struct Case {
        int answer;
        bool result;
        bool cancelled;
    } cases[] = {
        {idYes, true, false},
        {idNo, false, false},
        {idCancel, false, true},
        {0, false, true}, // no box could be shown: nobody said No
    };
    for (const Case& c : cases) {
        answers = {c.answer};
        // Starts as the opposite of what is expected: for idYes it is true and must become false,
        // so a call that leaves it untouched fails.
        bool cancelled = !c.cancelled;
        EXPECT_EQ(AskYesNoCancel("q", cancelled), c.result) << c.answer;
        EXPECT_EQ(cancelled, c.cancelled) << c.answer;
    }
}

TEST_F(VmsgboxCaptured, ConfirmSaveAndNotRealizedAnswerTheButton)
{
    answers = {idNo, idOk};
    // ConfirmSave hands back the button itself, not a bool, so the caller can tell No from Cancel.
    EXPECT_EQ(ConfirmSave("Save?"), idNo);
    EXPECT_EQ(NotRealized(), idOk);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].text, "Эта функция еще не реализована");
    EXPECT_EQ(boxes[1].caption, "Сообщение");
    EXPECT_EQ(boxes[1].flags, 0x40);
}

TEST_F(VmsgboxCaptured, SvDirExistsLeavesAnythingPresentAlone)
{
    TempFolder folder;
    AnsiString file = folder.Name("plain.txt");
    std::ofstream(file.c_str()) << "x";
    AnsiString dir(folder.Path().string());
    // A plain file counts as present too: neither mode may ask, report an error or put a folder in
    // its place.
    for (AnsiString* path : {&file, &dir}) {
        SvDirExists(*path, 1);
        SvDirExists(*path, 0);
    }
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(std::filesystem::is_regular_file(file.c_str()));
}

TEST_F(VmsgboxCaptured, SvDirExistsCreatesAMissingFolder)
{
    TempFolder folder;
    AnsiString quiet = folder.Name("quiet");
    // With 0 the folder is created without a question; with 1 the user is asked first and only the
    // OK button creates it.
    SvDirExists(quiet, 0);
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(std::filesystem::is_directory(quiet.c_str()));

    AnsiString asked = folder.Name("asked");
    answers = {idOk};
    SvDirExists(asked, 1);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Папка " + asked.str() + " отсутствует, создать?");
    EXPECT_EQ(boxes[0].caption, "Message");
    EXPECT_EQ(boxes[0].flags, 0x21);
    EXPECT_TRUE(std::filesystem::is_directory(asked.c_str()));
}

TEST_F(VmsgboxCaptured, SvDirExistsCancelledCreatesNothing)
{
    TempFolder folder;
    AnsiString path = folder.Name("refused");
    answers = {idCancel};
    SvDirExists(path, 1);
    // Exactly one box: a refusal is not followed by the error message for a failed creation.
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(path.c_str()));
}

TEST_F(VmsgboxCaptured, SvDirExistsReportsAFailedCreation)
{
    TempFolder folder;
    // One level only: the parent is missing too.
    AnsiString path = folder.Name("missing") + AnsiString(std::string(1, '\\')) + "child";
    // Called with 0, so no question comes first and the one box recorded must be the error.
    SvDirExists(path, 0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Ошибка создания " + path.str());
    EXPECT_EQ(boxes[0].caption, "Error");
    EXPECT_EQ(boxes[0].flags, 0x10);
}

TEST_F(VmsgboxCaptured, SvFileExistsAsksBeforeOverwriting)
{
    TempFolder folder;
    AnsiString missing = folder.Name("missing.txt");
    // True means the caller may write: at once for a missing file, and only after OK for one that
    // exists.
    EXPECT_TRUE(SvFileExists(missing));
    EXPECT_TRUE(boxes.empty());

    AnsiString present = folder.Name("present.txt");
    std::ofstream(present.c_str()) << "x";
    answers = {idOk, idCancel};
    EXPECT_TRUE(SvFileExists(present));
    EXPECT_FALSE(SvFileExists(present));
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, "Файл " + present.str() + " уже существует , перезаписать?");
    EXPECT_EQ(boxes[0].caption, "Message");
    EXPECT_EQ(boxes[0].flags, 0x21);
}

TEST_F(VmsgboxCaptured, CloseDocAsksOnlyForUnsavedDocuments)
{
    TSaveDocControl doc;
    doc.Question = "Save the document?";
    doc.Saved = true;
    doc.CloseResult = false;
    // A saved document closes without a question, and CloseDoc then returns CloseResult as it
    // stands.
    EXPECT_FALSE(doc.CloseDoc());
    doc.CloseResult = true;
    EXPECT_TRUE(doc.CloseDoc());
    EXPECT_TRUE(boxes.empty());

    doc.Saved = false;
    answers = {idNo};
    EXPECT_TRUE(doc.CloseDoc());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Save the document?");
    EXPECT_EQ(boxes[0].caption, "");
    EXPECT_EQ(boxes[0].flags, 0x23);
    // No closes the document without saving it, so Saved must not be set.
    EXPECT_FALSE(doc.Saved);
}

TEST_F(VmsgboxCaptured, CloseDocAnswers)
{
    struct Case {
        const char* name;
        int answer;
        // Three states are needed, because a missing handler and one that reports failure are
        // separate cases, though both refuse to close.
        int onSave; // -1 unset, else what it answers
        bool closeResult;
        bool result;
        bool savedAfter;
    } cases[] = {
        {"cancel", idCancel, 1, true, false, false},
        {"no", idNo, 1, true, true, false},
        {"no, CloseResult false", idNo, 1, false, false, false},
        {"yes, saved", idYes, 1, true, true, true},
        {"yes, saved, CloseResult false", idYes, 1, false, false, true},
        {"yes, save failed", idYes, 0, true, false, false},
        {"yes, no save handler", idYes, -1, true, false, false},
        {"box not shown", 0, 1, true, false, false},
    };
    for (const Case& c : cases) {
        TSaveDocControl doc;
        doc.Saved = false;
        doc.CloseResult = c.closeResult;
        int saves = 0;
        // For -1 OnSave stays empty. Yes then cannot save, so CloseDoc returns false although
        // closeResult is true.
        if (c.onSave >= 0)
            doc.OnSave = [&saves, &c] {
                ++saves;
                return c.onSave == 1;
            };
        answers = {c.answer};
        EXPECT_EQ(doc.CloseDoc(), c.result) << c.name;
        EXPECT_EQ(doc.Saved, c.savedAfter) << c.name;
        // The handler runs once for Yes and not at all for the other answers; a second call would
        // show here as 2.
        EXPECT_EQ(saves, c.answer == idYes && c.onSave >= 0 ? 1 : 0) << c.name;
    }
}

TEST(Vmsgbox, SetMessageBoxFuncHandsBackTheReplacedOne)
{
    int calls = 0;
    MessageBoxFunc first = [&calls](const AnsiString&, const AnsiString&, int) {
        ++calls;
        return int(idYes);
    };
    MessageBoxFunc before = SetMessageBoxFunc(first);
    // Takes first back out of the slot. The question below therefore goes to the new function,
    // which answers No and leaves calls at 0.
    MessageBoxFunc replaced =
        SetMessageBoxFunc([](const AnsiString&, const AnsiString&, int) { return int(idNo); });
    EXPECT_FALSE(AskYesNo("q"));
    SetMessageBoxFunc(replaced);
    EXPECT_TRUE(AskYesNo("q"));
    EXPECT_EQ(calls, 1);
    // first refers to the local calls, so it has to leave the slot before the test returns.
    SetMessageBoxFunc(before);
}

// A box function that puts another in its place while it runs (a one-shot capture) goes on with its
// own state: the call holds a copy of it, not the slot it was taken from.
TEST(Vmsgbox, AFunctionThatReplacesItselfRunsToItsEnd)
{
    auto answers = std::make_shared<std::vector<int>>(std::vector<int>{idYes});
    MessageBoxFunc before = SetMessageBoxFunc([answers](const AnsiString&, const AnsiString&, int) {
        // The returned old function is dropped right here, so the copy being run is all that keeps
        // the captured answers alive.
        SetMessageBoxFunc([](const AnsiString&, const AnsiString&, int) { return int(idNo); });
        return answers->back(); // read after the replacement
    });
    const std::weak_ptr<std::vector<int>> watched = answers;
    // Leaves the function's capture as the only owner, so watched expires exactly when the last
    // copy of the function is destroyed.
    answers.reset();
    EXPECT_TRUE(AskYesNo("first"));
    EXPECT_TRUE(watched.expired()) << "the replaced function is gone after its call";
    EXPECT_FALSE(AskYesNo("second"));
    SetMessageBoxFunc(before);
}

#ifndef _WIN32
// Runs without the fixture and needs the default function in the slot, so it relies on earlier
// tests having restored it.
TEST(Vmsgbox, WithoutAScreenBoxesAnswerAsClosed)
{
    // The default on POSIX: nothing is shown, and no question is answered with Yes or OK.
    EXPECT_EQ(SystemMessageBox("t", "c", mbOk | mbIconHand), idOk);
    EXPECT_FALSE(AskYesNo("q"));
    // Starts false, so the check for true shows that the call set it.
    bool cancelled = false;
    EXPECT_FALSE(AskYesNoCancel("q", cancelled));
    EXPECT_TRUE(cancelled);
    EXPECT_EQ(ShowMessageBox("q", "c", mbOkCancel), idCancel);
}
#endif
