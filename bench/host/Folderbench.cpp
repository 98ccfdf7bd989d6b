// Case 19: a preset folder read the way the preset box reads it: FillArrayByDirContent of the folder
// and vDirResorter::Resort merging the files with an order file that lists most of them in another
// order, names of vanished files among them, and writing it back; against two walks of the folder
// with std::filesystem::directory_iterator (one stat per entry for its kind, size and time), the order file
// split and merged through a std::unordered_map of lower-case names, and written back through a new
// file renamed over the old.
#include "Cases.h"
#include "Harness.h"

#include "kelmlib/components/Vclutil.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <sys/stat.h>

namespace bench {
namespace {

namespace fs = std::filesystem;

std::string FileName(int64_t n)
{
    std::string s("Preset ");
    s.append(std::to_string(n)).append(".txt");
    return s;
}

// n files, and the text of an order file naming nine in ten of them in reversed order of tens,
// with a vanished name after every hundredth.
struct Folder {
    std::string path;
    std::string orderText;
    int64_t files = 0;
    int64_t lost = 0;
};

Folder MakeFolder(const TempDir& dir, int64_t n)
{
    Folder f;
    f.path = dir.Path() + "/folderlist-" + std::to_string(n);
    fs::create_directory(f.path);
    f.files = n;
    for (int64_t i = 0; i < n; ++i)
        WriteFile(f.path + "/" + FileName(i), "preset " + std::to_string(i));
    for (int64_t i = n - 1; i >= 0; --i) {
        if (i % 10 == 3)
            continue; // a new file: it goes last
        if (!f.orderText.empty())
            f.orderText += "\r\n";
        std::string name = FileName(i);
        std::transform(name.begin(), name.end(), name.begin(), [](char c) { return char(std::tolower(c)); });
        f.orderText += name;
        if (i % 100 == 0) {
            f.orderText += "\r\ngone " + std::to_string(i) + ".txt";
            ++f.lost;
        }
    }
    return f;
}

// The listing and the ordering, the order file put back (untimed) first.
Repetition Ours(const Folder& f)
{
    return [&f, orderFile = f.path + "/list.lst"] {
        WriteFile(orderFile, f.orderText);
        FOBJLIST<vFileRec> content;
        vDirResorter resorter;
        resorter.Mask = kl("*.txt");
        Stopwatch w;
        FillArrayByDirContent(AnsiString(f.path), AnsiString("*.txt"), content, false, false);
        resorter.Resort(AnsiString(f.path) + "\\list.lst", true);
        double t = w.Seconds();
        if (content.Count != f.files || resorter.SortList.Count != f.files ||
            resorter.LostList.Count != f.lost ||
            resorter.SortList.Head->Item->Name.str() != FileName(f.files - 1))
            throw std::runtime_error("the files were not listed and ordered");
        return t;
    };
}

struct Entry {
    std::string name;
    bool folder = false;
    int64_t size = 0;
    int64_t time = 0;
};

// The folders and the ".txt" files, each with one stat for its kind, size and time, as the file
// search reads them.
std::vector<Entry> Walk(const std::string& folder)
{
    std::vector<Entry> entries;
    for (const fs::directory_entry& e : fs::directory_iterator(folder)) {
        Entry entry;
        entry.name = e.path().filename().string();
        struct stat st;
        if (::lstat(e.path().c_str(), &st) != 0)
            continue;
        entry.folder = S_ISDIR(st.st_mode);
        if (!entry.folder &&
            (entry.name.size() < 4 || entry.name.compare(entry.name.size() - 4, 4, ".txt") != 0))
            continue;
        entry.size = st.st_size;
        entry.time = st.st_mtime;
        entries.push_back(std::move(entry));
    }
    return entries;
}

std::string Lower(std::string s)
{
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return s;
}

Repetition Anchor(const Folder& f)
{
    return [&f, orderFile = f.path + "/list.lst"] {
        WriteFile(orderFile, f.orderText);
        Stopwatch w;
        std::vector<Entry> content = Walk(f.path);
        std::vector<Entry> files = Walk(f.path);
        std::unordered_map<std::string, const Entry*> byName;
        for (const Entry& e : files)
            byName.emplace(Lower(e.name), &e);
        const std::string text = ReadFile(orderFile);
        std::vector<const Entry*> order;
        std::vector<std::string> lost;
        std::unordered_set<std::string> listed;
        for (size_t start = 0; start <= text.size();) {
            size_t end = std::min(text.find("\r\n", start), text.size());
            std::string name = text.substr(start, end - start);
            auto hit = byName.find(name);
            if (hit == byName.end())
                lost.push_back(name);
            else
                order.push_back(hit->second);
            listed.insert(std::move(name));
            start = end + 2;
        }
        for (const Entry& e : files)
            if (!listed.count(Lower(e.name)))
                order.push_back(&e);
        std::string written;
        for (const Entry* e : order)
            written.append(written.empty() ? "" : "\r\n").append(e->name);
        WriteFile(orderFile + ".new", written);
        fs::rename(orderFile + ".new", orderFile);
        double t = w.Seconds();
        if (int64_t(content.size()) != f.files || int64_t(order.size()) != f.files ||
            int64_t(lost.size()) != f.lost)
            throw std::runtime_error("the anchor did not list and order the files");
        return t;
    };
}

void FolderList(const TempDir& dir)
{
    PrintHeader("19. Folder list: FillArrayByDirContent and Resort against directory_iterator and an "
                "unordered_map (target <= 3, growth ~10)");
    Series series;
    for (int64_t n : {1000, 10000}) {
        const Folder f = MakeFolder(dir, Scaled(n));
        // In turn, each side timed for tens of milliseconds at a time: both read the same folder and
        // write the same file, and a slow spell of the disk or the machine weighs on both.
        const auto [ours, anchor] = MeasureInTurn(EachTimeAnew(Ours(f)), EachTimeAnew(Anchor(f)));
        series.Row(CountText(f.files) + " files", f.files, ours, anchor, Target{3});
        fs::remove_all(f.path);
    }
}

} // namespace

void RunFolderCases(const TempDir& dir)
{
    if (CaseSelected(19))
        FolderList(dir);
}

} // namespace bench
