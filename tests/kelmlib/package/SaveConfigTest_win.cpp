// The component configuration store on real controls: the objects each mode writes, what a load
// puts back and what it leaves, the selected-item texts, a grid's workbook as a nested package, the
// text values and their pockets, and the files it must not touch.
#include "kelmlib/package/Saveconfig.h"
#include "kelmlib/package/Saveconfig_win.h"

#include "kelmlib/base/Vtypes.h"
#include "kelmlib/grid/Vgrid_win.h"
#include "kelmlib/package/Fpacket.h"

#include "classlib/core/Classes.h"
#include "classlib/core/Exception.h"
#include "classlib/win/ExtCtrls.h"
#include "classlib/win/Forms.h"
#include "classlib/win/StdCtrls.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string Text(const kl& text)
{
    // A null data pointer becomes an empty text; building a std::string from null is not allowed.
    return text.data ? text.data : "";
}

std::string FileBytes(const fs::path& path)
{
    // A file that cannot be opened gives an empty string, so compare the result with a content
    // that is not empty.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The package file opened for a look or a change; closed when it goes.
struct OpenedPackage {
    FPACK pack;
    // Open makes the file when there is none, and several tests start from such a new package.
    // Check that a file is absent before using this type on its name.
    explicit OpenedPackage(const AnsiString& file)
    {
        pack.UseDiskFile();
        EXPECT_TRUE(pack.Open(file, nullptr, 10000, false));
    }
    // Tests put the object in a scope of its own, so that the file is free again before a
    // SimpleSaveConfig opens it.
    ~OpenedPackage()
    {
        pack.Free();
        pack.UseDiskFile();
    }
    // "<missing>" for no such object; the text with its type otherwise.
    std::string Value(const char* name)
    {
        const ONEOBJECTDESCRIPTOR* r = pack.GetObjectRecByName(name);
        if (r == nullptr)
            return "<missing>";
        // The added words make a comparison fail when the text is right but the object has another
        // type.
        return Text(pack.GetStringValue(name, nullptr, false)) +
               (r->type == KL::STRING ? "" : " (not a text)");
    }
};

// A panel that refuses widths above 500, as a control with a size limit does.
class NarrowPanel : public TPanel {
public:
    using TPanel::TPanel;
    // Throws before the base class is called, so a refused width leaves the bounds as they were.
    void SetBounds(int left, int top, int width, int height) override
    {
        if (width > 500)
            throw Exception("too wide");
        TPanel::SetBounds(left, top, width, height);
    }
};

template <class C>
C* Put(TForm& form, const char* name, int left, int top, int width, int height)
{
    // The form owns the control and frees it, so tests keep plain pointers that are good for as
    // long as the form lives.
    auto* control = new C(&form);
    // The store builds its object names from this one, such as "both.Left", so a load finds values
    // only for a control with the same name.
    control->Name = name;
    control->SetBounds(left, top, width, height);
    control->Parent = &form;
    return control;
}

template <class Box>
void Fill(Box* box, std::initializer_list<const char*> items)
{
    for (const char* item : items)
        box->Items->Add(item);
}

struct Store : ::testing::Test {
    // Declared first because file is built from it; it is also destroyed last, after the form.
    TempFolder dir;
    AnsiString file = dir.Name("form.pkg");
    TForm form{nullptr};
};

} // namespace

