// Seeded random sequences of package operations against a model of what the package must hold. After
// every step the package's own view and an independent reading of its file bytes must both equal the
// model, on a memory file and on a disk file.
#include "Packagecheck.h"

#include "kelmlib/package/Fpacket.h"
#include "kelmlib/package/Fpacketinternal.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// One catalogue record as the package must hold it.
struct Entry {
    // Ids are 16-bit CRCs read as signed, so they can be negative: "Sheet1" is -18811.
    int16_t pocket = 0;
    std::string name;
    int16_t type = 0;
    Bytes data;
    // Set when a packer was named for the body. A packed record is not rewritten in place, however
    // small the new data is.
    bool packed = false;
    int32_t stored = 0; // the region of a raw body; an in-place rewrite keeps it
    bool deleted = false;
    uint8_t userByte = 0;
    // These starting values are checked too: Verify compares them with the package's records even
    // when SetUserFields has not touched the entry.
    int32_t user[4] = {-1, -1, 0, 0};
};

// "*" any run, "?" one character; the empty mask matches only the empty name.
bool MaskMatches(const char* mask, const char* name)
{
    if (*mask == 0)
        return *name == 0;
    // The star either ends here or takes one more character. "*b" against "ab" first tries "b" on
    // "ab" and fails, then "*b" on "b", where "b" matches "b".
    if (*mask == '*')
        return MaskMatches(mask + 1, name) || (*name && MaskMatches(mask, name + 1));
    // The test of *name comes first, so neither "?" nor the step to name + 1 can pass the end of
    // the name.
    return *name && (*mask == '?' || *mask == *name) && MaskMatches(mask + 1, name + 1);
}

int16_t PocketId(const std::string& name)
{
    // The cast keeps the 16 bits and reads them as signed, the form in which records and the
    // pocket table hold the id.
    return int16_t(packcheck::Crc16Modbus(reinterpret_cast<const uint8_t*>(name.data()), name.size()));
}

// Holds what the package should contain after each operation, with no file behind it. vRandomRun
// applies an operation to both and then compares them. Indexes from FirstLive are good only until
// Compact, which shifts the entries.
class Model {
public:
    std::vector<Entry> entries; // catalogue order
    // The package keeps room before its catalogue: a replacing update leaves the old record
    // deleted until the deleted records are as many as the live ones.
    bool room = false;
    // Wider than Entry::pocket, like the package's own CurrentPocket. Add narrows it to 16 bits,
    // and comparisons widen the entry's id with its sign, so negative ids still match.
    int32_t current = 0;
    // The order matters: PocketTable writes the pairs as they stand, and the stored bytes are
    // compared with the file.
    std::vector<std::pair<std::string, int16_t>> pockets; // the package's pocket list

