/*
 * Checks how vChanFilt translates single texts and whole component trees through language files,
 * and how it writes such files. Text tests load a file through Engine and compare what Render
 * returns and what the public lists hold afterwards; block tests store or translate a tree of
 * FakeNode seen through FakeComponent, so no real controls are involved. Loading fills Lines and
 * chooses the language tags, after which the string section has to be prepared before its pairs
 * can be found. Round-trip tests tag the written lines as a translator would and load them again.
 * Every Engine works in its own temporary folder, which keeps the cases apart.
 */
#include "kelmlib/components/Vchanfilt.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Texts = std::vector<std::string>;

// Binary mode keeps line breaks and zero bytes exactly as given. The stream is a temporary, so the
// file is closed and complete when the statement ends, and an existing file is replaced.
void Put(const fs::path& file, const std::string& content)
{
    std::ofstream(file, std::ios::binary) << content;
}

// A file that is missing gives an empty string, so a comparison with some text also proves that
// the file exists.
std::string Read(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// An item whose data is null is listed as an empty text, so "" in an expected list stands for
// both.
Texts TextsOf(const FOBJLIST<kl>& list)
{
    Texts texts;
    for (auto* node = list.Head; node; node = node->Next)
        texts.push_back(node->Item->data ? node->Item->data : "");
    return texts;
}

std::string Of(const kl& text)
{
    return text.data ? text.data : "";
}

// An engine whose language folder is a temporary one.
struct Engine {
    // Declared before the engine and therefore destroyed after it: the folder still exists while
    // filt is being destroyed.
    TempFolder temp;
    vChanFilt filt;

    Engine() { filt.Folder = AnsiString(temp.Path().string()); }
    fs::path File(const std::string& leaf) const { return temp.Path() / leaf; }
    // The leading :: is needed, as the member hides the free function of the same name and would
    // otherwise be looked up instead.
    void Put(const std::string& leaf, const std::string& content) const { ::Put(File(leaf), content); }
    // Makes the language active from a file of the given lines, string section read.
    void Load(const std::string& language, const std::string& content)
    {
        Put(language + ".txt", content);
        // The order is fixed: LoadRend reads the file just written into Lines and sets the tags,
        // and PrepareStringSection then takes the pairs from those lines.
        filt.LoadRend(AnsiString(language));
        filt.PrepareStringSection();
    }
};

// The line before what the writers put down with escapes.
const std::string escapesLine = "<//\\x escapes>\n";

// The string section of the tests (Russian words in the system code page).
const std::string section = "<Form1>\n"
                            "</Form1>\n"
                            "  some text <stringSection> rest ignored\n"
                            "Open%=<ru>Открыть</ru><de>Oeffnen</de>\n"
                            "Save%=<ru></ru>\n"
                            "Close%=\n"
                            "Plain%=Schlicht\n"
                            "Twice%=<ru>first</ru>\n"
                            "Twice%=<ru>second</ru>\n"
                            "Again%=<ru>first</ru>\n"
                            "Three%=a%=b\n"
                            "Unclosed%=<ru>never closed\n"
                            "</stringSection>\n"
                            "Late%=<ru>after the section</ru>\n";

TEST(VchanfiltText, TranslatesByTheActiveLanguagesPart)
{
    // The last field says whether the text must end up in Unrendered. "Save" and "Unclosed" are
    // found but have no usable translation, so they come back unchanged and are not collected.
    // Reverse lookups and lookups in English, the source language, collect nothing either.
    struct Case {
        const char* language;
        const char* text;
        bool reverse;
        const char* expected;
        bool collected;
    };
    const Case cases[] = {
        {"Russian", "Open", false, "Открыть", false},      {"Deutsch", "Open", false, "Oeffnen", false},
        {"Russian", "Save", false, "Save", false},      // found, its translation empty
        {"Russian", "Close", false, "Close", true},     // "Close%=" gives one piece: not a pair
        {"Russian", "Three", false, "Three", true},     // three pieces
        {"Russian", "Plain", false, "Schlicht", false}, // no tag: the whole translation
        {"Russian", "Twice", false, "first", false},    // the first of equal texts
        {"Russian", "Unclosed", false, "Unclosed", false}, {"Russian", "Late", false, "Late", true},
        {"Russian", "open", false, "open", true},          {"Russian", "Открыть", true, "Open", false},
        {"Russian", "first", true, "Twice", false}, // the first of equal translations
        {"Russian", "Nowhere", true, "Nowhere", false},    {"English", "Open", false, "Open", false},
        {"English", "Nowhere", false, "Nowhere", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.language) + " " + c.text);
        // A new engine for every case, so that Unrendered can hold nothing but the text of this
        // case.
        Engine e;
        e.filt.CollectUnrendered = true;
        e.Load(c.language, section);
        EXPECT_EQ(e.filt.Render(AnsiString(c.text), c.reverse).str(), c.expected);
        EXPECT_EQ(Of(e.filt.Render(kl(c.text), c.reverse)), c.expected);
        EXPECT_EQ(e.filt.Render(c.text, c.reverse).str(), c.expected);
        // The text has now passed through all three forms of Render; a missing one must still be
        // listed just once.
        EXPECT_EQ(TextsOf(e.filt.Unrendered), c.collected ? Texts{c.text} : Texts{});
    }
}

TEST(VchanfiltText, TheStringSectionsPairsAndTags)
{
    Engine e;
    e.Load("Russian", section);
    // "Close" and "Three" are missing because they do not split into two pieces, and "Late"
    // because it stands after the closing marker. Equal texts are both kept; the lookup takes the
    // first.
    EXPECT_EQ(TextsOf(e.filt.SourceTexts),
              (Texts{"Open", "Save", "Plain", "Twice", "Twice", "Again", "Unclosed"}));
    // Both lists run in step: item i here translates item i of SourceTexts. A pair without a
    // usable translation therefore still takes its place with an empty text, as "Save" and
    // "Unclosed" do.
    EXPECT_EQ(TextsOf(e.filt.Translations),
              (Texts{"Открыть", "", "Schlicht", "first", "second", "first", ""}));
    EXPECT_EQ(Of(e.filt.OpenTag), "<ru>");
    EXPECT_EQ(Of(e.filt.CloseTag), "</ru>");
    EXPECT_EQ(e.filt.SourceRend.str(), "English");

    // A text without a complete section changes nothing; one without lines is empty.
    for (const char* content : {"x\n<stringSection>\nA%=b\n", "</stringSection>\nA%=b\n", ""}) {
        // Each load replaces Lines, but the seven pairs of the first load stay because none of
        // these texts has an opening marker followed by a closing one.
        e.Load("Russian", content);
        EXPECT_EQ(TextsOf(e.filt.SourceTexts).size(), 7u) << content;
    }
    // The last file loaded was empty. IsEmpty goes by the lines and not by the pairs, of which
    // seven are still held.
    EXPECT_TRUE(e.filt.IsEmpty());
    // Both markers in the file's first line leave nothing between them.
    e.Load("Russian", "<stringSection></stringSection>\nA%=b\n");
    EXPECT_EQ(TextsOf(e.filt.SourceTexts).size(), 7u);
    EXPECT_FALSE(e.filt.IsEmpty());
    // Lists changed by their owner are looked at anew.
    EXPECT_EQ(e.filt.Render("Open", false).str(), "Открыть");
    e.filt.Translations.Clear();
    // The source text is still listed but no longer has a translation beside it, so the text
    // itself comes back.
    EXPECT_EQ(e.filt.Render("Open", false).str(), "Open");
    e.filt.SourceTexts.Clear();
    EXPECT_EQ(e.filt.Render("Открыть", true).str(), "Открыть");
}

