/*
 * Checks how one dialog record is written as text and read back. A record built in the fixture is
 * turned into text by GetFoldAsText, parsed into a tree of blocks, and its block is handed to
 * ReadFoldFrom on a second record, which must then match the first. Texts written by hand cover
 * what a writer would not produce: absent keys, oversized numbers and odd spellings of a boolean.
 */
#include "hooklib/Folddialog.h"

#include "hooklib/Dkcore.h"

#include "kelmlib/base/Structtxt.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Keeps the parsed tree alive for the block taken from it: Block returns a reference into reader,
// so a Parsed must outlive the use of its block.
struct Parsed {
    StructTXTReader reader;
    explicit Parsed(const AnsiString& text) { reader.ParseText(text, true, false, true); }
    // The first OFDLG block of the text.
    StructTXTReader& Block()
    {
        for (FOBJLIST<StructTXTReader>::Node* n = reader.children.Head; n; n = n->Next)
            if (n->Item->type == "OFDLG")
                return *n->Item;
        // ADD_FAILURE marks the test as failed but does not stop it, so the caller still needs a
        // reader to go on with; being static, it outlives the call.
        static StructTXTReader none;
        ADD_FAILURE() << "no OFDLG block";
        return none;
    }
};

class FolddialogTest : public ::testing::Test {
protected:
    // Must stand before app, which takes its address: members are constructed in this order and
    // destroyed in the reverse one.
    vDKCore core;
    vFoldApplication app{&core};
};

} // namespace

TEST_F(FolddialogTest, NewRecordWrittenAtOnce)
{
    vFoldDialog d(&app);
    d.Name = "dlg1";
    d.dialogIdStr = kl("open");
    EXPECT_EQ(d.owner, &app);
    std::string text = d.GetFoldAsText().str();
    std::string expected = "OFDLG {\n"
                           "dialogIdStr='RM1aRG00';//open\n"
                           "listType=2147483646;sortType=2147483646;lastFocusIndex=0;sortAscending=false;"
                           "restoreLastFolderType=1;restoreFocus=true;"
                           "lastFolder='';//\nuserDefFolder='';//\nlastItem='';//\n\n"
                           "fdrememberSize=true;fdrememberPos=true;fdxPos=0;fdyPos=0;fdw=60;fdh=50;\n"
                           "fldItms='';//\n\n"
                           "filItms='';//\n\n"
                           ";} dlg1;\n";
    // The identity's encoding is the base library's; only its place is checked here.
    size_t at = text.find("dialogIdStr='");
    ASSERT_NE(at, std::string::npos);
    size_t end = text.find("';", at);
    // Puts the real encoded title in place of the 8 sample characters. The 13 is the length of
    // dialogIdStr=' and the value runs up to the closing quote, so the rest of the text is still
    // compared byte for byte.
    expected.replace(expected.find("RM1aRG00"), 8, text.substr(at + 13, end - at - 13));
    EXPECT_EQ(text, expected);
}

TEST_F(FolddialogTest, RoundTripWithForeignTexts)
{
    vFoldDialog d(&app);
    d.Name = "dlg7";
    d.dialogIdStr = kl("сохранить как");
    d.listType = 4;
    d.sortType = 2;
    d.sortAscending = true;
    d.lastFocusIndex = 9;
    d.restoreLastFolderType = 3;
    d.restoreFocus = false;
    d.lastFolder = WideString(u"C:\\日本\\");
    d.userDefFolder = WideString(u"D:\\Ελλάδα");
    d.lastItem = WideString(u"C:\\日本\\\U0001F600.txt");
    d.sizes.xPos = 10;
    d.sizes.rememberPos = false;
    // AddItem puts the newest entry in front, so C:\a, added second, is expected at index 0 below.
    d.recentFolders.AddItem(WideString(u"C:\\中国"));
    d.recentFolders.AddItem(WideString(u"C:\\a"));
    d.recentFiles.AddItem(WideString(u"C:\\a\\b.txt"));

    Parsed p(d.GetFoldAsText());
    vFoldDialog back(&app);
    back.ReadFoldFrom(p.Block());
    EXPECT_EQ(back.Name, AnsiString("dlg7"));
    EXPECT_EQ(back.dialogIdStr.ToAnsiString(), AnsiString("сохранить как"));
    EXPECT_EQ(back.listType, 4);
    EXPECT_EQ(back.sortType, 2);
    EXPECT_TRUE(back.sortAscending);
    EXPECT_EQ(back.lastFocusIndex, 9);
    EXPECT_EQ(back.restoreLastFolderType, 3);
    EXPECT_FALSE(back.restoreFocus);
    EXPECT_EQ(back.lastFolder, d.lastFolder);
    EXPECT_EQ(back.userDefFolder, d.userDefFolder);
    EXPECT_EQ(back.lastItem, d.lastItem);
    EXPECT_EQ(back.sizes.xPos, 10);
    EXPECT_FALSE(back.sizes.rememberPos);
    ASSERT_EQ(back.recentFolders.items.Count, 2);
    EXPECT_EQ(back.recentFolders.items.GetAt(0)->name.str(), u"C:\\a");
    EXPECT_EQ(back.recentFolders.items.GetAt(1)->name, d.recentFolders.items.GetAt(1)->name);
    ASSERT_EQ(back.recentFiles.items.Count, 1);
    EXPECT_EQ(back.GetFoldAsText(), d.GetFoldAsText());
}

