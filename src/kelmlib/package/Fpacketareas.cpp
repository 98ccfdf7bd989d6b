// Index records and memory images of the package: the layout of an image (AreasLayout) walked by
// GenerateAreas, and the index records it writes by the record layout (IndexRecordLayout).
//
// Both layouts come from the package's owner and from files, so they are read as outside input: in
// one pass, numbers saturated instead of wrapped, and every write checked against the capacity the
// caller gave.
#include "kelmlib/package/Fpacket.h"
#include "kelmlib/package/Fpacketinternal.h"

#include "kelmlib/base/Byteorder.h"
#include "kelmlib/base/Usefullib.h"
#include "kelmlib/base/Vmsgbox.h"
#include "kelmlib/package/Rangeholder.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr int64_t int64Max = std::numeric_limits<int64_t>::max();
constexpr int64_t int64Min = std::numeric_limits<int64_t>::min();

// The field keywords of an index record, by code (1 to 5).
constexpr const char* indexKeywords[] = {nullptr, "name", "type", "addr", "size", "attr"};
enum : uint8_t { fieldName = 1, fieldType = 2, fieldAddress = 3, fieldSize = 4, fieldAttribute = 5 };
// The widest field the binary layout can hold (its width is a signed byte).
constexpr int64_t maxBinaryWidth = 127;

int64_t SaturatedAdd(int64_t a, int64_t b)
{
    int64_t sum;
    if (__builtin_add_overflow(a, b, &sum))
        return b > 0 ? int64Max : int64Min;
    return sum;
}

// A decimal number at the start of [p, end): blanks, a sign, digits; what follows is ignored. A value
// beyond 64 bits is held at the largest one of its sign.
int64_t ReadNumber(const char* p, const char* end)
{
    while (p < end && (*p == ' ' || *p == '\t'))
        ++p;
    bool negative = false;
    if (p < end && (*p == '-' || *p == '+'))
        negative = *p++ == '-';
    uint64_t value = 0;
    const uint64_t limit = negative ? uint64_t(int64Max) + 1 : uint64_t(int64Max);
    for (; p < end && *p >= '0' && *p <= '9'; ++p) {
        const uint64_t digit = uint64_t(*p - '0');
        value = value > (limit - digit) / 10 ? limit : value * 10 + digit;
    }
    if (negative)
        return value == uint64_t(int64Max) + 1 ? int64Min : -int64_t(value);
    return int64_t(value);
}

struct IndexField {
    uint8_t code;
    int64_t width; // 0 or more
};

// Calls field(code, width) for each field of an index-record layout text with a known keyword, in
// order, until it answers false. One pass over the text.
template <class Field>
void ForEachIndexField(const char* text, Field field)
{
    if (!text)
        return;
    for (const char* p = text; *p;) {
        const char* end = p;
        while (*end && *end != ',')
            ++end;
        if (end - p >= 4) {
            const std::string_view keyword(p, 4);
            for (uint8_t code = fieldName; code <= fieldAttribute; ++code) {
                if (keyword != indexKeywords[code])
                    continue;
                const int64_t width = std::max<int64_t>(ReadNumber(p + 4, end), 0);
                if (!field(code, width))
                    return;
                break;
            }
        }
        p = *end ? end + 1 : end;
    }
}

// The known fields of an index-record layout text and the bytes of a record by it.
struct IndexLayout {
    std::vector<IndexField> fields;
    int64_t total = 0; // saturated
};

IndexLayout ParseIndexLayout(const char* text)
{
    IndexLayout layout;
    ForEachIndexField(text, [&](uint8_t code, int64_t width) {
        layout.fields.push_back({code, width});
        layout.total = SaturatedAdd(layout.total, width);
        return true;
    });
    return layout;
}

// Writes the value's low bytes, little-endian, at most 8 of them; the rest of a wider field is zero.
void PutField(uint8_t* at, int64_t width, uint64_t value)
{
    const int64_t bytes = std::min<int64_t>(width, 8);
    for (int64_t i = 0; i < bytes; ++i)
        at[i] = uint8_t(value >> (8 * i));
    if (width > bytes)
        std::memset(at + bytes, 0, size_t(width - bytes));
}