    // Returns the index of the earliest match that is not deleted, or -1. Lookups by name go
    // through it, so of several records with one name the oldest live one answers.
    int FirstLive(int32_t pocket, const std::string& name) const
    {
        for (size_t i = 0; i < entries.size(); ++i) {
            if (!entries[i].deleted && entries[i].pocket == pocket && entries[i].name == name)
                return int(i);
        }
        return -1;
    }
    void Add(const std::string& name, const Bytes& data, int16_t type, bool packed)
    {
        // No search for an existing name: a second "a" in the same pocket is appended and stays
        // hidden behind the first.
        Entry e;
        e.pocket = int16_t(current);
        e.name = name;
        e.type = type;
        e.data = data;
        e.packed = packed;
        // For a packed entry this is the length before packing. It then serves to choose update
        // sizes and is not compared with the file.
        e.stored = int32_t(data.size());
        entries.push_back(std::move(e));
    }
    // Records hidden behind a first live one of their pocket and name go with the deleted ones.
    void Compact()
    {
        // Hidden records must be marked before the erase. With a live "a" at 0 and another at 3,
        // DropHidden(0) marks 3 and both passes leave one "a".
        for (size_t i = 0; i < entries.size(); ++i)
            DropHidden(i);
        std::erase_if(entries, [](const Entry& e) { return e.deleted; });
    }
    // The live records of entry i's pocket and name after it: they go whenever i changes.
    void DropHidden(size_t i)
    {
        // A deleted record hides nothing. Without this return, a live record would be dropped
        // because an older, deleted one has its name.
        if (entries[i].deleted)
            return;
        for (size_t k = i + 1; k < entries.size(); ++k)
            if (entries[k].pocket == entries[i].pocket && entries[k].name == entries[i].name)
                entries[k].deleted = true;
    }
    // Meant for live entries; a deleted one also gives true, since FirstLive skips it. Callers
    // therefore test deleted as well.
    bool Hidden(size_t i) const { return FirstLive(entries[i].pocket, entries[i].name) != int(i); }
    // type -1 keeps the object's type.
    void Update(const std::string& name, const Bytes& data, int16_t type, bool packed)
    {
        const int i = FirstLive(current, name);
        // The type argument matters on this path alone. An existing object keeps its type through
        // both branches below.
        if (i < 0) {
            Add(name, data, type, packed);
            return;
        }
        Entry& e = entries[size_t(i)];
        // A raw body that fits its region is rewritten where it lies and stays raw, whatever
        // packer was asked for. As stored is left alone, a body of 100 bytes can shrink to 40 and
        // grow back to 90 without moving.
        if (!e.packed && int32_t(data.size()) <= e.stored) {
            DropHidden(size_t(i));
            e.data = data;
            return;
        }
        // A copy, because it must carry the name, type and user fields past Compact and push_back,
        // either of which can leave e referring to something else.
        Entry moved = e;
        moved.data = data;
        moved.packed = packed;
        moved.stored = int32_t(data.size());
        // The records of the name that the first one hides go with it.
        for (size_t k = size_t(i); k < entries.size(); ++k)
            entries[k].deleted =
                entries[k].deleted || (entries[k].pocket == current && entries[k].name == name);
        // Without room the deleted records go before the new one is appended, so a moving update
        // leaves none behind.
        if (!room)
            Compact();
        entries.push_back(std::move(moved));
        const auto deleted =
            std::count_if(entries.begin(), entries.end(), [](const Entry& d) { return d.deleted; });
        // The count is taken with the new record already appended. Two deleted of four entries
        // trigger the compaction (4 >= 4); two of five do not (4 >= 5 fails).
        if (room && size_t(deleted) * 2 >= entries.size())
            Compact();
    }
    // Each pocket gives its name, a line feed, its signed id in decimal and a carriage return, as
    // in "Sheet1\n-18811\r". Reopen parses this same form.
    std::string PocketTable() const
    {
        std::string text;
        for (const auto& [name, id] : pockets)
            text += name + "\n" + std::to_string(id) + "\r";
        return text;
    }
    // What the package's Open finds: pocket 0 and the pocket list of the stored table.
    void Reopen()
    {
        current = 0;
        pockets.clear();
        // The table is an ordinary object of pocket 0, so a delete by mask "*" there can remove
        // it. The list is then empty after a reopen, although records of other pockets remain.
        const int i = FirstLive(0, pocketsInfoName);
        if (i < 0)
            return;
        const std::string text(entries[size_t(i)].data.begin(), entries[size_t(i)].data.end());
        size_t pos = 0;
        while (pos < text.size()) {
            // The name runs up to the line feed and the id up to the carriage return. The loop
            // relies on both being present for each pair, as PocketTable writes them.
            const size_t lf = text.find('\n', pos);
            const size_t cr = text.find('\r', lf);
            pockets.emplace_back(text.substr(pos, lf - pos),
                                 int16_t(std::stoi(text.substr(lf + 1, cr - lf - 1))));
            pos = cr + 1;
        }
    }
};

// Counts the callbacks of FillCatalog, so Verify can compare the number of records shown with the
// model's.
class vCountingCataloger : public TFPCataloger {
public:
    int records = 0;
    void OnRecord(ONEOBJECTDESCRIPTOR*) override { ++records; }
};

const std::vector<std::string>& NamePool()
{
    // Few names, so that sequences often hit existing objects and make duplicates. Several share
    // letters for the masks to match, and the last has 63 characters, the longest that is
    // accepted.
    static const std::vector<std::string> names = {
        "a", "b", "ab", "obj1", "obj2", "sheet", std::string(63, 'n')};
    return names;
}
const std::vector<std::string>& PocketPool()
{
    static const std::vector<std::string> names = {"Sheet1", "Sheet2", "Calib"};
    return names;
}
// Two of the five are empty, so about 40 percent of the picks leave the body raw and keep in-place
// rewrites frequent.
const char* const packers[] = {"", "", "zlib_pak1", "zlib_best", "zlib_fast"};

