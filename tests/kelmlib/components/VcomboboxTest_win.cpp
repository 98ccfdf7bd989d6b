#include "kelmlib/components/Vcombobox_win.h"

#include "kelmlib/base/Vmsgbox.h"

#include "classlib/win/Compstream.h"

#include "support/MessageBoxes.h"
#include "support/ShownForm_win.h"
#include "support/TempFolder.h"
#include "support/WindowInput_win.h"
#include "support/WindowPixels_win.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A box whose writes can be made to fail.
class FailingBox : public TVComboBox {
public:
    using TVComboBox::TVComboBox;
    bool failWrites = false;

protected:
    bool WritePreset(const AnsiString& fileName, const CHARARRAY& body) override
    {
        return !failWrites && TVComboBox::WritePreset(fileName, body);
    }
};

std::string Contents(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void Write(const fs::path& file, const std::string& text)
{
    std::ofstream(file, std::ios::binary) << text;
}

// A preset box on a shown form over a temporary preset folder (a sub-folder, so that a name that
// leaves it has somewhere to go), with its two buttons; the host gives body to save and keeps what
// was loaded.
class PresetBox : public ::testing::Test {
protected:
    TempFolder temp;
    fs::path folder = temp.Path() / "presets";
    ShownForm form;
    FailingBox* box = nullptr;
    TSpeedButton* save = nullptr;
    TSpeedButton* remove = nullptr;
    std::string body = "new body";
    std::vector<std::string> loaded;
    int selected = 0;
    CapturedBoxes boxes{idYes};

    void SetUp() override
    {
        fs::create_directory(folder);
        box = new FailingBox(&form);
        box->SetBounds(10, 10, 150, 150);
        box->Parent = &form;
        box->PresetFolder = AnsiString(folder.string());
        box->FilesExtension = ".txt";
        save = Button(170);
        remove = Button(200);
        box->SaveButton = save;
        box->DeleteButton = remove;
        box->OnReturnFileBodyToSave = [this](TObject*, CHARARRAY& out) {
            for (char c : body)
                out.Add(c);
        };
        box->OnLoadObjectBody = [this](TObject*, CHARARRAY& in) {
            loaded.emplace_back(in.data, size_t(in.count));
        };
        box->OnObjectSelected = [this](TObject*) { ++selected; };
    }

    TSpeedButton* Button(int left)
    {
        auto* button = new TSpeedButton(&form);
        button->SetBounds(left, 10, 23, 23);
        button->Parent = &form;
        return button;
    }

    // Preset files a, b and c in the folder, listed.
    void ThreePresets()
    {
        for (const char* name : {"a", "b", "c"})
            Write(folder / (std::string(name) + ".txt"), std::string("body ") + name);
        box->ReloadItems();
    }

    void Click(TSpeedButton* button)
    {
        const LPARAM at = MAKELPARAM(button->Left + 5, button->Top + 5);
        SendMessageW(form.Handle, WM_LBUTTONDOWN, MK_LBUTTON, at);
        SendMessageW(form.Handle, WM_LBUTTONUP, 0, at);
    }
    // The user picks an item in the list.
    void Pick(int index)
    {
        box->ItemIndex = index;
        SendMessageW(form.Handle, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(box->Handle), CBN_SELCHANGE),
                     LPARAM(HWND(box->Handle)));
    }
    // The user types a character into the edit field.
    void TypeChar(char c)
    {
        COMBOBOXINFO info{};
        info.cbSize = sizeof info;
        GetComboBoxInfo(box->Handle, &info);
        SendMessageW(info.hwndItem, WM_CHAR, WPARAM(c), 1);
    }
    // A name typed with no preset picked.
    void TypeName(const char* name)
    {
        box->ItemIndex = -1;
        box->Text = name;
    }
    std::vector<std::string> Listed()
    {
        std::vector<std::string> items;
        for (int i = 0; i < box->Items->Count; ++i)
            items.push_back(box->Items->Get(i).c_str());
        return items;
    }
    std::vector<std::string> FilesInFolder()
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

} // namespace

TEST_F(PresetBox, ListsTheFolderInTheOrderFileWithoutExtensions)
{
    Write(folder / "list.lst", "c.txt\r\na.txt");
    ThreePresets();
    EXPECT_EQ(Listed(), (std::vector<std::string>{"c", "a", "b"}));
    EXPECT_EQ(box->PresetFolder, AnsiString(folder.string() + "\\"));
    EXPECT_EQ(Contents(folder / "list.lst"), "c.txt\r\na.txt\r\nb.txt");
}

