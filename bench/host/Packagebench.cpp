// Cases 10 to 12: the file package on this machine. Its object operations on disk packages of 1 KB
// objects against SQLite holding the same objects as name -> blob; its "zlib_best" packer against
// zlib called directly; and the readers of what a package file and its owner hand over (the catalogue,
// the pocket table, the layout text of a memory image) at sizes ten times apart.
#include "Cases.h"
#include "Harness.h"

#include "kelmlib/package/Fpacket.h"
#include "kelmlib/package/Packer.h"

#include <sqlite3.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

namespace bench {
namespace {

constexpr int32_t objectSize = 1024;
// Open refuses a package of more objects than the caller allows; these take any of the benchmark.
constexpr int32_t anyCount = 1 << 24;

void Check(bool ok, const std::string& what)
{
    if (!ok)
        throw std::runtime_error(what);
}

// --- The data ---

// A text of words, numbers and punctuation: what a package keeps (settings, sheets, definitions),
// packable but not trivially so. The same seed gives the same text.
std::string MixedText(uint64_t seed, size_t bytes)
{
    static const char* const words[] = {"sheet",  "value", "Книга", "range",  "calibration", "table",
                                        "=",      ";",     "\r\n",  "Лист1",  "function",    "(x)",
                                        "result", "0.25",  "name",  "Данные", "{",           "}"};
    uint64_t state = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    auto next = [&] {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return uint32_t(state >> 33);
    };
    std::string text;
    text.reserve(bytes + 32);
    while (text.size() < bytes) {
        const uint32_t r = next();
        if (r % 4 == 0)
            text.append(std::to_string(r % 100000));
        else
            text.append(words[r % (sizeof words / sizeof words[0])]);
        text.push_back(r % 7 == 0 ? ',' : ' ');
    }
    text.resize(bytes);
    return text;
}

std::string NumberedName(const char* stem, int64_t n)
{
    std::string name(stem);
    name.append(std::to_string(n));
    return name;
}

// n objects: their names and 1 KB bodies of one version.
struct Objects {
    std::vector<std::string> names;
    std::vector<AnsiString> ansiNames;
    std::vector<std::string> bodies;

    Objects(int64_t n, uint64_t version)
    {
        for (int64_t i = 0; i < n; ++i) {
            names.push_back(NumberedName("object", i));
            ansiNames.emplace_back(names.back());
            bodies.push_back(MixedText(uint64_t(i) * 1000003 + version, objectSize));
        }
    }
    int64_t Count() const { return int64_t(names.size()); }
};

std::string PackagePath(const TempDir& dir, const char* what, int64_t n)
{
    return dir.Path() + "/" + what + "-" + std::to_string(n) + ".kpk";
}

// A disk package opened on the file; a missing file becomes a new package.
std::unique_ptr<FPACK> OpenPackage(const std::string& path)
{
    auto p = std::make_unique<FPACK>();
    p->UseDiskFile();
    Check(p->Open(AnsiString(path), nullptr, anyCount, false), "the package did not open: " + path);
    return p;
}

void Replace(const std::string& from, const std::string& to)
{
    std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing);
}

void Remove(const std::string& path)
{
    std::error_code ec;
    std::filesystem::remove(path, ec);
}

// --- SQLite: a table name -> blob, one statement per change in autocommit, prepared once ---

class SqliteStore {
public:
    // synchronous=OFF: a commit hands its writes to the system and waits for no disk, as a change of
    // a package does (it flushes its buffer to the system, with no fsync).
    explicit SqliteStore(const std::string& path)
    {
        if (sqlite3_open(path.c_str(), &db_) != SQLITE_OK)
            Fail("open");
        Exec("PRAGMA synchronous=OFF");
        Exec("CREATE TABLE IF NOT EXISTS objects(name TEXT PRIMARY KEY, body BLOB)");
        insert_ = Prepare("INSERT INTO objects(name, body) VALUES(?1, ?2)");
        select_ = Prepare("SELECT body FROM objects WHERE name = ?1");
        update_ = Prepare("UPDATE objects SET body = ?2 WHERE name = ?1");
        delete_ = Prepare("DELETE FROM objects WHERE name = ?1");
    }
    SqliteStore(const SqliteStore&) = delete;
    SqliteStore& operator=(const SqliteStore&) = delete;
    ~SqliteStore()
    {
        for (sqlite3_stmt* s : {insert_, select_, update_, delete_})
            sqlite3_finalize(s);
        sqlite3_close(db_);
    }