TEST_F(FolddialogTest, AbsentKeys)
{
    Parsed p("OFDLG{x=1;}dlg3;");
    vFoldDialog d(&app);
    // Set beforehand to show that an absent key overwrites the old value and does not keep it. The
    // values for absent keys also differ from those of a new record: the position becomes 200
    // instead of 0, and restoreFocus false instead of true.
    d.dialogIdStr = kl("old");
    d.ReadFoldFrom(p.Block());
    EXPECT_EQ(d.Name, AnsiString("dlg3"));
    EXPECT_EQ(d.dialogIdStr.ToAnsiString(), AnsiString());
    EXPECT_EQ(d.restoreLastFolderType, 0);
    EXPECT_FALSE(d.restoreFocus);
    EXPECT_EQ(d.listType, 0);
    EXPECT_EQ(d.sortType, 0);
    EXPECT_EQ(d.sizes.xPos, 200);
    EXPECT_EQ(d.sizes.yPos, 200);
    EXPECT_EQ(d.sizes.w, 60);
    EXPECT_EQ(d.sizes.h, 50);
    EXPECT_FALSE(d.sizes.rememberSize);
    EXPECT_FALSE(d.sizes.rememberPos);
}

TEST_F(FolddialogTest, ValuesKeptInTheirWidth)
{
    // 258 is 256 + 2, so one byte keeps 2. The 1 does not count as true for restoreFocus, and 7abc
    // is read up to its first character that is no digit, giving 7.
    Parsed p("OFDLG{restoreLastFolderType=258;restoreFocus=1;listType=7abc;}d;");
    vFoldDialog d(&app);
    d.ReadFoldFrom(p.Block());
    EXPECT_EQ(d.restoreLastFolderType, 2); // a signed byte
    EXPECT_FALSE(d.restoreFocus);
    EXPECT_EQ(d.listType, 7);
}

TEST_F(FolddialogTest, ReadingTwiceDoesNotDoubleTheLists)
{
    vFoldDialog d(&app);
    d.recentFolders.AddItem(WideString(u"C:\\a"));
    d.recentFiles.AddItem(WideString(u"C:\\a\\f"));
    d.Name = "dlg1";
    Parsed p(d.GetFoldAsText());
    vFoldDialog back(&app);
    back.ReadFoldFrom(p.Block());
    // The second reading has to replace the entries of the first, not add to them.
    back.ReadFoldFrom(p.Block());
    EXPECT_EQ(back.recentFolders.items.Count, 1);
    EXPECT_EQ(back.recentFiles.items.Count, 1);
}

// A title holding a line end must not turn the rest of its comment copy into settings.
TEST_F(FolddialogTest, TitleWithLineEndInjectsNothing)
{
    vFoldDialog d(&app);
    d.Name = "dlg1";
    // The line end would finish the comment copy early and leave 'x as live text, where its quote
    // could swallow the keys written after the title. The two settings checked below are such
    // keys.
    d.dialogIdStr = kl("it's\n'x");
    d.restoreLastFolderType = 3;
    d.sizes.xPos = 1;
    Parsed p(d.GetFoldAsText());
    vFoldDialog back(&app);
    back.ReadFoldFrom(p.Block());
    EXPECT_EQ(back.dialogIdStr.ToAnsiString(), d.dialogIdStr.ToAnsiString());
    EXPECT_EQ(back.Name, AnsiString("dlg1"));
    EXPECT_EQ(back.restoreLastFolderType, 3);
    EXPECT_EQ(back.sizes.xPos, 1);
}