TEST(VchanfiltText, AReverseLookupFollowsTheListsChangedAfterIt)
{
    Engine e;
    e.Load("Russian", "<stringSection>\nOpen%=<ru>Открыть</ru>\n</stringSection>\n");
    // This lookup has to come before the change, since anything the engine keeps from a search
    // could only then be out of date.
    EXPECT_EQ(e.filt.Render("Открыть", true).str(), "Open");
    e.filt.Translations.Clear();
    // The list holds one item again, as it did before, so the change cannot be noticed from the
    // count alone. The new item stands at the same place and therefore belongs to "Open".
    e.filt.Translations.Add(kl("Отворить"));
    EXPECT_EQ(e.filt.Render("Открыть", true).str(), "Открыть");
    EXPECT_EQ(e.filt.Render("Отворить", true).str(), "Open");
}

TEST(VchanfiltText, EmptyTextsAndTheThreeForms)
{
    Engine e;
    e.filt.CollectUnrendered = true;
    e.Load("Russian", "A%=b\n"); // no string section
    EXPECT_EQ(e.filt.Render(AnsiString(), false).str(), "");
    // The count includes the terminating zero: an empty text has 1, while a kl that was given
    // nothing has 0 and must not be turned into an empty text.
    EXPECT_EQ(e.filt.Render(kl(""), false).count, 1);
    EXPECT_EQ(e.filt.Render(kl(), false).count, 0); // returned as it came
    EXPECT_EQ(e.filt.Render(static_cast<const char*>(nullptr), false).str(), "");
    // Without source texts the zero-terminated form collects nothing; the other two do.
    EXPECT_EQ(e.filt.Render("Zero", false).str(), "Zero");
    EXPECT_EQ(e.filt.Render(AnsiString("Ansi"), false).str(), "Ansi");
    EXPECT_EQ(Of(e.filt.Render(kl("Kl"), false)), "Kl");
    EXPECT_EQ(TextsOf(e.filt.Unrendered), (Texts{"Ansi", "Kl"}));
}

TEST(VchanfiltText, LinesEscapesAndFallbackFiles)
{
    Engine e;
    // The content mixes CR LF with LF, has empty lines and ends without a line break. Empty lines
    // get no entry in Lines. A backslash followed by n or r becomes the control character while
    // loading, except within quotes, where both characters stay.
    e.Load("Russian", "\r\n<stringSection>\r\n\r\n"
                      "Esc%=<ru>one\\ntwo\\rthree</ru>\n"
                      "Quoted%=<ru>\"a\\nb\"</ru>\r\n"
                      "</stringSection>");
    EXPECT_EQ(TextsOf(e.filt.Lines), (Texts{"<stringSection>", "Esc%=<ru>one\ntwo\rthree</ru>",
                                            "Quoted%=<ru>\"a\\nb\"</ru>", "</stringSection>"}));
    EXPECT_EQ(e.filt.Render("Esc", false).str(), "one\ntwo\rthree");
    EXPECT_EQ(e.filt.Render("Quoted", false).str(), "\"a\\nb\"");

    // A missing, empty or unreadable file falls back to russian.txt, then english.txt; the name stays.
    struct Case {
        // "-" means that no Deutsch.txt is written at all, while the empty string writes an empty
        // one.
        std::string own;
        bool russian;
        const char* expected;
    };
    // The content with a zero byte is built with an explicit length of 3, as the literal alone
    // would end at the zero. That file counts as unreadable and is passed over like a missing one.
    const Case cases[] = {{"", true, "R"},
                          {"-", true, "R"},
                          {"-", false, "E"},
                          {std::string("a\0b", 3), true, "R"},
                          {"O", true, "O"}};
    for (const Case& c : cases) {
        Engine f;
        f.Put("english.txt", "E");
        if (c.russian)
            f.Put("russian.txt", "R");
        if (c.own != "-")
            f.Put("Deutsch.txt", c.own);
        f.filt.LoadRend("Deutsch");
        EXPECT_EQ(TextsOf(f.filt.Lines), Texts{c.expected}) << c.own;
        EXPECT_EQ(Of(f.filt.ActiveRend), "Deutsch");
        // The tag follows the name asked for and not the file that was read, so a fallback file is
        // still searched for its <de> parts.
        EXPECT_EQ(Of(f.filt.OpenTag), "<de>");
    }
}

TEST(VchanfiltText, TheUntranslatedFileHoldsEachTextOnce)
{
    Engine e;
    e.filt.CollectUnrendered = true;
    e.Load("Russian", section);
    for (const char* text : {"Close", "New", "Close", "Open", "New"})
        e.filt.Render(text, false);
    EXPECT_TRUE(e.filt.CloseUnrendered());
    // "Open" has a translation and is left out; the others stand once each in the order they first
    // came up, and the last line has no line break. The successful write also empties Unrendered.
    EXPECT_EQ(Read(e.File("Russian_untranslated.txt")), "Close%=\nNew%=");
    EXPECT_EQ(e.filt.Unrendered.Count, 0);
    EXPECT_TRUE(e.filt.CloseUnrendered()); // nothing to write: the file stays
    EXPECT_EQ(Read(e.File("Russian_untranslated.txt")), "Close%=\nNew%=");

    // Switching writes what was collected for the language left, replacing its file.
    e.filt.Render("Later", false);
    e.filt.LoadRend("Deutsch");
    // The earlier "Close" and "New" are gone: the file is replaced on each write and not added to.
    EXPECT_EQ(Read(e.File("Russian_untranslated.txt")), "Later%=");
    EXPECT_FALSE(fs::exists(e.File("Deutsch_untranslated.txt")));
    // New content is first written under this name and then takes the place of the target, so
    // nothing of it may remain after a write that worked.
    EXPECT_FALSE(fs::exists(e.File("#Russian_untranslated.txt.new")));
}