TEST_F(Store, SizeModesWriteDecimalTextsAndLoadThemWithTheMinimumSize)
{
    auto* both = Put<TPanel>(form, "both", 10, 20, 300, 40);
    auto* sized = Put<TPanel>(form, "sized", 1, 2, 50, 60);
    auto* plain = Put<TPanel>(form, "plain", 3, 4, 70, 80);
    auto* unknown = Put<TPanel>(form, "unknown", 5, 6, 90, 100);
    {
        // The mode is the text after the bar. SizePos writes four values and SizeOnly two. The
        // comparison minds the case, so "sizepos" is an unknown mode that writes nothing and still
        // lets the save succeed.
        SimpleSaveConfig config(file);
        config.AddComponent(both, "Both|SizePos");
        config.AddComponent(sized, "Sized|SizeOnly");
        config.AddComponent(plain, "SizePos"); // no bar: the empty mode, the whole component
        config.AddComponent(unknown, "x|sizepos");
        ASSERT_TRUE(config.Do(SimpleSaveConfig::opSave));
    }
    {
        OpenedPackage p(file);
        const std::map<std::string, std::string> expected = {
            {"both.Left", "10"},           {"both.Top", "20"},          {"both.Width", "300"},
            {"both.Height", "40"},         {"sized.Width", "50"},       {"sized.Height", "60"},
            {"sized.Left", "<missing>"},   {"plain.Left", "<missing>"}, {"unknown", "<missing>"},
            {"unknown.Left", "<missing>"},
        };
        for (const auto& [name, value] : expected)
            EXPECT_EQ(p.Value(name.c_str()), value) << name;
        EXPECT_NE(p.pack.GetObjectRecByName("plain"), nullptr);
        // A stored width below the minimum, and a position that is not stored.
        EXPECT_TRUE(p.pack.UpdateVarByTextValue("sized.Width", "3", -1, false, false));
        EXPECT_TRUE(p.pack.DeleteObject("both.Top"));
    }
    // Different bounds than the saved ones, so that restored values can be told from values left
    // alone.
    both->SetBounds(0, 77, 10, 10);
    sized->SetBounds(8, 9, 10, 10);
    SimpleSaveConfig config(file);
    config.AddComponent(both, "Both|SizePos");
    config.AddComponent(sized, "Sized|SizeOnly");
    ASSERT_TRUE(config.Do(SimpleSaveConfig::opLoad));
    // Left 10 plus width 300 gives 310, and the kept top 77 plus height 40 gives 117.
    EXPECT_EQ(both->BoundsRect, TRect(10, 77, 310, 117)); // the missing Top leaves 77
    EXPECT_EQ(sized->BoundsRect, TRect(8, 9, 8 + 15, 9 + 60));

    // Values from the file are kept to what a window can take.
    {
        OpenedPackage p(file);
        // The text is read as a number far above the upper limit, and the load holds it at 32767
        // instead of letting it overflow.
        EXPECT_TRUE(p.pack.UpdateVarByTextValue("both.Left", "1e12", -1, false, false));
        EXPECT_TRUE(p.pack.UpdateVarByTextValue("both.Height", "-9", -1, false, false));
    }
    // The same configuration is run a second time and must read the file again to see these
    // changes.
    ASSERT_TRUE(config.Do(SimpleSaveConfig::opLoad));
    EXPECT_EQ(both->Left, 32767);
    EXPECT_EQ(both->Height, 15);
}

TEST_F(Store, AWriteThatFailsMakesTheSaveFalse)
{
    // An object name of 64 characters or more cannot be written.
    auto* panel = Put<TPanel>(form, std::string(60, 'p').c_str(), 0, 0, 10, 10);
    SimpleSaveConfig sizes(file);
    // The 60 letters and ".Width" make 66 characters, past the limit for an object name.
    sizes.AddComponent(panel, "|SizeOnly");
    EXPECT_FALSE(sizes.Do(SimpleSaveConfig::opSave));

    // A text value over an object of another type.
    {
        OpenedPackage p(file);
        const int32_t number = 5;
        ASSERT_TRUE(p.pack.AddObject("count", &number, 4, KL::INT32, ""));
    }
    SimpleSaveConfig values(file);
    values.AddValue("count", "", "", "text");
    // A text does not replace an object of another type; the save reports this as a failure.
    EXPECT_FALSE(values.Do(SimpleSaveConfig::opSave));
}

TEST_F(Store, AComponentStreamThatDoesNotReadFailsTheLoad)
{
    auto* check = Put<TCheckBox>(form, "check", 0, 0, 100, 20);
    {
        OpenedPackage p(file);
        // The signature is right but what follows is no component, so the error appears while the
        // stream is being read and not at its start.
        ASSERT_TRUE(p.pack.UpdateObject("check", "TPF0\xFF\xFF", 6, KL::STRING, ""));
    }
    // A state to recognise: the failed load must leave the box ticked.
    check->Checked = true;
    SimpleSaveConfig config(file);
    config.AddComponent(check, "");
    EXPECT_FALSE(config.Do(SimpleSaveConfig::opLoad));
    EXPECT_TRUE(check->Checked);
}