TEST_F(PresetBox, SavingANewNameWritesItsFileAndListsIt)
{
    TypeName("abc");
    Click(save);
    EXPECT_EQ(Contents(folder / "abc.txt"), "new body");
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(Listed(), (std::vector<std::string>{"abc"}));
    EXPECT_EQ(int(box->ItemIndex), 0);
    EXPECT_FALSE(save->Enabled);
    EXPECT_EQ(FilesInFolder(), (std::vector<std::string>{"abc.txt", "list.lst"})) << "no file left behind";
}

// A typed name whose file exists asks before overwriting it; the picked preset is saved without a
// question.
TEST_F(PresetBox, OverwritingAsksOnlyForATypedName)
{
    ThreePresets();
    const struct {
        bool typed;
        int answer;
        const char* expected;
        bool asked;
    } cases[] = {
        {true, idNo, "body b", true},
        {true, idYes, "new body", true},
        {false, idNo, "new body", false},
    };
    for (const auto& c : cases) {
        Write(folder / "b.txt", "body b");
        boxes.shown.clear();
        boxes.answer = c.answer;
        if (c.typed)
            TypeName("b");
        else
            Pick(1);
        save->Enabled = true;
        Click(save);
        EXPECT_EQ(Contents(folder / "b.txt"), c.expected) << c.typed << c.answer;
        ASSERT_EQ(boxes.shown.size(), c.asked ? 1u : 0u);
        if (c.asked) {
            EXPECT_EQ(boxes.shown[0].first, "b уже существует, обновить ?");
            EXPECT_EQ(boxes.shown[0].second, "Stop");
        }
        EXPECT_EQ(bool(save->Enabled), c.answer == idNo && c.typed) << "a refused overwrite keeps it enabled";
    }
}

// A save that fails keeps the old file, says so and leaves the save button enabled.
TEST_F(PresetBox, AFailedSaveKeepsTheOldFileAndIsReported)
{
    ThreePresets();
    for (bool readOnly : {true, false}) {
        const fs::path file = folder / "b.txt";
        Write(file, "body b");
        if (readOnly)
            SetFileAttributesW(file.wstring().c_str(), FILE_ATTRIBUTE_READONLY);
        box->failWrites = !readOnly;
        boxes.shown.clear();
        Pick(1);
        save->Enabled = true;
        Click(save);
        EXPECT_EQ(Contents(file), "body b") << "read-only " << readOnly;
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_NE(boxes.shown[0].first.find("b.txt"), std::string::npos) << boxes.shown[0].first;
        EXPECT_TRUE(save->Enabled);
        SetFileAttributesW(file.wstring().c_str(), FILE_ATTRIBUTE_NORMAL);
        EXPECT_EQ(FilesInFolder(), (std::vector<std::string>{"a.txt", "b.txt", "c.txt", "list.lst"}));
    }
}

// A new name whose save failed stays in the box, so that trying again saves it and no other preset.
TEST_F(PresetBox, AFailedSaveOfANewNameKeepsTheName)
{
    ThreePresets();
    TypeName("abc");
    box->failWrites = true;
    Click(save);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(int(box->ItemIndex), -1);
    EXPECT_EQ(std::string(box->GetCurrentObjectName().c_str()), "abc");
    box->failWrites = false;
    Click(save);
    EXPECT_EQ(Contents(folder / "abc.txt"), "new body");
    EXPECT_EQ(Contents(folder / "a.txt"), "body a");
}

TEST_F(PresetBox, AnEmptyBodyLeavesThePresetAlone)
{
    ThreePresets();
    body.clear();
    Pick(1);
    Click(save);
    EXPECT_EQ(Contents(folder / "b.txt"), "body b");
}

// Names that would reach outside the preset folder are refused: nothing is written or deleted.
TEST_F(PresetBox, NamesOutsideTheFolderAreRefused)
{
    box->AskDeleteFile = false;
    for (const char* name : {"..\\x", "../x", "c:x", "a..b", "sub\\x"}) {
        Write(temp.Path() / "x.txt", "outside");
        boxes.shown.clear();
        TypeName(name);
        Click(save);
        Click(remove);
        EXPECT_EQ(boxes.shown.size(), 2u) << name;
        EXPECT_EQ(Contents(temp.Path() / "x.txt"), "outside") << name;
        EXPECT_TRUE(FilesInFolder().empty()) << name;
    }
}

