// The package's operations on its objects: lookups, adding, reading, updating, deleting, renaming,
// compacting, copying between packages, packages inside packages and copies of the package file.
#include "kelmlib/base/Kelms.h"
#include "kelmlib/base/Usefullib.h"
#include "kelmlib/package/Fpacket.h"
#include "kelmlib/package/Fpacketinternal.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <unordered_set>

using I = FpackInternals;

namespace {

// Counts the operation in FPACK::Failures unless it was marked done before it ends.
struct FailureCount {
    FPACK& pack;
    bool done = false;
    ~FailureCount()
    {
        if (!done)
            ++pack.Failures;
    }
    // The result, which marks the operation done when true.
    bool Result(bool result)
    {
        done = done || result;
        return result;
    }
};

// The number after a prefix, read as atoi reads (white space, a sign, digits), without overflow.
int32_t NumberAfter(std::string_view text)
{
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r')))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    int64_t n = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        n = std::min<int64_t>(n * 10 + (text[i++] - '0'), int64_t(INT32_MAX) + 1);
    }
    n = negative ? -n : n;
    return int32_t(std::clamp<int64_t>(n, INT32_MIN, INT32_MAX));
}

// A full wildcard match; the empty mask matches only the empty name.
bool MatchesMask(const char* mask, const std::string& name)
{
    if (mask == nullptr || *mask == 0)
        return name.empty();
    return MatchMask(mask, name.c_str(), '*', '?');
}

// The prefix match of IsMaskEqual on texts of our own.
bool PrefixMatch(std::string name, std::string mask)
{
    return IsMaskEqual(name.data(), mask.data());
}

// Packs the body by the record's packer into packed; without a packer, or when packing fails, the
// record falls back to a raw body. Answers where the stored bytes are.
const void* PackFor(TPacker* packer, ONEOBJECTDESCRIPTOR& r, const void* body, int32_t size,
                    std::vector<uint8_t>& packed)
{
    r.storedSize = size;
    // A name that begins as the deletion mark does would read as deleted: such a body stays raw.
    if (r.packer[0] == 0 || r.packer[0] == deletedMark[0]) {
        std::memset(r.packer, 0, sizeof r.packer);
        return body;
    }
    const int32_t capacity = PackedCapacity(size);
    if (packer != nullptr && capacity > 0) {
        try {
            packed.resize(size_t(capacity));
            int32_t produced = capacity;
            if (packer->Process(true, body, r.packer, produced, size, packed.data())) {
                r.storedSize = produced;
                return packed.data();
            }
        } catch (const std::bad_alloc&) {
        }
    }
    std::memset(r.packer, 0, sizeof r.packer);
    return body;
}

// The most objects a package read out of another may hold.
constexpr int32_t packetMaximum = 10000;

// Whether Open, with no signature asked for, takes the bytes as a package: they are opened in a
// memory package of their own first.
bool OpensAsPackage(const std::vector<uint8_t>& bytes, int32_t maximum)
{
    if (bytes.size() < size_t(packHeaderSize))
        return false;
    FPACK trial;
    trial.UseMemoryFile();
    xFile& f = trial.MemoryFile;
    if (f.Assign("packet") != 0 || f.Write(bytes.data(), unsigned(bytes.size()), 1) != 1)
        return false;
    return trial.Open("packet", nullptr, maximum, true);
}

} // namespace

// ---- lookups ---------------------------------------------------------------------------------------

int32_t FPACK::GetNumObjectByName(const char* name, size_t length)
{
    if (name == nullptr)
        return -1;
    return I::Find(*this, std::string_view(name, length));
}

int32_t FPACK::GetNumObjectByName(const AnsiString& name)
{
    return GetNumObjectByName(name.c_str(), size_t(name.Length()));
}

ONEOBJECTDESCRIPTOR* FPACK::GetObjectRecByName(const AnsiString& name)
{
    const int32_t i = GetNumObjectByName(name);
    return i < 0 ? nullptr : &objects_[size_t(i)];
}