TEST_F(Store, AWidthTheControlRefusesLeavesTheOneItHad)
{
    auto* panel = Put<NarrowPanel>(form, "narrow", 0, 0, 200, 50);
    {
        OpenedPackage p(file);
        // 800 is beyond the 500 the panel accepts, while the height of 90 is fine. Width and
        // height are set separately, so the refusal of one must not lose the other.
        ASSERT_TRUE(p.pack.UpdateVarByTextValue("narrow.Width", "800", -1, false, false));
        ASSERT_TRUE(p.pack.UpdateVarByTextValue("narrow.Height", "90", -1, false, false));
    }
    SimpleSaveConfig config(file);
    config.AddComponent(panel, "|SizeOnly");
    // A control that refuses a value does not count as a failed load.
    EXPECT_TRUE(config.Do(SimpleSaveConfig::opLoad));
    EXPECT_EQ(panel->Width, 200);
    EXPECT_EQ(panel->Height, 90);
}

TEST_F(Store, FullModeRoundTrip)
{
    auto* check = Put<TCheckBox>(form, "check", 10, 10, 100, 20);
    auto* edit = Put<TEdit>(form, "edit", 10, 40, 100, 20);
    auto* label = Put<TLabel>(form, "label", 5, 70, 60, 20);
    auto* combo = Put<TComboBox>(form, "combo", 10, 100, 100, 20);
    Fill(combo, {"a", "b", "c"});
    combo->ItemIndex = 2;
    edit->Text = "saved text";
    label->Caption = "saved caption";
    // An empty entry and the mode Full both store the whole component, so one of the four uses the
    // named mode. Save and load share this list, which keeps their entries the same.
    auto entries = [&](SimpleSaveConfig& config) {
        // The list type is spelled out because the four pointers differ in type and need
        // TComponent as their common base.
        for (TComponent* c : std::initializer_list<TComponent*>{check, edit, label, combo})
            config.AddComponent(c, c == edit ? "Edit|Full" : "");
    };
    {
        SimpleSaveConfig config(file);
        entries(config);
        ASSERT_TRUE(config.Do(SimpleSaveConfig::opSave));
    }
    {
        OpenedPackage p(file);
        for (const char* name : {"check", "edit", "label", "combo"}) {
            const ONEOBJECTDESCRIPTOR* r = p.pack.GetObjectRecByName(name);
            ASSERT_NE(r, nullptr) << name;
            EXPECT_EQ(r->type, KL::STRING) << name;
            EXPECT_TRUE(r->IsRaw()) << name;
            char head[4] = {};
            // Makes sure there are 4 bytes to copy for the signature check below.
            ASSERT_GE(r->size, 4) << name;
            std::vector<char> body(size_t(r->size));
            ASSERT_TRUE(p.pack.GetObjectA(name, body.data(), -1, nullptr));
            std::memcpy(head, body.data(), 4);
            EXPECT_EQ(std::string(head, 4), "TPF0") << name;
        }
        // The selected index is stored as an object of its own beside the stream, and only for the
        // combo box here.
        EXPECT_EQ(p.Value("combo.ii"), "2");
        EXPECT_EQ(p.Value("edit.ii"), "<missing>");
    }

    // Everything saved is changed first, so that what the load puts back can be seen.
    check->Checked = true;
    edit->Text = "changed";
    edit->SetBounds(200, 140, 120, 24);
    label->Caption = "changed";
    label->Left = 50;
    combo->ItemIndex = 0;
    SimpleSaveConfig config(file);
    entries(config);
    ASSERT_TRUE(config.Do(SimpleSaveConfig::opLoad));
    EXPECT_FALSE(check->Checked); // saved unticked
    EXPECT_EQ(AnsiString(edit->Text), "saved text");
    EXPECT_EQ(edit->BoundsRect, TRect(200, 140, 320, 164)); // a windowed control keeps its place
    EXPECT_EQ(AnsiString(label->Caption), "saved caption");
    EXPECT_EQ(label->Left, 5); // one without a window takes it from the stream
    EXPECT_EQ(combo->ItemIndex, 2);

    // Without the item index object the combo box keeps its selection.
    {
        OpenedPackage p(file);
        ASSERT_TRUE(p.pack.DeleteObject("combo.ii"));
    }
    // An index that was never saved, so finding it after the load shows that nothing selected
    // another item.
    combo->ItemIndex = 1;
    ASSERT_TRUE(config.Do(SimpleSaveConfig::opLoad));
    EXPECT_EQ(combo->ItemIndex, 1);
}

