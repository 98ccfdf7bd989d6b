/*
 * These tests check run-time access to published properties by name or by record. The first writes
 * texts through that access and reads them back from the component itself or its window. The
 * second covers the kind given for each property and the errors raised for wrong kinds, unknown
 * names, null objects and records of another class. The third pins the order and content of a
 * button's property list, and the last streams fresh components to show that the defaults in the
 * tables match what the constructors set.
 */
#include "classlib/win/TypInfo.h"

#include "classlib/win/Buttons.h"
#include "classlib/win/Chart.h"
#include "classlib/win/ComCtrls.h"
#include "classlib/win/Compstream.h"
#include "classlib/win/ExtCtrls.h"
#include "classlib/win/Forms.h"
#include "classlib/win/Menus.h"
#include "classlib/win/Published.h"
#include "classlib/win/StdCtrls.h"

#include "support/ShownForm_win.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Reads the text from the window itself, so a caption kept only in the component would not pass.
// The zeroed buffer gives an empty result if the call fails, and a text longer than 127 characters
// is cut, so test values must stay shorter.
AnsiString WindowText(HWND window)
{
    char text[128] = {};
    GetWindowTextA(window, text, 128);
    return text;
}

} // namespace

TEST(TypInfo, TextPropertiesOfTheCommonClassesRoundTrip)
{
    // The form is passed as owner to every component below, and the test deletes none of them
    // itself.
    ShownForm form;
    // Each component, the name asked for (in any case) and how the component itself shows the value.
    struct Case {
        TComponent* component;
        const char* name;
        std::function<AnsiString()> shown;
    };
    auto* button = new TButton(&form);
    // Only the button, check box and edit get a parent, because their cases read the text through
    // a window handle. The others are read through the component, so they can stay without one.
    button->Parent = &form;
    auto* label = new TLabel(&form);
    auto* panel = new TPanel(&form);
    auto* check = new TCheckBox(&form);
    check->Parent = &form;
    auto* radio = new TRadioButton(&form);
    auto* group = new TGroupBox(&form);
    auto* radioGroup = new TRadioGroup(&form);
    auto* sheet = new TTabSheet(&form);
    auto* edit = new TEdit(&form);
    edit->Parent = &form;
    auto* combo = new TComboBox(&form);
    auto* speed = new TSpeedButton(&form);
    auto* item = new TMenuItem(&form);
    auto* tool = new TToolButton(&form);
    // The lambdas capture by reference and run in the loop below, while the form and the pointers
    // are still in scope. The mixed spellings "caption" and "HINT" exercise the lookup that
    // ignores case.
    const Case cases[] = {
        {&form, "Caption", [&] { return WindowText(form.Handle); }},
        {button, "caption", [&] { return WindowText(button->Handle); }},
        {button, "HINT", [&] { return button->GetHint(); }},
        {label, "Caption", [&] { return label->GetCaption(); }},
        {panel, "Caption", [&] { return panel->GetCaption(); }},
        {check, "Caption", [&] { return WindowText(check->Handle); }},
        {radio, "Caption", [&] { return radio->GetCaption(); }},
        {group, "Caption", [&] { return group->GetCaption(); }},
        {radioGroup, "Caption", [&] { return radioGroup->GetCaption(); }},
        {sheet, "Caption", [&] { return sheet->GetCaption(); }},
        {edit, "Text", [&] { return WindowText(edit->Handle); }},
        {combo, "Text", [&] { return combo->GetText(); }},
        {speed, "Caption", [&] { return speed->GetCaption(); }},
        {item, "Caption", [&] { return item->Caption; }},
        {tool, "Caption", [&] { return tool->GetCaption(); }},
        {panel, "Hint", [&] { return panel->GetHint(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.component->ClassName() << "." << c.name);
        PPropInfo info = GetPropInfo(c.component, c.name);
        // An assertion that ends the test, since the next lines read through the pointer.
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->Kind, tkLString);
        EXPECT_EQ(GetPropInfo(c.component, info->Name), info); // made once, found again
        // The text differs from case to case, for example "Value of TButton & caption", so a write
        // that lands in the wrong property shows up. The ampersand, which marks an access key in
        // Windows captions, must come back unchanged.
        const AnsiString value = AnsiString("Value of ") + c.component->ClassName() + " & " + c.name;
        SetStrProp(c.component, info, value);
        EXPECT_EQ(c.shown(), value);
        EXPECT_EQ(GetStrProp(c.component, info), value);
        // The record overloads were used above; this pair goes by name. The new text proves that
        // this write took effect, as the old value would still be there otherwise.
        SetStrProp(c.component, c.name, "second");
        EXPECT_EQ(GetStrProp(c.component, c.name), AnsiString("second"));
    }
}

TEST(TypInfo, KindsAndRefusals)
{
    TRadioGroup group(nullptr);
    group.Name = "Choice";
    // The kind each table kind maps to.
    const std::pair<const char*, TTypeKind> kinds[] = {
        {"Name", tkLString},    {"Tag", tkInteger},    {"Visible", tkEnumeration}, {"Align", tkEnumeration},
        {"Anchors", tkSet},     {"Font", tkClass},     {"Items", tkClass},         {"Caption", tkLString},
        {"Columns", tkInteger}, {"Cursor", tkInteger},
    };
    for (const auto& [name, kind] : kinds) {
        PPropInfo info = GetPropInfo(&group, name);
        ASSERT_NE(info, nullptr) << name;
        EXPECT_EQ(info->Kind, kind) << name;
        // The record carries the full name as listed, while the lookup accepts other spellings, as
        // the lower-case "name" below shows.
        EXPECT_STREQ(info->Name, name);
    }
    EXPECT_EQ(GetStrProp(&group, "name"), AnsiString("Choice"));

    // Not a text: refused either way, the value left alone.
    for (const char* name : {"Columns", "Font", "Items", "Visible", "Anchors"}) {
        EXPECT_THROW(GetStrProp(&group, name), EPropertyConvertError) << name;
        // "2" would be a valid number for Columns, so the refusal comes from the property's kind
        // and not from a text that can't be converted.
        EXPECT_THROW(SetStrProp(&group, GetPropInfo(&group, name), "2"), EPropertyConvertError) << name;
    }
    EXPECT_EQ(group.Columns, 1);
    // The component's name is not a property to write.
    EXPECT_THROW(SetStrProp(&group, "Name", "Other"), EPropertyError);
    EXPECT_EQ(group.Name, AnsiString("Choice"));

    // Unknown names, null objects and records of another class.
    EXPECT_EQ(GetPropInfo(&group, "Captions"), nullptr);
    EXPECT_EQ(GetPropInfo(&group, ""), nullptr);
    EXPECT_EQ(GetPropInfo(nullptr, "Caption"), nullptr);
    EXPECT_EQ(GetPropCount(nullptr), 0);
    EXPECT_THROW(GetStrProp(&group, "Captions"), EPropertyError);
    EXPECT_THROW(SetStrProp(&group, "Captions", "x"), EPropertyError);
    // The cast picks the overload that takes a record; a bare nullptr would fit the one that takes
    // a name as well.
    EXPECT_THROW(GetStrProp(&group, PPropInfo(nullptr)), EPropertyError);
    TLabel label(nullptr);
    // Both classes have a Caption, yet the label's record is refused for the group: a matching
    // name is not enough.
    EXPECT_THROW(SetStrProp(&group, GetPropInfo(&label, "Caption"), "x"), EPropertyError);
    // A record of an ancestor's own property serves every class that has it.
    TComponent plain(nullptr);
    SetStrProp(&group, GetPropInfo(&label, "Hint"), "tip");
    EXPECT_EQ(group.GetHint(), AnsiString("tip"));
    EXPECT_THROW(GetStrProp(&plain, GetPropInfo(&label, "Hint")), EPropertyError);
}

TEST(TypInfo, PropertyListFollowsTheTablesOnceEachName)
{
    TButton button(nullptr);
    const int count = GetPropCount(&button);
    // One slot more than the count, preset to null, so that a write past the end lands in it and
    // is noticed.
    std::vector<PPropInfo> list(size_t(count) + 1, nullptr);
    GetPropInfos(&button, list.data());
    EXPECT_EQ(list.back(), nullptr); // no more than the count
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) {
        names.push_back(list[size_t(i)]->Name);
        // Looking up a listed name must give the very same record, not an equal copy.
        EXPECT_EQ(GetPropInfo(&button, list[size_t(i)]->Name), list[size_t(i)]);
    }
    // The root class's first; a redeclared property in its first place, with the button's entry.
    const std::vector<std::string> want = {
        "Name",        "Tag",      "Left",           "Top",        "Width",   "Height",
        "Align",       "Anchors",  "ParentBiDiMode", "BiDiMode",   "Cursor",  "DragCursor",
        "DragKind",    "DragMode", "Enabled",        "ParentFont", "Font",    "ParentColor",
        "HelpContext", "Hint",     "ParentShowHint", "ShowHint",   "Visible", "DoubleBuffered",
        "TabOrder",    "TabStop",  "Cancel",         "Caption",    "Default", "ModalResult",
    };
    EXPECT_EQ(names, want);
    // Width stands fifth, in its ancestor's place, but its default of 75 is the button's own.
    EXPECT_EQ(GetPropInfo(&button, "Width")->Prop->DefaultOrd, 75);
    EXPECT_EQ(GetPropInfo(&button, "TabStop")->Prop->DefaultOrd, 1);

    // Every table entry of the class and its ancestors is named in the list.
    for (const TPublishedTable* t = &button.Published(); t; t = t->Parent ? &t->Parent() : nullptr)
        for (int i = 0; i < t->Count; ++i)
            EXPECT_NE(GetPropInfo(&button, t->Props[i].Name), nullptr) << t->Props[i].Name;

    // A second object of the class gets the same records.
    TButton other(nullptr);
    std::vector<PPropInfo> again(static_cast<size_t>(count));
    GetPropInfos(&other, again.data());
    // Compares pointers over the count only, which leaves out the extra null slot at the end of
    // the first list.
    EXPECT_TRUE(std::equal(again.begin(), again.end(), list.begin()));
}