ONEOBJECTDESCRIPTOR* FPACK::GetObjectRecByNum(int32_t n)
{
    if (n == -2)
        n = LastObject;
    if (n < 0 || n >= Header.count || n >= Capacity())
        return nullptr;
    return &objects_[size_t(n)];
}

bool FPACK::FillCatalog(TFPCataloger* cataloger, const char* mask, int32_t type)
{
    if (CurrentPocket == pocketNone || cataloger == nullptr)
        return false;
    const std::string m = mask ? mask : "";
    bool any = false;
    for (int32_t i = 0; i < Header.count; ++i) {
        ONEOBJECTDESCRIPTOR& r = objects_[size_t(i)];
        if (r.IsDeleted() || !r.NameTerminated() || (type != -1 && r.type != type) ||
            !I::InPocket(*this, r) || I::Hidden(*this, i))
            continue;
        if (!PrefixMatch(std::string(r.Name()), m))
            continue;
        cataloger->OnRecord(&r);
        any = true;
    }
    return any;
}

namespace {

template <class Better>
int32_t Numerated(FPACK& p, const AnsiString& prefix, Better better)
{
    const std::string mask = std::string(prefix.c_str()) + "*";
    int32_t best = -1;
    bool found = false;
    for (int32_t i = 0; i < p.Header.count; ++i) {
        const ONEOBJECTDESCRIPTOR& r = *p.GetObjectRecByNum(i);
        if (r.IsDeleted() || !r.NameTerminated() || !I::InPocket(p, r))
            continue;
        const std::string name(r.Name());
        if (!PrefixMatch(name, mask))
            continue;
        const int32_t n =
            NumberAfter(std::string_view(name).substr(std::min(name.size(), size_t(prefix.Length()))));
        if (!found || better(n, best))
            best = n;
        found = true;
    }
    return best;
}

} // namespace

int32_t FPACK::GetLastNumerated(const AnsiString& prefix)
{
    return Numerated(*this, prefix, [](int32_t a, int32_t b) { return a > b; });
}

int32_t FPACK::GetFirstNumerated(const AnsiString& prefix)
{
    return Numerated(*this, prefix, [](int32_t a, int32_t b) { return a < b; });
}

void FPACK::CreateListOfObjects(const char* mask, FOBJLIST<kl>& list)
{
    for (int32_t i = 0; i < Header.count; ++i) {
        const ONEOBJECTDESCRIPTOR& r = objects_[size_t(i)];
        if (r.IsDeleted() || !r.NameTerminated() || r.pocket != CurrentPocket || I::Hidden(*this, i))
            continue;
        const std::string name(r.Name());
        if (MatchesMask(mask, name))
            list.Add(kl(name.c_str()));
    }
}

// ---- objects ---------------------------------------------------------------------------------------

bool FPACK::AddObject(const AnsiString& name, const void* body, int32_t size, int32_t type,
                      const char* packer)
{
    FailureCount count{*this};
    if (!I::Ready(*this))
        return false;
    LastError = packOk;
    if (CurrentPocket == pocketNone || size < 0 || (body == nullptr && size > 0)) {
        LastError = CurrentPocket == pocketNone ? packNotFound : packWriteFailed;
        return false;
    }
    ONEOBJECTDESCRIPTOR r;
    if (!r.SetName(name)) {
        LastError = packNameTooLong;
        I::Report(*this, std::strlen(name.c_str()) != size_t(name.Length())
                             ? "[SetName]:Имя объекта содержит нулевой байт"
                             : "[SetName]:Слишком длинное имя объекта");
        return false;
    }
    r.pocket = int16_t(CurrentPocket);
    r.size = r.storedSize = size;
    if (packer != nullptr && std::strlen(packer) < sizeof r.packer)
        std::strcpy(r.packer, packer);
    r.checksum = GenerateCheckSum(body, size);
    r.type = int16_t(type);

    std::vector<uint8_t> packed;
    const void* stored = PackFor(Packer, r, body, size, packed);
    const PackWrite result = I::Append(*this, r, stored);
    if (result != PackWrite::done) {
        if (result == PackWrite::bodyFailed)
            I::Report(*this, "[AddObject]:Невозможно сохранить упакованное тело объекта");
        LastError = packWriteFailed;
        return false;
    }
    const int32_t at = Header.count - 1;
    LastObject = at;
    I::Indexed(*this, at);
    I::Touch(*this);
    return count.Result(true);
}