// Drives one package and one model through the same random operations. Each operation records
// itself in last_, calls the package, checks the result it returns and then changes the model to
// match. The package is held by reference and must outlive the run.
class vRandomRun {
public:
    vRandomRun(FPACK& pack, uint32_t seed, bool disk, AnsiString fileName, bool room)
        : pack_(pack), random_(seed), disk_(disk), fileName_(std::move(fileName))
    {
        // Must agree with how the package was set up before Open, or the two compact at different
        // moments and their record counts part.
        model_.room = room;
    }

    void Step(int step)
    {
        // Each operation with its share of the steps, in percent.
        static constexpr struct {
            int share;
            void (vRandomRun::*run)();
        } operations[] = {
            {24, &vRandomRun::Add},          {26, &vRandomRun::Update}, {10, &vRandomRun::Delete},
            {3, &vRandomRun::DeleteByMask},  {5, &vRandomRun::Compact}, {7, &vRandomRun::Rename},
            {8, &vRandomRun::SelectPocket},  {4, &vRandomRun::Nested},  {4, &vRandomRun::Reopen},
            {5, &vRandomRun::SetUserFields}, {4, &vRandomRun::Refused},
        };
        // The pick is carried down the table, less each share passed. A pick of 55 becomes 31
        // after Add and 5 after Update, which is below 10 and runs Delete. The shares must add up
        // to 100, or some picks run nothing.
        int pick = Pick(100);
        for (const auto& operation : operations) {
            if (pick < operation.share) {
                (this->*operation.run)();
                break;
            }
            pick -= operation.share;
        }
        // Built after the operation because that is what fills last_. A failed ASSERT inside an
        // operation returns from that operation alone, so Verify still runs.
        SCOPED_TRACE("after step " + std::to_string(step) + ", " + last_);
        Verify();
    }

private:
    FPACK& pack_;
    std::mt19937 random_;
    bool disk_;
    AnsiString fileName_;
    Model model_;
    std::string last_;

    // Gives 0 to n - 1; n must be positive. A plain remainder is used since the standard
    // distributions may turn the same generator output into different numbers in different
    // libraries.
    int Pick(int n) { return int(random_() % uint32_t(n)); }
    const std::string& AnyName() { return NamePool()[size_t(Pick(int(NamePool().size())))]; }
    const char* AnyPacker() { return packers[Pick(5)]; }
    // A name the current pocket holds, most of the time.
    std::string LiveName()
    {
        std::vector<std::string> live;
        for (const Entry& e : model_.entries) {
            // The pocket table is left out so that Update, Delete and Rename, which take their
            // names here, do not overwrite what Reopen has to parse. Duplicates are listed more
            // than once and are picked more often.
            if (!e.deleted && e.pocket == model_.current && e.name != pocketsInfoName)
                live.push_back(e.name);
        }
        // An empty pocket, or one pick in eight, gives a name from the pool that may not exist,
        // which exercises the paths for missing objects.
        if (live.empty() || Pick(8) == 0)
            return AnyName();
        return live[size_t(Pick(int(live.size())))];
    }
    Bytes Data(int size)
    {
        Bytes data(size_t(size), 0);
        // Half the bodies use ten characters and compress well; the others are random bytes, which
        // hardly compress.
        const bool text = Pick(2) == 0;
        for (int i = 0; i < size; ++i)
            data[size_t(i)] = text ? uint8_t("0123 abcd\n"[Pick(10)]) : uint8_t(random_());
        return data;
    }
    Bytes AnyData()
    {
        const int kind = Pick(4);
        // A quarter of the bodies have 0 to 2 bytes, a quarter 1 to 64, and half 100 to 2599, so
        // empty and tiny bodies come up regularly.
        return Data(kind == 0 ? Pick(3) : kind == 1 ? 1 + Pick(64) : 100 + Pick(2500));
    }

    void Add()
    {
        const std::string name = AnyName();
        const Bytes data = AnyData();
        const char* packer = AnyPacker();
        const int16_t type = int16_t(Pick(2) ? KL::STRING : KL::DFILEBODY);
        last_ = "add " + name + " of " + std::to_string(data.size()) + " " + packer;
        ASSERT_TRUE(pack_.AddObject(name.c_str(), data.data(), int32_t(data.size()), type, packer));
        model_.Add(name, data, type, *packer != 0);
    }

