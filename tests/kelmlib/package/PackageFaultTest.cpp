// Faults while the package writes: a file wrapper over a disk the test owns fails, stops at or tears
// the k-th write of an operation, for every k. A failed write is reported and leaves the old objects;
// a package stopped anywhere reopens with its old or its new objects, never a mix; an in-place rewrite
// may tear only its own body, which its checksum shows.
#include "Packagecheck.h"

#include "kelmlib/package/Fpacket.h"
#include "kelmlib/package/Fpacketinternal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

enum class Fault { none, fail, stop, tear };

// Files by name, and the fault armed on them. Stopping (a crash) keeps a picture of the disk as it
// was before the k-th change reached it; the package's own run goes on, but only the picture counts.
class FakeDisk {
public:
    std::map<std::string, Bytes> files;
    std::map<std::string, Bytes> crashed; // the disk as the crash left it
    bool stopped = false;
    int writes = 0;  // Write calls since the last Arm
    int changes = 0; // writes, cuts and commits since the last Arm
    // Every write since the last Arm: its change number, file, offset and length.
    struct Logged {
        int change;
        std::string file;
        int64_t at;
        int64_t length;
    };
    std::vector<Logged> log;

    // A torn write lands tearLength of its bytes (-1: half of them).
    void Arm(Fault fault, int k, int64_t tearLength = -1)
    {
        fault_ = fault;
        k_ = k;
        tearLength_ = tearLength;
        log.clear();
        writes = 0;
        changes = 0;
        stopped = false;
        crashed.clear();
    }
    // The disk a reopening sees.
    const std::map<std::string, Bytes>& After() const { return stopped ? crashed : files; }

    // A cut or a commit is about to change the disk.
    void Change()
    {
        ++changes;
        if (fault_ == Fault::stop && changes == k_)
            Crash();
    }
    // A write of n bytes is about to land; answers how many of them land before a crash picture is
    // taken (n: all, the picture is not taken here), or -1 when the write fails.
    int64_t Write(int64_t n)
    {
        ++writes;
        ++changes;
        if (fault_ == Fault::fail && writes == k_)
            return -1;
        if (fault_ == Fault::stop && changes == k_)
            Crash();
        if (fault_ == Fault::tear && writes == k_)
            return tearLength_ >= 0 ? std::min(tearLength_, n) : n / 2;
        return n;
    }
    void Crash()
    {
        if (!stopped) {
            crashed = files;
            stopped = true;
        }
    }

private:
    Fault fault_ = Fault::none;
    int k_ = 0;
    int64_t tearLength_ = -1;
};

class FaultFile : public xFile {
public:
    explicit FaultFile(FakeDisk& disk) : disk_(disk) {}

    int Create(const AnsiString& fileName, long newSize) override
    {
        if (!SetName(fileName))
            return 1;
        entry_ = fileName.c_str();
        disk_.Change();
        disk_.files[entry_].assign(size_t(std::max(newSize, 0L)), 0);
        open_ = true;
        pos_ = 0;
        return 0;
    }
    int Assign(const AnsiString& fileName) override
    {
        if (!SetName(fileName))
            return 1;
        entry_ = fileName.c_str();
        size = int32_t(disk_.files[entry_].size());
        open_ = true;
        pos_ = 0;
        return 0;
    }
    int Seek(long offset, int whence) override
    {
        if (!open_)
            return 1;
        const int64_t base = whence == 0 ? 0 : whence == 1 ? pos_ : int64_t(Data().size());
        if (base + offset < 0)
            return 1;
        pos_ = base + offset;
        return 0;
    }
    long Tell() override { return open_ ? long(pos_) : -1; }
    long GetSize() override { return open_ ? long(Data().size()) : -1; }
    int Rewind() override { return Seek(0, 0); }
    int Close() override
    {
        open_ = false;
        return 0;
    }
    int ChSize(long newSize) override
    {
        if (!open_ || newSize < 0)
            return 1;
        disk_.Change();
        Data().resize(size_t(newSize));
        return 0;
    }
    unsigned Read(void* data, unsigned itemSize, unsigned itemCount) override
    {
        if (!open_ || itemSize == 0)
            return 0;
        const Bytes& bytes = Data();
        const int64_t available = std::max<int64_t>(int64_t(bytes.size()) - pos_, 0);
        const int64_t n = std::min<int64_t>(available, int64_t(itemSize) * itemCount);
        if (n > 0)
            std::memcpy(data, bytes.data() + pos_, size_t(n));
        pos_ += n;
        return unsigned(n / itemSize);
    }
    unsigned Write(const void* data, unsigned itemSize, unsigned itemCount) override
    {
        if (!open_ || itemSize == 0)
            return 0;
        const int64_t n = int64_t(itemSize) * itemCount;
        disk_.log.push_back({disk_.changes + 1, entry_, pos_, n});
        const int64_t landing = disk_.Write(n);
        if (landing < 0)
            return 0;
        Put(data, landing);
        if (landing < n) { // torn: the crash sees the first half, the run goes on with all of it
            disk_.Crash();
            Put(static_cast<const uint8_t*>(data) + landing, n - landing);
        }
        return itemCount;
    }
    int Flush() override { return 0; }