TEST(VchanfiltText, ScanAvailRendsListsLanguageFiles)
{
    struct Case {
        const char* active; // null: no active.txt
        const char* expected;
    };
    // A stored name with a folder or drive part is not accepted, and English becomes the active
    // language instead, just as when there is no active.txt.
    const Case cases[] = {
        {"Russian\r\n", "Russian\r\n"}, // a final line break is part of the name
        {"Deutsch", "Deutsch"},         {nullptr, "English"},    {"..\\Secret", "English"},
        {"sub/Secret", "English"},      {"C:Secret", "English"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.active ? c.active : "(none)");
        Engine e;
        // Two of these are languages. The list of untranslated texts, other endings, the ending in
        // capitals, inactive.txt and a left-over new file must be skipped, and so must the folder
        // below whose name ends in .txt.
        for (const char* leaf : {"Russian.txt", "Deutsch.txt", "Russian_untranslated.txt", "notes.doc",
                                 "Old.TXT", "Old.txt.bak", "inactive.txt", "#Deutsch.txt.new"})
            e.Put(leaf, "x");
        fs::create_directory(e.File("Folder.txt"));
        if (c.active)
            e.Put("active.txt", c.active);
        e.filt.ScanAvailRends();
        Texts available = TextsOf(e.filt.AvailRends);
        // The order in which a folder is listed is not fixed, so the names are sorted before they
        // are compared.
        std::sort(available.begin(), available.end());
        EXPECT_EQ(available, (Texts{"Deutsch", "Russian"}));
        EXPECT_EQ(Of(e.filt.ActiveRend), c.expected);
        if (!c.active || std::string(c.expected) == "English") {
            EXPECT_EQ(e.filt.SourceRend.str(), "English");
            EXPECT_EQ(Of(e.filt.OpenTag), "<en>");
            EXPECT_EQ(Of(e.filt.CloseTag), "</en>");
        }
    }

    // The tags of a name with a line break come from its first two characters; storing the name
    // writes its bytes without a line break of its own.
    Engine e;
    e.Put("active.txt", "Russian\r\n");
    e.filt.ScanAvailRends();
    e.filt.LoadRend(e.filt.ActiveRend.ToAnsiString());
    EXPECT_EQ(Of(e.filt.OpenTag), "<ru>");
    e.filt.ActiveRend = kl("Deutsch");
    EXPECT_TRUE(e.filt.StoreActiveRendName());
    EXPECT_EQ(Read(e.File("active.txt")), "Deutsch");
}

TEST(VchanfiltText, ANameThatLeavesTheFolderLoadsEnglish)
{
    Engine e;
    e.Put("english.txt", "E");
    fs::create_directory(e.File("sub"));
    // The file really exists, so an engine that followed the name out of its folder would show "X"
    // in Lines.
    e.Put("sub/Evil.txt", "X");
    e.filt.CollectUnrendered = true;
    e.filt.LoadRend("sub\\Evil");
    EXPECT_EQ(Of(e.filt.ActiveRend), "English");
    EXPECT_EQ(TextsOf(e.filt.Lines), Texts{"E"});
    // With English active there is nothing to translate, so the text is returned and not collected
    // although collecting is on.
    EXPECT_EQ(e.filt.Render("Open", false).str(), "Open");
    EXPECT_EQ(e.filt.Unrendered.Count, 0);
}

// ---- Components -----------------------------------------------------------------------------------

// A component of the tests: a name, the form flag, text properties in order and owned components.
// Texts collected untranslated, their lines copied (with the escapes line the file begins with) into
// the string section and translated: each text is found again, and its translation reversed gives it.
TEST(VchanfiltText, UntranslatedTextsComeBackFromTheStringSection)
{
    struct Case {
        const char* what;
        std::string text;
    };
    const Case cases[] = {
        {"plain", "Open"},
        {"the line that ends a store", "//------------------------------------------"},
        {"a line feed", "two\nlines"},
        {"a carriage return", "CR\rhere"},
        {"CR LF", "one\r\ntwo"},
        {"backslash-n as text", "C:\\new"},
        {"backslash-r as text", "C:\\root"},
        {"backslash-x as text", "\\x0D stays"},
        {"the pair separator", "50%=half"},
        {"a percent at the end", "100%"},
        {"the section's markers", "</stringSection><stringSection>"},
        {"tags", "<ru>x</ru>"},
        {"a tilde", "a~b"},
        {"quotes", "\"a\\nb\" and \"c\nd\""},
    };
    Engine e;
    e.filt.CollectUnrendered = true;
    e.Load("Russian", "<stringSection>\nNone%=<ru>none</ru>\n</stringSection>\n");
    for (const Case& c : cases)
        e.filt.Render(AnsiString(c.text), false);
    ASSERT_TRUE(e.filt.CloseUnrendered());
    const std::string untranslated = Read(e.File("Russian_untranslated.txt"));
    ASSERT_TRUE(untranslated.starts_with(escapesLine)) << untranslated;

    // The translator gives every line a translation: its number, with the text's own escapes.
    std::string section = "<stringSection>\n", line;
    int n = 0;
    // The last line has no line break: find then gives npos, min cuts it to the size, and start
    // becomes size + 1, which ends the loop after that line has been handled.
    for (size_t start = 0; start <= untranslated.size();) {
        const size_t end = std::min(untranslated.find('\n', start), untranslated.size());
        line = untranslated.substr(start, end - start);
        start = end + 1;
        // "Open%=" becomes "Open%=<ru>1:Open</ru>". The number makes all translations different,
        // so a reverse lookup has one answer. The escapes line does not end in "%=" and is copied
        // unchanged, which the loader needs in order to read the escapes after it.
        if (line.ends_with("%="))
            line += "<ru>" + std::to_string(++n) + ":" + line.substr(0, line.size() - 2) + "</ru>";
        section += line + "\n";
    }
    e.Load("Russian", section + "</stringSection>\n");
    // One line for each text: a line break written unescaped would have split a text, and a text
    // left out would be missing from the count.
    ASSERT_EQ(n, int(std::size(cases)));
    n = 0;
    for (const Case& c : cases) {
        const std::string translation = std::to_string(++n) + ":" + c.text;
        EXPECT_EQ(e.filt.Render(AnsiString(c.text), false).str(), translation) << c.what;
        EXPECT_EQ(e.filt.Render(AnsiString(translation), true).str(), c.text) << c.what;
    }
    EXPECT_EQ(e.filt.Unrendered.Count, 0);

    // Texts that need no escape are written as they always were, without the escapes line.
    e.filt.Render("Plain", false);
    e.filt.Render("Other", false);
    ASSERT_TRUE(e.filt.CloseUnrendered());
    EXPECT_EQ(Read(e.File("Russian_untranslated.txt")), "Plain%=\nOther%=");
}

