/*
 * Exercises translation of form texts through files, and the property helpers beneath it, on live
 * forms built in memory. The translation tests run one cycle: StoreRender writes a form's texts to
 * a file in a temporary folder, the test edits that file as a translator would, LoadRend reads it
 * back and Render puts the texts into the components. That order matters, since Render works from
 * what LoadRend last read. The other tests call the helpers that list, read and set text
 * properties by name, and the walk that edits one property across owned components.
 */
#include "kelmlib/components/Vchanfilt_win.h"

#include "classlib/win/ExtCtrls.h"
#include "classlib/win/Forms.h"
#include "classlib/win/StdCtrls.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace {

using Texts = std::vector<std::string>;

// Binary mode keeps line ends as they are on disk, so expectations compare byte for byte. A file
// that can't be opened gives an empty string.
std::string Read(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void Put(const std::filesystem::path& file, const std::string& content)
{
    // The temporary stream closes at the end of the statement, so the content is on disk before a
    // following LoadRend.
    std::ofstream(file, std::ios::binary) << content;
}

// A null data pointer becomes an empty text, because std::string must not be built from null.
Texts TextsOf(const FOBJLIST<kl>& list)
{
    Texts texts;
    for (auto* node = list.Head; node; node = node->Next)
        texts.push_back(node->Item->data ? node->Item->data : "");
    return texts;
}

// Changes the first match only and returns the text unchanged when there is none.
std::string Replaced(std::string text, const std::string& what, const std::string& by)
{
    const size_t at = text.find(what);
    return at == std::string::npos ? text : text.replace(at, what.size(), by);
}

// Form1 (Caption Main) owning Button1 (Caption OK) and an unnamed label; not shown.
struct MainForm {
    // Must stay the first member: the initializers below pass its address as the owner.
    TForm form{nullptr};
    TButton* button = new TButton(&form);
    TLabel* label = new TLabel(&form);

    MainForm()
    {
        form.Name = "Form1";
        form.Caption = "Main";
        button->Name = "Button1";
        button->Caption = "OK";
        label->Caption = "Label";
    }
};

TEST(VchanfiltComponents, BlocksOfARealFormRoundTrip)
{
    TempFolder temp;
    vChanFilt filt;
    filt.Folder = AnsiString(temp.Path().string());
    MainForm f;
    ASSERT_TRUE(filt.StoreRender(&f.form, "Russian", false));
    const std::string written = Read(temp.Path() / "Russian.txt");
    // Each nesting level adds one space of indent. The label has a caption but no Name, and gets
    // no block.
    EXPECT_EQ(written, "<//\\x escapes>\n"
                       "<Form1>\n"
                       " Caption=Main\n"
                       " <Button1>\n"
                       "  Caption=OK\n"
                       " </Button1>\n"
                       "</Form1>\n"
                       "\n//------------------------------------------\n");

    // A translator tags the values; the form and the button take the Russian parts.
    std::string translated = Replaced(written, "Caption=Main", "Caption=<ru>Glavnaya</ru><de>Haupt</de>");
    // The two leading spaces match the button's depth in the file. The added Hint line has no
    // counterpart in the written file, and its "~" arrives in the component as a line feed.
    translated = Replaced(translated, "  Caption=OK", "  Caption=<ru>Da</ru>\n  Hint=<ru>one~two</ru>");
    Put(temp.Path() / "Russian.txt", translated);
    filt.LoadRend("Russian");
    EXPECT_EQ(filt.Render(&f.form), 7);
    EXPECT_EQ(AnsiString(f.form.Caption).str(), "Glavnaya");
    EXPECT_EQ(AnsiString(f.button->Caption).str(), "Da");
    EXPECT_EQ(f.button->GetHint().str(), "one\ntwo");
    EXPECT_EQ(AnsiString(f.label->Caption).str(), "Label");
    EXPECT_EQ(f.form.Name.str(), "Form1");

    // A form owned by another keeps its texts in a block of its own.
    auto* dialog = new TForm(&f.form);
    dialog->Name = "Dialog";
    dialog->SetHint("Owned");
    kl text("");
    // The dialog is owned by the form, yet its name must not appear in the text collected for that
    // form.
    EXPECT_TRUE(filt.StoreItemsValues(&f.form, text, true));
    EXPECT_EQ(std::string(text.data).find("Dialog"), std::string::npos);
    EXPECT_EQ(filt.LoadItemsValues(static_cast<TComponent*>(nullptr), filt.Lines, 0, filt.Lines.Count - 1),
              0);
}

TEST(VchanfiltComponents, AFormsTextsComeBackAsTheyWereWritten)
{
    TempFolder temp;
    vChanFilt filt;
    filt.Folder = AnsiString(temp.Path().string());
    MainForm f;
    // These values hold characters the file format itself uses: a backslash, "~", "<" and line
    // breaks. A literal "~" must come back as "~", not as a line feed.
    const std::string caption = "C:\\new ~ <//x", hint = "one~two\r\nthree";
    f.button->Caption = caption.c_str();
    f.button->SetHint(hint.c_str());
    ASSERT_TRUE(filt.StoreRender(&f.form, "Russian", false));
    // A translator tags every value for Russian, leaving it as it was written.
    std::string tagged;
    const std::string written = Read(temp.Path() / "Russian.txt");
    // Relies on the file ending in a line feed, so that find always yields a line end.
    for (size_t start = 0; start < written.size();) {
        const size_t end = written.find('\n', start);
        std::string line = written.substr(start, end - start);
        start = end + 1;
        const size_t equals = line.find('=');
        // Picks value lines only. A "<" before the "=" would mean a block line, while one after it
        // belongs to the value, as in this caption; with no "<" at all, find returns npos, which
        // also exceeds equals.
        if (equals != std::string::npos && line.find('<') > equals)
            line = line.substr(0, equals + 1) + "<ru>" + line.substr(equals + 1) + "</ru>";
        tagged += line + "\n";
    }
    Put(temp.Path() / "Russian.txt", tagged);
    // Emptied so that the matches below can only come from Render.
    f.button->Caption = "";
    f.button->SetHint("");
    filt.LoadRend("Russian");
    EXPECT_GT(filt.Render(&f.form), 0);
    EXPECT_EQ(AnsiString(f.button->Caption).str(), caption);
    EXPECT_EQ(f.button->GetHint().str(), hint);
}

TEST(VchanfiltComponents, TextPropertiesByName)
{
    TForm form(nullptr);
    auto* button = new TButton(&form);
    button->Name = "Button1";
    button->Caption = "OK";
    button->SetHint("tip");

    PPropInfo* list = nullptr;
    // Starts at -1 so the comparison shows that the call set it.
    int count = -1;
    ASSERT_TRUE(GetPropertyList(button, list, count));
    EXPECT_EQ(count, GetPropCount(button));
    Texts textNames;
    for (int i = 0; i < count; ++i)
        if (list[i]->Kind == tkString || list[i]->Kind == tkLString || list[i]->Kind == tkWString)
            textNames.push_back(list[i]->Name);
    // The caller owns the returned array and frees it with delete[]; the entries are not freed
    // here.
    delete[] list;
    EXPECT_FALSE(GetPropertyList(nullptr, list, count));
    EXPECT_EQ(count, 0);

    FOBJLIST<kl> names, values;
    // An entry left from earlier use must be gone afterwards, as the names are compared as a whole
    // list.
    names.Add(kl("stale"));
    GetObjTxtProps(button, names, values);
    EXPECT_EQ(TextsOf(names), textNames);
    for (const auto& [name, value] : {std::pair{"Name", "Button1"}, {"Caption", "OK"}, {"Hint", "tip"}}) {
        auto at = std::find(textNames.begin(), textNames.end(), name);
        ASSERT_NE(at, textNames.end()) << name;
        // Names and values run in parallel, so a name's index also finds its value.
        EXPECT_EQ(TextsOf(values)[size_t(at - textNames.begin())], value);
    }

    // Exact names of text properties only; "~" becomes a line feed in the list too.
    FOBJLIST<kl> setNames, setValues;
    // "caption" follows "Caption", so a match that ignored case would leave "lower" in the button.
    // "Hint" comes last to show that the skipped entries don't end the loop.
    for (const auto& [name, value] :
         {std::pair{"Caption", "A~B"}, {"caption", "lower"}, {"Tag", "5"}, {"Missing", "x"}, {"Hint", "h"}}) {
        setNames.Add(kl(name));
        setValues.Add(kl(value));
    }
    SetObjTxtProps(button, setNames, setValues);
    EXPECT_EQ(AnsiString(button->Caption).str(), "A\nB");
    EXPECT_EQ(button->GetHint().str(), "h");
    EXPECT_EQ(button->Tag, 0);
    EXPECT_EQ(TextsOf(setValues), (Texts{"A\nB", "lower", "5", "x", "h"}));

    EXPECT_NE(HasProperty(button, "Caption"), nullptr);
    EXPECT_NE(HasProperty(button, "Tag"), nullptr); // of any kind
    EXPECT_EQ(HasProperty(button, "Missing"), nullptr);
    EXPECT_EQ(HasProperty(nullptr, "Caption"), nullptr);
}

// Covers ownership three levels deep, a component lacking the property, and a callback that
// declines a change.
TEST(VchanfiltComponents, ChangePropsReachesEveryOwnedComponentButTheRoot)
{
    TForm form(nullptr);
    form.SetHint("root");
    auto* panel = new TPanel(&form);
    panel->SetHint("panel");
    auto* inner = new TButton(panel); // owned by the panel
    inner->SetHint("inner");
    auto* deeper = new TLabel(inner);
    deeper->SetHint("keep");
    new TComponent(&form); // without a Hint

    vChangeProps change;
    change.PropName = "Hint";
    Texts seen;
    // Receives the text by reference and returns true when it has altered it. For "panel" it
    // leaves "panel+" and returns true; for "keep" it returns false and the hint stays.
    change.Change = [&](AnsiString& text) {
        seen.push_back(text.str());
        if (text == "keep")
            return false;
        text += "+";
        return true;
    };
    change.Process(&form);
    // Owners come before what they own. The root's hint and the plain TComponent never reach the
    // callback.
    EXPECT_EQ(seen, (Texts{"panel", "inner", "keep"}));
    EXPECT_EQ(form.GetHint().str(), "root");
    EXPECT_EQ(panel->GetHint().str(), "panel+");
    EXPECT_EQ(inner->GetHint().str(), "inner+");
    EXPECT_EQ(deeper->GetHint().str(), "keep");
}

} // namespace