    const std::string& Entry() const { return entry_; }

private:
    FakeDisk& disk_;
    std::string entry_;
    bool open_ = false;
    int64_t pos_ = 0;

    Bytes& Data() { return disk_.files[entry_]; }
    void Put(const void* data, int64_t n)
    {
        Bytes& bytes = Data();
        if (int64_t(bytes.size()) < pos_ + n)
            bytes.resize(size_t(pos_ + n), 0);
        if (n > 0)
            std::memcpy(bytes.data() + pos_, data, size_t(n));
        pos_ += n;
    }
};

// Replacement files beside their target on the fake disk; a commit moves one over the target in one
// step (a change the crash may stop before).
class FaultStore : public vPackageStore {
public:
    explicit FaultStore(FakeDisk& disk) : disk_(disk) {}

    std::unique_ptr<xFile> BeginReplacement(const AnsiString& target, bool) override
    {
        auto file = std::make_unique<FaultFile>(disk_);
        const AnsiString name(std::string(target.c_str()) + ".new");
        disk_.files[name.c_str()].clear();
        if (file->Assign(name) != 0)
            return nullptr;
        return file;
    }
    bool CommitReplacement(std::unique_ptr<xFile> replacement, const AnsiString& target,
                           xFile* current) override
    {
        auto* file = dynamic_cast<FaultFile*>(replacement.get());
        if (!file)
            return false;
        disk_.Change();
        const std::string from = file->Entry();
        disk_.files[target.c_str()] = std::move(disk_.files[from]);
        disk_.files.erase(from);
        if (current) {
            current->Close();
            current->Assign(target);
        }
        return true;
    }
    void AbandonReplacement(std::unique_ptr<xFile> replacement) override
    {
        if (auto* file = dynamic_cast<FaultFile*>(replacement.get()))
            disk_.files.erase(file->Entry());
    }
    std::unique_ptr<xFile> OpenExisting(const AnsiString& name) override
    {
        if (!disk_.files.count(name.c_str()))
            return nullptr;
        auto file = std::make_unique<FaultFile>(disk_);
        file->Assign(name);
        return file;
    }

private:
    FakeDisk& disk_;
};

class vSink : public vPackMessageSink {
public:
    std::vector<std::string> texts;
    void PackMessage(const AnsiString& text, int32_t, int32_t) override { texts.emplace_back(text.c_str()); }
};

// A package on a file of the fake disk.
struct Opened {
    FaultFile file;
    FaultStore store;
    vSink sink;
    FPACK pack;

    // room: the package leaves room for new bodies before its catalogue from its first record on.
    Opened(FakeDisk& disk, const char* name, bool room = false) : file(disk), store(disk)
    {
        if (room)
            FpackInternals::SetRoomFrom(pack, 0);
        pack.SetStore(&store);
        pack.Messages = &sink;
        pack.UseFile(&file);
        opened = pack.Open(name, nullptr, 10000, false);
    }
    bool opened = false;
};

struct Seen {
    int16_t pocket;
    std::string name;
    int16_t type;
    Bytes bytes;
    bool operator==(const Seen&) const = default;
};
void PrintTo(const Seen& seen, std::ostream* out)
{
    *out << seen.pocket << "/" << seen.name << " type " << seen.type << ", " << seen.bytes.size() << " bytes";
}

// The records of a package, deleted ones included, and its live objects in catalogue order.
struct View {
    int32_t records = 0;
    std::vector<Seen> live;
    // Live records that no lookup finds: a record of the same name and pocket comes before.
    int32_t hidden = 0;
    bool operator==(const View&) const = default;
};

void PrintTo(const View& view, std::ostream* out)
{
    *out << view.records << " records:";
    for (const Seen& seen : view.live) {
        *out << " ";
        PrintTo(seen, out);
        *out << ";";
    }
}

// Every live object as the package reads it (names are unique within their pocket here); torn
// collects the names whose checksum does not match.
View LiveView(FPACK& pack, std::vector<std::string>* torn = nullptr)
{
    View view;
    view.records = pack.Count();
    const int32_t current = pack.CurrentPocket;
    for (int32_t i = 0; i < pack.Count(); ++i) {
        const ONEOBJECTDESCRIPTOR* record = pack.GetObjectRecByNum(i);
        if (!record || record->IsDeleted())
            continue;
        Seen seen{record->pocket, std::string(record->Name()), record->type, Bytes(size_t(record->size) + 1)};
        pack.CurrentPocket = record->pocket;
        if (pack.GetNumObjectByName(seen.name.c_str()) != i) {
            ++view.hidden;
            continue;
        }
        bool checksumOk = false;
        const bool read = pack.GetObjectA(seen.name.c_str(), seen.bytes.data(),
                                          record->size ? record->size : -1, &checksumOk);
        EXPECT_TRUE(read) << seen.name;
        if (!checksumOk && torn)
            torn->push_back(seen.name);
        seen.bytes.pop_back();
        view.live.push_back(std::move(seen));
    }
    pack.CurrentPocket = current;
    return view;
}