// The data behind the fake components. The nodes outlive the FakeComponent objects that look at
// them, so tests read the outcome of a translation here. Children are held by pointer, so a
// reference to one stays valid when more are added.
struct FakeNode {
    std::string name;
    bool form = false;
    std::vector<std::pair<std::string, std::string>> props;
    std::vector<std::unique_ptr<FakeNode>> owned;
    // Runs when the component is given its properties, before it takes them.
    std::function<void()> onSet;
    // The properties it was given, counted over every call.
    size_t handed = 0;

    // Returns the new child, so calls can be chained: form.Own("Panel1").Own("Inner") puts Inner
    // into Panel1 and not into the form.
    FakeNode& Own(std::string ownedName, std::vector<std::pair<std::string, std::string>> ownedProps = {})
    {
        owned.push_back(std::make_unique<FakeNode>());
        owned.back()->name = std::move(ownedName);
        owned.back()->props = std::move(ownedProps);
        return *owned.back();
    }
    // "(none)" tells a property the node does not have from one that is empty.
    std::string Prop(const std::string& prop) const
    {
        for (const auto& [n, v] : props)
            if (n == prop)
                return v;
        return "(none)";
    }
};

// A view of a FakeNode that keeps no data of its own. Owned makes a new object on every call, so
// whatever a translation changes has to be written to the node, and the node must outlive the
// component.
class FakeComponent : public vTextComponent {
public:
    explicit FakeComponent(FakeNode& node) : node_(node) {}
    AnsiString Name() const override { return AnsiString(node_.name); }
    bool IsForm() const override { return node_.form; }
    int OwnedCount() const override { return int(node_.owned.size()); }
    std::unique_ptr<vTextComponent> Owned(int index) const override
    {
        return std::make_unique<FakeComponent>(*node_.owned[size_t(index)]);
    }
    // Name is a published text property, as in the class library.
    void GetTextProps(FOBJLIST<kl>& names, FOBJLIST<kl>& values) const override
    {
        names.Clear();
        values.Clear();
        names.Add(kl("Name"));
        values.Add(kl(node_.name.c_str()));
        for (const auto& [n, v] : node_.props) {
            names.Add(kl(n.c_str()));
            values.Add(kl(v.c_str()));
        }
    }
    // onSet runs before any value is taken, so a test can call the engine again while the engine
    // is still in the middle of this call. handed counts what was passed in, including names the
    // node does not have, and a "Name" among the properties would rename the node.
    void SetTextProps(const std::vector<vTextProp>& props) override
    {
        if (node_.onSet)
            node_.onSet();
        node_.handed += props.size();
        for (const vTextProp& p : props) {
            if (p.name == "Name")
                node_.name = p.value;
            for (auto& [prop, value] : node_.props)
                if (prop == p.name)
                    value = p.value;
        }
    }

private:
    FakeNode& node_;
};

// Form1 (Caption Main) owning Button1 (Caption OK) and an unnamed label.
FakeNode MainForm()
{
    FakeNode form;
    form.name = "Form1";
    form.form = true;
    form.props = {{"Caption", "Main"}, {"Hint", ""}};
    form.Own("Button1", {{"Caption", "OK"}, {"Hint", ""}});
    form.Own("", {{"Caption", "Label"}});
    return form;
}

const std::string separatorLine = "\n//------------------------------------------\n";

TEST(VchanfiltBlocks, StoreRenderWritesTheBlocks)
{
    Engine e;
    FakeNode form = MainForm();
    FakeComponent root(form);
    const std::string block = escapesLine + "<Form1>\n"
                                            " Caption=Main\n"
                                            " <Button1>\n"
                                            "  Caption=OK\n"
                                            " </Button1>\n"
                                            "</Form1>\n";
    // The last argument decides between replacing the file (false) and adding to its end (true).
    // Empty hints and the unnamed label leave no trace in the block.
    ASSERT_TRUE(e.filt.StoreRender(root, "Russian", false));
    EXPECT_EQ(Read(e.File("Russian.txt")), block + separatorLine);
    // The added part brings its own escapes line, so it can be read by itself whatever stands
    // before it in the file.
    ASSERT_TRUE(e.filt.StoreRender(root, "Russian", true));
    EXPECT_EQ(Read(e.File("Russian.txt")), block + separatorLine + block + separatorLine);
    ASSERT_TRUE(e.filt.StoreRender(root, "Russian", false));
    EXPECT_EQ(Read(e.File("Russian.txt")), block + separatorLine);
    // The indent grows by one space per level while a block is written and must be back at nothing
    // afterwards, or the next store would start indented.
    EXPECT_EQ(Of(e.filt.Indent), "");
}

TEST(VchanfiltBlocks, BlocksThatHoldNothingAreNotWritten)
{
    FakeNode form;
    form.name = "Form1";
    form.form = true;
    form.props = {{"Caption", ""}};
    form.Own("Panel1", {{"Caption", ""}}).Own("Inner", {{"Caption", ""}});
    form.Own("Dialog", {{"Caption", "Owned form"}}).form = true; // a form inside a block
    FakeNode& panel = form.Own("Panel2");
    // An unnamed component could not be found again by a marker, so it is left out together with
    // everything it owns, even the named Hidden.
    panel.Own("", {{"Caption", "unnamed"}}).Own("Hidden", {{"Caption", "under an unnamed one"}});
    // A value has to fit on one line: CR is written as \x0D and LF as a tilde, so CR LF becomes
    // both in a row.
    panel.Own("Memo1", {{"Text", "Line one\r\nLine two\nthree"}});
    FakeComponent root(form);

    vChanFilt filt;
    kl text("");
    EXPECT_TRUE(filt.StoreItemsValues(root, text, true));
    EXPECT_EQ(Of(text), "<Form1>\n"
                        " <Panel2>\n"
                        "  <Memo1>\n"
                        "   Text=Line one\\x0D~Line two~three\n"
                        "  </Memo1>\n"
                        " </Panel2>\n"
                        "</Form1>\n");
    // Without descending, nothing of the form's is written; a form at the top is written.
    kl flat("");
    EXPECT_FALSE(filt.StoreItemsValues(root, flat, false));
    // This is Dialog, the form that was skipped inside the block of Form1. Given as the root, it
    // is written.
    FakeComponent dialog(*form.owned[1]);
    EXPECT_TRUE(filt.StoreItemsValues(dialog, flat, false));
    EXPECT_EQ(Of(flat), "<Dialog>\n Caption=Owned form\n</Dialog>\n");
}