bool FPACK::GetObjectA(const AnsiString& name, void* buffer, int32_t bufferSize, bool* checksumOk)
{
    FailureCount count{*this};
    if (!I::Ready(*this) || buffer == nullptr)
        return false;
    LastError = packOk;
    const int32_t i = GetNumObjectByName(name);
    if (i < 0) {
        LastError = packNotFound;
        count.done = true;
        return false;
    }
    LastObject = i;
    const ONEOBJECTDESCRIPTOR r = objects_[size_t(i)];
    if (bufferSize != -1 && (bufferSize < r.size || bufferSize == 0)) {
        LastError = packWriteFailed;
        return false;
    }
    LastError = I::ReadBody(*this, r, buffer);
    if (LastError != packOk)
        return false;
    if (checksumOk != nullptr) {
        // Over the unpacked body; a body rewritten in place by older writers was covered over its
        // stored size with zeros after it, which counts too.
        bool ok = GenerateCheckSum(buffer, r.size) == r.checksum;
        if (!ok && r.IsRaw() && r.storedSize > r.size && r.size < 65535) {
            std::vector<uint8_t> padded(size_t(std::min(r.storedSize, 65535)), 0);
            std::memcpy(padded.data(), buffer, size_t(r.size));
            ok = GenerateCheckSum(padded.data(), int64_t(padded.size())) == r.checksum;
        }
        *checksumOk = ok;
    }
    return count.Result(true);
}