View CheckedView(const Bytes& file, bool strict, int badChecksums = 0)
{
    const packcheck::Report report = packcheck::CheckPackage(file, strict);
    EXPECT_EQ(report.error, "");
    EXPECT_EQ(report.badChecksums, badChecksums);
    View view;
    view.records = report.count;
    for (const packcheck::Object& o : report.objects)
        view.live.push_back({o.pocket, o.name, o.type, o.bytes});
    return view;
}

Bytes Pattern(size_t n, int seed)
{
    Bytes data(n);
    for (size_t i = 0; i < n; ++i)
        data[i] = uint8_t("package body "[(i + size_t(seed)) % 13] + (i * size_t(seed)) % 7);
    return data;
}

// The start: raw, packed and pocketed objects, user fields, and a deleted record.
void Prepare(FPACK& pack)
{
    const Bytes raw1 = Pattern(300, 1), raw2 = Pattern(200, 2), packed = Pattern(2000, 3),
                gone = Pattern(50, 4);
    ASSERT_TRUE(pack.AddObject("raw1", raw1.data(), 300, KL::STRING, ""));
    ASSERT_TRUE(pack.AddObject("gone", gone.data(), 50, KL::DFILEBODY, ""));
    ASSERT_TRUE(pack.AddObject("raw2", raw2.data(), 200, KL::DFILEBODY, ""));
    ASSERT_TRUE(pack.AddObject("packed1", packed.data(), 2000, KL::DFILEBODY, "zlib_best"));
    ASSERT_TRUE(pack.SetPocket("Sheet1", -1, true, true));
    ASSERT_TRUE(pack.AddObject("cell", raw2.data(), 40, KL::INT32, ""));
    ASSERT_TRUE(pack.SetPocket(nullptr, 0, false, false));
    ASSERT_TRUE(pack.DeleteObject("gone"));
    ONEOBJECTDESCRIPTOR* record = pack.GetObjectRecByName("raw1");
    ASSERT_NE(record, nullptr);
    record->userByte = 9;
    record->user3 = 12345;
    ASSERT_TRUE(pack.WriteCatalog(pack.CurrentFile(), pack.Header.catalogOffset, pack.Count()));
}

struct Scenario {
    const char* what;
    std::function<bool(FPACK&)> change;
    const char* target;   // the file judged after a crash
    bool inPlace = false; // the changed object's body may tear
    bool setsLastError = false;
    // On a package with room before its catalogue; keepsCatalogue: the change leaves the catalogue
    // where it is.
    bool room = false;
    bool keepsCatalogue = false;
    // Stopped before its last write, the change may leave its new record hidden behind the old one.
    bool mayHide = false;
};

void PrintTo(const Scenario& scenario, std::ostream* out)
{
    *out << scenario.what;
}

const std::vector<Scenario>& Scenarios()
{
    static const std::vector<Scenario> scenarios = {
        {"add", [](FPACK& p) { return p.AddObject("new", Pattern(500, 5).data(), 500, KL::DFILEBODY, ""); },
         "pkg", false, true},
        {"packed add",
         [](FPACK& p) {
             return p.AddObject("newp", Pattern(3000, 6).data(), 3000, KL::DFILEBODY, "zlib_fast");
         },
         "pkg", false, true},
        {"in-place update",
         [](FPACK& p) { return p.UpdateObject("raw1", Pattern(250, 7).data(), 250, -1, ""); }, "pkg", true,
         true},
        {"growing update",
         [](FPACK& p) { return p.UpdateObject("raw2", Pattern(900, 8).data(), 900, -1, ""); }, "pkg", false,
         true},
        {"packed update",
         [](FPACK& p) { return p.UpdateObject("packed1", Pattern(2500, 9).data(), 2500, -1, "zlib_best"); },
         "pkg", false, true},
        {"delete", [](FPACK& p) { return p.DeleteObject("raw2"); }, "pkg"},
        {"delete by mask", [](FPACK& p) { return p.DeleteObjects("raw*", true); }, "pkg"},
        {"compaction", [](FPACK& p) { return p.RemoveDeleted(); }, "pkg"},
        {"rename", [](FPACK& p) { return p.RenameObject("raw2", "renamed"); }, "pkg"},
        {"save to disk", [](FPACK& p) { return p.SaveToDisk("copy"); }, "copy"},
        {"add into the room",
         [](FPACK& p) { return p.AddObject("small", Pattern(9, 11).data(), 9, KL::DFILEBODY, ""); }, "pkg",
         false, true, true, true},
        {"add that moves the catalogue past new room",
         [](FPACK& p) { return p.AddObject("new", Pattern(5000, 12).data(), 5000, KL::DFILEBODY, ""); },
         "pkg", false, true, true},
        {"in-place update with room",
         [](FPACK& p) { return p.UpdateObject("raw1", Pattern(250, 7).data(), 250, -1, ""); }, "pkg", true,
         true, true, true},
        {"packed update with room",
         [](FPACK& p) { return p.UpdateObject("packed1", Pattern(2500, 9).data(), 2500, -1, "zlib_best"); },
         "pkg", false, true, true},
        {"delete with room", [](FPACK& p) { return p.DeleteObject("raw2"); }, "pkg", false, false, true,
         true},
        {"packed replacing update into the room",
         [](FPACK& p) { return p.UpdateObject("raw1", Pattern(600, 7).data(), 600, -1, "zlib_best"); }, "pkg",
         false, true, true, true, true},
        {"raw replacing update into the room",
         [](FPACK& p) { return p.UpdateObject("packed1", Pattern(60, 14).data(), 60, -1, ""); }, "pkg", false,
         true, true, true, true},
    };
    return scenarios;
}