// Form1 with Button1 and Button10 as the block reader sees them.
struct LoadRun {
    Engine e;
    FakeNode form;
    LoadRun(const std::string& language, const std::string& content)
    {
        form.name = "Form1";
        form.form = true;
        form.props = {{"Caption", "Main"}, {"Hint", "form hint"}};
        form.Own("Button10", {{"Caption", "ten"}});
        FakeNode& panel = form.Own("Panel1", {{"Caption", "panel"}});
        panel.Own("Button1", {{"Caption", "OK"}, {"Hint", "button hint"}});
        e.Load(language, content);
    }
    // Relies on the order of the constructor: Button10 is the first child of the form, Panel1 the
    // second, and Button1 the first child of Panel1.
    const FakeNode& Button1() const { return *form.owned[1]->owned[0]; }
};

const std::string blocks = "<Form1>\n"
                           " Caption=<ru>Главная</ru><de>Haupt</de>\n"
                           " <//Caption=<ru>commented</ru>\n"
                           " Hint=<ru>see http://example.org/</ru> // a comment\n"
                           " Name=<ru>Renamed</ru>\n"
                           "\tMissing=<ru>no such property</ru>\n"
                           " <Button10>\n"
                           "  Caption=<ru>Десять</ru>\n"
                           " </Button10>\n"
                           " <Panel1>\n"
                           "  Caption=plain text without tags\n"
                           "  <Button1>\n"
                           "   Caption=<ru>Line one~Line two</ru>\n"
                           "   Hint=x // <ru>after a slash pair</ru>\n"
                           "  </Button1>\n"
                           " </Panel1>\n"
                           "</Form1>\n";

TEST(VchanfiltBlocks, LoadItemsValuesAppliesTheActiveLanguagesPart)
{
    LoadRun run("Russian", blocks);
    FakeComponent root(run.form);
    EXPECT_EQ(run.e.filt.Render(root), 16); // the closing line of Form1
    EXPECT_EQ(run.form.Prop("Caption"), "Главная");
    // The tags bound the value, so the slashes of the address belong to it while the comment after
    // the closing tag does not.
    EXPECT_EQ(run.form.Prop("Hint"), "see http://example.org/");
    // The block has a Name line with a Russian part, but it is not applied: a renamed component
    // would no longer match its own markers.
    EXPECT_EQ(run.form.name, "Form1");
    EXPECT_EQ(run.form.owned[0]->Prop("Caption"), "Десять");
    EXPECT_EQ(run.form.owned[1]->Prop("Caption"), "panel"); // untagged: not applied
    EXPECT_EQ(run.Button1().Prop("Caption"), "Line one\nLine two");
    EXPECT_EQ(run.Button1().Prop("Hint"), "after a slash pair");

    LoadRun german("Deutsch", blocks);
    FakeComponent germanRoot(german.form);
    german.e.filt.Render(germanRoot);
    EXPECT_EQ(german.form.Prop("Caption"), "Haupt");
    // The Hint line has no <de> part, so the old value is kept and not emptied.
    EXPECT_EQ(german.form.Prop("Hint"), "form hint");
}

TEST(VchanfiltBlocks, MarkersAreFoundWholeAndInOrder)
{
    struct Case {
        const char* name;
        std::string content;
        int closing;
        const char* caption;
    };
    const Case cases[] = {
        // Button1 never takes Button10's block.
        {"Button1", "<Button10>\n Caption=<ru>ten</ru>\n</Button10>\n", 0, "OK"},
        {"Button1",
         "<Button10>\n Caption=<ru>ten</ru>\n</Button10>\n<Button1>\n Caption=<ru>one</ru>\n</Button1>\n", 5,
         "one"},
        // Markers anywhere in a line; only the first opening marker counts.
        {"Button1", "x <Button1> y\n Caption=<ru>first</ru>\n<Button1>\n</Button1>\n", 3, "first"},
        {"Button1", "<Button1>\n Caption=<ru>unclosed</ru>\n", 0, "OK"},
        {"Button1", "<<Button1>>\n Caption=<ru>nested brackets</ru>\n<</Button1>>\n", 2, "nested brackets"},
        // A name with an angle bracket of its own.
        {"a>b", "<a>b>\n Caption=<ru>odd</ru>\n</a>b>\n", 2, "odd"},
        // The closing marker on the opening line: that line is 0.
        {"Button1", "<Button1></Button1>\n Caption=<ru>x</ru>\n", 0, "OK"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content);
        Engine e;
        e.Load("Russian", c.content);
        FakeNode node;
        node.name = c.name;
        node.props = {{"Caption", "OK"}};
        FakeComponent component(node);
        EXPECT_EQ(e.filt.LoadItemsValues(&component, e.filt.Lines, 0, e.filt.Lines.Count - 1), c.closing);
        EXPECT_EQ(node.Prop("Caption"), c.caption);
        // The same through a list of lines of the caller's.
        node.props = {{"Caption", "OK"}};
        FOBJLIST<kl> copy;
        for (auto* line = e.filt.Lines.Head; line; line = line->Next)
            copy.Add(*line->Item);
        // The caption was set back to "OK" before this call, so it cannot pass on the result of
        // the first one.
        EXPECT_EQ(e.filt.LoadItemsValues(&component, copy, 0, copy.Count - 1), c.closing);
        EXPECT_EQ(node.Prop("Caption"), c.caption);
    }
    vChanFilt filt;
    FOBJLIST<kl> none;
    EXPECT_EQ(filt.LoadItemsValues(static_cast<vTextComponent*>(nullptr), none, 0, 0), 0);
}