// Before the first reload the box has no folder: nothing is offered to be saved or deleted (the file
// would stand at the drive's root).
TEST_F(PresetBox, NothingIsSavedOrDeletedBeforeTheFolderIsKnown)
{
    std::vector<std::string> offered;
    const auto cancel = [&](TObject*, AnsiString& fileName, bool& allow) {
        offered.push_back(fileName.c_str());
        allow = false;
    };
    box->OnSave = cancel;
    box->OnDelete = cancel;
    box->PresetFolder = "";
    TypeName("abc");
    Click(save);
    Click(remove);
    EXPECT_TRUE(offered.empty()) << offered.front();
    EXPECT_TRUE(boxes.shown.empty());
}

// The items are the files' names up to their last dot, so that picking one finds its file again.
TEST_F(PresetBox, ItemsAreTheFileNamesUpToTheirLastDot)
{
    box->FilesExtension = "";
    Write(folder / "list.lst", "plain\r\nv1.2.txt");
    Write(folder / "plain", "body plain");
    Write(folder / "v1.2.txt", "body v1.2");
    box->ReloadItems();
    EXPECT_EQ(Listed(), (std::vector<std::string>{"plain", "v1.2"}));
    Pick(0);
    EXPECT_EQ(loaded, (std::vector<std::string>{"body plain"}));

    box->FilesExtension = ".txt";
    Pick(1);
    EXPECT_EQ(loaded.back(), "body v1.2");
    TypeName("v2.0");
    save->Enabled = true; // the pick disabled it
    Click(save);
    EXPECT_EQ(Contents(folder / "v2.0.txt"), "new body");
    EXPECT_EQ(std::string(box->Items->Get(box->ItemIndex).c_str()), "v2.0")
        << "the saved name is picked again";
}

// After a reload the name that was in the box is picked again; "_first" and "_last" pick the ends;
// otherwise the index stays (0 when there was none).
TEST_F(PresetBox, AReloadPicksTheNameAgain)
{
    ThreePresets();
    const struct {
        const char* text;
        int index;
        int expected;
    } cases[] = {
        {"_last", -1, 2}, {"_first", 2, 0}, {"b", -1, 1}, {"zz", -1, 0}, {"zz", 2, 2},
    };
    for (const auto& c : cases) {
        box->ItemIndex = c.index;
        if (c.index < 0)
            box->Text = c.text;
        else
            SetWindowTextA(box->Handle, c.text);
        box->ReloadItems();
        EXPECT_EQ(int(box->ItemIndex), c.expected) << c.text << " " << c.index;
    }
}

TEST_F(PresetBox, FirstOnAnEmptyFolderPicksNothing)
{
    box->Text = "_first";
    box->ReloadItems();
    EXPECT_EQ(int(box->ItemIndex), -1);
    EXPECT_TRUE(Listed().empty());
}

TEST_F(PresetBox, DeletingAsksFirst)
{
    for (int answer : {idNo, idYes}) {
        ThreePresets();
        boxes.answer = answer;
        boxes.shown.clear();
        Pick(1);
        Click(remove);
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0], std::make_pair(std::string("Удалить 'b' ?"), std::string("Stop")));
        EXPECT_EQ(fs::exists(folder / "b.txt"), answer == idNo);
        EXPECT_EQ(Listed(), answer == idNo ? (std::vector<std::string>{"a", "b", "c"})
                                           : (std::vector<std::string>{"a", "c"}));
    }
}

// Picking another preset hands its body to the host and disables the save button; typing enables it.
TEST_F(PresetBox, PickingLoadsAndTypingEnablesTheSaveButton)
{
    ThreePresets();
    Pick(2);
    EXPECT_EQ(loaded, (std::vector<std::string>{"body c"}));
    EXPECT_EQ(selected, 1);
    EXPECT_FALSE(save->Enabled);
    TypeChar('x');
    EXPECT_TRUE(save->Enabled);
    EXPECT_EQ(loaded.size(), 1u);
    fs::remove(folder / "a.txt");
    Pick(0);
    EXPECT_EQ(loaded.back(), "") << "a preset without its file loads as empty";
}

TEST_F(PresetBox, CurrentNameAndFileName)
{
    ThreePresets();
    bool isNew = true;
    Pick(1);
    EXPECT_EQ(box->GetCurrentObjectName(), AnsiString("b"));
    EXPECT_EQ(box->GetCurrentFileName(isNew), AnsiString(folder.string() + "\\b.txt"));
    EXPECT_FALSE(isNew);
    TypeName("typed");
    EXPECT_EQ(box->GetCurrentObjectName(), AnsiString("typed"));
    EXPECT_EQ(box->GetCurrentFileName(isNew), AnsiString(folder.string() + "\\typed.txt"));
    EXPECT_TRUE(isNew);
}