TEST_F(Store, ActiveItemSelectsByExactTextFirstOrLast)
{
    auto* combo = Put<TComboBox>(form, "combo", 0, 0, 100, 20);
    auto* list = Put<TListBox>(form, "list", 0, 30, 100, 80);
    Fill(combo, {"one", "Two", "three"});
    Fill(list, {"one", "Two", "three"});
    int changes = 0;
    // Starts as a real control, so the null found later must have come from the event call.
    TObject* sender = combo;
    combo->OnChange = [&](TObject* s) {
        ++changes;
        sender = s;
    };
    // The match minds the case: "two" does not select "Two". "_first" and "_last" name the ends of
    // the list, and an empty text or a missing object leaves the selection alone.
    const struct {
        const char* stored; // null: no object
        int before;
        int after;
    } cases[] = {
        {"three", 0, 2}, {"_first", 2, 0}, {"_last", 0, 2}, {"two", 1, 1},
        {"Two", 0, 1},   {"", 2, 2},       {nullptr, 1, 1},
    };
    for (const auto& c : cases) {
        const std::string what = c.stored ? c.stored : "<none>";
        {
            OpenedPackage p(file);
            for (const char* name : {"combo.ActiveItem", "list.ActiveItem"})
                if (c.stored)
                    ASSERT_TRUE(p.pack.UpdateVarByTextValue(name, c.stored, -1, false, false));
                else
                    p.pack.DeleteObject(name);
        }
        combo->ItemIndex = c.before;
        list->ItemIndex = c.before;
        // Reset after the indexes have been set, so the count covers the load alone.
        changes = 0;
        SimpleSaveConfig config(file);
        config.AddComponent(combo, "|ActiveItem");
        config.AddComponent(list, "|ActiveItem");
        ASSERT_TRUE(config.Do(SimpleSaveConfig::opLoad)) << what;
        EXPECT_EQ(combo->ItemIndex, c.after) << what;
        EXPECT_EQ(list->ItemIndex, c.after) << what;
        EXPECT_EQ(changes, 1) << what; // the combo box's event runs whatever was selected
        EXPECT_EQ(sender, nullptr) << what;
    }

    // Saved: the selected item's text; a combo box with no selection its edit text.
    combo->ItemIndex = -1;
    // Text that matches no item, set while nothing is selected, so the save has to take it from
    // the edit field.
    combo->Text = "typed";
    list->ItemIndex = 1;
    SimpleSaveConfig config(file);
    config.AddComponent(combo, "|ActiveItem");
    config.AddComponent(list, "|ActiveItem");
    ASSERT_TRUE(config.Do(SimpleSaveConfig::opSave));
    OpenedPackage p(file);
    EXPECT_EQ(p.Value("combo.ActiveItem"), "typed");
    EXPECT_EQ(p.Value("list.ActiveItem"), "Two");
}