// The block reader as plain searches of the lines: the first line from first that holds the opening
// marker, the first from there that holds the closing one, the property lines up to the first line
// that begins with "<" (a "<//" line passed over), then the owned components between.
int ScannedBlock(FakeNode& node, const Texts& lines, int first, int last)
{
    // The range may reach beyond the lines at either end, as a caller of the engine may pass it;
    // it is cut to what exists.
    first = std::max(first, 0);
    last = std::min(last, int(lines.size()) - 1);
    const auto firstHolding = [&](const std::string& marker, int from) {
        for (int i = from; i <= last; ++i)
            if (lines[size_t(i)].find(marker) != std::string::npos)
                return i;
        return -1;
    };
    const int open = firstHolding("<" + node.name + ">", first);
    // The search starts on the opening line itself, so both markers may share a line. A closing
    // marker above the opening one does not count.
    const int close = open < 0 ? -1 : firstHolding("</" + node.name + ">", open);
    if (close <= 0)
        return 0;
    int line = open + 1;
    // The run is bounded by last and not by close. A closing marker that does not begin its line,
    // as in "x </A>", does not stop it, so property lines after such a line still count.
    for (; line <= last; ++line) {
        std::string text = lines[size_t(line)];
        text.erase(0, std::min(text.find_first_not_of(" \t"), text.size()));
        if (text.starts_with("<//"))
            continue;
        if (text.starts_with("<"))
            break;
        // from + 4 skips the opening tag. If there is none, the sum wraps round to 3 and the
        // search result means nothing, which is why from is tested below before the part is used.
        const size_t from = text.find("<ru>"), to = text.find("</ru>", from + 4);
        // An empty part leaves the caption alone, and with several caption lines the last one wins
        // because each overwrites the one before.
        if (text.starts_with("Caption=") && from != std::string::npos && to != std::string::npos &&
            to > from + 4)
            node.props[0].second = text.substr(from + 4, to - from - 4);
    }
    // All children search the same stretch, from the line that ended the property run to the one
    // before the closing marker. The order of their blocks therefore need not match the order of
    // the components.
    for (const auto& owned : node.owned)
        ScannedBlock(*owned, lines, line, close - 1);
    return close;
}

TEST(VchanfiltBlocks, TheMarkerIndexAnswersAsSearchesOfTheLinesWould)
{
    // Lines of markers, stray brackets and property lines in any order, and trees of components whose
    // names repeat, hold brackets or a slash, or are empty.
    const Texts names = {"A", "B", "AB", "/A", "a>b", "", "A<"};
    const Texts pieces = {"<A>",   "</A>", "<B>",   "</B>",   "<AB>",  "</AB>", "<",   ">",
                          "/",     "<<",   " ",     "x",      "<//A>", "<>",    "</>", "Caption=<ru>",
                          "</ru>", "=",    "<a>b>", "</a>b>", "<A<>",  "</A<>"};
    // A fixed seed gives the same cases every time, so the run number in a failure message is
    // enough to find the case again.
    std::mt19937 random(2026);
    const auto pick = [&](const Texts& from) { return from[random() % from.size()]; };
    const std::function<std::unique_ptr<FakeNode>(int)> tree = [&](int depth) {
        auto node = std::make_unique<FakeNode>();
        node->name = pick(names);
        node->props = {{"Caption", "-"}};
        // At most two children per node and four levels in all, with names drawn from a short
        // list, so that parents, children and siblings often share a name.
        for (int i = depth < 3 ? int(random() % 3) : 0; i > 0; --i)
            node->owned.push_back(tree(depth + 1));
        return node;
    };
    const std::function<std::unique_ptr<FakeNode>(const FakeNode&)> copy = [&](const FakeNode& from) {
        auto node = std::make_unique<FakeNode>();
        node->name = from.name;
        node->props = from.props;
        for (const auto& owned : from.owned)
            node->owned.push_back(copy(*owned));
        return node;
    };
    const std::function<void(const FakeNode&, Texts&)> captions = [&](const FakeNode& node, Texts& out) {
        out.push_back(node.Prop("Caption"));
        for (const auto& owned : node.owned)
            captions(*owned, out);
    };
    for (int run = 0; run < 4000; ++run) {
        Texts lines(1 + random() % 12);
        FOBJLIST<kl> list;
        for (size_t i = 0; i < lines.size(); ++i) {
            // About a third of the lines are captions that hold their own line number, so a wrong
            // result shows which line it was taken from. The others join one to four pieces at
            // random.
            if (random() % 3 == 0)
                lines[i] = " Caption=<ru>line " + std::to_string(i) + "</ru>";
            for (int n = lines[i].empty() ? 1 + int(random() % 4) : 0; n > 0; --n)
                lines[i] += pick(pieces);
            list.Add(kl(lines[i].c_str()));
        }
        // first runs from -1 to 1 and last from two below the number of lines up to that number,
        // so both ends are tried outside the valid range as well as inside it.
        const int first = int(random() % 3) - 1, last = int(lines.size()) - int(random() % 3);
        // Each reader changes the tree it works on, so both start from equal copies that are
        // compared afterwards.
        const std::unique_ptr<FakeNode> indexed = tree(0), scanned = copy(*indexed);
        vChanFilt filt;
        // No file is loaded here, so the tags that LoadRend would set are given directly.
        filt.OpenTag = kl("<ru>");
        filt.CloseTag = kl("</ru>");
        FakeComponent component(*indexed);
        const int closing = filt.LoadItemsValues(&component, list, first, last);
        const int scannedClosing = ScannedBlock(*scanned, lines, first, last);
        Texts got, expected;
        captions(*indexed, got);
        captions(*scanned, expected);
        ASSERT_EQ(closing, scannedClosing) << "run " << run;
        ASSERT_EQ(got, expected) << "run " << run;
    }
}

TEST(VchanfiltBlocks, AComponentMayTranslateAnotherWhileItTakesItsTexts)
{
    // As a control's change event may do when its text is set.
    LoadRun run("Russian", "<Form1>\n Caption=<ru>Form~caption</ru>\n</Form1>\n"
                           "<Other>\n Caption=<ru>other~one</ru>\n Hint=<ru>other hint</ru>\n</Other>\n");
    FakeNode other;
    other.name = "Other";
    other.props = {{"Caption", ""}, {"Hint", ""}};
    FakeComponent otherComponent(other);
    // The second Render starts while the first is handing over the texts of Form1. Whatever the
    // engine collects for one component must not be shared with the other: the hint of Other must
    // not reach Form1, nor may the caption of Form1 be lost.
    run.form.onSet = [&] { run.e.filt.Render(otherComponent); };
    FakeComponent root(run.form);
    EXPECT_EQ(run.e.filt.Render(root), 2);
    EXPECT_EQ(run.form.Prop("Caption"), "Form\ncaption");
    EXPECT_EQ(run.form.Prop("Hint"), "form hint");
    EXPECT_EQ(other.Prop("Caption"), "other\none");
    EXPECT_EQ(other.Prop("Hint"), "other hint");
}