bool FPACK::UpdateObject(const AnsiString& name, const void* body, int32_t size, int32_t type,
                         const char* packer)
{
    FailureCount count{*this};
    if (!I::Ready(*this))
        return false;
    LastError = packOk;
    const int32_t i = GetNumObjectByName(name);
    if (i < 0) {
        count.done = true;
        return AddObject(name, body, size, type, packer);
    }
    const ONEOBJECTDESCRIPTOR old = objects_[size_t(i)];
    if (old.readOnly == 1) {
        LastError = packReadOnly;
        I::Report(*this, "[UpdateObject]:Невозможно обновить readonly объект");
        return false;
    }
    if (type == -1)
        type = old.type;
    else if (type != old.type) {
        LastError = packTypeMismatch;
        I::Report(*this, "[UpdateObject]:Несовпадение типа");
        return false;
    }
    LastObject = i;
    if (size < 0 || (body == nullptr && size > 0)) {
        LastError = packWriteFailed;
        return false;
    }
    if (!I::Readable(*this, old)) {
        LastError = packReadFailed;
        return false;
    }
    if (old.IsRaw() && size <= old.storedSize) {
        // Records hidden behind this one would outlive its new content: they go first.
        if (!I::DropShadowed(*this, i)) {
            LastError = packWriteFailed;
            return false;
        }
        // In place: the body, then zeros to the end of its region.
        std::vector<uint8_t> region, previous;
        try {
            region.assign(size_t(old.storedSize), 0);
            previous.resize(size_t(old.storedSize));
        } catch (const std::bad_alloc&) {
            LastError = packWriteFailed;
            return false;
        }
        // What the region holds now, so that a failed change can put it back.
        if (old.storedSize > 0 && (file_->Seek(old.offset, 0) != 0 ||
                                   file_->Read(previous.data(), unsigned(old.storedSize), 1) != 1)) {
            LastError = packReadFailed;
            return false;
        }
        if (size > 0)
            std::memcpy(region.data(), body, size_t(size));
        ONEOBJECTDESCRIPTOR& r = objects_[size_t(i)];
        r.size = size;
        r.checksum = GenerateCheckSum(body, size);
        // The body, then its record where it stands: the catalogue does not move.
        const PackBodyWrite write{old.offset, region.data(), old.storedSize, previous.data()};
        if (I::WriteRecord(*this, i, old, &write) != PackWrite::done) {
            LastError = packWriteFailed;
            return false;
        }
        if (r.checksum != old.checksum)
            I::Touch(*this);
        return count.Result(true);
    }

    // Replacing: the new body at the end under the old record's pocket, user byte and user fields;
    // the old record goes, and with it the records of its name it hides (lookups find the first
    // live one), so that the name reads the new body.
    ONEOBJECTDESCRIPTOR r = old;
    r.size = r.storedSize = size;
    r.type = int16_t(type);
    std::memset(r.packer, 0, sizeof r.packer);
    if (packer != nullptr && std::strlen(packer) < sizeof r.packer)
        std::strcpy(r.packer, packer);
    r.checksum = GenerateCheckSum(body, size);
    std::vector<uint8_t> packed;
    const void* stored = PackFor(Packer, r, body, size, packed);
    if (I::Roomy(*this)) {
        // A package of many records: the hidden records marked deleted first, so that none comes
        // to light; then the new record at the end and the old one marked deleted (Append); the
        // deleted records go when they are as many as the live.
        if (!I::DropShadowed(*this, i) || I::Append(*this, r, stored, i) != PackWrite::done) {
            LastError = packWriteFailed;
            return false;
        }
        LastObject = Header.count - 1;
        I::Indexed(*this, LastObject);
        I::Touch(*this);
        if (I::DeletedAsManyAsLive(*this) && RemoveDeleted())
            LastObject = Header.count - 1;
        return count.Result(true);
    }
    // A small package: a new file holds every other live record that is not hidden, in order, then
    // the new one.
    std::vector<ONEOBJECTDESCRIPTOR> records;
    records.reserve(size_t(Header.count));
    std::unordered_set<std::string> seen;
    for (int32_t k = 0; k < Header.count; ++k) {
        const ONEOBJECTDESCRIPTOR& o = objects_[size_t(k)];
        if (o.IsDeleted() || (o.NameTerminated() && !seen.insert(I::PocketKey(o.pocket, o.Name())).second))
            continue;
        if (k != i)
            records.push_back(o);
    }
    records.push_back(r);
    if (!I::RewriteFile(*this, std::move(records), stored, r.storedSize)) {
        LastError = packWriteFailed;
        return false;
    }
    LastObject = Header.count - 1;
    I::Touch(*this);
    return count.Result(true);
}

bool FPACK::DeleteObject(const AnsiString& name)
{
    if (!I::Ready(*this))
        return false;
    const int32_t i = GetNumObjectByName(name);
    if (i < 0)
        return false;
    FailureCount count{*this};
    if (objects_[size_t(i)].readOnly == 1) {
        I::Report(*this, "[DeleteObject]:Невозможно удалить readonly объект");
        return false;
    }
    // The records it hides first, so that none comes to light; then its own mark where it stands.
    if (!I::DropShadowed(*this, i) || I::WriteMark(*this, i) != PackWrite::done)
        return false;
    LastObject = i;
    I::Touch(*this);
    return count.Result(true);
}