    void Update()
    {
        const std::string name = LiveName();
        const int i = model_.FirstLive(model_.current, name);
        int size = 0;
        const int kind = Pick(3);
        // The + 1 makes the full region reachable: with stored at 40 the size is 0 to 40, so an
        // exact fit is tried too.
        if (i >= 0 && kind == 0)
            size = Pick(model_.entries[size_t(i)].stored + 1); // in place when raw
        else if (i >= 0 && kind == 1)
            size = model_.entries[size_t(i)].stored + 1 + Pick(800); // growing
        else
            size = int(AnyData().size());
        const Bytes data = Data(size);
        const char* packer = AnyPacker();
        last_ = "update " + name + " to " + std::to_string(size) + " " + packer;
        ASSERT_TRUE(pack_.UpdateObject(name.c_str(), data.data(), size, -1, packer));
        // Worked out before model_.Update, which may move or erase the entry that i refers to.
        const bool raw =
            i >= 0 && !model_.entries[size_t(i)].packed && size <= model_.entries[size_t(i)].stored;
        model_.Update(name, data, KL::DEFAULTTYPE, !raw && *packer != 0);
    }

    void Delete()
    {
        const std::string name = LiveName();
        const int i = model_.FirstLive(model_.current, name);
        last_ = "delete " + name;
        // Deleting a missing name must report failure and change nothing.
        ASSERT_EQ(pack_.DeleteObject(name.c_str()), i >= 0);
        if (i >= 0) {
            // The duplicates go first: DropHidden does nothing for a deleted entry, so in the
            // other order the next "a" would come to light as live.
            model_.DropHidden(size_t(i));
            model_.entries[size_t(i)].deleted = true;
        }
    }

    void DeleteByMask()
    {
        static const char* const masks[] = {"a*", "obj?", "*b", "sheet", "*"};
        const char* mask = masks[Pick(5)];
        const bool keepMarks = Pick(2) == 0;
        last_ = std::string("delete by mask ") + mask + (keepMarks ? " keeping marks" : "");
        bool any = false;
        for (Entry& e : model_.entries) {
            // Each live match is marked, duplicates included, so no hidden record takes the place
            // of a deleted one.
            if (!e.deleted && e.pocket == model_.current && MaskMatches(mask, e.name.c_str())) {
                e.deleted = true;
                any = true;
            }
        }
        // When marks are kept, success means that something matched. Otherwise the call also
        // compacts, and it succeeds even with no match.
        ASSERT_EQ(pack_.DeleteObjects(mask, keepMarks), any || !keepMarks);
        if (!keepMarks)
            model_.Compact();
    }

    void Compact()
    {
        last_ = "compact";
        ASSERT_TRUE(pack_.RemoveDeleted());
        model_.Compact();
    }

    void Rename()
    {
        const std::string from = LiveName();
        // One target in ten has 64 characters, one more than a name may have, and must be refused.
        const std::string to = Pick(10) == 0 ? std::string(64, 'r') : AnyName();
        last_ = "rename " + from + " to " + to;
        const int i = model_.FirstLive(model_.current, from);
        // The new name must be free in the pocket. Renaming an object to its own name is refused
        // as well, since the object itself is found under it.
        const bool can = i >= 0 && to.size() < 64 && model_.FirstLive(model_.current, to) < 0;
        ASSERT_EQ(pack_.RenameObject(from.c_str(), to.c_str()), can);
        if (can) {
            // Must come before the new name is set, because DropHidden finds the duplicates by the
            // name the entry still has.
            model_.DropHidden(size_t(i));
            model_.entries[size_t(i)].name = to;
        }
    }