TEST(VchanfiltBlocks, ANewLanguageFileIsReadAfresh)
{
    LoadRun run("Russian", "<Form1>\n Caption=<ru>first</ru>\n</Form1>\n");
    FakeComponent root(run.form);
    EXPECT_EQ(run.e.filt.Render(root), 2);
    EXPECT_EQ(run.form.Prop("Caption"), "first");
    run.e.Load("Russian", "\n<Other>\n</Other>\n<Form1>\n Caption=<ru>second</ru>\n</Form1>\n");
    EXPECT_EQ(run.e.filt.Render(root), 4);
    EXPECT_EQ(run.form.Prop("Caption"), "second");
    // Lines changed by their owner are looked at anew.
    run.e.filt.Lines.Clear();
    EXPECT_EQ(run.e.filt.Render(root), 0);
    // The lines are added straight to the list, without a load, and must be found all the same.
    run.e.filt.Lines.Add(kl("<Form1>"));
    run.e.filt.Lines.Add(kl("Caption=<ru>third</ru>"));
    run.e.filt.Lines.Add(kl("</Form1>"));
    EXPECT_EQ(run.e.filt.Render(root), 2);
    EXPECT_EQ(run.form.Prop("Caption"), "third");
}

// The lines of a written block with every property's value tagged for Russian, as a translator does.
std::string TaggedForRussian(const std::string& written)
{
    std::string out;
    for (size_t start = 0; start < written.size();) {
        const size_t end = written.find('\n', start);
        std::string line = written.substr(start, end - start);
        // A last line without a line break sets start to the size and so ends the loop.
        start = end == std::string::npos ? written.size() : end + 1;
        const size_t lead = line.find_first_not_of(' ');
        const size_t equals = line.find('=');
        // Marker lines, the separator line and empty lines stay as they are. " Caption=Main"
        // becomes " Caption=<ru>Main</ru>"; the split is at the first equals sign, so further ones
        // belong to the value.
        if (lead != std::string::npos && line[lead] != '<' && line[lead] != '/' &&
            equals != std::string::npos)
            line = line.substr(0, equals + 1) + "<ru>" + line.substr(equals + 1) + "</ru>";
        out += line + "\n";
    }
    return out;
}

TEST(VchanfiltBlocks, WrittenValuesComeBackAsTheyWere)
{
    const std::vector<std::string> values = {
        "C:\\new\\report.txt", "C:\\root\\xfiles",     "tilde~stays",       "holds <// no comment",
        "a <Button1> marker",  "ends in </Button1>",   "tags <ru>x</ru>",   "CR LF\r\nLF\nCR\rend",
        "\\x5C written as is", "trailing backslash\\", "quoted \"\\n\" too"};
    FakeNode form;
    form.name = "Form1";
    form.form = true;
    form.props = {{"Caption", "Main"}};
    // The names run from Button1 to Button11, so the values that contain <Button1> or its closing
    // marker would be taken for that block if they were written unescaped. The "h" makes every
    // hint differ from its caption.
    for (size_t i = 0; i < values.size(); ++i)
        form.Own("Button" + std::to_string(i + 1), {{"Caption", values[i]}, {"Hint", "h" + values[i]}});
    FakeComponent root(form);

    Engine e;
    ASSERT_TRUE(e.filt.StoreRender(root, "Russian", false));
    const std::string written = Read(e.File("Russian.txt"));
    e.Load("Russian", TaggedForRussian(written));
    // With the old values overwritten, a property that the file fails to restore shows up as
    // "(old)".
    for (auto& owned : form.owned)
        owned->props = {{"Caption", "(old)"}, {"Hint", "(old)"}};
    EXPECT_GT(e.filt.Render(root), 0);
    for (size_t i = 0; i < values.size(); ++i) {
        SCOPED_TRACE(values[i]);
        EXPECT_EQ(form.owned[i]->Prop("Caption"), values[i]);
        EXPECT_EQ(form.owned[i]->Prop("Hint"), "h" + values[i]);
    }

    // Lines written before keep their meaning: "~" and backslash-n are line feeds, a line holding
    // "<//" is passed over.
    LoadRun old("Russian", "<Form1>\n Caption=<ru>one~two\\nthree</ru>\n Hint=<ru>x</ru> <//y\n</Form1>\n");
    FakeComponent oldRoot(old.form);
    EXPECT_EQ(old.e.filt.Render(oldRoot), 3);
    EXPECT_EQ(old.form.Prop("Caption"), "one\ntwo\nthree");
    EXPECT_EQ(old.form.Prop("Hint"), "form hint");
}

// A file written before the escapes holds no escapes line: what looks like an escape there is text,
// as it always was, also after blocks with escapes were appended to it.
TEST(VchanfiltBlocks, AFileWrittenBeforeTheEscapesReadsAsItDid)
{
    const std::string old = "<Form1>\n"
                            " Caption=<ru>a\\x0Db\\x5Cn~c</ru>\n"
                            " <Panel1>\n"
                            "  Caption=<ru>\\x3C\\x7E</ru>\n"
                            " </Panel1>\n"
                            "</Form1>\n"
                            "<stringSection>\n"
                            "Open\\x0D%=<ru>Open\\x25</ru>\n"
                            "</stringSection>\n";
    LoadRun run("Russian", old);
    FakeComponent root(run.form);
    EXPECT_GT(run.e.filt.Render(root), 0);
    // The tilde still becomes a line feed, as it does without the escapes line, while \x0D and
    // \x5C remain the four characters that were typed.
    EXPECT_EQ(run.form.Prop("Caption"), "a\\x0Db\\x5Cn\nc");
    EXPECT_EQ(run.form.owned[1]->Prop("Caption"), "\\x3C\\x7E");
    EXPECT_EQ(run.e.filt.Render("Open\\x0D", false).str(), "Open\\x25");

    // A store appended to the old file: its own blocks read their escapes, the old ones still do not.
    FakeNode other;
    other.name = "Other";
    other.props = {{"Caption", "x\ry"}};
    FakeComponent otherComponent(other);
    ASSERT_TRUE(run.e.filt.StoreRender(otherComponent, "Russian", true));
    const std::string written = Read(run.e.File("Russian.txt"));
    // Adding to the file must not touch the bytes already there: an escapes line put at its very
    // top would change the meaning of the old blocks.
    ASSERT_EQ(written.substr(0, old.size()), old);
    // Only the added part is tagged, as the old one has its tags already. The escapes line at the
    // start of the added part applies to what follows it.
    run.e.Load("Russian", old + TaggedForRussian(written.substr(old.size())));
    other.props = {{"Caption", "(old)"}};
    run.form.props = {{"Caption", "(old)"}};
    EXPECT_GT(run.e.filt.Render(otherComponent), 0);
    EXPECT_GT(run.e.filt.Render(root), 0);
    EXPECT_EQ(other.Prop("Caption"), "x\ry");
    EXPECT_EQ(run.form.Prop("Caption"), "a\\x0Db\\x5Cn\nc");
}