// The disk before the change: the package and an older file at the copy's name.
std::map<std::string, Bytes> StartDisk(bool room)
{
    FakeDisk disk;
    {
        Opened older(disk, "copy");
        EXPECT_TRUE(older.opened);
        const Bytes text = Pattern(70, 10);
        EXPECT_TRUE(older.pack.AddObject("older", text.data(), 70, KL::STRING, ""));
    }
    Opened start(disk, "pkg", room);
    EXPECT_TRUE(start.opened);
    Prepare(start.pack);
    return disk.files;
}

View ReopenedView(const std::map<std::string, Bytes>& files, const char* name, std::vector<std::string>* torn,
                  bool room = false)
{
    FakeDisk disk;
    disk.files = files;
    Opened again(disk, name, room);
    EXPECT_TRUE(again.opened) << name;
    return LiveView(again.pack, torn);
}

class PackageFaultTest : public ::testing::TestWithParam<Scenario> {};

TEST_P(PackageFaultTest, EveryWriteFailedStoppedOrTornLeavesOldOrNewObjects)
{
    const Scenario& scenario = GetParam();
    const std::map<std::string, Bytes> start = StartDisk(scenario.room);
    ASSERT_FALSE(::testing::Test::HasFailure());
    const View oldView = CheckedView(start.at(scenario.target), true);

    // The change without faults: what "new" is, and how many writes and changes it makes.
    FakeDisk clean;
    clean.files = start;
    View ownStart;
    {
        Opened run(clean, "pkg", scenario.room);
        ASSERT_TRUE(run.opened);
        ownStart = LiveView(run.pack);
        clean.Arm(Fault::none, 0);
        ASSERT_TRUE(scenario.change(run.pack)) << ::testing::PrintToString(run.sink.texts);
        EXPECT_TRUE(run.sink.texts.empty());
    }
    const View newView = CheckedView(clean.files.at(scenario.target), true);
    ASSERT_NE(newView, oldView);
    EXPECT_EQ(ReopenedView(clean.files, scenario.target, nullptr), newView);
    if (scenario.keepsCatalogue) {
        EXPECT_EQ(packcheck::CheckPackage(clean.files.at(scenario.target), true).catalogOffset,
                  packcheck::CheckPackage(start.at(scenario.target), true).catalogOffset);
    }
    const int writes = clean.writes;
    const int changes = clean.changes;
    ASSERT_GT(writes, 0);

    for (const Fault fault : {Fault::fail, Fault::stop, Fault::tear}) {
        const int last = fault == Fault::stop ? changes : writes;
        for (int k = 1; k <= last; ++k) {
            SCOPED_TRACE(std::string(fault == Fault::fail   ? "failing"
                                     : fault == Fault::stop ? "stopping at"
                                                            : "tearing") +
                         " write " + std::to_string(k) + " of " + std::to_string(last));
            FakeDisk disk;
            disk.files = start;
            Opened run(disk, "pkg", scenario.room);
            ASSERT_TRUE(run.opened);
            disk.Arm(fault, k);
            const bool done = scenario.change(run.pack);

            if (fault == Fault::fail) {
                // Reported, and nothing changed, in memory or on the disk; the package goes on working.
                EXPECT_FALSE(done);
                if (scenario.setsLastError) {
                    EXPECT_EQ(run.pack.LastError, packWriteFailed);
                }
                if (scenario.target == std::string("copy")) {
                    EXPECT_FALSE(run.sink.texts.empty());
                }
                EXPECT_EQ(LiveView(run.pack), ownStart);
                EXPECT_EQ(CheckedView(disk.files.at(scenario.target), false), oldView);
                EXPECT_EQ(ReopenedView(disk.files, scenario.target, nullptr), oldView);
                disk.Arm(Fault::none, 0);
                EXPECT_TRUE(scenario.change(run.pack));
                EXPECT_EQ(CheckedView(disk.files.at(scenario.target), true), newView);
                continue;
            }

            // The run itself finished as if nothing happened; the crash picture holds old or new.
            EXPECT_TRUE(done);
            EXPECT_TRUE(disk.stopped);
            EXPECT_EQ(CheckedView(disk.files.at(scenario.target), true), newView);
            const Bytes& crashed = disk.After().at(scenario.target);
            std::vector<std::string> torn;
            const View seen = ReopenedView(disk.After(), scenario.target, &torn);
            if (seen == oldView || seen == newView) {
                EXPECT_TRUE(torn.empty());
                const packcheck::Report report = packcheck::CheckPackage(crashed, false);
                EXPECT_EQ(report.error, "");
                EXPECT_EQ(report.badChecksums, 0);
                continue;
            }
            if (scenario.mayHide && seen.hidden == 1) {
                // The new record after the old one, which lookups find: the old objects.
                EXPECT_TRUE(torn.empty());
                EXPECT_EQ(seen.records, oldView.records + 1);
                EXPECT_EQ(seen.live, oldView.live);
                const packcheck::Report report = packcheck::CheckPackage(crashed, false);
                EXPECT_EQ(report.error, "");
                EXPECT_EQ(report.badChecksums, 0);
                // The change made again comes to the new objects and leaves nothing hidden.
                FakeDisk again;
                again.files = disk.After();
                Opened redo(again, "pkg", scenario.room);
                ASSERT_TRUE(redo.opened);
                ASSERT_TRUE(scenario.change(redo.pack));
                const View redone = LiveView(redo.pack);
                EXPECT_EQ(redone.hidden, 0);
                EXPECT_EQ(redone.live, newView.live);
                EXPECT_EQ(CheckedView(again.files.at("pkg"), true).live, newView.live);
                continue;
            }
            // Only an in-place rewrite may leave something else: its own body torn, its checksum
            // telling so, everything else as before.
            ASSERT_TRUE(scenario.inPlace) << "neither the old nor the new objects";
            ASSERT_EQ(torn, std::vector<std::string>{"raw1"});
            ASSERT_EQ(seen.records, oldView.records);
            ASSERT_EQ(seen.live.size(), oldView.live.size());
            for (size_t i = 0; i < seen.live.size(); ++i) {
                if (seen.live[i].name != "raw1") {
                    EXPECT_EQ(seen.live[i], oldView.live[i]);
                }
            }
            const packcheck::Report report = packcheck::CheckPackage(crashed, false);
            EXPECT_EQ(report.error, "");
            EXPECT_EQ(report.badChecksums, 1);
        }
    }
}