    void SelectPocket()
    {
        if (Pick(3) == 0) {
            last_ = "pocket 0";
            ASSERT_TRUE(pack_.SetPocket(nullptr, 0, false, false));
            model_.current = 0;
            return;
        }
        const std::string name = PocketPool()[size_t(Pick(int(PocketPool().size())))];
        last_ = "pocket " + name;
        ASSERT_TRUE(pack_.SetPocket(name.c_str(), -1, true, true));
        const auto known = std::find_if(model_.pockets.begin(), model_.pockets.end(),
                                        [&](const auto& p) { return p.first == name; });
        // A pocket already in the list is just selected; the stored table is not written again.
        if (known != model_.pockets.end()) {
            model_.current = known->second;
        } else {
            model_.pockets.emplace_back(name, PocketId(name));
            // The table lives in pocket 0, so the model goes there for the update and moves to the
            // new pocket afterwards. The longer table outgrows its old region, so this can also
            // move the record and compact the catalogue.
            model_.current = 0;
            const std::string text = model_.PocketTable();
            const int table = model_.FirstLive(0, pocketsInfoName);
            model_.Update(pocketsInfoName, Bytes(text.begin(), text.end()),
                          table < 0 ? int16_t(KL::STRING) : model_.entries[size_t(table)].type, false);
            // For a new pocket the id comes from the name itself, so selecting it checks the
            // package's own calculation too.
            model_.current = PocketId(name);
        }
        ASSERT_EQ(pack_.CurrentPocket, model_.current);
    }

    void Nested()
    {
        FPACK inner;
        inner.UseMemoryFile();
        ASSERT_TRUE(inner.Open("inner.pak", nullptr, 10000, false));
        for (int n = 1 + Pick(3); n > 0; --n) {
            const Bytes data = AnyData();
            ASSERT_TRUE(inner.AddObject(AnyName().c_str(), data.data(), int32_t(data.size()), KL::DFILEBODY,
                                        AnyPacker()));
        }
        Bytes innerFile(size_t(inner.GetFileSize()));
        ASSERT_EQ(inner.GetBody(innerFile.data(), int64_t(innerFile.size())), int64_t(innerFile.size()));
        const char* packer = AnyPacker();
        last_ = std::string("nested package of ") + std::to_string(innerFile.size()) + " " + packer;
        const int i = model_.FirstLive(model_.current, "nested");
        // Behaves like an update of "nested": the first call in a pocket creates the object and
        // later ones replace it, in place if the old body is raw and large enough.
        ASSERT_TRUE(pack_.AddPacket(inner, "nested", packer));
        const bool raw = i >= 0 && !model_.entries[size_t(i)].packed &&
                         int32_t(innerFile.size()) <= model_.entries[size_t(i)].stored;
        model_.Update("nested", innerFile, KL::NODETYPE, !raw && *packer != 0);

        // Takes the nested package out again and compares it byte for byte, which Verify does not
        // do through GetPacket.
        FPACK copy;
        copy.UseMemoryFile();
        ASSERT_TRUE(pack_.GetPacket(copy, "nested"));
        Bytes copied(size_t(copy.GetFileSize()));
        ASSERT_EQ(copy.GetBody(copied.data(), int64_t(copied.size())), int64_t(copied.size()));
        EXPECT_EQ(copied, innerFile);
        EXPECT_EQ(copy.Count(), inner.Count());
    }

    void Reopen()
    {
        last_ = "reopen";
        pack_.Free();
        ASSERT_TRUE(pack_.Open(fileName_, nullptr, 10000, !disk_));
        // Follows the package's loss of state: the current pocket returns to 0 and the pocket list
        // is rebuilt from the stored table.
        model_.Reopen();
    }

    // Record fields of the first live match of a name, put in the file by one catalogue write.
    void SetUserFields()
    {
        const std::string name = LiveName();
        const int i = model_.FirstLive(model_.current, name);
        last_ = "user fields of " + name;
        ONEOBJECTDESCRIPTOR* record = pack_.GetObjectRecByName(name.c_str());
        ASSERT_EQ(record != nullptr, i >= 0);
        if (!record)
            return;
        Entry& e = model_.entries[size_t(i)];
        e.userByte = uint8_t(random_());
        for (int32_t& field : e.user)
            field = int32_t(random_());
        // Set straight in the record the package handed out. The later checks read some of these
        // fields back from the package and others from the file, which is why the catalogue is
        // written below.
        record->userByte = e.userByte;
        record->user1 = e.user[0];
        record->user2 = e.user[1];
        record->user3 = e.user[2];
        record->user4 = e.user[3];
        ASSERT_TRUE(pack_.WriteCatalog(pack_.CurrentFile(), pack_.Header.catalogOffset, pack_.Count()));
    }