    void Insert(const std::string& name, const void* body, int size) { Change(insert_, name, body, size); }
    void Update(const std::string& name, const void* body, int size) { Change(update_, name, body, size); }
    void Delete(const std::string& name) { Change(delete_, name, nullptr, -1); }
    // Copies the body into the buffer, as the package's reader does; its size.
    int Read(const std::string& name, void* buffer, int capacity)
    {
        sqlite3_reset(select_);
        sqlite3_bind_text(select_, 1, name.data(), int(name.size()), SQLITE_STATIC);
        if (sqlite3_step(select_) != SQLITE_ROW)
            Fail("select");
        const int size = sqlite3_column_bytes(select_, 0);
        if (size > capacity)
            Fail("a body larger than the buffer");
        std::memcpy(buffer, sqlite3_column_blob(select_, 0), size_t(size));
        return size;
    }
    void Exec(const char* sql)
    {
        if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
            Fail(sql);
    }

private:
    sqlite3* db_ = nullptr;
    sqlite3_stmt* insert_ = nullptr;
    sqlite3_stmt* select_ = nullptr;
    sqlite3_stmt* update_ = nullptr;
    sqlite3_stmt* delete_ = nullptr;

    [[noreturn]] void Fail(const std::string& what)
    {
        throw std::runtime_error("sqlite: " + what + ": " + sqlite3_errmsg(db_));
    }
    sqlite3_stmt* Prepare(const char* sql)
    {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db_, sql, -1, &s, nullptr) != SQLITE_OK)
            Fail(sql);
        return s;
    }
    // body null: the name alone.
    void Change(sqlite3_stmt* s, const std::string& name, const void* body, int size)
    {
        sqlite3_reset(s);
        sqlite3_bind_text(s, 1, name.data(), int(name.size()), SQLITE_STATIC);
        if (body)
            sqlite3_bind_blob(s, 2, body, size, SQLITE_STATIC);
        if (sqlite3_step(s) != SQLITE_DONE || sqlite3_changes(db_) != 1)
            Fail("change of " + name);
    }
};

// zlib at level 9 in one call, as the anchor packs a body before storing it.
std::vector<uint8_t> DeflateBest(const void* data, size_t size)
{
    uLongf length = compressBound(uLong(size));
    std::vector<uint8_t> out(length);
    Check(compress2(out.data(), &length, static_cast<const Bytef*>(data), uLong(size), 9) == Z_OK,
          "compress2 failed");
    out.resize(length);
    return out;
}

// --- 10. Objects against SQLite ---

// The packages and databases every measurement of a size starts from, made once: n raw objects, n
// "zlib_best" objects, and the database with the same n objects.
struct Sources {
    int64_t n = 0;
    std::string raw, packed, database;
    // The raw package and the database with every second object deleted, not yet compacted.
    std::string halved, halvedDatabase;
    bool made = false;
};

// n objects added one by one to a new package: the add measurement's work.
void AddAll(FPACK& p, const Objects& objects, const char* packer)
{
    for (int64_t i = 0; i < objects.Count(); ++i)
        Check(p.AddObject(objects.ansiNames[size_t(i)], objects.bodies[size_t(i)].data(), objectSize,
                          KL::DFILEBODY, packer),
              "AddObject failed");
}

void InsertAll(SqliteStore& db, const Objects& objects)
{
    for (int64_t i = 0; i < objects.Count(); ++i)
        db.Insert(objects.names[size_t(i)], objects.bodies[size_t(i)].data(), objectSize);
}

// Deletes every second object.
void DeleteHalf(FPACK& p, const Objects& objects)
{
    for (int64_t i = 0; i < objects.Count(); i += 2)
        Check(p.DeleteObject(objects.ansiNames[size_t(i)]), "DeleteObject failed");
}

void DeleteHalf(SqliteStore& db, const Objects& objects)
{
    for (int64_t i = 0; i < objects.Count(); i += 2)
        db.Delete(objects.names[size_t(i)]);
}