// Replacing updates one after another into the room, raw and packed, past compactions: stopped or
// torn at any write of the whole run, the file holds the objects after some number of them (a hidden
// record at most besides), and going on from there with the updates not yet made comes to the end
// the run without faults reaches, with nothing hidden.
TEST(PackageFaultSequence, ReplacingUpdatesStoppedAnywhereGoOnToTheSameEnd)
{
    const std::map<std::string, Bytes> start = StartDisk(true);
    ASSERT_FALSE(::testing::Test::HasFailure());
    std::vector<std::function<bool(FPACK&)>> updates;
    for (int j = 0; j < 12; ++j) {
        const char* name = j % 2 == 0 ? "raw1" : "packed1";
        // A raw body always replaces a packed one; packed bodies are small.
        const int size = j % 3 == 1 ? 8 + 4 * j : 400 + 10 * j;
        const char* packer = j % 3 == 1 ? "" : "zlib_best";
        updates.push_back([=](FPACK& p) {
            return p.UpdateObject(name, Pattern(size_t(size), 7).data(), size, -1, packer);
        });
    }

    // Without faults: the objects after each update, and the writes and changes of the whole run.
    std::vector<View> after;
    int32_t most = 0;
    bool compacted = false;
    FakeDisk clean;
    clean.files = start;
    {
        Opened run(clean, "pkg", true);
        ASSERT_TRUE(run.opened);
        after.push_back(LiveView(run.pack));
        clean.Arm(Fault::none, 0);
        for (const auto& update : updates) {
            const int32_t records = run.pack.Count();
            ASSERT_TRUE(update(run.pack));
            compacted = compacted || run.pack.Count() <= records;
            most = std::max(most, run.pack.Count());
            after.push_back(LiveView(run.pack));
        }
    }
    ASSERT_TRUE(compacted);
    const int writes = clean.writes;
    const int changes = clean.changes;

    for (const Fault fault : {Fault::stop, Fault::tear}) {
        const int last = fault == Fault::stop ? changes : writes;
        for (int k = 1; k <= last; ++k) {
            SCOPED_TRACE(std::string(fault == Fault::stop ? "stopping at" : "tearing") + " write " +
                         std::to_string(k) + " of " + std::to_string(last));
            FakeDisk disk;
            disk.files = start;
            {
                Opened run(disk, "pkg", true);
                ASSERT_TRUE(run.opened);
                disk.Arm(fault, k);
                for (const auto& update : updates)
                    ASSERT_TRUE(update(run.pack));
            }
            ASSERT_TRUE(disk.stopped);
            const packcheck::Report report = packcheck::CheckPackage(disk.After().at("pkg"), false);
            EXPECT_EQ(report.error, "");
            EXPECT_EQ(report.badChecksums, 0);

            FakeDisk again;
            again.files = disk.After();
            Opened redo(again, "pkg", true);
            ASSERT_TRUE(redo.opened);
            View seen = LiveView(redo.pack);
            EXPECT_LE(seen.hidden, 1);
            EXPECT_LE(seen.records, most + 1);
            seen.hidden = 0;
            size_t made = 0;
            while (made < after.size() && after[made].live != seen.live)
                ++made;
            ASSERT_LT(made, after.size()) << "the objects after no number of updates";
            for (size_t j = made; j < updates.size(); ++j)
                ASSERT_TRUE(updates[j](redo.pack));
            const View end = LiveView(redo.pack);
            EXPECT_EQ(end.hidden, 0);
            EXPECT_EQ(end.live, after.back().live);
            EXPECT_EQ(CheckedView(again.files.at("pkg"), true).live, after.back().live);
        }
    }
}