// One index record by the parsed layout; see FPACK::WriteIndexRecordObject.
bool WriteIndexRecord(const IndexLayout& layout, uint8_t* buffer, int64_t capacity, const char* name,
                      int32_t type, uint64_t address, int64_t size, uint8_t attribute, int32_t& length)
{
    length = 0;
    const int64_t total = layout.total;
    if (total == 0)
        return true;
    if (total > capacity || total > std::numeric_limits<int32_t>::max() || !buffer)
        return false;
    int64_t at = 0;
    for (const IndexField& f : layout.fields) {
        uint8_t* place = buffer + at;
        switch (f.code) {
        case fieldName: {
            size_t n = 0;
            if (name)
                while (int64_t(n) < f.width && name[n])
                    ++n;
            if (n > 0)
                std::memcpy(place, name, n);
            std::memset(place + n, 0, size_t(f.width - int64_t(n)));
            break;
        }
        case fieldType:
            PutField(place, f.width, uint64_t(int64_t(type)));
            break;
        case fieldAddress:
            PutField(place, f.width, address);
            break;
        case fieldSize:
            PutField(place, f.width, uint64_t(size));
            break;
        default:
            PutField(place, f.width, attribute);
            break;
        }
        at += f.width;
    }
    length = int32_t(total);
    return true;
}

bool IsVirtual(int16_t type)
{
    return type >= std::numeric_limits<int8_t>::min() && type <= std::numeric_limits<int8_t>::max() &&
           KL::IsVirtualType(KL::vTYPES(type));
}

} // namespace

int32_t FPACK::ConvertTextIndexStructureToBinary(uint8_t* binary, int32_t capacity, const char* text)
{
    if (!text || !binary || capacity < 1)
        return 0;
    int32_t n = 0;
    ForEachIndexField(text, [&](uint8_t code, int64_t width) {
        if (int64_t(n) + 3 > capacity)
            return false;
        binary[n++] = code;
        binary[n++] = uint8_t(std::min(width, maxBinaryWidth));
        return true;
    });
    binary[n] = 0;
    return n;
}

void FPACK::ConvertBinaryIndexStructureToText(const uint8_t* binary, int32_t capacity, kl* text)
{
    if (!text)
        return;
    std::string result;
    bool keywordWritten = false;
    for (int32_t i = 0; binary && i + 1 < capacity && binary[i] != 0; i += 2) {
        const uint8_t code = binary[i];
        if (keywordWritten)
            result += ',';
        if (code >= fieldName && code <= fieldAttribute) {
            result += indexKeywords[code];
            keywordWritten = true;
        }
        result += std::to_string(int(int8_t(binary[i + 1])));
    }
    *text = AnsiString(std::move(result));
}

bool FPACK::WriteIndexRecordObject(uint8_t* buffer, int64_t capacity, const char* name, int32_t type,
                                   uint64_t address, int64_t size, uint8_t attribute, int32_t& length)
{
    return WriteIndexRecord(ParseIndexLayout(IndexRecordLayout.c_str()), buffer, capacity, name, type,
                            address, size, attribute, length);
}