Sources MakeSources(const TempDir& dir, int64_t n)
{
    Sources s;
    s.n = n;
    s.raw = PackagePath(dir, "raw", n);
    s.packed = PackagePath(dir, "packed", n);
    s.halved = PackagePath(dir, "halved", n);
    s.database = dir.Path() + "/objects-" + std::to_string(n) + ".db";
    s.halvedDatabase = dir.Path() + "/halved-" + std::to_string(n) + ".db";
    const Objects objects(n, 0);
    s.made = RunInChild(
                 [&] {
                     for (const std::string* path : {&s.raw, &s.packed, &s.database})
                         Remove(*path);
                     AddAll(*OpenPackage(s.raw), objects, "");
                     AddAll(*OpenPackage(s.packed), objects, packerBest);
                     SqliteStore db(s.database);
                     InsertAll(db, objects);
                 },
                 6) &&
             RunInChild(
                 [&] {
                     Replace(s.raw, s.halved);
                     DeleteHalf(*OpenPackage(s.halved), objects);
                     Replace(s.database, s.halvedDatabase);
                     SqliteStore db(s.halvedDatabase);
                     DeleteHalf(db, objects);
                 },
                 6);
    return s;
}

// The sources of each size, made once for the cases that read them.
class SourceSet {
public:
    explicit SourceSet(const TempDir& dir) : dir_(dir) {}
    const Sources& Of(int64_t n)
    {
        auto found = made_.find(n);
        if (found == made_.end())
            found = made_.emplace(n, MakeSources(dir_, n)).first;
        return found->second;
    }

private:
    const TempDir& dir_;
    std::map<int64_t, Sources> made_;
};

void NoData(const std::string& name)
{
    PrintNote(name + ": no data, making it took longer than the budget");
}

// Every body of the package equals the objects' bodies.
void CheckBodies(FPACK& p, const Objects& objects)
{
    std::vector<char> buffer(objectSize);
    for (int64_t i = 0; i < objects.Count(); ++i) {
        Check(p.GetObjectA(objects.ansiNames[size_t(i)], buffer.data(), objectSize, nullptr) &&
                  std::memcmp(buffer.data(), objects.bodies[size_t(i)].data(), objectSize) == 0,
              "a body reads back differently");
    }
}

struct Pair {
    Result ours, anchor;
};

Pair Add(const TempDir& dir, const Objects& objects)
{
    const std::string path = PackagePath(dir, "add", objects.Count());
    const std::string database = dir.Path() + "/add.db";
    Pair r;
    const Repetition ours = [&] {
        Remove(path);
        auto p = OpenPackage(path);
        Stopwatch w;
        AddAll(*p, objects, "");
        double t = w.Seconds();
        Check(p->Count() == objects.Count(), "the package does not hold every object");
        return t;
    };
    const Repetition anchor = [&] {
        Remove(database);
        SqliteStore db(database);
        Stopwatch w;
        InsertAll(db, objects);
        return w.Seconds();
    };
    // The two in turn in one child, each repetition on its own copy of the data.
    std::tie(r.ours, r.anchor) = MeasureInTurn(EachTimeAnew(ours), EachTimeAnew(anchor));
    return r;
}

Pair ReadAll(const Sources& s, const Objects& objects)
{
    std::vector<char> buffer(objectSize);
    Pair r;
    const Repetition ours = [&] {
        auto p = OpenPackage(s.raw);
        Stopwatch w;
        for (const AnsiString& name : objects.ansiNames)
            Check(p->GetObjectA(name, buffer.data(), objectSize, nullptr), "GetObjectA failed");
        double t = w.Seconds();
        CheckBodies(*p, objects);
        return t;
    };
    const Repetition anchor = [&] {
        SqliteStore db(s.database);
        Stopwatch w;
        for (const std::string& name : objects.names)
            Check(db.Read(name, buffer.data(), objectSize) == objectSize, "a body of another size");
        return w.Seconds();
    };
    // The two in turn in one child, each repetition on its own copy of the data.
    std::tie(r.ours, r.anchor) = MeasureInTurn(EachTimeAnew(ours), EachTimeAnew(anchor));
    return r;
}