// The first write of the log that covers the byte at offset of the file; -1 when none does. Answers
// its place among the writes (1 for the first).
int WriteCovering(const FakeDisk& disk, const std::string& file, int64_t offset)
{
    for (size_t w = 0; w < disk.log.size(); ++w) {
        const FakeDisk::Logged& l = disk.log[w];
        if (l.file == file && l.at <= offset && offset < l.at + l.length)
            return int(w) + 1;
    }
    return -1;
}

int64_t MarkAt(FPACK& pack, const char* name)
{
    const int32_t i = pack.GetNumObjectByName(name);
    EXPECT_GE(i, 0) << name;
    return int64_t(pack.Header.catalogOffset) + int64_t(i) * packRecordSize + markOffset;
}

// A package with room whose record "victim" (raw or packed) has its deletion mark across a 4096-byte
// page boundary; empty when no padding gives one.
std::map<std::string, Bytes> Straddling(const char* packer)
{
    for (size_t pad = 2000; pad < 6000; ++pad) {
        FakeDisk disk;
        Opened o(disk, "pkg", true);
        EXPECT_TRUE(o.opened);
        const Bytes padding = Pattern(pad, 1), victim = Pattern(300, 2), after = Pattern(40, 4);
        EXPECT_TRUE(o.pack.AddObject("pad", padding.data(), int32_t(pad), KL::DFILEBODY, ""));
        EXPECT_TRUE(o.pack.AddObject("victim", victim.data(), 300, KL::DFILEBODY, packer));
        EXPECT_TRUE(o.pack.AddObject("after", after.data(), 40, KL::STRING, ""));
        const int64_t mark = MarkAt(o.pack, "victim");
        if (mark / 4096 != (mark + markLength - 1) / 4096)
            return disk.files;
    }
    return {};
}

// The change made without faults on the package of start (clean's files after it), and where the
// mark of its record "victim" lies.
void ChangeCleanly(FakeDisk& clean, const std::map<std::string, Bytes>& start,
                   const std::function<bool(FPACK&)>& change, int64_t& mark)
{
    clean.files = start;
    Opened run(clean, "pkg", true);
    ASSERT_TRUE(run.opened);
    mark = MarkAt(run.pack, "victim");
    clean.Arm(Fault::none, 0);
    ASSERT_TRUE(change(run.pack));
}