TEST_F(Store, SelectedItemTexts)
{
    auto* combo = Put<TComboBox>(form, "combo", 0, 0, 100, 20);
    auto* list = Put<TListBox>(form, "list", 0, 30, 100, 80);
    combo->Text = "edited";
    EXPECT_EQ(GetComboBoxText(combo), "edited");
    // A list box has no edit field to fall back on, so without a selection it gives an empty text.
    EXPECT_EQ(GetComboBoxText(list), "");
    // Nothing to select: neither end is there, and nothing is reported as selected.
    EXPECT_FALSE(SelectComboBoxText("_first", combo));
    EXPECT_FALSE(SelectComboBoxText("_last", list));
    Fill(combo, {"x", "y"});
    Fill(list, {"x", "y"});
    EXPECT_FALSE(SelectComboBoxText("", combo));
    EXPECT_TRUE(SelectComboBoxText("y", combo));
    EXPECT_TRUE(SelectComboBoxText("_last", list));
    EXPECT_EQ(GetComboBoxText(combo), "y");
    EXPECT_EQ(GetComboBoxText(list), "y");
    // The wrong case finds nothing, and a failed search leaves the former selection standing.
    EXPECT_FALSE(SelectComboBoxText("Y", list));
    EXPECT_EQ(list->ItemIndex, 1);
}

TEST_F(Store, AGridsWorkbookIsANestedPackedPackage)
{
    auto* grid = Put<TVGrid>(form, "grid", 0, 0, 300, 200);
    vCellEngine* sheet = grid->book->CreateSheet("Data", true, false, false, false);
    ASSERT_NE(sheet, nullptr);
    sheet->SetGridSize(4, 4);
    // The cell pointer is checked because the next line writes through it.
    ASSERT_NE(sheet->StoredText(2, 3), nullptr);
    *sheet->StoredText(2, 3) = kl("kept");
    // A setting of the sheet and not of a cell; it has to travel through the file as well.
    sheet->allowEdit = false;
    {
        SimpleSaveConfig config(file);
        config.AddComponent(grid, "Grid|ActiveItem");
        ASSERT_TRUE(config.Do(SimpleSaveConfig::opSave));
    }
    {
        OpenedPackage p(file);
        const ONEOBJECTDESCRIPTOR* r = p.pack.GetObjectRecByName("grid");
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(std::string(r->packer), "zlib_best");
        // The workbook is a package within the package, so its object has the node type and not
        // the text type.
        EXPECT_EQ(r->type, KL::NODETYPE);
    }

    TForm other(nullptr);
    // Another grid on another form, but with the same name, since the object is looked up by it.
    auto* loaded = Put<TVGrid>(other, "grid", 0, 0, 300, 200);
    loaded->book->CreateSheet("Stale", true, false, false, false);
    SimpleSaveConfig config(file);
    config.AddComponent(loaded, "Grid|ActiveItem");
    ASSERT_TRUE(config.Do(SimpleSaveConfig::opLoad));
    vCellEngine* back = loaded->book->FindSheet(kl("Data"));
    ASSERT_NE(back, nullptr);
    ASSERT_NE(back->StoredText(2, 3), nullptr);
    EXPECT_EQ(Text(*back->StoredText(2, 3)), "kept");
    EXPECT_FALSE(back->allowEdit);

    // Without its object the grid keeps what it holds.
    {
        OpenedPackage p(file);
        ASSERT_TRUE(p.pack.DeleteObject("grid"));
    }
    // Made after the first load; finding it next to "Data" shows that a missing object does not
    // empty the workbook.
    loaded->book->CreateSheet("Later", true, false, false, false);
    ASSERT_TRUE(config.Do(SimpleSaveConfig::opLoad));
    EXPECT_NE(loaded->book->FindSheet(kl("Later")), nullptr);
    EXPECT_NE(loaded->book->FindSheet(kl("Data")), nullptr);
}