bool FPACK::ExtractObjectDescription(const uint8_t* record, int64_t capacity, const uint8_t* layout,
                                     int32_t layoutCapacity, TMEM* name, int32_t& type, uint64_t& address,
                                     uint64_t& size, uint64_t& attribute, int32_t& length)
{
    length = 0;
    // The whole layout is checked before anything is read: a negative width, a pair cut by the
    // layout's end or fields beyond the record refuse it.
    int64_t total = 0;
    int32_t end = 0;
    for (; layout && end < layoutCapacity && layout[end] != 0; end += 2) {
        if (end + 1 >= layoutCapacity || int8_t(layout[end + 1]) < 0)
            return false;
        total += int8_t(layout[end + 1]);
    }
    if (total > capacity || (total > 0 && !record))
        return false;
    int64_t at = 0;
    for (int32_t i = 0; i < end; i += 2) {
        const int32_t width = int8_t(layout[i + 1]);
        const char* place = reinterpret_cast<const char*>(record + at);
        switch (layout[i]) {
        case fieldName:
            if (name) {
                name->Set(width + 1, 0);
                if (width > 0)
                    std::memcpy(name->data, place, size_t(width));
            }
            break;
        case fieldType:
            type = int32_t(GetSizedINT(place, width, true));
            break;
        case fieldAddress:
            address = GetSizedUINT(place, width, true);
            break;
        case fieldSize:
            size = GetSizedUINT(place, width, true);
            break;
        case fieldAttribute:
            attribute = GetSizedUINT(place, width, true);
            break;
        default:
            break;
        }
        at += width;
    }
    length = int32_t(total);
    return true;
}

bool FPACK::ParseSequenceObject(const char* text, kl& name, int64_t& offset, int64_t& length,
                                int32_t& consumed)
{
    offset = 0;
    length = 0;
    consumed = 0;
    if (!text) {
        name = AnsiString();
        return false;
    }
    size_t i = 0;
    while (text[i] && text[i] != ',' && text[i] != ':')
        ++i;
    const size_t nameLength = i;
    name = AnsiString(text, int(std::min<size_t>(nameLength, size_t(std::numeric_limits<int>::max()))));
    if (text[i] == ':') {
        ++i;
        if (text[i]) // the opening bracket
            ++i;
        size_t from = i;
        while (text[i] && text[i] != ',')
            ++i;
        offset = ReadNumber(text + from, text + i);
        if (text[i] == ',') {
            from = ++i;
            while (text[i] && text[i] != ')')
                ++i;
            length = ReadNumber(text + from, text + i);
            if (text[i] == ')')
                ++i;
        }
    } else if (nameLength < size_t(packNameField)) {
        const int32_t n = GetNumObjectByName(text, nameLength);
        const ONEOBJECTDESCRIPTOR* record = n >= 0 ? GetObjectRecByNum(n) : nullptr;
        // The whole object: its unpacked size (a packed body's stored size would place only part).
        if (record)
            length = std::max(record->size, 0);
    }
    // The characters used and the separator after them.
    consumed = int32_t(std::min<size_t>(i + 1, size_t(std::numeric_limits<int32_t>::max())));
    return true;
}

