// Helpers of the storage tests: what a sheet shows as one comparable text, memory packages (one whose
// file can be made to fail its writes or reads) and the raw objects of a package.
#pragma once

#include "kelmlib/base/Dfile.h"
#include "kelmlib/base/Objequ.h"
#include "kelmlib/grid/Vcellobject.h"
#include "kelmlib/grid/Vgrid.h"
#include "kelmlib/package/Fpacket.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <utility>

namespace sheetstorage {

// The element at a logical position, "?" where there is none; reading extends no table.
template <class T>
std::string Shown(ObjArray<T>& array, int32_t position)
{
    int64_t physical = position;
    if (array.indexTables && array.currentTable >= 0 && array.currentTable < array.indexTables->count) {
        const auto& table = array.indexTables->data[array.currentTable];
        if (position < table.count)
            physical = table.data[position];
    }
    if (physical < 0 || physical >= array.count)
        return "?";
    return std::to_string(int(array.data[physical]));
}

// What the sheet shows: its settings, the sizes and hidden flags of its rows and columns in the order
// shown, every stored text and its cell objects. Reading it changes nothing in the sheet.
inline std::string Picture(vCellEngine& sheet)
{
    OBJEQU_HOLDER settings;
    sheet.RecordConfiguration(settings);
    std::string out = settings.GetAllAsText(AnsiString("="), AnsiString(";")).c_str();
    out += "\nrows:";
    for (int32_t r = 0; r < sheet.rowCount; ++r)
        out += " " + Shown(sheet.rowHeights, r) + (Shown(sheet.rowHidden, r) == "1" ? "h" : "");
    out += "\ncols:";
    for (int32_t c = 0; c < sheet.colCount; ++c)
        out += " " + Shown(sheet.colWidths, c) + (Shown(sheet.colHidden, c) == "1" ? "h" : "");
    for (int32_t r = 0; r < sheet.rowCount; ++r) {
        out += "\n";
        for (int32_t c = 0; c < sheet.colCount; ++c) {
            const kl* text = sheet.StoredText(c, r);
            out += (text && text->count > 1 ? std::string(text->data) : std::string()) + "|";
        }
    }
    for (int32_t i = 0; i < sheet.objects.Index.count; ++i) {
        const vCellObject* object = sheet.objects.Index.data[i];
        out += "\nobject " + std::string(object->Name.c_str()) + " " +
               (object->typeName.count > 1 ? object->typeName.data : "") + " " +
               std::to_string(object->rect.left) + "," + std::to_string(object->rect.top) + "-" +
               std::to_string(object->rect.right) + "," + std::to_string(object->rect.bottom) +
               (object->owner == &sheet ? "" : " foreign");
    }
    return out;
}

// A memory file whose writes or reads fail once armed; with a shared budget of writes, every write
// after the budget is spent fails too (a full disk).
class FailingFile : public mFile {
public:
    bool failWrites = false;
    bool failReads = false;
    // Writes that still succeed; negative: no limit. Null: none.
    int64_t* writesLeft = nullptr;

    FailingFile() : mFile(nullptr) {}
    unsigned Write(const void* data, unsigned itemSize, unsigned itemCount) override
    {
        if (failWrites || (writesLeft && *writesLeft == 0))
            return 0;
        if (writesLeft && *writesLeft > 0)
            --*writesLeft;
        return mFile::Write(data, itemSize, itemCount);
    }
    unsigned Read(void* data, unsigned itemSize, unsigned itemCount) override
    {
        return failReads ? 0 : mFile::Read(data, itemSize, itemCount);
    }
};

// Whole new files for a package on a FailingFile: memory files that fail as that file does when they
// are made, and take its place as the default store's memory files do.
class FailingStore : public vPackageStore {
public:
    explicit FailingStore(FailingFile& like) : like_(like) {}
    std::unique_ptr<xFile> BeginReplacement(const AnsiString&, bool) override
    {
        auto file = std::make_unique<FailingFile>();
        file->failWrites = like_.failWrites;
        file->writesLeft = like_.writesLeft;
        return file;
    }
    bool CommitReplacement(std::unique_ptr<xFile> replacement, const AnsiString&, xFile* current) override
    {
        auto* from = dynamic_cast<mFile*>(replacement.get());
        auto* to = dynamic_cast<mFile*>(current);
        if (!from || !to)
            return false;
        std::swap(from->stream, to->stream);
        to->Seek(0, 0);
        return true;
    }
    void AbandonReplacement(std::unique_ptr<xFile>) override {}
    std::unique_ptr<xFile> OpenExisting(const AnsiString&) override { return nullptr; }

private:
    FailingFile& like_;
};

// An open package in a memory file of the test's.
struct MemoryPackage {
    FailingFile file;
    FailingStore store{file};
    FPACK pack;
    MemoryPackage()
    {
        pack.UseFile(&file);
        pack.SetStore(&store);
        EXPECT_TRUE(pack.Open("sheets", nullptr, 10000, false));
    }
};

// The raw (unpacked) body of an object; "<missing>" when there is none.
inline std::string Body(FPACK& pack, const std::string& name)
{
    const ONEOBJECTDESCRIPTOR* record = pack.GetObjectRecByName(name.c_str());
    if (!record)
        return "<missing>";
    std::string body(size_t(record->size) + 1, '\0');
    if (!pack.GetObjectA(name.c_str(), body.data(), int32_t(body.size()), nullptr))
        return "<unreadable>";
    body.resize(size_t(record->size));
    return body;
}

inline std::set<std::string> ObjectNames(FPACK& pack)
{
    FOBJLIST<kl> list;
    pack.CreateListOfObjects("*", list);
    std::set<std::string> names;
    for (auto* node = list.Head; node; node = node->Next)
        names.insert(node->Item->data);
    return names;
}

} // namespace sheetstorage