    // Requests the package must refuse without changing anything.
    void Refused()
    {
        // One character over the limit. The model is left alone, so the Verify that follows shows
        // whether the refused add left a trace.
        const std::string tooLong(64, 'x');
        last_ = "refused add";
        ASSERT_FALSE(pack_.AddObject(tooLong.c_str(), "x", 1, KL::STRING, ""));
        EXPECT_EQ(pack_.LastError, packNameTooLong);
        // No operation creates this name, so the read must fail in whichever pocket is current.
        const std::string missing = "missing";
        char buffer[4] = {};
        ASSERT_FALSE(pack_.GetObjectA(missing.c_str(), buffer, 4, nullptr));
        EXPECT_EQ(pack_.LastError, packNotFound);
    }

    Bytes FileBytes()
    {
        if (!disk_) {
            // A negative size is raised to 0, as its conversion to size_t would ask for an
            // enormous vector.
            Bytes bytes(size_t(std::max<int64_t>(pack_.GetFileSize(), 0)));
            EXPECT_EQ(pack_.GetBody(bytes.data(), int64_t(bytes.size())), int64_t(bytes.size()));
            return bytes;
        }
        // The stream below opens the file separately and would miss bytes still held in the
        // package's buffers.
        pack_.CurrentFile()->Flush();
        std::ifstream in(fileName_.c_str(), std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), {});
    }

    // Compares the model first with what the package answers and then with a separate reading of
    // its bytes, so an error in both the package's writing and reading can still show.
    void Verify()
    {
        // Kept because the loops below switch CurrentPocket to look into each pocket; it is put
        // back before the file is checked.
        const int32_t current = pack_.CurrentPocket;
        ASSERT_EQ(current, model_.current);
        // Deleted records count too, so a compaction that comes too early or too late shows here.
        ASSERT_EQ(pack_.Count(), int32_t(model_.entries.size()));

        // The package's view: the first live match of each name in its pocket, and its lists.
        std::vector<int16_t> pockets = {0};
        for (const auto& p : model_.pockets)
            pockets.push_back(p.second);
        for (const Entry& e : model_.entries) {
            // Adds pockets that still hold entries but are not in the list, as happens when the
            // table was deleted and the package reopened.
            if (std::find(pockets.begin(), pockets.end(), e.pocket) == pockets.end())
                pockets.push_back(e.pocket);
        }
        for (const int16_t pocket : pockets) {
            pack_.CurrentPocket = pocket;
            FOBJLIST<kl> listed;
            pack_.CreateListOfObjects("*", listed);
            std::vector<std::string> expected;
            for (const Entry& e : model_.entries) {
                // Listed once: a record hidden behind the first of its name is not.
                if (e.deleted || e.pocket != pocket || model_.Hidden(size_t(&e - model_.entries.data())))
                    continue;
                expected.push_back(e.name);
                // One byte more than the body, so that an empty body still has a buffer to pass.
                // It is taken off again before the comparison.
                Bytes body(e.data.size() + 1, 0xCC);
                bool checksumOk = false;
                ASSERT_TRUE(pack_.GetObjectA(e.name.c_str(), body.data(),
                                             e.data.empty() ? -1 : int32_t(e.data.size()), &checksumOk))
                    << e.name << " in " << pocket << ", error " << int(pack_.LastError);
                EXPECT_TRUE(checksumOk) << e.name;
                body.pop_back();
                EXPECT_EQ(body, e.data) << e.name;
                const ONEOBJECTDESCRIPTOR* record = pack_.GetObjectRecByName(e.name.c_str());
                ASSERT_NE(record, nullptr);
                EXPECT_EQ(record->type, e.type) << e.name;
                EXPECT_EQ(record->userByte, e.userByte) << e.name;
                EXPECT_EQ(record->user1, e.user[0]) << e.name;
                EXPECT_EQ(record->user4, e.user[3]) << e.name;
            }
            std::vector<std::string> names;
            for (kl* name = listed.GetFirst(); name; name = listed.GetNext())
                names.emplace_back(name->data ? name->data : "");
            // Compares order as well as content: the list must follow the catalogue.
            EXPECT_EQ(names, expected) << "pocket " << pocket;
        }
        vCountingCataloger cataloger;
        // One pass over all pockets at once; the count must equal the live, unhidden records of
        // the whole model.
        pack_.CurrentPocket = pocketEvery;
        pack_.FillCatalog(&cataloger, "", -1);
        pack_.CurrentPocket = current;
        int shown = 0;
        for (size_t i = 0; i < model_.entries.size(); ++i)
            shown += !model_.entries[i].deleted && !model_.Hidden(i) ? 1 : 0;
        EXPECT_EQ(cataloger.records, shown);

        // The file, read on its own.
        const packcheck::Report report = packcheck::CheckPackage(FileBytes(), true);
        ASSERT_TRUE(report.Ok()) << report.error << ", bad checksums " << report.badChecksums;
        // Steps through the reader's objects beside the entries that are not deleted. Hidden
        // duplicates are included, as the file still holds them: for a deleted "a", then "b" and
        // "a", objects 0 and 1 are "b" and the second "a".
        size_t live = 0;
        for (const Entry& e : model_.entries) {
            if (e.deleted)
                continue;
            ASSERT_LT(live, report.objects.size());
            const packcheck::Object& o = report.objects[live++];
            EXPECT_EQ(o.pocket, e.pocket);
            EXPECT_EQ(o.name, e.name);
            EXPECT_EQ(o.type, e.type) << e.name;
            EXPECT_EQ(o.bytes, e.data) << e.name;
            EXPECT_EQ(!o.packer.empty(), e.packed) << e.name;
            // The model does not know how long a packed body becomes, so the region is compared
            // for raw ones. A body of 100 bytes rewritten with 40 must still show 100.
            if (!e.packed) {
                EXPECT_EQ(o.storedSize, e.stored) << e.name;
            }
            EXPECT_EQ(o.userByte, e.userByte) << e.name;
            EXPECT_EQ(o.user[2], e.user[2]) << e.name;
        }
        // Catches live records in the file that the model does not have.
        EXPECT_EQ(live, report.objects.size());
        EXPECT_EQ(report.count, int32_t(model_.entries.size()));
    }
};