// The write that marks a record deleted, torn after every number of its bytes, on a record whose mark
// lies across a page boundary: the package reopens with its old or its new objects, every one of
// them readable, never a record that is neither deleted nor readable.
TEST(PackageDeletionMark, TornAfterAnyOfItsBytesLeavesOldOrNewObjects)
{
    const std::vector<std::pair<const char*, std::function<bool(FPACK&)>>> operations = {
        {"delete", [](FPACK& p) { return p.DeleteObject("victim"); }},
        {"replacing update into the room",
         [](FPACK& p) { return p.UpdateObject("victim", Pattern(500, 9).data(), 500, -1, "zlib_best"); }},
    };
    for (const char* packer : {"", "zlib_best"}) {
        const std::map<std::string, Bytes> start = Straddling(packer);
        ASSERT_FALSE(start.empty()) << "no padding puts the mark across a page boundary";
        const View oldView = ReopenedView(start, "pkg", nullptr, true);
        for (const auto& [what, change] : operations) {
            SCOPED_TRACE(std::string(what) + " of a " + (*packer ? "packed" : "raw") + " record");
            FakeDisk clean;
            int64_t mark = 0;
            ChangeCleanly(clean, start, change, mark);
            ASSERT_FALSE(::testing::Test::HasFatalFailure());
            const View newView = ReopenedView(clean.files, "pkg", nullptr, true);
            ASSERT_NE(newView.live, oldView.live);
            const int w = WriteCovering(clean, "pkg", mark);
            ASSERT_GT(w, 0) << "no write covers the mark";
            const FakeDisk::Logged write = clean.log[size_t(w - 1)];
            ASSERT_LE(write.at, mark);
            ASSERT_GE(write.at + write.length, mark + markLength);
            for (int64_t landed = 0; landed < write.length; ++landed) {
                SCOPED_TRACE("torn after " + std::to_string(landed) + " of " + std::to_string(write.length) +
                             " bytes, the page boundary after " + std::to_string(4096 - write.at % 4096));
                FakeDisk disk;
                disk.files = start;
                {
                    Opened run(disk, "pkg", true);
                    ASSERT_TRUE(run.opened);
                    disk.Arm(Fault::tear, w, landed);
                    ASSERT_TRUE(change(run.pack));
                }
                ASSERT_TRUE(disk.stopped);
                std::vector<std::string> torn;
                const View seen = ReopenedView(disk.After(), "pkg", &torn, true);
                EXPECT_TRUE(torn.empty());
                EXPECT_LE(seen.hidden, 1);
                EXPECT_TRUE(seen.live == oldView.live || seen.live == newView.live)
                    << ::testing::PrintToString(seen);
                const packcheck::Report report = packcheck::CheckPackage(disk.After().at("pkg"), false);
                EXPECT_EQ(report.error, "");
                EXPECT_EQ(report.badChecksums, 0);
            }
        }
    }
}

// A deletion mark across a page boundary of which only the part after the boundary reached the disk
// (the page before it lost in a crash), wherever the boundary falls in it: a packed record reads as
// deleted, a raw one as it was; never a record that is neither deleted nor readable.
TEST(PackageDeletionMark, OnlyItsLastBytesLandedLeavesOldOrNewObjects)
{
    const std::function<bool(FPACK&)> deletion = [](FPACK& p) { return p.DeleteObject("victim"); };
    for (const char* packer : {"", "zlib_best"}) {
        SCOPED_TRACE(*packer ? "packed" : "raw");
        const std::map<std::string, Bytes> start = Straddling(packer);
        ASSERT_FALSE(start.empty()) << "no padding puts the mark across a page boundary";
        const View oldView = ReopenedView(start, "pkg", nullptr, true);
        FakeDisk clean;
        int64_t mark = 0;
        ChangeCleanly(clean, start, deletion, mark);
        ASSERT_FALSE(::testing::Test::HasFatalFailure());
        const View newView = ReopenedView(clean.files, "pkg", nullptr, true);
        ASSERT_NE(newView.live, oldView.live);
        // The boundary after each of the mark's bytes (the record as it is, with its mark there).
        for (int32_t lost = 1; lost < markLength; ++lost) {
            SCOPED_TRACE("the first " + std::to_string(lost) + " bytes lost");
            std::map<std::string, Bytes> torn = start;
            Bytes& bytes = torn.at("pkg");
            for (int32_t k = lost; k < markLength; ++k)
                bytes[size_t(mark + k)] = uint8_t(deletedMark[k]);
            std::vector<std::string> unreadable;
            const View seen = ReopenedView(torn, "pkg", &unreadable, true);
            EXPECT_TRUE(unreadable.empty()) << ::testing::PrintToString(unreadable);
            EXPECT_TRUE(seen.live == (*packer ? newView.live : oldView.live))
                << ::testing::PrintToString(seen);
        }
    }
}

// The body of the named object as the package reads it; nullopt when it has none of that name.
std::optional<Bytes> Contents(FPACK& pack, const char* name)
{
    const ONEOBJECTDESCRIPTOR* record = pack.GetObjectRecByName(name);
    if (record == nullptr)
        return std::nullopt;
    Bytes body(size_t(record->size) + 1);
    EXPECT_TRUE(pack.GetObjectA(name, body.data(), -1, nullptr)) << name;
    body.pop_back();
    return body;
}