int32_t FPACK::GenerateAreas(TRangeHolder* ranges, uint8_t* image, int64_t imageCapacity, uint8_t* index,
                             int64_t indexCapacity, int32_t mode, uint64_t base)
{
    const char* text = AreasLayout.c_str();
    const size_t textLength = std::strlen(text);
    if (textLength == 0)
        return 0;
    if (!image || imageCapacity < 0)
        imageCapacity = 0;
    if (!index || indexCapacity < 0)
        indexCapacity = 0;
    const IndexLayout indexLayout = ParseIndexLayout(IndexRecordLayout.c_str());

    // The part of [p, p + n) that lies in the image: [low, high).
    auto inImage = [&](int64_t p, int64_t n, int64_t& low, int64_t& high) {
        low = std::max<int64_t>(p, 0);
        high = std::min(SaturatedAdd(p, n), imageCapacity);
        return image && low < high;
    };
    // The body last read, kept for layouts that take several parts of one object.
    std::vector<uint8_t> body;
    int32_t bodyOf = -1;
    auto readBody = [&](int32_t n, const ONEOBJECTDESCRIPTOR& record, const char* objectName) {
        if (bodyOf == n)
            return true;
        bodyOf = -1;
        // Only a record the file can hold is read: nothing is allocated for one that claims more.
        if (!FpackInternals::Backed(*this, record))
            return false;
        try {
            body.assign(size_t(record.size), 0);
        } catch (const std::bad_alloc&) {
            return false;
        }
        if (record.size > 0 && !GetObjectA(AnsiString(objectName), body.data(), -1, nullptr))
            return false;
        bodyOf = n;
        return true;
    };

    int64_t p = 0;
    int64_t q = 0;
    kl name;
    for (size_t position = 0; position < textLength;) {
        int64_t offset = 0, length = 0;
        int32_t consumed = 0;
        ParseSequenceObject(text + position, name, offset, length, consumed);
        position += size_t(consumed);
        const char* entry = name.data ? name.data : "";
        const std::string_view entryName(entry, name.count > 0 ? size_t(name.count - 1) : 0);
        const uint64_t address = base + uint64_t(p);

        if (entryName == "$$skip") {
            p = SaturatedAdd(p, SaturatedAdd(offset, length));
            continue;
        }
        if (entryName == "$$fill") {
            length = std::max<int64_t>(length, 0);
            const uint8_t fill = uint8_t(offset);
            int64_t low, high;
            if (mode == 2 && inImage(p, length, low, high)) {
                std::memset(image + low, fill, size_t(high - low));
            } else if (mode == 0 && ranges) {
                ranges->AddDiap(address, uint64_t(length), nullptr, false, 0);
            } else if (mode == 1 && ranges && uint32_t(length) > 0) {
                // A fill where the set holds no memory is passed over without a word.
                if (uint8_t* memory = ranges->GetMemoryOf(uint32_t(address), uint32_t(length)))
                    std::memset(memory, fill, uint32_t(length));
            }
            p = SaturatedAdd(p, length);
            continue;
        }

        if (entryName.size() >= size_t(packNameField))
            continue;
        const int32_t n = GetNumObjectByName(entryName.data(), entryName.size());
        const ONEOBJECTDESCRIPTOR* found = n >= 0 ? GetObjectRecByNum(n) : nullptr;
        if (!found || found->size < 0)
            continue;
        const ONEOBJECTDESCRIPTOR record = *found;
        const int64_t size = record.size;
        if (offset < 0 || offset > size)
            offset = 0;
        if (length <= 0 || length > size - offset)
            length = size - offset;

        // A body that cannot be read leaves its bytes as they were; its place in the layout stays, so
        // the objects after it keep their addresses in every mode.
        const bool isVirtual = IsVirtual(record.type);
        if (isVirtual) {
            length = 0;
        } else if (mode == 2) {
            int64_t low, high;
            if (inImage(p, length, low, high) && readBody(n, record, entry))
                std::memcpy(image + low, body.data() + offset + (low - p), size_t(high - low));
        } else if (mode == 0 && ranges) {
            ranges->AddDiap(address, uint64_t(length), entry, false, 0);
        } else if (mode == 1 && ranges && length > 0) {
            // Looked up as the range was stored: by the low 32 bits of its address.
            if (uint8_t* memory = ranges->GetMemoryOf(uint32_t(address), uint64_t(length))) {
                if (readBody(n, record, entry))
                    std::memcpy(memory, body.data() + offset, size_t(length));
            } else {
                StopMessage("GenerateAreas() Не найден адрес для объекта: " + std::to_string(address) +
                                ",len=" + std::to_string(length),
                            "Stop");
            }
        }

        if (index) {
            uint64_t indexAddress = address;
            int64_t indexSize = length;
            if (isVirtual) {
                indexAddress = uint64_t(uint32_t(record.user1)) | uint64_t(uint32_t(record.user2)) << 32;
                indexSize =
                    int64_t(uint64_t(uint32_t(record.user3)) | uint64_t(uint32_t(record.user4)) << 32);
            }
            int32_t written = 0;
            if (WriteIndexRecord(indexLayout, index + q, indexCapacity - q, entry, record.type, indexAddress,
                                 indexSize, record.userByte, written))
                q += written;
        }
        p = SaturatedAdd(p, length);
    }
    if (mode == 0 && ranges) {
        ranges->DoOptimization();
        ranges->AllocateMemory();
    }
    return 0;
}