// Every object rewritten with a body of a new version: in place (raw, same size), or packed by
// "zlib_best" (the package moves each to a new place; the anchor packs each body the same way and
// stores it).
Pair UpdateAll(const TempDir& dir, const Sources& s, bool packed)
{
    const std::string path = PackagePath(dir, packed ? "packed-update" : "update", s.n);
    const std::string database = dir.Path() + "/update.db";
    uint64_t version = 0;
    Pair r;
    const Repetition ours = [&] {
        const Objects objects(s.n, ++version);
        Replace(packed ? s.packed : s.raw, path);
        auto p = OpenPackage(path);
        Stopwatch w;
        for (int64_t i = 0; i < objects.Count(); ++i)
            Check(p->UpdateObject(objects.ansiNames[size_t(i)], objects.bodies[size_t(i)].data(), objectSize,
                                  -1, packed ? packerBest : ""),
                  "UpdateObject failed");
        double t = w.Seconds();
        p.reset();
        auto again = OpenPackage(path);
        Check(again->Count() == objects.Count(), "the update changed the number of objects");
        CheckBodies(*again, objects);
        return t;
    };
    const Repetition anchor = [&] {
        const Objects objects(s.n, ++version);
        Replace(s.database, database);
        SqliteStore db(database);
        Stopwatch w;
        for (int64_t i = 0; i < objects.Count(); ++i) {
            const std::string& body = objects.bodies[size_t(i)];
            if (packed) {
                const std::vector<uint8_t> stored = DeflateBest(body.data(), body.size());
                db.Update(objects.names[size_t(i)], stored.data(), int(stored.size()));
            } else {
                db.Update(objects.names[size_t(i)], body.data(), objectSize);
            }
        }
        return w.Seconds();
    };
    // The two in turn in one child, each repetition on its own copy of the data.
    std::tie(r.ours, r.anchor) = MeasureInTurn(EachTimeAnew(ours), EachTimeAnew(anchor));
    return r;
}

// Deleting every second object (DeleteObject against DELETE).
Pair Deletes(const TempDir& dir, const Sources& s, const Objects& objects)
{
    const std::string path = PackagePath(dir, "delete", s.n);
    const std::string database = dir.Path() + "/delete.db";
    Pair r;
    const Repetition ours = [&] {
        Replace(s.raw, path);
        auto p = OpenPackage(path);
        Stopwatch w;
        DeleteHalf(*p, objects);
        double t = w.Seconds();
        p.reset();
        auto again = OpenPackage(path);
        for (int64_t i = 0; i < objects.Count(); ++i)
            Check((again->GetObjectRecByName(objects.ansiNames[size_t(i)]) == nullptr) == (i % 2 == 0),
                  "the deletions did not reach the file");
        return t;
    };
    const Repetition anchor = [&] {
        Replace(s.database, database);
        SqliteStore db(database);
        Stopwatch w;
        DeleteHalf(db, objects);
        return w.Seconds();
    };
    // The two in turn in one child, each repetition on its own copy of the data.
    std::tie(r.ours, r.anchor) = MeasureInTurn(EachTimeAnew(ours), EachTimeAnew(anchor));
    return r;
}

// Compacting the package of which every second object is deleted (RemoveDeleted against VACUUM).
Pair Compaction(const TempDir& dir, const Sources& s, const Objects& objects)
{
    const std::string path = PackagePath(dir, "compact", s.n);
    const std::string database = dir.Path() + "/compact.db";
    Pair r;
    const Repetition ours = [&] {
        Replace(s.halved, path);
        auto p = OpenPackage(path);
        Stopwatch w;
        Check(p->RemoveDeleted(), "RemoveDeleted failed");
        double t = w.Seconds();
        Check(p->Count() == objects.Count() / 2, "compaction kept another number of objects");
        std::vector<char> buffer(objectSize);
        for (int64_t i = 1; i < objects.Count(); i += 2)
            Check(p->GetObjectA(objects.ansiNames[size_t(i)], buffer.data(), objectSize, nullptr) &&
                      std::memcmp(buffer.data(), objects.bodies[size_t(i)].data(), objectSize) == 0,
                  "a kept body reads back differently");
        return t;
    };
    const Repetition anchor = [&] {
        Replace(s.halvedDatabase, database);
        SqliteStore db(database);
        Stopwatch w;
        db.Exec("VACUUM");
        return w.Seconds();
    };
    // The two in turn in one child, each repetition on its own copy of the data.
    std::tie(r.ours, r.anchor) = MeasureInTurn(EachTimeAnew(ours), EachTimeAnew(anchor));
    return r;
}

std::string RatioOf(const Pair& p)
{
    if (p.ours.state != Result::ok || p.anchor.state != Result::ok || p.anchor.seconds <= 0)
        return "-";
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", p.ours.seconds / p.anchor.seconds);
    return text;
}