// A replacing update stopped just before it marks the old record deleted leaves the new record live
// behind the old one: the name reads the old content, the acknowledged one. Whatever changes the
// name next, nothing older and nothing unacknowledged comes to light, in the package and in the file.
TEST(PackageHiddenRecords, NoChangeAfterAStopBeforeTheMarkBringsOtherContentBack)
{
    const Bytes v1 = Pattern(300, 1), v2 = Pattern(800, 2), v3 = Pattern(200, 3), other = Pattern(100, 4);
    FakeDisk disk;
    {
        Opened o(disk, "pkg", true);
        ASSERT_TRUE(o.opened);
        const Bytes filler = Pattern(4000, 5);
        ASSERT_TRUE(o.pack.AddObject("filler", filler.data(), 4000, KL::DFILEBODY, ""));
        ASSERT_TRUE(o.pack.AddObject("obj", v1.data(), 300, KL::DFILEBODY, ""));
        ASSERT_TRUE(o.pack.AddObject("other", other.data(), 100, KL::DFILEBODY, ""));
        const int64_t mark = MarkAt(o.pack, "obj");
        const std::map<std::string, Bytes> before = disk.files;
        disk.Arm(Fault::none, 0);
        ASSERT_TRUE(o.pack.UpdateObject("obj", v2.data(), 800, -1, ""));
        const int w = WriteCovering(disk, "pkg", mark);
        ASSERT_GT(w, 0);
        const int change = disk.log[size_t(w - 1)].change;
        disk.files = before;
        disk.Arm(Fault::stop, change);
    }
    {
        Opened o(disk, "pkg", true);
        ASSERT_TRUE(o.opened);
        ASSERT_TRUE(o.pack.UpdateObject("obj", v2.data(), 800, -1, ""));
    }
    ASSERT_TRUE(disk.stopped);
    const std::map<std::string, Bytes> stopped = disk.After();
    {
        FakeDisk check;
        check.files = stopped;
        Opened o(check, "pkg", true);
        ASSERT_TRUE(o.opened);
        ASSERT_EQ(LiveView(o.pack).hidden, 1);
        ASSERT_EQ(Contents(o.pack, "obj"), v1);
    }

    using Expected = std::vector<std::pair<const char*, std::optional<Bytes>>>;
    struct Case {
        const char* what;
        std::function<bool(FPACK&)> change;
        Expected expected;
    };
    const std::vector<Case> cases = {
        {"delete", [](FPACK& p) { return p.DeleteObject("obj"); }, {{"obj", std::nullopt}, {"other", other}}},
        {"rename",
         [](FPACK& p) { return p.RenameObject("obj", "moved"); },
         {{"obj", std::nullopt}, {"moved", v1}, {"other", other}}},
        {"in-place update",
         [&](FPACK& p) { return p.UpdateObject("obj", v3.data(), 200, -1, ""); },
         {{"obj", v3}, {"other", other}}},
        {"in-place update and delete",
         [&](FPACK& p) { return p.UpdateObject("obj", v3.data(), 200, -1, "") && p.DeleteObject("obj"); },
         {{"obj", std::nullopt}, {"other", other}}},
        {"compaction", [](FPACK& p) { return p.RemoveDeleted(); }, {{"obj", v1}, {"other", other}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeDisk run;
        run.files = stopped;
        {
            Opened o(run, "pkg", true);
            ASSERT_TRUE(o.opened);
            ASSERT_TRUE(c.change(o.pack));
            for (const auto& [name, content] : c.expected)
                EXPECT_EQ(Contents(o.pack, name), content) << name;
            EXPECT_EQ(LiveView(o.pack).hidden, 0);
        }
        Opened again(run, "pkg", true);
        ASSERT_TRUE(again.opened);
        for (const auto& [name, content] : c.expected)
            EXPECT_EQ(Contents(again.pack, name), content) << name << " after reopening";
        EXPECT_EQ(LiveView(again.pack).hidden, 0);
        // The file holds one record of each name at most once the hidden one is gone.
        std::map<std::string, int> records;
        for (const packcheck::Object& o : packcheck::CheckPackage(run.files.at("pkg"), false).objects)
            ++records[o.name];
        for (const auto& [name, count] : records)
            EXPECT_EQ(count, 1) << name;
    }

    // Listed once, and copied as it reads.
    FakeDisk run;
    run.files = stopped;
    Opened source(run, "pkg", true);
    ASSERT_TRUE(source.opened);
    FOBJLIST<kl> listed;
    source.pack.CreateListOfObjects("*", listed);
    std::vector<std::string> names;
    for (kl* name = listed.GetFirst(); name; name = listed.GetNext())
        names.emplace_back(name->data);
    EXPECT_EQ(names, (std::vector<std::string>{"filler", "obj", "other"}));
    FakeDisk elsewhere;
    Opened copy(elsewhere, "copy");
    ASSERT_TRUE(copy.opened);
    copy.pack& source.pack;
    EXPECT_EQ(Contents(copy.pack, "obj"), v1);
    EXPECT_EQ(Contents(source.pack, "obj"), v1);
    EXPECT_EQ(LiveView(copy.pack).hidden, 0);
    EXPECT_EQ(LiveView(copy.pack).live.size(), 3u);
}

INSTANTIATE_TEST_SUITE_P(Operations, PackageFaultTest, ::testing::ValuesIn(Scenarios()),
                         [](const auto& info) {
                             std::string name;
                             for (const char c : std::string(info.param.what))
                                 name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return name;
                         });

} // namespace