// The buttons run their own handlers after the box's and get them back when detached; a button that
// goes leaves the box, and a box that goes gives the buttons their handlers back.
TEST_F(PresetBox, ButtonsKeepTheirOwnHandlers)
{
    int ownClicks = 0;
    auto* other = Button(230);
    other->OnClick = [&](TObject* sender) {
        EXPECT_EQ(sender, other);
        ++ownClicks;
    };
    box->SaveButton = other;
    EXPECT_FALSE(bool(save->OnClick)) << "the button detached has its own (none) back";
    TypeName("one");
    Click(other);
    EXPECT_TRUE(fs::exists(folder / "one.txt"));
    EXPECT_EQ(ownClicks, 1);
    box->SaveButton = nullptr;
    other->Enabled = true; // the save disabled it
    TypeName("two");
    Click(other);
    EXPECT_FALSE(fs::exists(folder / "two.txt"));
    EXPECT_EQ(ownClicks, 2);

    delete remove;
    EXPECT_EQ(box->DeleteButton, nullptr);
    box->SaveButton = other;
    delete box;
    Click(other);
    EXPECT_EQ(ownClicks, 3);
}

// With no folder set, the first reload takes the folder Presets of the program's folder.
TEST_F(PresetBox, TheDefaultFolderIsPresetsBesideTheProgram)
{
    wchar_t program[MAX_PATH];
    GetModuleFileNameW(nullptr, program, MAX_PATH);
    const fs::path presets = fs::path(program).parent_path() / "Presets";
    const bool made = fs::create_directory(presets);
    Write(presets / "zz-default-test.txt", "x");
    box->PresetFolder = "";
    box->ReloadItems();
    const std::vector<std::string> listed = Listed();
    fs::remove(presets / "zz-default-test.txt");
    if (made)
        fs::remove_all(presets);
    EXPECT_EQ(box->PresetFolder, AnsiString(presets.string() + "\\"));
    EXPECT_NE(std::find(listed.begin(), listed.end(), "zz-default-test"), listed.end());
}

TEST_F(PresetBox, TheBackgroundIsNeverErased)
{
    HDC dc = GetDC(box->Handle);
    EXPECT_EQ(SendMessageW(box->Handle, WM_ERASEBKGND, WPARAM(dc), 0), 1);
    ReleaseDC(box->Handle, dc);
}

// An owner-drawn box draws its BkImage behind the items' texts; an image that goes is forgotten.
TEST_F(PresetBox, TheBackgroundImageIsDrawnBehindTheItems)
{
    const COLORREF red = RGB(255, 0, 0);
    auto* drawn = new TVComboBox(&form);
    drawn->Style = csOwnerDrawFixed;
    drawn->SetBounds(10, 60, 150, 150);
    drawn->Items->Add("a");
    drawn->ItemIndex = 0;
    auto* image = new TImage(nullptr);
    TBitmap* picture = image->Picture->Bitmap;
    picture->SetSize(200, 40);
    picture->Canvas->Brush->Color = TColor(red);
    picture->Canvas->FillRect(TRect(0, 0, 200, 40));
    drawn->BkImage = image;
    drawn->Parent = &form;
    HWND window = drawn->Handle;
    EXPECT_TRUE(PumpUntil([&] { return PixelOf(window, 60, 8) == red; }));
    delete image;
    EXPECT_EQ(drawn->BkImage, nullptr);
    InvalidateRect(window, nullptr, FALSE);
    EXPECT_TRUE(PumpUntil([&] { return PixelOf(window, 60, 8) != red; }));
}

TEST(VComboBox, PublishedPropertiesGoThroughTheStream)
{
    TVComboBox fresh(nullptr), source(nullptr), target(nullptr);
    source.SortListFileName = "order.txt";
    source.FilesExtension = ".ini";
    source.ManageFiles = false;
    source.AskDeleteFile = false;
    source.DropDownCount = 12;
    TMemoryStream defaults, changed;
    WriteComponent(defaults, &fresh);
    WriteComponent(changed, &source);
    const std::string freshBytes(static_cast<const char*>(defaults.GetMemory()), size_t(defaults.GetSize()));
    EXPECT_EQ(freshBytes.find("SortListFileName"), std::string::npos);
    EXPECT_EQ(freshBytes.find("DropDownCount"), std::string::npos);
    changed.Position = 0;
    ReadComponent(changed, &target);
    EXPECT_EQ(target.SortListFileName, AnsiString("order.txt"));
    EXPECT_EQ(target.FilesExtension, AnsiString(".ini"));
    EXPECT_FALSE(target.ManageFiles);
    EXPECT_FALSE(target.AskDeleteFile);
    EXPECT_EQ(target.DropDownCount, 12);
}