// What saving a sheet's cells or a configuration does: n texts written by name into a memory
// package through the typed-value writer, then each written again with a text of the same length
// (in place) and once more with a longer one (a replacing update). No anchor: the growth column
// shows whether a change costs what it touches.
void TextValues()
{
    Series series;
    for (int64_t n : {Scaled(1000), Scaled(10000)}) {
        std::vector<AnsiString> names;
        for (int64_t i = 0; i < n; ++i)
            names.emplace_back(NumberedName("x1y", i) + ".text");
        series.Row("typed texts into a memory package, written 3 times, " + CountText(n), n, Measure([&] {
                       FPACK p;
                       p.UseMemoryFile();
                       Check(p.Open("values", nullptr, anyCount, false), "the memory package did not open");
                       Stopwatch w;
                       for (const char* text : {"value 0001", "value 0002", "a longer value 0003"})
                           for (const AnsiString& name : names)
                               Check(p.UpdateVarByTextValue(name, text, -1, false, false),
                                     "UpdateVarByTextValue failed");
                       double t = w.Seconds();
                       Check(p.GetStringValue(names.back(), nullptr, false).ToAnsiString() ==
                                 AnsiString("a longer value 0003"),
                             "the last text reads back differently");
                       return t;
                   }),
                   Result());
    }
}

// Name-index upkeep: a memory package of n 1 KB objects in which one name is held twice (added
// again, the shape a replacing update stopped before its last write also leaves), then every other
// object replaced by a packed body, or every second other one deleted; and replacing updates of every
// object looked up under pocket -2 (any pocket). No anchor: the growth column shows that a change
// costs what it touches, whatever the package holds.
void IndexUpkeep()
{
    struct Kind {
        const char* what;
        bool duplicate, anyPocket, deletes;
    };
    const Kind kinds[] = {
        {"replacing updates of the other names, one name held twice", true, false, false},
        {"deletes of every second other name, one name held twice", true, false, true},
        {"replacing updates of every name under pocket -2", false, true, false},
    };
    for (const Kind& kind : kinds) {
        Series series;
        for (int64_t n : {Scaled(1000), Scaled(10000)}) {
            const Objects objects(n, 0);
            const Objects next(n, 1);
            series.Row(std::string(kind.what) + ", " + CountText(n), n, Measure([&] {
                           FPACK p;
                           p.UseMemoryFile();
                           Check(p.Open("upkeep", nullptr, anyCount, false),
                                 "the memory package did not open");
                           AddAll(p, objects, "");
                           const AnsiString& twice = objects.ansiNames[0];
                           if (kind.duplicate)
                               Check(p.AddObject(twice, next.bodies[0].data(), objectSize, KL::DFILEBODY, ""),
                                     "AddObject failed");
                           p.CurrentPocket = kind.anyPocket ? pocketEvery : pocketDefault;
                           const int64_t from = kind.anyPocket ? 0 : 1;
                           Stopwatch w;
                           for (int64_t i = from; i < n; i += kind.deletes ? 2 : 1) {
                               const AnsiString& name = objects.ansiNames[size_t(i)];
                               Check(kind.deletes ? p.DeleteObject(name)
                                                  : p.UpdateObject(name, next.bodies[size_t(i)].data(),
                                                                   objectSize, -1, packerBest),
                                     "the change failed");
                           }
                           double t = w.Seconds();
                           std::vector<char> buffer(objectSize);
                           const std::string& expected = kind.anyPocket ? next.bodies[0] : objects.bodies[0];
                           Check(p.GetObjectA(twice, buffer.data(), objectSize, nullptr) &&
                                     std::memcmp(buffer.data(), expected.data(), objectSize) == 0,
                                 "the first object reads back differently");
                           return t;
                       }),
                       Result());
        }
    }
}