TEST_F(Store, TextValuesStayInTheLastPocketNamed)
{
    {
        SimpleSaveConfig config(file);
        config.AddValue("first", "P", "", "one");
        // An empty pocket name does not lead back to the default pocket: the value goes where the
        // one before it went, into P.
        config.AddValue("second", "", "zlib_best", "two");
        ASSERT_TRUE(config.Do(SimpleSaveConfig::opSave));
    }
    {
        OpenedPackage p(file);
        EXPECT_EQ(p.Value("first"), "<missing>");
        EXPECT_EQ(p.Value("second"), "<missing>");
        ASSERT_TRUE(p.pack.SetPocket("P", -1, false, false));
        EXPECT_EQ(p.Value("first"), "one");
        EXPECT_EQ(p.Value("second"), "two");
        const ONEOBJECTDESCRIPTOR* r = p.pack.GetObjectRecByName("second");
        ASSERT_NE(r, nullptr);
        // "two" and its zero make 4. The record gives the unpacked size even though the value is
        // packed.
        EXPECT_EQ(r->size, 4); // with its zero
        EXPECT_EQ(std::string(r->packer), "zlib_best");
    }
    SimpleSaveConfig config(file);
    config.AddValue("first", "P", "", "");
    config.AddValue("second", "", "", "");
    // Values given here act as defaults: they stay when the object, or as in the next entry the
    // pocket, is not in the file.
    config.AddValue("absent", "", "", "default");
    config.AddValue("elsewhere", "Q", "", "default");
    ASSERT_TRUE(config.Do(SimpleSaveConfig::opLoad));
    std::vector<std::string> values;
    // The loaded texts are written into the entries of the configuration, so they are read from
    // its list, in the order added.
    for (auto* node = config.Values.Head; node != nullptr; node = node->Next)
        values.push_back(node->Item->Value.c_str());
    EXPECT_EQ(values, (std::vector<std::string>{"one", "two", "default", "default"}));
    EXPECT_FALSE(OpenedPackage(file).pack.SetPocket("Q", -1, false, false)); // a load made no pocket
}

TEST_F(Store, FilesThatAreNoPackageOrMissingAreNeitherWrittenNorMade)
{
    auto* panel = Put<TPanel>(form, "panel", 1, 2, 30, 40);
    const std::string content(400, 'z');
    // The unnamed stream is closed at the end of the statement, so the content is complete before
    // the loop reads it.
    std::ofstream(dir.Path() / "notes.txt", std::ios::binary) << content;
    std::ofstream(dir.Path() / "empty.pkg", std::ios::binary).close();
    for (const char* name : {"notes.txt", "missing.pkg", "empty.pkg"}) {
        SimpleSaveConfig config(dir.Name(name));
        config.AddComponent(panel, "|SizePos");
        config.AddValue("v", "P", "", "kept");
        // A load needs an existing package. With a foreign, a missing or an empty file it fails
        // and leaves the controls and values as they were.
        EXPECT_FALSE(config.Do(SimpleSaveConfig::opLoad)) << name;
        EXPECT_EQ(panel->BoundsRect, TRect(1, 2, 31, 42)) << name;
        EXPECT_EQ(config.Values.Head->Item->Value, "kept") << name;
    }
    EXPECT_FALSE(fs::exists(dir.Path() / "missing.pkg"));
    EXPECT_EQ(fs::file_size(dir.Path() / "empty.pkg"), 0u);

    SimpleSaveConfig config(dir.Name("notes.txt"));
    config.AddComponent(panel, "|SizePos");
    // A save refuses a file with foreign content, so a wrong path cannot destroy a document.
    EXPECT_FALSE(config.Do(SimpleSaveConfig::opSave));
    EXPECT_EQ(FileBytes(dir.Path() / "notes.txt"), content);

    SimpleSaveConfig fresh(dir.Name("missing.pkg"));
    fresh.AddComponent(panel, "|SizePos");
    // A save may create its file, whereas the load above must not.
    EXPECT_TRUE(fresh.Do(SimpleSaveConfig::opSave));
    EXPECT_EQ(OpenedPackage(dir.Name("missing.pkg")).Value("panel.Width"), "30");
}

// Two panels, each with its entry.
struct TwoPanels : Store {
    // The form comes from the base fixture, which is built before these members, so the panels can
    // already be placed on it.
    TPanel* first = Put<TPanel>(form, "first", 1, 2, 30, 40);
    TPanel* second = Put<TPanel>(form, "second", 5, 6, 70, 80);
    std::unique_ptr<SimpleSaveConfig> Config(const char* firstEntry, const char* secondEntry)
    {
        auto config = std::make_unique<SimpleSaveConfig>(file);
        config->AddComponent(first, firstEntry);
        config->AddComponent(second, secondEntry);
        return config;
    }
};