namespace {

// Copies the bytes out before the local stream is destroyed. The length is passed explicitly
// because the data contains zero bytes.
std::string StreamOf(TComponent* component)
{
    TMemoryStream stream;
    WriteComponent(stream, component);
    return std::string(static_cast<const char*>(stream.GetMemory()), size_t(stream.GetSize()));
}

// The stream of an unnamed component without properties or children.
std::string EmptyStream(const char* className)
{
    // After the signature come a length byte and the class name, then three zeros: the empty
    // component name, the end of the properties and the end of the children. For TButton that is 4
    // + 1 + 7 + 3 = 15 bytes.
    return "TPF0" + std::string(1, char(std::strlen(className))) + className + std::string(3, '\0');
}

} // namespace

TEST(TypInfo, FreshInstancesOfThePublishingClassesWriteNothing)
{
    // Each table's defaults are what the constructor sets: a new instance has nothing to write.
    const std::vector<std::function<TComponent*()>> makers = {
        [] { return new TRadioGroup(nullptr); },  [] { return new TTabSheet(nullptr); },
        [] { return new TToolButton(nullptr); },  [] { return new TSplitter(nullptr); },
        [] { return new TButton(nullptr); },      [] { return new TForm(nullptr); },
        [] { return new TSpeedButton(nullptr); }, [] { return new TMenuItem(nullptr); },
        [] { return new TChart(nullptr); },
    };
    for (const auto& make : makers) {
        const std::unique_ptr<TComponent> fresh(make());
        // A default that differs from the constructor's value would add a property to the stream
        // and break the exact match.
        EXPECT_EQ(StreamOf(fresh.get()), EmptyStream(fresh->ClassName()));
    }
    // A dialog form writes its border, and no tab stop.
    TForm dialog(nullptr);
    dialog.BorderStyle = bsDialog;
    const std::string written = StreamOf(&dialog);
    // Property names are stored as plain text in the stream, so a search of the bytes finds them.
    EXPECT_NE(written.find("BorderStyle"), std::string::npos);
    EXPECT_EQ(written.find("TabStop"), std::string::npos);
}