void ObjectsAgainstSqlite(const TempDir& dir, SourceSet& data)
{
    PrintHeader("10. Package objects of 1 KB on disk: FPACK against SQLite (name -> blob, autocommit, "
                "synchronous off)");
    const int64_t sizes[] = {Scaled(1000), Scaled(10000)};
    std::vector<Sources> sources;
    for (int64_t n : sizes) {
        sources.push_back(data.Of(n));
        if (!sources.back().made)
            NoData(CountText(n) + " objects");
    }
    struct Operation {
        const char* name;
        std::function<Pair(const Sources&, const Objects&)> run;
        double ratioAtLast = 0; // the target at the last size (ours/SQLite); 0: none
    };
    const Operation operations[] = {
        {"add", [&](const Sources&, const Objects& o) { return Add(dir, o); }, 3},
        {"read all by name", [&](const Sources& s, const Objects& o) { return ReadAll(s, o); }, 2},
        {"in-place update", [&](const Sources& s, const Objects&) { return UpdateAll(dir, s, false); }, 3},
        {"packed replacing update (zlib_best)",
         [&](const Sources& s, const Objects&) { return UpdateAll(dir, s, true); }, 3},
        {"delete half", [&](const Sources& s, const Objects& o) { return Deletes(dir, s, o); }},
        {"then RemoveDeleted (VACUUM)",
         [&](const Sources& s, const Objects& o) { return Compaction(dir, s, o); }},
    };
    // The rows that have a target at the last size.
    std::map<std::string, Pair> last;
    for (const Operation& op : operations) {
        Series series;
        for (const Sources& s : sources) {
            const std::string name = std::string(op.name) + ", " + CountText(s.n);
            if (!s.made) {
                series.Row(name, s.n, Result(), Result());
                continue;
            }
            const Objects objects(s.n, 0);
            Pair r = op.run(s, objects);
            series.Row(name, s.n, r.ours, r.anchor, Target{&s == &sources.back() ? op.ratioAtLast : 0});
            if (&s == &sources.back())
                last[op.name] = r;
        }
    }
    char note[240];
    std::snprintf(note, sizeof note,
                  "targets at %s objects (ours/SQLite): add <= 3 (%s), read <= 2 (%s), "
                  "in-place update <= 3 (%s), replacing update <= 3 (%s)",
                  CountText(sizes[1]).c_str(), RatioOf(last["add"]).c_str(),
                  RatioOf(last["read all by name"]).c_str(), RatioOf(last["in-place update"]).c_str(),
                  RatioOf(last["packed replacing update (zlib_best)"]).c_str());
    PrintNote(note);
    PrintNote("  neither side waits for the disk: a package change ends by handing its writes to the "
              "system (no fsync), SQLite runs with synchronous=OFF");
    TextValues();
    IndexUpkeep();
}

// --- 11. zlib_best against zlib ---

void PackerAgainstZlib()
{
    PrintHeader("11. TCompressor::Process(\"zlib_best\") against deflateInit2/deflate at level 9 (target: "
                "within 5%)");
    struct Input {
        std::string name;
        std::vector<std::string> pieces;
    };
    std::vector<Input> inputs(2);
    inputs[0].name = "one text of " + SizeText(Scaled(4000000));
    inputs[0].pieces.push_back(MixedText(7, size_t(Scaled(4000000))));
    inputs[1].name = CountText(Scaled(4000)) + " bodies of 1 KB";
    for (int64_t i = 0; i < Scaled(4000); ++i)
        inputs[1].pieces.push_back(MixedText(uint64_t(i) + 11, objectSize));
    for (const Input& input : inputs) {
        // Each piece is packed into its own buffer of the capacity the package gives the packer.
        std::vector<std::vector<uint8_t>> oursOut, zlibOut;
        std::vector<int32_t> oursSize(input.pieces.size()), zlibSize(input.pieces.size());
        for (const std::string& piece : input.pieces) {
            oursOut.emplace_back(size_t(PackedCapacity(int64_t(piece.size()))));
            zlibOut.emplace_back(size_t(PackedCapacity(int64_t(piece.size()))));
        }
        TCompressor compressor;
        // In turn, each side timed for at least 0.1 s a turn (its pieces packed as often as that
        // takes), after untimed first runs: the target lies within what the machine's speed drifts
        // between two blocks of repetitions, and within what a process's first run pays for its memory.
        const auto [ours, anchor] = MeasureInTurn(
            [&](int64_t times) {
                Stopwatch w;
                for (int64_t k = 0; k < times; ++k)
                    for (size_t i = 0; i < input.pieces.size(); ++i) {
                        oursSize[i] = int32_t(oursOut[i].size());
                        Check(compressor.Process(true, input.pieces[i].data(), packerBest, oursSize[i],
                                                 int32_t(input.pieces[i].size()), oursOut[i].data()),
                              "zlib_best failed");
                    }
                return w.Seconds();
            },
            [&](int64_t times) {
                Stopwatch w;
                for (int64_t k = 0; k < times; ++k)
                    for (size_t i = 0; i < input.pieces.size(); ++i) {
                        z_stream z{};
                        Check(deflateInit2(&z, 9, Z_DEFLATED, MAX_WBITS, 8, Z_DEFAULT_STRATEGY) == Z_OK,
                              "deflateInit2 failed");
                        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.pieces[i].data()));
                        z.avail_in = uInt(input.pieces[i].size());
                        z.next_out = zlibOut[i].data();
                        z.avail_out = uInt(zlibOut[i].size());
                        const int rc = deflate(&z, Z_FINISH);
                        zlibSize[i] = int32_t(z.total_out);
                        deflateEnd(&z);
                        Check(rc == Z_STREAM_END, "deflate did not finish");
                    }
                return w.Seconds();
            });
        PrintRow(input.name, ours, anchor, Target{1.05});
        // The children measured; the same work, once more here, must give the same bytes.
        int64_t packed = 0;
        bool same = true;
        for (size_t i = 0; i < input.pieces.size(); ++i) {
            int32_t a = int32_t(oursOut[i].size());
            uLongf b = uLongf(zlibOut[i].size());
            same = same &&
                   compressor.Process(true, input.pieces[i].data(), packerBest, a,
                                      int32_t(input.pieces[i].size()), oursOut[i].data()) &&
                   compress2(zlibOut[i].data(), &b, reinterpret_cast<const Bytef*>(input.pieces[i].data()),
                             uLong(input.pieces[i].size()), 9) == Z_OK &&
                   uLongf(a) == b && std::memcmp(oursOut[i].data(), zlibOut[i].data(), b) == 0;
            packed += a;
        }
        char note[160];
        std::snprintf(note, sizeof note, "  packed to %lld B; %s", static_cast<long long>(packed),
                      same ? "the same bytes as zlib's" : "NOT the bytes zlib gives");
        PrintNote(note);
    }
}

