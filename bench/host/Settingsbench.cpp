// The settings text and file against inih: parsing texts of growing size written by the settings
// writer itself, the launcher's load of the settings file, hostile shapes of the text, and the
// expansion of #include lines.
#include "Cases.h"
#include "Harness.h"

#include "hooklib/Dkcore.h"
#include "hooklib/Folddialog.h"
#include "hooklib/Foldsettings.h"
#include "hooklib/Safesave.h"
#include "hooklib/Settingsfile.h"

#include "kelmlib/base/Structtxt.h"
#include "kelmlib/base/kl.h"

#include <INIReader.h>
#include <ini.h>
#include <sched.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace bench {
namespace {

// --- The data: a settings object of many applications, written by the settings writer ---

void Fill(vRecentCollection& list, const std::u16string& stem, int count)
{
    for (int i = 0; i < count; ++i)
        list.items.Add(new vOneDir(WideString(stem + Number(i) + u"\\")));
}

// One application as a user's settings file holds it: a few recent folders, two bookmarks, two
// dialogs with recent folders and files of their own; paths in Latin and Cyrillic.
void AddApplication(vDKCore& core, int64_t n)
{
    auto* app = new vFoldApplication(&core);
    app->Name = AnsiString("app" + std::to_string(n));
    app->applicationPath = WideString(u"program" + Number(n) + u".exe");
    app->catName = "Category1";
    app->lastFolder = WideString(u"C:\\Users\\Пользователь\\Documents\\Проект " + Number(n) + u"\\");
    app->xPosPerc = int32_t(100 + n % 500);
    Fill(app->recentFolders, u"D:\\work\\project " + Number(n) + u"\\folder ", 4);
    for (int b = 0; b < 2; ++b) {
        auto* place = new vFoldPlace(&app->placeRoot);
        place->name = WideString(u"C:\\Bookmarks\\Закладка " + Number(b) + u"\\");
        place->caption = AnsiString("bookmark " + std::to_string(b));
        app->placeRoot.subPlaces.Add(place);
    }
    for (int d = 0; d < 2; ++d) {
        auto* dialog = new vFoldDialog(app);
        dialog->Name = AnsiString("dlg" + std::to_string(d));
        dialog->dialogIdStr = kl(d == 0 ? "open file" : "save as");
        dialog->lastFolder = WideString(u"E:\\Данные\\" + Number(n) + u"\\");
        dialog->sizes.w = 640 + d;
        Fill(dialog->recentFolders, u"C:\\Users\\Пользователь\\Папка " + Number(n) + u"\\", 4);
        Fill(dialog->recentFiles, u"C:\\Users\\user\\file " + Number(n) + u"\\name ", 4);
        app->dialogs.Add(dialog);
    }
    core.applications.Add(app);
}

// The settings object whose whole text is the given size or up to one application more.
void FillCore(vDKCore& core, int64_t bytes)
{
    Fill(core.rcf, u"C:\\Users\\user\\recent ", 15);
    Fill(core.blAppL, u"blocked", 5);
    int64_t base = int64_t(GetSettingsText(core, nullptr).Length());
    AddApplication(core, 0);
    int64_t perApp = int64_t(GetSettingsText(core, nullptr).Length()) - base;
    for (int64_t n = 1; base + perApp * n < bytes; ++n)
        AddApplication(core, n);
}

// The same entries as INI: each block a section named by the path of block names from the top, the
// entries of the top level before every section.
int64_t AppendIni(StructTXTReader& block, const std::string& section, std::string& out)
{
    int64_t entries = 0;
    if (!section.empty())
        out += "[" + section + "]\n";
    for (auto* n = block.values.Head; n; n = n->Next) {
        std::string value = n->Item->value.str();
        for (char& c : value)
            c = c == '\r' || c == '\n' ? ' ' : c;
        out += n->Item->Name.str() + "=" + value + "\n";
        ++entries;
    }
    for (auto* c = block.children.Head; c; c = c->Next) {
        StructTXTReader& child = *c->Item;
        std::string name =
            child.type.str() + " " + (child.names.Head ? child.names.Head->Item->ToAnsiString().str() : "");
        entries += AppendIni(child, section.empty() ? name : section + "/" + name, out);
    }
    return entries;
}

struct SettingsData {
    int64_t size = 0; // the size asked for
    std::string text; // the settings text; empty when it could not be made within the budget
    std::string ini;
    std::string textFile, iniFile;
    int64_t entries = 0;
    double writeSeconds = 0;
};

// Written in a child process (the writer may be slow today), read back here.
SettingsData MakeSettingsData(const std::string& dir, int64_t bytes)
{
    SettingsData d;
    d.size = bytes;
    std::string stem = dir + "/ql-" + std::to_string(bytes);
    d.textFile = stem + ".set";
    d.iniFile = stem + ".ini";
    std::string infoFile = stem + ".info";
    bool made = RunInChild(
        [&] {
            vDKCore core;
            FillCore(core, bytes);
            Stopwatch write;
            AnsiString text = GetSettingsText(core, nullptr);
            double seconds = write.Seconds();
            StructTXTReader parsed;
            parsed.ParseText(text, true, false, true);
            std::string ini;
            int64_t entries = AppendIni(parsed, "", ini);
            WriteFile(d.textFile, text.str());
            WriteFile(d.iniFile, ini);
            WriteFile(infoFile, std::to_string(entries) + " " + std::to_string(seconds));
        },
        6);
    if (!made)
        return d;
    d.text = ReadFile(d.textFile);
    d.ini = ReadFile(d.iniFile);
    std::istringstream(ReadFile(infoFile)) >> d.entries >> d.writeSeconds;
    return d;
}

// What inih hands over, kept as our reader keeps its entries.
struct IniEntry {
    std::string section, name, value;
};

int KeepEntry(void* user, const char* section, const char* name, const char* value)
{
    static_cast<std::vector<IniEntry>*>(user)->push_back({section, name, value ? value : ""});
    return 1;
}

Result InihParse(const std::string& ini)
{
    return Measure([&] {
        std::vector<IniEntry> entries;
        Stopwatch w;
        int status = ini_parse_string(ini.c_str(), KeepEntry, &entries);
        double t = w.Seconds();
        if (status != 0)
            throw std::runtime_error("inih refused the INI text");
        return t;
    });
}

// --- The cases ---

// The data of each size, made once for the cases that read it.
class SettingsDataSet {
public:
    explicit SettingsDataSet(const TempDir& dir) : dir_(dir.Path()) {}
    const SettingsData& Of(int64_t bytes)
    {
        auto found = made_.find(bytes);
        if (found == made_.end())
            found = made_.emplace(bytes, MakeSettingsData(dir_, bytes)).first;
        return found->second;
    }

private:
    std::string dir_;
    std::map<int64_t, SettingsData> made_;
};

void NoData(const std::string& name)
{
    PrintNote(name + ": no data, writing it took longer than the budget");
}

void SettingsText(SettingsDataSet& data)
{
    PrintHeader(
        "1. Settings text: StructTXTReader::ParseText against inih ini_parse_string (equivalent INI)");
    Series series;
    for (int64_t size : {10000, 100000, 1000000, 10000000}) {
        const SettingsData& d = data.Of(Scaled(size));
        std::string name = "parse " + SizeText(d.size);
        if (d.text.empty()) {
            NoData(name);
            continue;
        }
        series.Row(name, int64_t(d.text.size()), SettingsTextParse(d.text, true), InihParse(d.ini));
        std::vector<IniEntry> inihEntries;
        ini_parse_string(d.ini.c_str(), KeepEntry, &inihEntries);
        char note[200];
        std::snprintf(note, sizeof note,
                      "  %zu B text, %zu B INI, %lld entries (inih: %zu); writing it: %.2f ms", d.text.size(),
                      d.ini.size(), static_cast<long long>(d.entries), inihEntries.size(),
                      d.writeSeconds * 1e3);
        PrintNote(note);
    }
}

void SettingsFile(SettingsDataSet& data)
{
    PrintHeader("2. Settings file: LoadSettingsFile against inih INIReader (equivalent INI file)");
    Series series;
    // The hook engine refuses a settings file above maxReadFileSize (4 MB) without reading it: the
    // largest file it takes is measured, and the refusal of a 10 MB one.
    for (int64_t size : {400000, 4000000}) {
        const SettingsData& d = data.Of(Scaled(size));
        std::string name = "load " + SizeText(d.size);
        if (d.text.empty()) {
            NoData(name);
            continue;
        }
        Result ours = Measure([&] {
            auto core = std::make_unique<vDKCore>();
            Stopwatch w;
            LoadSettingsFile(core.get(), AnsiString(d.textFile), true);
            double t = w.Seconds();
            if (core->applications.Count == 0)
                throw std::runtime_error("the settings file was not loaded");
            return t;
        });
        Result anchor = Measure([&] {
            Stopwatch w;
            auto reader = std::make_unique<INIReader>(d.iniFile);
            double t = w.Seconds();
            if (reader->ParseError() != 0)
                throw std::runtime_error("inih refused the INI file");
            return t;
        });
        series.Row(name, int64_t(d.text.size()), ours, anchor);
    }
    const SettingsData& big = data.Of(Scaled(10000000));
    if (!big.text.empty() && int64_t(big.text.size()) > maxReadFileSize) {
        Series refusal;
        Result ours = Measure([&] {
            auto core = std::make_unique<vDKCore>();
            Stopwatch w;
            LoadSettingsFile(core.get(), AnsiString(big.textFile), true);
            double t = w.Seconds();
            if (core->loadResult != SettingsLoadResult::refused)
                throw std::runtime_error("the oversized settings file was not refused");
            return t;
        });
        refusal.Row("refuse " + SizeText(big.size), int64_t(big.text.size()), ours, Result());
    }
}

// The unit repeated until the text has the size; the unit may depend on its number.
template <class Unit>
std::string Repeat(int64_t bytes, Unit unit)
{
    std::string text;
    for (int64_t i = 0; int64_t(text.size()) < bytes; ++i)
        text += unit(i);
    return text;
}

// A settings file of many small application blocks, every other one without a name (the load names
// it), each with two dialog blocks of which the second repeats the first's name; the global keys
// follow, as every save writes them.
std::string ManyBlocksFile(int64_t bytes)
{
    vDKCore fresh;
    const std::string keys = GetSettingsText(fresh, nullptr).str();
    return Repeat(bytes - int64_t(keys.size()),
                  [](int64_t i) {
                      const std::string name = i % 2 ? "''" : "app" + std::to_string(i);
                      return "APP{OFDLG{;}dlg1;OFDLG{;}dlg1;;}" + name + ";\n";
                  }) +
           keys;
}

void HostileShapes(const TempDir& dir)
{
    PrintHeader("3. Hostile settings shapes: StructTXTReader::ParseText (linear: growth ~10)");
    struct Shape {
        const char* name;
        std::string (*unit)(int64_t);
    } shapes[] = {
        {"distinct keys k1=1;k2=2;...",
         [](int64_t i) { return "k" + std::to_string(i) + "=" + std::to_string(i) + ";"; }},
        {"\"x{\" never closed", [](int64_t) { return std::string("x{"); }},
        {"\"//\" comment lines", [](int64_t i) { return "// " + std::to_string(i) + "\n"; }},
        {"tiny blocks T{x=1;}n;", [](int64_t) { return std::string("T{x=1;}n;"); }},
    };
    for (const Shape& shape : shapes) {
        Series series;
        for (int64_t size : {100000, 1000000}) {
            std::string text = Repeat(Scaled(size), shape.unit);
            series.Row(std::string(shape.name) + " " + SizeText(Scaled(size)), Scaled(size),
                       SettingsTextParse(text, false), Result());
        }
    }
    // The load of such a file: LoadSettingsFile, parse and records (the hook engine reads files up to
    // 4 MB).
    Series series;
    for (int64_t size : {400000, 4000000}) {
        const std::string file = dir.Path() + "/blocks" + std::to_string(size) + ".set";
        WriteFile(file, ManyBlocksFile(Scaled(size)));
        Result ours = Measure([&] {
            auto core = std::make_unique<vDKCore>();
            Stopwatch w;
            LoadSettingsFile(core.get(), AnsiString(file), true);
            double t = w.Seconds();
            if (core->loadResult != SettingsLoadResult::file || core->applications.Count < Scaled(size) / 60)
                throw std::runtime_error("the settings file of many blocks was not loaded");
            return t;
        });
        series.Row("load, many small blocks " + SizeText(Scaled(size)), Scaled(size), ours, Result());
    }
}

void Includes(const TempDir& dir)
{
    PrintHeader(
        "7. ReplaceIncludesN: a base text with #include lines of four files (target: 1 MB under 1 s)");
    Series series;
    for (int64_t size : {100000, 1000000}) {
        int64_t fifth = Scaled(size) / 5;
        std::string folder = dir.Path() + "/inc" + std::to_string(size);
        std::filesystem::create_directory(folder);
        auto lines = [](int64_t i) {
            return "key" + std::to_string(i) + "='value " + std::to_string(i) + "';\r\n";
        };
        std::string base;
        for (int f = 0; f < 4; ++f) {
            std::string leaf = "inc" + std::to_string(f) + ".set";
            WriteFile(folder + "/" + leaf, Repeat(fifth, lines));
            base += Repeat(fifth / 4, lines) + "#include '" + leaf + "';\r\n";
        }
        base += Repeat(fifth / 4, lines);
        kl text(base.c_str());
        kl baseFile((folder + "\\main.set").c_str());
        Result ours = Measure([&] {
            Stopwatch w;
            kl result = ReplaceIncludesN(text, baseFile, nullptr);
            double t = w.Seconds();
            if (int64_t(result.count) < 4 * fifth)
                throw std::runtime_error("the includes were not expanded");
            return t;
        });
        series.Row("expand to " + SizeText(Scaled(size)), Scaled(size), ours, Result(),
                   Target{0, 0, size == 1000000 ? 1.0 : 0});
    }
}

// Keeps the program, and so every child that measures, on one processor while it lives: the one it is
// on when made, or BENCH_CPU. The processors of a virtual machine need not be equally fast (they share
// cores with others); a ratio of two times taken on different ones, ours against the anchor's or one
// size against the next, then tells more about the processors than about the code.
class OneProcessor {
public:
    OneProcessor()
    {
        if (sched_getaffinity(0, sizeof saved_, &saved_) != 0)
            return;
        const char* chosen = std::getenv("BENCH_CPU");
        int cpu = chosen && *chosen ? std::atoi(chosen) : sched_getcpu();
        if (cpu < 0 || cpu >= CPU_SETSIZE)
            return;
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(cpu, &one);
        pinned_ = sched_setaffinity(0, sizeof one, &one) == 0;
    }
    OneProcessor(const OneProcessor&) = delete;
    OneProcessor& operator=(const OneProcessor&) = delete;
    ~OneProcessor()
    {
        if (pinned_)
            sched_setaffinity(0, sizeof saved_, &saved_);
    }

private:
    cpu_set_t saved_{};
    bool pinned_ = false;
};

} // namespace

Result SettingsTextParse(const std::string& text, bool complete)
{
    AnsiString a(text);
    return Measure([&] {
        StructTXTReader reader;
        Stopwatch w;
        int32_t status = reader.ParseText(a, true, false, true);
        double t = w.Seconds();
        if (complete && status != 0)
            throw std::runtime_error("the settings text did not parse");
        return t;
    });
}

void RunSettingsCases(const TempDir& dir)
{
    // Lines of these files are long (a recent list is one line); inih keeps no inline comments, as a
    // ";" belongs to our values.
    ini_use_stack = false;
    ini_allow_realloc = true;
    ini_max_line = 1 << 30;
    ini_allow_inline_comments = false;
    ini_allow_multiline = false;

    OneProcessor pinned;
    SettingsDataSet data(dir);
    if (CaseSelected(1))
        SettingsText(data);
    if (CaseSelected(2))
        SettingsFile(data);
    if (CaseSelected(3))
        HostileShapes(dir);
}

void RunIncludeCase(const TempDir& dir)
{
    if (CaseSelected(7))
        Includes(dir);
}

} // namespace bench