TEST_F(TwoPanels, AnEntryWithTwoBarsIsRefusedAndTheOthersHandled)
{
    // The configuration is gone at the end of this statement, so the package can be opened below.
    // One refused entry makes the result false but does not keep the second panel from being
    // saved.
    EXPECT_FALSE(Config("a|b|SizePos", "b|SizePos")->Do(SimpleSaveConfig::opSave));
    OpenedPackage p(file);
    EXPECT_EQ(p.Value("first.Left"), "<missing>");
    EXPECT_EQ(p.Value("first"), "<missing>");
    EXPECT_EQ(p.Value("second.Left"), "5");
}

TEST_F(TwoPanels, AValueThatCannotBeReadRefusesTheWholeLoad)
{
    ASSERT_TRUE(Config("|SizePos", "|SizePos")->Do(SimpleSaveConfig::opSave));
    {
        OpenedPackage p(file);
        const int32_t node = 1;
        ASSERT_TRUE(p.pack.DeleteObject("second.Top"));
        // The object is still there but has a type that gives no number. That is an error, unlike
        // a missing object, whose value is simply skipped.
        ASSERT_TRUE(p.pack.AddObject("second.Top", &node, 4, KL::NODETYPE, ""));
    }
    first->SetBounds(0, 0, 20, 20);
    auto config = Config("|SizePos", "|SizePos");
    config->AddValue("v", "", "", "kept");
    EXPECT_FALSE(config->Do(SimpleSaveConfig::opLoad));
    // The stored values of the first panel were good, yet it has not moved: the values are read
    // before any of them is applied, so a bad file does not leave a half-loaded form.
    EXPECT_EQ(first->BoundsRect, TRect(0, 0, 20, 20));
    EXPECT_EQ(config->Values.Head->Item->Value, "kept");
}

TEST(ComponentStreamObjects, SaveAndLoadTheBytesFromThePositionOn)
{
    FPACK pack;
    pack.UseMemoryFile();
    ASSERT_TRUE(pack.Open("mem", nullptr, 10000, false));
    TMemoryStream source;
    source.Write("skipTPF0body", 12);
    // The save starts at the current position, so "skip" is left out and 8 of the 12 bytes are
    // stored.
    source.SetPosition(4);
    ASSERT_TRUE(SaveAllStreamTo(&pack, &source, "obj"));
    const ONEOBJECTDESCRIPTOR* r = pack.GetObjectRecByName("obj");
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->size, 8);
    EXPECT_EQ(r->type, KL::STRING);

    TMemoryStream target;
    target.Write("old content", 11);
    // The target is not cleared when the object is missing; its 11 bytes stay.
    EXPECT_FALSE(LoadStreamFrom(&pack, &target, "none"));
    EXPECT_EQ(target.GetSize(), 11);
    ASSERT_TRUE(LoadStreamFrom(&pack, &target, "obj"));
    // The new content replaces the longer old one completely, with no tail of it left behind.
    EXPECT_EQ(target.GetSize(), 8);
    EXPECT_EQ(target.GetPosition(), 8);
    char bytes[8];
    // The load leaves the position at the end, so a reader has to go back to the start first.
    target.SetPosition(0);
    ASSERT_EQ(target.Read(bytes, 8), 8);
    EXPECT_EQ(std::string(bytes, 8), "TPF0body");

    // A body that no longer matches its checksum is not taken.
    const int32_t at = pack.GetObjectRecByName("obj")->offset;
    ASSERT_EQ(pack.MemoryFile.Seek(at, 0), 0);
    // Overwrites the "T" of the stored body and leaves its length and checksum alone, so the
    // checksum is what gives the change away.
    ASSERT_EQ(pack.MemoryFile.Write("X", 1, 1), 1u);
    TMemoryStream untouched;
    untouched.Write("keep", 4);
    EXPECT_FALSE(LoadStreamFrom(&pack, &untouched, "obj"));
    // The body is checked before the target is touched, so a damaged object does not cost the
    // caller what the stream held.
    EXPECT_EQ(untouched.GetSize(), 4);
}