// --- 12. Readers at sizes ten times apart ---

// Open of a disk package, timed; whole tells whether the package opened with everything it holds.
Result TimedOpen(const std::string& path, const std::function<bool(FPACK&)>& whole)
{
    return Measure([&] {
        FPACK p;
        p.UseDiskFile();
        Stopwatch w;
        Check(p.Open(AnsiString(path), nullptr, anyCount, false), "Open failed");
        double t = w.Seconds();
        Check(whole(p), "Open found another number of objects or pockets");
        return t;
    });
}

// Open of a package of n objects: the catalogue read.
void OpenObjects(SourceSet& data)
{
    Series series;
    for (int64_t n : {Scaled(1000), Scaled(10000)}) {
        const Sources& s = data.Of(n);
        const std::string name = "Open, " + CountText(n) + " objects";
        if (!s.made) {
            NoData(name);
            continue;
        }
        series.Row(name, n, TimedOpen(s.raw, [&](FPACK& p) { return p.Count() == n; }), Result());
    }
}

// Open of a package whose pocket table names n pockets: the table is read and every pocket made.
void OpenPockets(const TempDir& dir)
{
    Series series;
    for (int64_t n : {Scaled(1000), Scaled(10000)}) {
        const std::string path = PackagePath(dir, "pockets", n);
        const std::string name = "Open, pocket table of " + CountText(n) + " pockets";
        if (!RunInChild(
                [&] {
                    Remove(path);
                    auto p = OpenPackage(path);
                    for (int64_t i = 0; i < n; ++i)
                        Check(p->SetPocket(NumberedName("Лист", i + 1).c_str(), -1, true, false),
                              "SetPocket failed");
                    Check(p->SavePocketsInfo(), "SavePocketsInfo failed");
                },
                6)) {
            NoData(name);
            continue;
        }
        series.Row(name, n, TimedOpen(path, [&](FPACK& p) { return p.Pockets.Count == n; }), Result());
    }
}

// Open of a package whose pocket table gives n pockets no id (-1): each is made from its name's
// checksum, moved on to the next free id; beyond the 65,533 ids there are, the rest are refused.
// An entry costs a name lookup and a step to the next free id (each id passed over at most once);
// the growth beyond 10 is the lookups of 100,000 names missing the caches that hold those of 10,000.
void OpenPocketsWithoutIds(const TempDir& dir)
{
    Series series;
    for (int64_t n : {Scaled(10000), Scaled(100000)}) {
        const std::string path = PackagePath(dir, "pocket-ids", n);
        const std::string name = "Open, pocket table of " + CountText(n) + " pockets without ids";
        const int64_t made = std::min<int64_t>(n, 65533);
        if (!RunInChild(
                [&] {
                    Remove(path);
                    std::string table;
                    for (int64_t i = 0; i < n; ++i)
                        table += NumberedName("Лист", i + 1) + "\n-1\r";
                    Check(OpenPackage(path)->UpdateObject(pocketsInfoName, table.data(),
                                                          int32_t(table.size()), KL::STRING, ""),
                          "the pocket table was not written");
                },
                6)) {
            NoData(name);
            continue;
        }
        series.Row(name, n, TimedOpen(path, [&](FPACK& p) { return p.Pockets.Count == made; }), Result());
    }
}

