// Case 20: the localisation engine translating a form. A language file of a form of 300 components
// (each with a caption and a hint, 30 panels of 9 controls) and a string section that brings the file
// to 2,000 lines; every text of the section is translated with vChanFilt::Render and the form's texts
// are put into a component tree with vChanFilt::Render of the form (LoadItemsValues). The anchor looks
// the same pairs up in std::unordered_map: each text to its translation, each component's name to its
// property values, set into the same tree. Both sides load beforehand, untimed; a second row times the
// load itself (LoadRend and PrepareStringSection, with the indexes they make, against reading the file
// and filling the maps).
#include "Cases.h"
#include "Harness.h"

#include "kelmlib/components/Vchanfilt.h"

#include <array>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

namespace bench {
namespace {

// The component tree: node 0 is the form, then each panel followed by its controls.
struct Tree {
    struct Node {
        std::string name;
        std::array<std::string, 2> values; // Caption, Hint
        std::vector<int> owned;
    };
    std::vector<Node> nodes;
};

constexpr std::array<const char*, 2> propertyNames = {"Caption", "Hint"};

class TreeComponent : public vTextComponent {
public:
    TreeComponent(Tree& tree, int index) : tree_(tree), index_(index) {}
    AnsiString Name() const override { return AnsiString(tree_.nodes[size_t(index_)].name); }
    bool IsForm() const override { return index_ == 0; }
    int OwnedCount() const override { return int(tree_.nodes[size_t(index_)].owned.size()); }
    std::unique_ptr<vTextComponent> Owned(int i) const override
    {
        return std::make_unique<TreeComponent>(tree_, tree_.nodes[size_t(index_)].owned[size_t(i)]);
    }
    // One object on the stack for each owned node, as a component of the class library does.
    void VisitOwned(vOwnedVisitor& visitor) const override
    {
        for (const int owned : tree_.nodes[size_t(index_)].owned) {
            TreeComponent child(tree_, owned);
            visitor.Visit(child);
        }
    }
    void GetTextProps(FOBJLIST<kl>& names, FOBJLIST<kl>& values) const override
    {
        names.Clear();
        values.Clear();
        const Tree::Node& node = tree_.nodes[size_t(index_)];
        names.Add(kl("Name"));
        values.Add(kl(node.name.c_str()));
        for (size_t p = 0; p < propertyNames.size(); ++p) {
            names.Add(kl(propertyNames[p]));
            values.Add(kl(node.values[p].c_str()));
        }
    }
    // Named without their values, as a component of the class library names them.
    void GetTextPropNames(std::vector<std::string>& names) const override
    {
        names.assign({"Name", propertyNames[0], propertyNames[1]});
    }
    void SetTextProps(const std::vector<vTextProp>& props) override
    {
        Tree::Node& node = tree_.nodes[size_t(index_)];
        for (const vTextProp& prop : props)
            for (size_t p = 0; p < propertyNames.size(); ++p)
                if (prop.name == propertyNames[p])
                    node.values[p] = prop.value;
    }

private:
    Tree& tree_;
    int index_;
};

struct Language {
    Tree original; // the texts as the program has them
    std::string text;
    std::vector<std::string> sources, translations;
    int64_t lines = 0;
};

std::string Translated(const std::string& text)
{
    return "<ru>" + text + " (ru)</ru><de>" + text + " (de)</de>";
}

// components controls in panels of nine, and a string section that brings the file to lineCount lines.
Language MakeLanguage(int64_t components, int64_t lineCount)
{
    Language l;
    Tree& t = l.original;
    t.nodes.push_back({"Form1", {"Main form", "The main form"}, {}});
    for (int64_t i = 1; i <= components; ++i) {
        const int parent = (i - 1) % 10 == 0 ? 0 : int(i - 1 - (i - 1) % 10 + 1);
        const std::string n = std::to_string(i);
        t.nodes.push_back(
            {(parent == 0 ? "Panel" : "Control") + n, {"Caption " + n, "Hint of control " + n}, {}});
        t.nodes[size_t(parent)].owned.push_back(int(i));
    }
    // The blocks, as the engine's writer lays them out, with the values tagged.
    const auto write = [&](auto&& self, int index, const std::string& indent) -> void {
        const Tree::Node& node = t.nodes[size_t(index)];
        l.text += indent + "<" + node.name + ">\n";
        for (size_t p = 0; p < propertyNames.size(); ++p)
            l.text += indent + " " + propertyNames[p] + "=" + Translated(node.values[p]) + "\n";
        l.lines += 2 + int64_t(propertyNames.size());
        for (int owned : node.owned)
            self(self, owned, indent + " ");
        l.text += indent + "</" + node.name + ">\n";
    };
    write(write, 0, "");
    l.text += "<stringSection>\n";
    for (int64_t i = 0; l.lines + 2 < lineCount; ++i, ++l.lines) {
        l.sources.push_back("Message number " + std::to_string(i) + " of the program");
        l.translations.push_back(l.sources.back() + " (ru)");
        l.text += l.sources.back() + "%=" + Translated(l.sources.back()) + "\n";
    }
    l.text += "</stringSection>\n";
    l.lines += 2;
    return l;
}

// What both sides must have made of the tree.
bool TreeTranslated(const Tree& done, const Tree& original)
{
    for (size_t i = 0; i < done.nodes.size(); ++i)
        for (size_t p = 0; p < propertyNames.size(); ++p)
            if (done.nodes[i].values[p] != original.nodes[i].values[p] + " (ru)")
                return false;
    return true;
}

void LoadEngine(vChanFilt& filt, const std::string& folder)
{
    filt.Folder = AnsiString(folder);
    filt.LoadRend("Russian");
    filt.PrepareStringSection();
}

// The language file loaded into a fresh engine.
Repetition OursLoad(const Language& l, const std::string& folder)
{
    return [&l, folder] {
        vChanFilt filt;
        Stopwatch loading;
        LoadEngine(filt, folder);
        const double loaded = loading.Seconds();
        if (filt.SourceTexts.Count != int32_t(l.sources.size()) || filt.Lines.Count != l.lines)
            throw std::runtime_error("the language file was not loaded");
        return loaded;
    };
}

// Every text and the form translated in an engine loaded beforehand, as many times as asked, each
// time into the original tree.
RepeatedWork OursTranslate(const Language& l, const std::string& folder)
{
    return [&l, folder](int64_t times) {
        vChanFilt filt;
        LoadEngine(filt, folder);
        std::vector<AnsiString> texts(l.sources.begin(), l.sources.end());
        double seconds = 0;
        for (int64_t k = 0; k < times; ++k) {
            Tree tree = l.original;
            size_t right = 0;
            Stopwatch w;
            for (size_t i = 0; i < texts.size(); ++i)
                right += filt.Render(texts[i], false).str() == l.translations[i];
            TreeComponent form(tree, 0);
            const int closing = filt.Render(form);
            seconds += w.Seconds();
            if (right != texts.size() || closing <= 0 || !TreeTranslated(tree, l.original))
                throw std::runtime_error("the texts were not translated");
        }
        return seconds;
    };
}

// The anchor's tables: each text to its translation, each component's name to its values.
struct Maps {
    std::unordered_map<std::string, std::string> texts;
    std::unordered_map<std::string, std::array<std::string, 2>> components;
};

// The "<ru>" part of a tagged value.
std::string RussianPart(const std::string& value)
{
    const size_t open = value.find("<ru>"), close = value.find("</ru>");
    return value.substr(open + 4, close - open - 4);
}

// The same pairs read from the file's text: one pass over its lines.
void FillMaps(const std::string& text, Maps& maps)
{
    std::string component;
    bool inSection = false;
    for (size_t start = 0; start < text.size();) {
        const size_t end = text.find('\n', start);
        const std::string line = text.substr(start, end - start);
        start = end + 1;
        const size_t lead = line.find_first_not_of(' ');
        if (line == "<stringSection>" || line == "</stringSection>") {
            inSection = line[1] != '/';
        } else if (inSection) {
            const size_t pair = line.find("%=");
            maps.texts.emplace(line.substr(0, pair), RussianPart(line.substr(pair + 2)));
        } else if (line[lead] == '<' && line[lead + 1] != '/') {
            component = line.substr(lead + 1, line.size() - lead - 2);
        } else if (line[lead] != '<') {
            const size_t equals = line.find('=');
            const std::string name = line.substr(lead, equals - lead);
            maps.components[component][name == propertyNames[0] ? 0 : 1] =
                RussianPart(line.substr(equals + 1));
        }
    }
}

Repetition AnchorLoad(const Language& l, const std::string& folder)
{
    return [&l, folder] {
        Maps maps;
        Stopwatch loading;
        FillMaps(ReadFile(folder + "/Russian.txt"), maps);
        const double loaded = loading.Seconds();
        if (maps.texts.size() != l.sources.size() || maps.components.size() != l.original.nodes.size())
            throw std::runtime_error("the anchor did not read the file");
        return loaded;
    };
}

RepeatedWork AnchorTranslate(const Language& l, const std::string& folder)
{
    return [&l, folder](int64_t times) {
        Maps maps;
        FillMaps(ReadFile(folder + "/Russian.txt"), maps);
        std::vector<std::string> texts(l.sources.begin(), l.sources.end());
        double seconds = 0;
        for (int64_t k = 0; k < times; ++k) {
            Tree tree = l.original;
            size_t right = 0;
            Stopwatch w;
            for (size_t i = 0; i < texts.size(); ++i) {
                // A translation is a text of its own, as Render gives it.
                const auto hit = maps.texts.find(texts[i]);
                const std::string translated = hit == maps.texts.end() ? texts[i] : hit->second;
                right += translated == l.translations[i];
            }
            for (Tree::Node& node : tree.nodes) {
                const auto hit = maps.components.find(node.name);
                if (hit != maps.components.end())
                    node.values = hit->second;
            }
            seconds += w.Seconds();
            if (right != texts.size() || !TreeTranslated(tree, l.original))
                throw std::runtime_error("the anchor did not translate the texts");
        }
        return seconds;
    };
}

void Localise(const TempDir& dir)
{
    PrintHeader("20. Localisation: Render of every text and of a form against std::unordered_map lookups "
                "(target <= 3, growth ~10)");
    Series translate, load;
    for (int64_t size : {1, 10}) {
        const Language l = MakeLanguage(Scaled(300 * size), Scaled(2000 * size));
        const std::string folder = dir.Path() + "/localise-" + std::to_string(size);
        std::filesystem::create_directory(folder);
        WriteFile(folder + "/Russian.txt", l.text);
        const std::string what =
            CountText(int64_t(l.original.nodes.size()) - 1) + " components, " + CountText(l.lines) + " lines";
        // Each pair in turn, each side timed for tens of milliseconds at a time.
        const auto [translated, anchorTranslated] =
            MeasureInTurn(OursTranslate(l, folder), AnchorTranslate(l, folder));
        translate.Row("translate, " + what, l.lines, translated, anchorTranslated, Target{3});
        const auto [loaded, anchorLoaded] =
            MeasureInTurn(EachTimeAnew(OursLoad(l, folder)), EachTimeAnew(AnchorLoad(l, folder)));
        load.Row("load, " + what, l.lines, loaded, anchorLoaded, Target{3});
        std::filesystem::remove_all(folder);
    }
}

// A form of components controls whose opening markers all stand on the line after the form's, followed
// by a caption line and a hint line per control and the closing lines: every control's block begins on
// that line, so each would read every property line if the lines were not read once for all of them.
std::string SharedLineFile(Tree& tree, int64_t components)
{
    tree.nodes.push_back({"Form1", {"Main form", "The main form"}, {}});
    std::string markers, properties, closing;
    for (int64_t i = 1; i <= components; ++i) {
        const std::string n = std::to_string(i);
        tree.nodes.push_back({"Control" + n, {"Caption " + n, "Hint " + n}, {}});
        tree.nodes[0].owned.push_back(int(i));
        markers += "<Control" + n + ">";
        properties += " Caption=" + Translated("Caption " + n) + "\n Hint=" + Translated("Hint " + n) + "\n";
        closing = "</Control" + n + ">\n" + closing;
    }
    return "<Form1>\n" + markers + "\n" + properties + closing + "</Form1>\n";
}

void SharedLine(const TempDir& dir)
{
    PrintHeader(
        "20b. Localisation: blocks that all open on one line, Render of the form (no anchor; growth ~10)");
    Series rows;
    for (int64_t size : {1, 10}) {
        const int64_t components = Scaled(100 * size);
        Tree original;
        const std::string text = SharedLineFile(original, components);
        const std::string folder = dir.Path() + "/localise-shared-" + std::to_string(size);
        std::filesystem::create_directory(folder);
        WriteFile(folder + "/Russian.txt", text);
        const Result ours = Measure([&] {
            Tree tree = original;
            vChanFilt filt;
            LoadEngine(filt, folder);
            TreeComponent form(tree, 0);
            Stopwatch w;
            const int closing = filt.Render(form);
            const double t = w.Seconds();
            // Every control takes the last caption and hint of the lines.
            const std::string last = std::to_string(components);
            for (size_t i = 1; i < tree.nodes.size(); ++i)
                if (tree.nodes[i].values[0] != "Caption " + last + " (ru)" ||
                    tree.nodes[i].values[1] != "Hint " + last + " (ru)")
                    throw std::runtime_error("the controls did not take their texts");
            if (closing <= 0)
                throw std::runtime_error("the form's block was not found");
            return t;
        });
        rows.Row(CountText(components) + " controls, " + SizeText(int64_t(text.size())), components, ours,
                 Result());
        std::filesystem::remove_all(folder);
    }
}

} // namespace

void RunLocaliseCases(const TempDir& dir)
{
    if (CaseSelected(20)) {
        Localise(dir);
        SharedLine(dir);
    }
}

} // namespace bench