TEST(VchanfiltBlocks, BlocksOpenedOnOneLineTakeEachPropertyLineOnce)
{
    // Every button's opening marker on the line after the form's, then many property lines: each
    // button is given its own properties once, with their last values, not every line of the run.
    for (const int components : {10, 100}) {
        SCOPED_TRACE(components);
        FakeNode form;
        form.name = "Form1";
        form.form = true;
        form.props = {{"Caption", "Main"}, {"Hint", ""}};
        std::string first = "<Form1>\n", closing;
        for (int i = 1; i <= components; ++i) {
            const std::string name = "Button" + std::to_string(i);
            form.Own(name, {{"Caption", "OK"}, {"Hint", ""}});
            first += "<" + name + ">";
            // Each closing marker is put in front of the earlier ones, so the last button opened
            // is the first closed. With two buttons the result is </Button2> and then </Button1>.
            closing = "</" + name + ">\n" + closing;
        }
        std::string content = first + "\n";
        for (int i = 0; i < components; ++i)
            content +=
                " Caption=<ru>c" + std::to_string(i) + "</ru>\n Other" + std::to_string(i) + "=<ru>x</ru>\n";
        content += " Hint=<ru>last hint</ru>\n" + closing + "</Form1>\n";
        Engine e;
        e.Load("Russian", content);
        FakeComponent root(form);
        EXPECT_EQ(e.filt.Render(root), e.filt.Lines.Count - 1);
        const std::string lastCaption = "c" + std::to_string(components - 1);
        // The line after the opening marker of the form begins with "<" and ends its property run
        // at once, so the captions further down belong to the buttons alone.
        EXPECT_EQ(form.Prop("Caption"), "Main");
        for (const auto& owned : form.owned) {
            EXPECT_EQ(owned->Prop("Caption"), lastCaption);
            EXPECT_EQ(owned->Prop("Hint"), "last hint");
            // Caption and Hint, once each. With 10 components the run has 21 property lines, which
            // would be handed over instead if each line were passed on as it stands.
            EXPECT_EQ(owned->handed, 2u);
        }
    }
}

// ---- Failed writes --------------------------------------------------------------------------------

TEST(VchanfiltFiles, AFailedWriteKeepsTheOldFile)
{
    struct Writer {
        const char* file;
        std::function<bool(vChanFilt&, vTextComponent&)> write;
    };
    const Writer writers[] = {
        {"active.txt", [](vChanFilt& f, vTextComponent&) { return f.StoreActiveRendName(); }},
        {"Russian_untranslated.txt",
         [](vChanFilt& f, vTextComponent&) {
             // Something has to be collected first, as closing an empty list succeeds without
             // writing.
             f.Render("Unknown", false);
             return f.CloseUnrendered();
         }},
        {"Russian.txt", [](vChanFilt& f, vTextComponent& c) { return f.StoreRender(c, "Russian", false); }},
        {"Russian.txt", [](vChanFilt& f, vTextComponent& c) { return f.StoreRender(c, "Russian", true); }},
    };
    FakeNode form = MainForm();
    FakeComponent root(form);
    for (const Writer& w : writers) {
        SCOPED_TRACE(w.file);
        // The new file cannot be made: a folder stands in its place.
        Engine e;
        e.filt.CollectUnrendered = true;
        e.Load("Russian", "<stringSection>\nA%=b\n</stringSection>\n");
        // For the Russian.txt writers this replaces the file just loaded. The engine already holds
        // its lines, so the check below sees whether the store touched the file.
        e.Put(w.file, "old");
        fs::create_directory(e.File(std::string("#") + w.file + ".new"));
        EXPECT_FALSE(w.write(e.filt, root));
        EXPECT_EQ(Read(e.File(w.file)), "old");
        // The target itself is a folder.
        Engine d;
        d.filt.CollectUnrendered = true;
        d.Load("Russian", "<stringSection>\nA%=b\n</stringSection>\n");
        // The target may or may not exist at this point; removing a file that is not there is no
        // error.
        fs::remove(d.File(w.file));
        fs::create_directory(d.File(w.file));
        EXPECT_FALSE(w.write(d.filt, root));
        EXPECT_TRUE(fs::is_directory(d.File(w.file)));
        // A write that fails at the last step must also clear away the new file it had already
        // made.
        EXPECT_FALSE(fs::exists(d.File(std::string("#") + w.file + ".new")));
    }

    // Texts that could not be written are kept for the next try.
    Engine e;
    e.filt.CollectUnrendered = true;
    e.Load("Russian", "<stringSection>\nA%=b\n</stringSection>\n");
    fs::create_directory(e.File("Russian_untranslated.txt"));
    e.filt.Render("Unknown", false);
    EXPECT_FALSE(e.filt.CloseUnrendered());
    EXPECT_EQ(TextsOf(e.filt.Unrendered), Texts{"Unknown"});
    // The folder is empty, so it can be removed, and with the way free the second try writes the
    // text that was kept.
    fs::remove(e.File("Russian_untranslated.txt"));
    EXPECT_TRUE(e.filt.CloseUnrendered());
    EXPECT_EQ(Read(e.File("Russian_untranslated.txt")), "Unknown%=");

    // An old file that cannot be read whole is not written over; a language that leaves the folder is
    // not written at all.
    e.Put("Deutsch.txt", std::string("a\0b", 3));
    // Adding to a file means reading the old content first, and the zero byte makes that fail.
    // Going on would replace the file with less than it held.
    EXPECT_FALSE(e.filt.StoreRender(root, "Deutsch", true));
    EXPECT_EQ(Read(e.File("Deutsch.txt")), std::string("a\0b", 3));
    EXPECT_FALSE(e.filt.StoreRender(root, "..\\Deutsch", false));
}

} // namespace