// A memory image of a layout of n entries over a package of a hundred small objects: each object
// followed by a gap and a fill, with an index record per placed object.
void Layouts()
{
    constexpr int32_t objectCount = 100, bodySize = 16;
    FPACK p;
    p.UseMemoryFile();
    Check(p.Open("layout", nullptr, anyCount, false), "the memory package did not open");
    for (int32_t i = 0; i < objectCount; ++i) {
        const std::string body = MixedText(uint64_t(i), bodySize);
        Check(p.AddObject(AnsiString(NumberedName("part", i)), body.data(), bodySize, KL::DFILEBODY, ""),
              "AddObject failed");
    }
    p.IndexRecordLayout = "name16,type2,addr4,size4,attr1";
    constexpr int64_t indexRecord = 16 + 2 + 4 + 4 + 1;
    Series generate, parse;
    for (int64_t n : {Scaled(10000), Scaled(100000)}) {
        std::string layout;
        // The last object placed: its place in the image and its number.
        int64_t imageSize = 0, placed = 0, lastAt = 0, last = 0;
        for (int64_t i = 0; i < n; ++i) {
            if (!layout.empty())
                layout.push_back(',');
            switch (i % 3) {
            case 0:
                last = i / 3 % objectCount;
                layout.append(NumberedName("part", last));
                lastAt = imageSize;
                imageSize += bodySize;
                ++placed;
                break;
            case 1:
                layout.append("$$skip:(0,4)");
                imageSize += 4;
                break;
            default:
                layout.append("$$fill:(255,4)");
                imageSize += 4;
                break;
            }
        }
        p.AreasLayout = AnsiString(layout);
        std::vector<uint8_t> image(static_cast<size_t>(imageSize)),
            index(static_cast<size_t>(placed * indexRecord));
        const std::string size = CountText(n) + " entries";
        generate.Row("GenerateAreas into an image, " + size, n, Measure([&] {
                         Stopwatch w;
                         p.GenerateAreas(nullptr, image.data(), int64_t(image.size()), index.data(),
                                         int64_t(index.size()), 2, 0x10000);
                         double t = w.Seconds();
                         const std::string name = NumberedName("part", last);
                         Check(std::memcmp(image.data() + lastAt, MixedText(uint64_t(last), bodySize).data(),
                                           bodySize) == 0 &&
                                   std::memcmp(index.data() + index.size() - indexRecord, name.c_str(),
                                               name.size() + 1) == 0,
                               "the image or the index was not written to its end");
                         return t;
                     }),
                     Result());
        parse.Row("ParseSequenceObject walk, " + size, n, Measure([&] {
                      kl name;
                      int64_t offset = 0, length = 0, entries = 0;
                      Stopwatch w;
                      for (size_t at = 0; at < layout.size(); ++entries) {
                          int32_t consumed = 0;
                          p.ParseSequenceObject(layout.c_str() + at, name, offset, length, consumed);
                          Check(consumed > 0, "an entry took no characters");
                          at += size_t(consumed);
                      }
                      double t = w.Seconds();
                      Check(entries == n, "the text gave another number of entries");
                      return t;
                  }),
                  Result());
        PrintNote("  a layout text of " + std::to_string(layout.size()) + " B, an image of " +
                  std::to_string(imageSize) + " B");
    }
}

void Readers(const TempDir& dir, SourceSet& data)
{
    PrintHeader("12. Package readers at sizes ten times apart (linear: growth ~10)");
    OpenObjects(data);
    OpenPockets(dir);
    OpenPocketsWithoutIds(dir);
    Layouts();
}

} // namespace

void RunPackageCases(const TempDir& dir)
{
    SourceSet data(dir);
    if (CaseSelected(10))
        ObjectsAgainstSqlite(dir, data);
    if (CaseSelected(11))
        PackerAgainstZlib();
    if (CaseSelected(12))
        Readers(dir, data);
}

} // namespace bench
