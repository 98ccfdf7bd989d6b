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
#include <set>
#include <string>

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

// A memory file whose writes or reads fail once armed.
class FailingFile : public mFile {
public:
    bool failWrites = false;
    bool failReads = false;

    FailingFile() : mFile(nullptr) {}
    unsigned Write(const void* data, unsigned itemSize, unsigned itemCount) override
    {
        return failWrites ? 0 : mFile::Write(data, itemSize, itemCount);
    }
    unsigned Read(void* data, unsigned itemSize, unsigned itemCount) override
    {
        return failReads ? 0 : mFile::Read(data, itemSize, itemCount);
    }
};

// An open package in a memory file of the test's.
struct MemoryPackage {
    FailingFile file;
    FPACK pack;
    MemoryPackage()
    {
        pack.UseFile(&file);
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