bool FPACK::DeleteObjects(const char* mask, bool keepMarks)
{
    if (!I::Ready(*this))
        return false;
    const std::vector<ONEOBJECTDESCRIPTOR> before = I::Live(*this);
    bool any = false;
    for (int32_t i = 0; i < Header.count; ++i) {
        ONEOBJECTDESCRIPTOR& r = objects_[size_t(i)];
        if (r.IsDeleted() || !r.NameTerminated() || !I::InPocket(*this, r) ||
            !MatchesMask(mask, std::string(r.Name())))
            continue;
        if (r.readOnly == 1) {
            I::Report(*this, "[DeleteObject]:Невозможно удалить readonly объект");
            continue;
        }
        r.MarkDeleted();
        countDeletedAt_ = 0;
        LastObject = i;
        any = true;
    }
    if (any) {
        I::Invalidate(*this);
        if (I::WriteChange(*this, nullptr, before, Header) != PackWrite::done)
            return false;
        I::Touch(*this);
    }
    if (!keepMarks)
        return RemoveDeleted();
    return any;
}

bool FPACK::RemoveDeleted()
{
    if (!I::Ready(*this))
        return false;
    // Records hidden behind an earlier one of their pocket and name go with the deleted ones.
    std::vector<ONEOBJECTDESCRIPTOR> live;
    std::unordered_set<std::string> seen;
    for (int32_t i = 0; i < Header.count; ++i) {
        const ONEOBJECTDESCRIPTOR& r = objects_[size_t(i)];
        if (r.IsDeleted() || (r.NameTerminated() && !seen.insert(I::PocketKey(r.pocket, r.Name())).second))
            continue;
        live.push_back(r);
    }
    if (int32_t(live.size()) == Header.count)
        return true;
    if (!I::RewriteFile(*this, std::move(live), nullptr, 0))
        return false;
    I::Touch(*this);
    return true;
}

bool FPACK::RenameObject(const AnsiString& oldName, const AnsiString& newName)
{
    const int32_t i = GetNumObjectByName(oldName);
    if (i < 0) {
        I::Report(*this, "[RenameObject]:Объекта с таким именем не существует");
        return false;
    }
    if (GetNumObjectByName(newName) >= 0) {
        I::Report(*this, "[RenameObject]:Объект с таким именем уже существует");
        return false;
    }
    if (!I::Ready(*this))
        return false;
    const std::vector<ONEOBJECTDESCRIPTOR> before = I::Live(*this);
    // The records the old name hides go in the same change: none comes to light under it.
    I::MarkShadowed(*this, i);
    if (!objects_[size_t(i)].SetName(newName)) {
        objects_ = before;
        I::Invalidate(*this);
        return false;
    }
    I::Invalidate(*this);
    if (I::WriteChange(*this, nullptr, before, Header) != PackWrite::done)
        return false;
    I::Touch(*this);
    return true;
}

// ---- between packages ----------------------------------------------------------------------------