struct RunKind {
    bool disk;
    uint32_t seed;
    bool room = false; // room before the catalogue from the first record on
};

class PackageModelTest : public ::testing::TestWithParam<RunKind> {};

TEST_P(PackageModelTest, RandomSequencesKeepThePackageEqualToTheModel)
{
    // The pockets of the sequences keep ids of their own.
    for (const std::string& name : PocketPool()) {
        // A pocket name whose CRC fell on one of these values would be confused with pocket 0 or a
        // special selection, and the model does not cover that.
        const int16_t id = PocketId(name);
        ASSERT_TRUE(id != 0 && id != pocketNone && id != pocketEvery) << name;
    }
    // Pins both the checksum and its signed reading: the unsigned value is 46725, and 46725 -
    // 65536 = -18811.
    ASSERT_EQ(PocketId("Sheet1"), -18811);

    // Declared before the package, so it is destroyed after it and the folder object outlives the
    // open file.
    TempFolder folder;
    FPACK pack;
    const AnsiString name = GetParam().disk ? folder.Name("model.pak") : AnsiString("model.pak");
    if (GetParam().disk)
        pack.UseDiskFile();
    else
        pack.UseMemoryFile();
    // Set before Open so that it holds from the first record, as the model assumes.
    if (GetParam().room)
        FpackInternals::SetRoomFrom(pack, 0);
    ASSERT_TRUE(pack.Open(name, nullptr, 10000, false));
    vRandomRun run(pack, GetParam().seed, GetParam().disk, name, GetParam().room);
    // Stops at the first failure: once package and model differ, later steps would mostly report
    // the same difference again.
    for (int step = 0; step < 300 && !::testing::Test::HasFailure(); ++step)
        run.Step(step);
}

INSTANTIATE_TEST_SUITE_P(Seeds, PackageModelTest,
                         ::testing::Values(RunKind{false, 1}, RunKind{false, 20261215}, RunKind{false, 77},
                                           RunKind{true, 1}, RunKind{true, 4242}, RunKind{false, 5, true},
                                           RunKind{false, 31, true}, RunKind{true, 99, true}),
                         [](const auto& info) {
                             // Gives names such as "Disk1" and "MemoryRoom5". They must be unique,
                             // so two runs of the same kind need different seeds.
                             return std::string(info.param.disk ? "Disk" : "Memory") +
                                    (info.param.room ? "Room" : "") + std::to_string(info.param.seed);
                         });

} // namespace