bool FpackInternals::CopyRecordTo(FPACK& source, int32_t index, FPACK& destination, bool withPocket)
{
    const ONEOBJECTDESCRIPTOR r = source.objects_[size_t(index)];
    if (!Backed(source, r)) {
        source.LastError = packReadFailed;
        return false;
    }
    // The body with one guard byte after it.
    std::vector<uint8_t> body;
    try {
        body.assign(size_t(r.size) + 1, 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    source.LastError = ReadBody(source, r, body.data());
    if (source.LastError != packOk)
        return false;
    source.LastObject = index;

    const int32_t kept = destination.CurrentPocket;
    if (withPocket && source.CurrentPocket != pocketDefault) {
        const FOBJECT* pocket = source.Pockets.FindByNameOrId("", source.CurrentPocket, false);
        const AnsiString pocketName = pocket ? pocket->Name : AnsiString();
        destination.SetPocket(pocketName.c_str(), source.CurrentPocket, true, true);
    }
    const AnsiString name(std::string(r.Name()).c_str());
    bool ok = destination.UpdateObject(name, body.data(), r.size, r.type, r.packer);
    if (ok) {
        // Only the metadata follows the body: type, read-only, user byte and fields, and the pocket
        // when asked.
        const int32_t at = destination.LastObject;
        const ONEOBJECTDESCRIPTOR before = destination.objects_[size_t(at)];
        ONEOBJECTDESCRIPTOR& d = destination.objects_[size_t(at)];
        d.readOnly = r.readOnly;
        d.userByte = r.userByte;
        d.user1 = r.user1;
        d.user2 = r.user2;
        d.user3 = r.user3;
        d.user4 = r.user4;
        const int16_t pocket = withPocket ? r.pocket : int16_t(kept);
        if (pocket != d.pocket) {
            Unindexed(destination, at);
            d.pocket = pocket;
            Indexed(destination, at);
        }
        // Fields of the record's second half only: written where it stands.
        ok = WriteRecord(destination, at, before, nullptr) == PackWrite::done;
    }
    if (!ok)
        Report(source, "[CopyObjectTo]:Копирование объекта отменено");
    destination.CurrentPocket = kept;
    if (body.back() != 0)
        Report(source, "[CopyObjectTo]:Ошибка памяти");
    return ok;
}

bool FPACK::CopyObjectTo(FPACK& destination, const AnsiString& name, bool withPocket)
{
    if (!I::Ready(*this) || CurrentPocket == pocketNone || CurrentPocket == pocketEvery)
        return false;
    const int32_t i = GetNumObjectByName(name);
    if (i < 0)
        return false;
    return I::CopyRecordTo(*this, i, destination, withPocket);
}

bool FPACK::CopyObjectsTo(FPACK& destination, const kl& names)
{
    FOBJLIST<kl> list;
    if (names.count <= 1)
        CreateListOfObjects("*", list);
    else {
        const char* text = names.data;
        const char* end = text + names.count - 1;
        while (true) {
            const char* comma = std::find(text, end, ',');
            list.Add(kl(std::string(text, comma).c_str()));
            if (comma == end)
                break;
            text = comma + 1;
        }
    }
    for (kl* name = list.GetFirst(); name != nullptr; name = list.GetNext()) {
        const AnsiString n = name->ToAnsiString();
        if (n == AnsiString(pocketsInfoName) || GetNumObjectByName(n) < 0)
            continue;
        if (!CopyObjectTo(destination, n, false))
            return false;
    }
    return true;
}

FPACK& FPACK::operator&(FPACK& source)
{
    if (!I::Ready(source))
        return *this;
    const int32_t kept = source.CurrentPocket;
    // Record by record, each from its own pocket; the pocket table is the destination's own and
    // follows from the pockets the copies make.
    const int32_t n = source.Header.count;
    for (int32_t i = 0; i < n && i < source.Header.count; ++i) {
        const ONEOBJECTDESCRIPTOR& r = source.objects_[size_t(i)];
        if (r.IsDeleted() || !r.NameTerminated() || (r.pocket == 0 && r.Name() == pocketsInfoName) ||
            I::Hidden(source, i))
            continue;
        source.CurrentPocket = r.pocket;
        I::CopyRecordTo(source, i, *this, true);
    }
    source.CurrentPocket = kept;
    return *this;
}

bool FPACK::AddPacket(FPACK& package, const AnsiString& name, const char* packer)
{
    const int64_t size = package.GetFileSize();
    if (size <= 0 || size > INT32_MAX)
        return false;
    std::vector<uint8_t> body;
    try {
        body.resize(size_t(size));
    } catch (const std::bad_alloc&) {
        return false;
    }
    const bool read = package.GetBody(body.data(), size) == size;
    if (!read)
        return false;
    if (!UpdateObject(name, body.data(), int32_t(size), KL::NODETYPE, packer ? packer : "")) {
        I::Report(*this, "[AddPacket]:Невозможно добавить/обновить объект");
        return false;
    }
    return true;
}

bool FPACK::GetPacket(FPACK& package, const AnsiString& name)
{
    LastPacketName = name;
    const ONEOBJECTDESCRIPTOR* r = GetObjectRecByName(name);
    if (r == nullptr || r->size <= 0 || package.file_ == nullptr || !I::Backed(*this, *r))
        return false;
    std::vector<uint8_t> body;
    try {
        body.resize(size_t(r->size));
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (!GetObjectA(name, body.data(), -1, nullptr))
        return false;
    // Only bytes that open as a package replace the other package's file: its header, an object
    // count Open takes and a catalogue that lies within the bytes.
    if (!OpensAsPackage(body, packetMaximum))
        return false;
    xFile& f = *package.file_;
    if (f.isMemoryFile) {
        if (f.ChSize(0) != 0 || f.Seek(0, 0) != 0 || f.Write(body.data(), unsigned(body.size()), 1) != 1)
            return false;
    } else {
        // A disk file takes the package whole or not at all.
        const AnsiString target(f.name);
        vPackageStore& store = I::Store(package);
        std::unique_ptr<xFile> out = store.BeginReplacement(target, false);
        if (!out)
            return false;
        if (out->Write(body.data(), unsigned(body.size()), 1) != 1) {
            store.AbandonReplacement(std::move(out));
            return false;
        }
        if (!store.CommitReplacement(std::move(out), target, &f))
            return false;
    }
    return package.Open(name, nullptr, packetMaximum, true);
}

// ---- the package file ------------------------------------------------------------------------------

bool FPACK::CreateCopy(const AnsiString& name)
{
    vPackageStore& store = I::Store(*this);
    std::unique_ptr<xFile> copy = store.BeginReplacement(name, false);
    if (!copy) {
        I::Report(*this, "[CreateCopy]:Невозможно создать копию (copyh.Assign)");
        return false;
    }
    if (file_ != nullptr)
        file_->HandOver();
    std::unique_ptr<xFile> source = store.OpenExisting(Name);
    if (!source) {
        I::Report(*this, "[CreateCopy]:Невозможно создать копию (handle.Assign)");
        store.AbandonReplacement(std::move(copy));
        return false;
    }
    const bool copied = source->Seek(0, 0) == 0 && source->CopyTo(*copy, static_cast<unsigned long>(-1)) == 0;
    source->Close();
    if (!copied) {
        I::Report(*this, "[CreateCopy]:Невозможно создать копию (handle.CopyTo)");
        store.AbandonReplacement(std::move(copy));
        return false;
    }
    xFile* current =
        (file_ != nullptr && !file_->isMemoryFile && AnsiString(file_->name) == name) ? file_ : nullptr;
    if (!store.CommitReplacement(std::move(copy), name, current)) {
        I::Report(*this, "[CreateCopy]:Невозможно создать копию (handle.CopyTo)");
        return false;
    }
    return true;
}

bool FPACK::SaveAs(const AnsiString& name)
{
    if (!CreateCopy(name))
        return false;
    SetName(name);
    // The package goes on in the copy.
    if (file_ != nullptr && !file_->isMemoryFile) {
        file_->Close();
        if (file_->Assign(name) != 0) {
            open_ = false;
            return false;
        }
    }
    return true;
}

bool FPACK::SaveToDisk(const AnsiString& name)
{
    vPackageStore& store = I::Store(*this);
    std::unique_ptr<xFile> copy = store.BeginReplacement(name, false);
    if (!copy) {
        I::Report(*this, "[SaveToDisk]:Невозможно создать копию (copyh.Assign)");
        return false;
    }
    const bool copied = file_ != nullptr && file_->HandOver() == 0 && file_->Seek(0, 0) == 0 &&
                        file_->CopyTo(*copy, static_cast<unsigned long>(-1)) == 0;
    if (!copied) {
        I::Report(*this, "[SaveToDisk]:Невозможно создать копию (handle.CopyTo)");
        store.AbandonReplacement(std::move(copy));
        return false;
    }
    xFile* current = (!file_->isMemoryFile && AnsiString(file_->name) == name) ? file_ : nullptr;
    if (!store.CommitReplacement(std::move(copy), name, current)) {
        I::Report(*this, "[SaveToDisk]:Невозможно создать копию (handle.CopyTo)");
        return false;
    }
    return true;
}
