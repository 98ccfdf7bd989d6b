// The package file: records and header byte by byte, the checksum, creating and opening, the name
// index, and the two ways a change reaches the file (written in place behind a safe catalogue, or as
// a whole new file put in the old one's place).
#include "kelmlib/package/Fpacket.h"

#include "kelmlib/base/Codepages.h"
#include "kelmlib/package/Fpacketinternal.h"
#include "kelmlib/package/Packer.h"
#include "platform/Fileio.h"
#include "platform/Filemove.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

namespace {

void Put32(uint8_t* b, uint32_t v)
{
    b[0] = uint8_t(v);
    b[1] = uint8_t(v >> 8);
    b[2] = uint8_t(v >> 16);
    b[3] = uint8_t(v >> 24);
}
void Put16(uint8_t* b, uint16_t v)
{
    b[0] = uint8_t(v);
    b[1] = uint8_t(v >> 8);
}
uint32_t Get32(const uint8_t* b)
{
    return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}
uint16_t Get16(const uint8_t* b)
{
    return uint16_t(b[0] | b[1] << 8);
}

// The largest body a packed stream of n bytes can give: deflate shrinks at most about 1032 to 1.
int64_t MostUnpacked(int64_t stored)
{
    return stored * 1032 + 1032;
}

// Where a replacement of a disk file is written before it takes the file's place.
AnsiString ReplacementName(const AnsiString& target)
{
    return target + ".~pk";
}

class vDefaultPackageStore final : public vPackageStore {
public:
    std::unique_ptr<xFile> BeginReplacement(const AnsiString& target, bool memory) override
    {
        if (memory)
            return std::make_unique<mFile>(nullptr);
        auto file = std::make_unique<dFile>();
        if (file->Create(ReplacementName(target), -1) != 0)
            return nullptr;
        return file;
    }

    bool CommitReplacement(std::unique_ptr<xFile> replacement, const AnsiString& target,
                           xFile* current) override
    {
        if (replacement->isMemoryFile) {
            auto* from = dynamic_cast<mFile*>(replacement.get());
            auto* to = dynamic_cast<mFile*>(current);
            if (from == nullptr || to == nullptr)
                return false;
            std::swap(from->stream, to->stream);
            to->Seek(0, 0);
            return true;
        }
        const bool flushed = replacement->Flush() == 0;
        replacement->Close();
        const std::string from = ReplacementName(target).c_str();
        if (!flushed) {
            platform::RemoveFile(from);
            return false;
        }
        if (current != nullptr)
            current->Close();
        const bool moved = platform::MoveReplacing(from, target.c_str());
        if (!moved)
            platform::RemoveFile(from);
        if (current != nullptr && current->Assign(target) != 0)
            return false;
        return moved;
    }

    void AbandonReplacement(std::unique_ptr<xFile> replacement) override
    {
        const bool disk = !replacement->isMemoryFile;
        const std::string name = replacement->name;
        replacement->Close();
        if (disk)
            platform::RemoveFile(name);
    }

    std::unique_ptr<xFile> OpenExisting(const AnsiString& name) override
    {
        std::FILE* stream = platform::OpenFile(name.c_str(), "rb");
        if (stream == nullptr)
            return nullptr;
        std::fclose(stream);
        auto file = std::make_unique<dFile>();
        if (file->Assign(name) != 0)
            return nullptr;
        return file;
    }
};

bool ReadAll(xFile& f, int64_t at, void* data, int64_t n)
{
    if (n == 0)
        return true;
    return f.Seek(long(at), 0) == 0 && f.Read(data, unsigned(n), 1) == 1;
}

bool WriteAll(xFile& f, int64_t at, const void* data, int64_t n)
{
    if (n == 0)
        return true;
    return f.Seek(long(at), 0) == 0 && f.Write(data, unsigned(n), 1) == 1;
}

// A record's stored bytes, of a region that lies in the file.
bool ReadStored(xFile& f, const ONEOBJECTDESCRIPTOR& r, std::vector<uint8_t>& stored)
{
    try {
        stored.resize(size_t(r.storedSize));
    } catch (const std::bad_alloc&) {
        return false;
    }
    return ReadAll(f, r.offset, stored.data(), r.storedSize);
}

} // namespace

vPackageStore& DefaultPackageStore()
{
    static vDefaultPackageStore store;
    return store;
}

// ---- records and header --------------------------------------------------------------------------

bool ONEOBJECTDESCRIPTOR::SetName(const char* text)
{
    const size_t n = text ? std::strlen(text) : 0;
    if (n >= size_t(packNameField))
        return false;
    std::memcpy(name, text ? text : "", n);
    name[n] = 0;
    return true;
}

bool ONEOBJECTDESCRIPTOR::SetName(const AnsiString& text)
{
    const char* c = text.c_str();
    if (std::strlen(c) != size_t(text.Length()))
        return false;
    return SetName(c);
}

std::string_view ONEOBJECTDESCRIPTOR::Name() const
{
    const void* zero = std::memchr(name, 0, sizeof name);
    return std::string_view(name, zero ? static_cast<const char*>(zero) - name : sizeof name);
}

bool ONEOBJECTDESCRIPTOR::NameTerminated() const
{
    return std::memchr(name, 0, sizeof name) != nullptr;
}

namespace {

// The field holds the head of one of the package's own packer names and the tail of the deletion
// mark after it: a mark whose write reached the disk only from a page boundary inside it on. No
// packer of ours is named so, and a record of that name could never be read.
bool TornMarkTail(const char* field)
{
    for (const char* name : {packerBest, packerFast, packerPak1}) {
        const size_t length = std::strlen(name) + 1;
        for (int32_t k = 1; k < markLength; ++k)
            if (size_t(k) <= length && std::memcmp(field, name, size_t(k)) == 0 &&
                std::memcmp(field + k, deletedMark + k, size_t(markLength - k)) == 0)
                return true;
    }
    return false;
}

} // namespace

bool ONEOBJECTDESCRIPTOR::IsDeleted() const
{
    // The mark's first byte is enough: no packer name begins with it, so a mark torn after any of
    // its bytes still reads as deleted, and a whole "DELETED" mark of older files reads as before.
    // Torn the other way (its first bytes lost) over a packed record, the rest of it tells.
    return packer[0] == deletedMark[0] || TornMarkTail(packer);
}

void ONEOBJECTDESCRIPTOR::MarkDeleted()
{
    std::memcpy(packer, deletedMark, markLength);
}

void ONEOBJECTDESCRIPTOR::Encode(uint8_t* b) const
{
    Put32(b, uint32_t(offset));
    std::memcpy(b + 4, name, 64);
    Put32(b + 68, checksum);
    Put32(b + 72, uint32_t(size));
    Put32(b + 76, uint32_t(storedSize));
    std::memcpy(b + 80, packer, 12);
    Put16(b + 92, uint16_t(type));
    b[94] = readOnly;
    b[95] = userByte;
    Put32(b + 96, uint32_t(user1));
    Put32(b + 100, uint32_t(user2));
    Put32(b + 104, uint32_t(user3));
    Put32(b + 108, uint32_t(user4));
    Put16(b + 112, uint16_t(pocket));
    std::memcpy(b + 114, reserved, 7);
}

void ONEOBJECTDESCRIPTOR::Decode(const uint8_t* b)
{
    offset = int32_t(Get32(b));
    std::memcpy(name, b + 4, 64);
    checksum = Get32(b + 68);
    size = int32_t(Get32(b + 72));
    storedSize = int32_t(Get32(b + 76));
    std::memcpy(packer, b + 80, 12);
    type = int16_t(Get16(b + 92));
    readOnly = b[94];
    userByte = b[95];
    user1 = int32_t(Get32(b + 96));
    user2 = int32_t(Get32(b + 100));
    user3 = int32_t(Get32(b + 104));
    user4 = int32_t(Get32(b + 108));
    pocket = int16_t(Get16(b + 112));
    std::memcpy(reserved, b + 114, 7);
}

void FPACK::HEADER::Clear()
{
    std::memset(signature, 0, sizeof signature);
    count = 0;
    catalogOffset = packHeaderSize;
    std::memset(reserved, 0, sizeof reserved);
}

void FPACK::HEADER::Encode(uint8_t* b) const
{
    std::memcpy(b, signature, 80);
    Put32(b + 80, uint32_t(count));
    Put32(b + 84, uint32_t(catalogOffset));
    std::memcpy(b + 88, reserved, 250);
}

void FPACK::HEADER::Decode(const uint8_t* b)
{
    std::memcpy(signature, b, 80);
    count = int32_t(Get32(b + 80));
    catalogOffset = int32_t(Get32(b + 84));
    std::memcpy(reserved, b + 88, 250);
}

// ---- the package object ----------------------------------------------------------------------------

FPACK::FPACK() : index_(std::make_unique<NameIndex>())
{
    Packer = &Compressor;
    Header.Clear();
}

FPACK::~FPACK() = default;

void FPACK::UseDiskFile()
{
    if (file_)
        file_->Close();
    file_ = &DiskFile;
    open_ = false;
}

void FPACK::UseMemoryFile()
{
    if (file_)
        file_->Close();
    file_ = &MemoryFile;
    open_ = false;
}

void FPACK::UseFile(xFile* file)
{
    if (file_)
        file_->Close();
    file_ = file;
    open_ = false;
}

uint32_t FPACK::GenerateCheckSum(const void* data, int64_t length)
{
    const int64_t n = std::clamp<int64_t>(length, 0, 65535);
    const uint16_t crc = CRC16(static_cast<const unsigned char*>(data), uint32_t(n));
    return uint32_t(int32_t(int16_t(crc)));
}

bool FPACK::ReallocObjectsDescr(int64_t n)
{
    FpackInternals::Invalidate(*this);
    FpackInternals::ForgetBodyEnd(*this);
    if (n <= 0) {
        std::vector<ONEOBJECTDESCRIPTOR>().swap(objects_);
        return true;
    }
    if (n > INT32_MAX / packRecordSize)
        return false;
    try {
        objects_.resize(size_t(n));
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

void FPACK::Free()
{
    ReallocObjectsDescr(0);
    AreasLayout = AnsiString();
    IndexRecordLayout = AnsiString();
    Pockets.Clear();
    Header.count = 0;
    open_ = false;
}

bool FPACK::UpdateHeader(xFile* file)
{
    if (file == nullptr)
        return false;
    uint8_t bytes[packHeaderSize];
    Header.Encode(bytes);
    return WriteAll(*file, 0, bytes, packHeaderSize);
}

std::vector<ONEOBJECTDESCRIPTOR> FpackInternals::Live(const FPACK& p)
{
    return std::vector<ONEOBJECTDESCRIPTOR>(p.objects_.begin(), p.objects_.begin() + p.Header.count);
}

std::vector<uint8_t> FpackInternals::EncodeCatalogue(const std::vector<ONEOBJECTDESCRIPTOR>& records,
                                                     int32_t count)
{
    std::vector<uint8_t> bytes(size_t(count) * packRecordSize);
    for (int32_t i = 0; i < count; ++i)
        records[size_t(i)].Encode(bytes.data() + size_t(i) * packRecordSize);
    return bytes;
}

bool FPACK::ReadCatalog(xFile* file, int32_t offset, int32_t count)
{
    if (file == nullptr || count < 0 || offset < 0)
        return false;
    // Never more records than the file holds after the offset.
    const int64_t size = file->GetSize();
    if (int64_t(count) * packRecordSize > size - int64_t(offset))
        return false;
    if (file->Seek(offset, 0) != 0 || !ReallocObjectsDescr(count))
        return false;
    if (count == 0)
        return true;
    std::vector<uint8_t> bytes;
    try {
        bytes.resize(size_t(count) * packRecordSize);
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (file->Read(bytes.data(), unsigned(bytes.size()), 1) != 1)
        return false;
    for (int32_t i = 0; i < count; ++i)
        objects_[size_t(i)].Decode(bytes.data() + size_t(i) * packRecordSize);
    return true;
}

bool FPACK::WriteCatalog(xFile* file, int32_t offset, int32_t count)
{
    if (file == nullptr || count < 0 || count > Capacity())
        return false;
    FpackInternals::ForgetBodyEnd(*this);
    file->ChSize(offset);
    if (file->Seek(0, 2) != 0)
        return false;
    if (count > 0) {
        const std::vector<uint8_t> bytes = FpackInternals::EncodeCatalogue(objects_, count);
        if (file->Write(bytes.data(), unsigned(bytes.size()), 1) != 1)
            return false;
    }
    if (FlushAfterCatalog)
        file->HandOver();
    return true;
}

bool FPACK::SetName(const AnsiString& name)
{
    Name = name;
    return true;
}

bool FPACK::CreateNew(const AnsiString& name, const char* signature, int32_t /*maximum*/)
{
    if (file_ == nullptr)
        return false;
    open_ = false;
    Header.Clear();
    if (signature != nullptr && std::strlen(signature) < sizeof Header.signature)
        std::strcpy(Header.signature, signature);
    ReallocObjectsDescr(0);
    SetName(name);
    bool ok = false;
    if (file_->Assign(name) != 0)
        FpackInternals::Report(*this, "[CreateNew]:Невозможно создать новый (xfile->Assign)");
    else if (!UpdateHeader(file_))
        FpackInternals::Report(*this, "[CreateNew]:Невозможно создать новый (UpdateHeader)");
    else if (!WriteCatalog(file_, packHeaderSize, 0))
        FpackInternals::Report(*this, "[CreateNew]:Невозможно создать новый (WriteCatalog)");
    else
        ok = true;
    if (TrackChanges)
        Changed = false;
    CurrentPocket = pocketDefault;
    open_ = ok;
    return ok;
}

bool FPACK::Open(const AnsiString& name, const char* signature, int32_t maximum, bool keepFile)
{
    if (file_ == nullptr)
        return false;
    open_ = false;
    const char* createWith = signature ? signature : packDefaultSignature;
    if (!keepFile)
        file_->Assign(name);
    const long size = file_->GetSize();
    if (size == 0 || size == -1) {
        if (!CreateNew(name, createWith, maximum))
            return false;
        open_ = false;
    }
    SetName(name);

    HEADER read;
    read.Clear();
    uint8_t bytes[packHeaderSize];
    bool good = ReadAll(*file_, 0, bytes, packHeaderSize);
    if (good) {
        read.Decode(bytes);
        if (signature != nullptr && std::strncmp(read.signature, signature, sizeof read.signature) != 0)
            good = false;
    }
    if (good && (read.count < 0 || read.count > maximum)) {
        FpackInternals::Report(*this, "[Open]:Непозволительное количество объектов");
        good = false;
    }
    // The catalogue must start inside the file, after the header.
    if (good &&
        (read.catalogOffset < packHeaderSize || int64_t(read.catalogOffset) > int64_t(file_->GetSize())))
        good = false;
    ReallocObjectsDescr(0);
    Pockets.Clear();
    Header = read;
    if (good && !ReadCatalog(file_, read.catalogOffset, read.count))
        good = false;
    // Two live bodies sharing bytes would make a change of one rewrite the other.
    if (good && FpackInternals::RegionsOverlap(*this))
        good = false;
    if (!good) {
        FpackInternals::Report(*this, "[Open]:Ошибка чтения каталога файл-пакета (ReadCatalog)");
        ReallocObjectsDescr(0);
        Header.count = 0;
    }
    if (TrackChanges)
        Changed = false;
    open_ = good;
    if (good)
        LoadPocketsInfo();
    CurrentPocket = pocketDefault;
    return good;
}

int64_t FPACK::GetFileSize()
{
    return file_ ? int64_t(file_->GetSize()) : -1;
}

int64_t FPACK::GetBody(void* buffer, int64_t capacity)
{
    const int64_t size = GetFileSize();
    if (buffer == nullptr || size <= 0 || capacity < size)
        return 0;
    if (file_->HandOver(), !ReadAll(*file_, 0, buffer, size))
        return 0;
    return size;
}

uint32_t FPACK::GetBodyCRC()
{
    if (!FpackInternals::Ready(*this))
        return 0;
    const int64_t n = std::min<int64_t>(int64_t(Header.catalogOffset) - packHeaderSize, 65535);
    if (n <= 0)
        return 0;
    std::vector<uint8_t> bytes(static_cast<size_t>(n));
    if (!ReadAll(*file_, packHeaderSize, bytes.data(), n))
        return 0;
    return GenerateCheckSum(bytes.data(), n);
}

// ---- shared inner workings ---------------------------------------------------------------------

void FpackInternals::Report(FPACK& p, const char* text)
{
    if (p.Messages)
        p.Messages->PackMessage(AnsiString(text), 0, 0);
}

std::string FpackInternals::PocketKey(int32_t pocket, std::string_view name)
{
    std::string key;
    key.reserve(name.size() + 2);
    key.push_back(char(pocket & 0xFF));
    key.push_back(char((pocket >> 8) & 0xFF));
    key.append(name);
    return key;
}

void FpackInternals::Invalidate(FPACK& p)
{
    FPACK::NameIndex& index = *p.index_;
    if (index.valid) {
        index.byPocket.clear();
        index.valid = false;
    }
    if (index.byNameValid) {
        index.byName.clear();
        index.byNameValid = false;
    }
}

void FPACK::NameIndex::Records::Add(int32_t i)
{
    if (first < 0) {
        first = i;
        return;
    }
    if (i == first)
        return;
    if (i < first)
        std::swap(i, first);
    // New records come at the end of the catalogue: almost always appended.
    if (rest.empty() || rest.back() < i) {
        rest.push_back(i);
        return;
    }
    const auto at = std::lower_bound(rest.begin(), rest.end(), i);
    if (*at != i)
        rest.insert(at, i);
}

bool FPACK::NameIndex::Records::Remove(int32_t i)
{
    if (i == first) {
        if (rest.empty()) {
            first = -1;
        } else {
            first = rest.front();
            rest.erase(rest.begin());
        }
        return true;
    }
    const auto at = std::lower_bound(rest.begin(), rest.end(), i);
    if (at == rest.end() || *at != i)
        return false;
    rest.erase(at);
    return true;
}

void FpackInternals::RemoveFrom(std::unordered_map<std::string, FPACK::NameIndex::Records>& map,
                                const std::string& key, int32_t i)
{
    const auto it = map.find(key);
    if (it != map.end() && it->second.Remove(i) && it->second.first < 0)
        map.erase(it);
}

void FpackInternals::Indexed(FPACK& p, int32_t i)
{
    FPACK::NameIndex& index = *p.index_;
    const ONEOBJECTDESCRIPTOR& r = p.objects_[size_t(i)];
    if (r.IsDeleted() || !r.NameTerminated())
        return;
    if (index.valid)
        index.byPocket[PocketKey(r.pocket, r.Name())].Add(i);
    if (index.byNameValid)
        index.byName[std::string(r.Name())].Add(i);
}

void FpackInternals::Unindexed(FPACK& p, int32_t i)
{
    FPACK::NameIndex& index = *p.index_;
    const ONEOBJECTDESCRIPTOR& r = p.objects_[size_t(i)];
    if (r.IsDeleted() || !r.NameTerminated())
        return;
    if (index.valid)
        RemoveFrom(index.byPocket, PocketKey(r.pocket, r.Name()), i);
    if (index.byNameValid)
        RemoveFrom(index.byName, std::string(r.Name()), i);
}

void FpackInternals::BuildIndex(FPACK& p, FPACK::NameIndex& index, bool byPocket)
{
    bool& wanted = byPocket ? index.valid : index.byNameValid;
    bool& other = byPocket ? index.byNameValid : index.valid;
    if (wanted)
        return;
    auto& map = byPocket ? index.byPocket : index.byName;
    map.clear();
    map.reserve(size_t(std::max(p.Header.count, 0)));
    // Indexed fills the valid maps: only the one being built, for now.
    const bool kept = other;
    other = false;
    wanted = true;
    for (int32_t i = 0; i < p.Header.count; ++i)
        Indexed(p, i);
    other = kept;
}

int32_t FpackInternals::Find(FPACK& p, std::string_view name)
{
    if (p.CurrentPocket == pocketNone || name.size() >= size_t(packNameField))
        return -1;
    if (p.CurrentPocket != pocketEvery && (p.CurrentPocket < INT16_MIN || p.CurrentPocket > INT16_MAX))
        return -1;
    FPACK::NameIndex& index = *p.index_;
    const bool any = p.CurrentPocket == pocketEvery;
    for (int attempt = 0; attempt < 2; ++attempt) {
        BuildIndex(p, index, !any);
        auto& map = any ? index.byName : index.byPocket;
        const auto it = map.find(any ? std::string(name) : PocketKey(p.CurrentPocket, name));
        if (it == map.end())
            return -1;
        const int32_t found = it->second.first;
        // A record changed behind the index (through a pointer handed out) makes it build again.
        const ONEOBJECTDESCRIPTOR* r =
            found >= 0 && found < p.Header.count ? &p.objects_[size_t(found)] : nullptr;
        if (r && !r->IsDeleted() && r->Name() == name && r->NameTerminated() && InPocket(p, *r))
            return found;
        Invalidate(p);
    }
    return -1;
}

bool FpackInternals::Hidden(FPACK& p, int32_t i)
{
    const ONEOBJECTDESCRIPTOR& r = p.objects_[size_t(i)];
    if (r.IsDeleted() || !r.NameTerminated())
        return false;
    FPACK::NameIndex& index = *p.index_;
    const std::string key = PocketKey(r.pocket, r.Name());
    for (int attempt = 0; attempt < 2; ++attempt) {
        BuildIndex(p, index, true);
        const auto it = index.byPocket.find(key);
        const int32_t first = it == index.byPocket.end() ? -1 : it->second.first;
        const ONEOBJECTDESCRIPTOR* f =
            first >= 0 && first < p.Header.count ? &p.objects_[size_t(first)] : nullptr;
        if (f && !f->IsDeleted() && f->pocket == r.pocket && f->Name() == r.Name() && first <= i)
            return first != i;
        Invalidate(p);
    }
    return false;
}

bool FpackInternals::Readable(const FPACK& p, const ONEOBJECTDESCRIPTOR& r)
{
    if (!r.NameTerminated() || std::memchr(r.packer, 0, sizeof r.packer) == nullptr)
        return false;
    if (r.size < 0 || r.storedSize < 0 || r.offset < packHeaderSize)
        return false;
    if (int64_t(r.offset) + r.storedSize > int64_t(p.Header.catalogOffset))
        return false;
    if (r.IsRaw())
        return r.size <= r.storedSize;
    return int64_t(r.size) <= MostUnpacked(r.storedSize);
}

bool FpackInternals::RegionsOverlap(const FPACK& p)
{
    std::vector<std::pair<int64_t, int64_t>> regions;
    regions.reserve(size_t(p.Header.count));
    for (int32_t i = 0; i < p.Header.count; ++i) {
        const ONEOBJECTDESCRIPTOR& r = p.objects_[size_t(i)];
        if (!r.IsDeleted() && r.storedSize > 0 && Readable(p, r))
            regions.emplace_back(r.offset, int64_t(r.offset) + r.storedSize);
    }
    std::sort(regions.begin(), regions.end());
    for (size_t k = 1; k < regions.size(); ++k)
        if (regions[k].first < regions[k - 1].second)
            return true;
    return false;
}

bool FpackInternals::Backed(FPACK& p, const ONEOBJECTDESCRIPTOR& r, bool exact)
{
    if (!Readable(p, r) || r.IsDeleted())
        return false;
    // A raw body's size is within its region; a packer of the caller's own is taken at its word.
    if (r.IsRaw() || p.Packer != &p.Compressor)
        return true;
    // A claim within a small multiple of the stored bytes is allocated as it stands: the read that
    // follows checks the unpacked length anyway, and the block is bounded by what the file holds. Only
    // a larger claim, which a hostile record could make reach gigabytes, is unpacked once beforehand.
    constexpr int64_t plainRatio = 64, plainSlack = 65536;
    if (!exact && int64_t(r.size) <= int64_t(r.storedSize) * plainRatio + plainSlack)
        return true;
    std::vector<uint8_t> stored;
    return ReadStored(*p.file_, r, stored) &&
           UnpackedLength(stored.data(), r.storedSize, r.packer, r.size) == r.size;
}

uint8_t FpackInternals::ReadBody(FPACK& p, const ONEOBJECTDESCRIPTOR& r, void* buffer)
{
    if (!Readable(p, r) || r.IsDeleted())
        return packReadFailed;
    xFile& f = *p.file_;
    if (f.Seek(r.offset, 0) != 0)
        return packReadFailed;
    if (r.IsRaw()) {
        if (r.size > 0 && f.Read(buffer, unsigned(r.size), 1) != 1)
            return packReadFailed;
        return packOk;
    }
    std::vector<uint8_t> stored;
    if (!ReadStored(f, r, stored))
        return packReadFailed;
    if (p.Packer == nullptr) {
        Report(p, "[GetObject] packer not setted!");
        return packReadFailed;
    }
    int32_t produced = r.size;
    if (!p.Packer->Process(false, stored.data(), r.packer, produced, r.storedSize, buffer) ||
        produced != r.size)
        return packReadFailed;
    return packOk;
}

PackWrite FpackInternals::WriteChange(FPACK& p, const PackBodyWrite* body,
                                      const std::vector<ONEOBJECTDESCRIPTOR>& before,
                                      const FPACK::HEADER& headerBefore)
{
    xFile& f = *p.file_;
    const int64_t oldOffset = headerBefore.catalogOffset;
    const int64_t oldEnd = oldOffset + int64_t(headerBefore.count) * packRecordSize;
    const int64_t newOffset = p.Header.catalogOffset;
    const int64_t newEnd = newOffset + int64_t(p.Header.count) * packRecordSize;
    const bool bodyHitsOld = body && body->size > 0 && body->at < oldEnd && body->at + body->size > oldOffset;
    const bool catalogueHitsOld = newOffset < oldEnd && newEnd > oldOffset;
    const bool overwritesOld = headerBefore.count > 0 && (bodyHitsOld || catalogueHitsOld);

    bool bodyTouched = false;
    auto restore = [&](PackWrite how, bool headerMoved) {
        // Put the file back: a live body written over, the old catalogue where it was, the header
        // at it, then the cut. The cut only once the header points there again: until then it
        // points at the safe copy.
        if (bodyTouched && body->before != nullptr)
            WriteAll(f, body->at, body->before, body->size);
        const std::vector<uint8_t> old = EncodeCatalogue(before, headerBefore.count);
        uint8_t h[packHeaderSize];
        headerBefore.Encode(h);
        bool back = true;
        if (headerMoved)
            back =
                WriteAll(f, oldOffset, old.data(), int64_t(old.size())) && WriteAll(f, 0, h, packHeaderSize);
        if (back)
            f.ChSize(long(oldEnd));
        f.HandOver();
        p.objects_ = before;
        p.Header = headerBefore;
        Invalidate(p);
        return how;
    };

    if (overwritesOld) {
        // A complete copy of the catalogue the file holds now, beyond all the change writes.
        const int64_t safeAt = std::max(oldEnd, newEnd);
        if (safeAt > INT32_MAX)
            return restore(PackWrite::catalogueFailed, false);
        const std::vector<uint8_t> old = EncodeCatalogue(before, headerBefore.count);
        FPACK::HEADER safe = headerBefore;
        safe.catalogOffset = int32_t(safeAt);
        uint8_t h[packHeaderSize];
        safe.Encode(h);
        if (!WriteAll(f, safeAt, old.data(), int64_t(old.size())))
            return restore(PackWrite::catalogueFailed, false);

        if (!WriteAll(f, 0, h, packHeaderSize))
            return restore(PackWrite::catalogueFailed, true);
    }
    bodyTouched = body != nullptr;
    if (body && !WriteAll(f, body->at, body->data, body->size))
        return restore(PackWrite::bodyFailed, overwritesOld);
    const std::vector<uint8_t> records = EncodeCatalogue(p.objects_, p.Header.count);
    if (!WriteAll(f, newOffset, records.data(), int64_t(records.size())))
        return restore(PackWrite::catalogueFailed, overwritesOld);

    uint8_t h[packHeaderSize];
    p.Header.Encode(h);
    if (!WriteAll(f, 0, h, packHeaderSize))
        return restore(PackWrite::catalogueFailed, overwritesOld);
    // The file now holds the change; a failed cut only leaves bytes after the catalogue.
    f.ChSize(long(newEnd));
    if (p.FlushAfterCatalog)
        f.HandOver();
    return PackWrite::done;
}

int64_t FpackInternals::BodyEnd(FPACK& p)
{
    if (p.bodyEnd_ >= 0)
        return p.bodyEnd_;
    // Every byte a record claims in the bodies area, damaged records too, stays out of the room.
    const int64_t area = p.Header.catalogOffset;
    int64_t end = packHeaderSize;
    for (int32_t i = 0; i < p.Header.count; ++i) {
        const ONEOBJECTDESCRIPTOR& r = p.objects_[size_t(i)];
        if (r.offset >= packHeaderSize && r.offset < area)
            end = std::max(end, std::min(area, int64_t(r.offset) + std::max(r.storedSize, 0)));
    }
    p.bodyEnd_ = std::min(std::max<int64_t>(end, packHeaderSize), std::max<int64_t>(area, packHeaderSize));
    return p.bodyEnd_;
}

PackWrite FpackInternals::WriteRecord(FPACK& p, int32_t i, const ONEOBJECTDESCRIPTOR& before,
                                      const PackBodyWrite* body)
{
    xFile& f = *p.file_;
    const int64_t at = int64_t(p.Header.catalogOffset) + int64_t(i) * packRecordSize;
    uint8_t bytes[packRecordSize];
    auto fail = [&](PackWrite how, bool recordTried) {
        if (recordTried) {
            before.Encode(bytes);
            WriteAll(f, at, bytes, packRecordSize);
        }
        if (body != nullptr && body->before != nullptr)
            WriteAll(f, body->at, body->before, body->size);
        f.HandOver();
        p.objects_[size_t(i)] = before;
        Invalidate(p);
        return how;
    };
    if (body != nullptr && !WriteAll(f, body->at, body->data, body->size))
        return fail(PackWrite::bodyFailed, false);
    p.objects_[size_t(i)].Encode(bytes);
    if (!WriteAll(f, at, bytes, packRecordSize))
        return fail(PackWrite::catalogueFailed, true);
    if (p.FlushAfterCatalog)
        f.HandOver();
    return PackWrite::done;
}

PackWrite FpackInternals::Append(FPACK& p, ONEOBJECTDESCRIPTOR r, const void* stored, int32_t replaced)
{
    xFile& f = *p.file_;
    const int32_t at = p.Header.count;
    if (at == INT32_MAX)
        return PackWrite::catalogueFailed;
    const int64_t oldOffset = p.Header.catalogOffset;
    const int64_t oldEnd = oldOffset + int64_t(at) * packRecordSize;
    const int64_t bodyEnd = BodyEnd(p);
    const int64_t records = (int64_t(at) + 1) * packRecordSize;
    try {
        if (p.Capacity() <= at)
            p.objects_.resize(size_t(at) + 1);
    } catch (const std::bad_alloc&) {
        return PackWrite::catalogueFailed;
    }

    const bool fits = r.storedSize <= oldOffset - bodyEnd;
    if (fits) {
        // Into the room: the body where nothing is, the record after the catalogue, beyond the end
        // the header gives, then the header that counts it. Stopped before that, the file holds its
        // old objects. A replaced record is marked deleted last, by its mark alone (torn, it reads
        // deleted all the same): stopped before, lookups find the old record first and the file
        // holds the old objects still.
        if (oldOffset + records > INT32_MAX)
            return PackWrite::catalogueFailed;
        r.offset = int32_t(bodyEnd);
        FPACK::HEADER header = p.Header;
        header.count = at + 1;
        uint8_t record[packRecordSize];
        r.Encode(record);
        uint8_t h[packHeaderSize];
        header.Encode(h);
        uint8_t old[packHeaderSize];
        p.Header.Encode(old);
        if (!WriteAll(f, bodyEnd, stored, r.storedSize)) {
            f.HandOver();
            return PackWrite::bodyFailed;
        }
        const bool recordWritten = WriteAll(f, oldEnd, record, packRecordSize);
        const bool headerWritten = recordWritten && WriteAll(f, 0, h, packHeaderSize);
        bool marked = true;
        const int64_t markAt = oldOffset + int64_t(replaced) * packRecordSize + markOffset;
        if (headerWritten && replaced >= 0) {
            ONEOBJECTDESCRIPTOR gone = p.objects_[size_t(replaced)];
            gone.MarkDeleted();
            marked = WriteAll(f, markAt, gone.packer, markLength);
            if (!marked)
                WriteAll(f, markAt, p.objects_[size_t(replaced)].packer, markLength);
        }
        if (!headerWritten || !marked) {
            // The header back at the old count before the cut; should a header that counts the
            // new record not go back, the cut stays undone and the new record stays after the old
            // one, which lookups find first.
            if (!recordWritten || WriteAll(f, 0, old, packHeaderSize)) {
                f.ChSize(long(oldEnd));
            } else if (headerWritten) {
                p.objects_[size_t(at)] = r;
                p.Header = header;
                p.bodyEnd_ = bodyEnd + r.storedSize;
                Invalidate(p);
            }
            f.HandOver();
            return PackWrite::catalogueFailed;
        }
        // A tail an earlier stop left after the catalogue goes: the file ends after the record.
        if (f.GetSize() > oldEnd + packRecordSize)
            f.ChSize(long(oldEnd + packRecordSize));
        if (replaced >= 0) {
            Unindexed(p, replaced);
            p.objects_[size_t(replaced)].MarkDeleted();
        }
        p.objects_[size_t(at)] = r;
        p.Header = header;
        p.bodyEnd_ = bodyEnd + r.storedSize;
        if (p.FlushAfterCatalog)
            f.HandOver();
        return PackWrite::done;
    }

    // A body that does not fit moves the catalogue: after the new body and, in a package of many
    // records, after room for the next bodies (a quarter of the bodies area), so that the next adds
    // need not move it. A replaced record is marked deleted in the same change.
    int64_t room = at + 1 >= p.roomFrom_ ? (bodyEnd - packHeaderSize) / 4 : 0;
    if (bodyEnd + r.storedSize + room + records > INT32_MAX)
        room = 0;
    const int64_t newOffset = bodyEnd + r.storedSize + room;
    if (newOffset + records > INT32_MAX)
        return PackWrite::catalogueFailed;
    const std::vector<ONEOBJECTDESCRIPTOR> before = Live(p);
    const FPACK::HEADER headerBefore = p.Header;
    r.offset = int32_t(bodyEnd);
    p.objects_[size_t(at)] = r;
    if (replaced >= 0) {
        Unindexed(p, replaced);
        p.objects_[size_t(replaced)].MarkDeleted();
    }
    p.Header.count = at + 1;
    p.Header.catalogOffset = int32_t(newOffset);
    const PackBodyWrite write{bodyEnd, stored, r.storedSize};
    const PackWrite result = WriteChange(p, &write, before, headerBefore);
    if (result == PackWrite::done)
        p.bodyEnd_ = bodyEnd + r.storedSize;
    return result;
}

PackWrite FpackInternals::WriteMark(FPACK& p, int32_t i)
{
    xFile& f = *p.file_;
    const int64_t at = int64_t(p.Header.catalogOffset) + int64_t(i) * packRecordSize + markOffset;
    ONEOBJECTDESCRIPTOR& r = p.objects_[size_t(i)];
    char before[markLength];
    std::memcpy(before, r.packer, markLength);
    Unindexed(p, i);
    r.MarkDeleted();
    if (!WriteAll(f, at, r.packer, markLength)) {
        WriteAll(f, at, before, markLength);
        f.HandOver();
        std::memcpy(r.packer, before, markLength);
        Indexed(p, i);
        return PackWrite::catalogueFailed;
    }
    p.countDeletedAt_ = std::max(p.countDeletedAt_ - 2, 0);
    if (p.FlushAfterCatalog)
        f.HandOver();
    return PackWrite::done;
}

bool FpackInternals::DropShadowed(FPACK& p, int32_t i)
{
    const ONEOBJECTDESCRIPTOR& first = p.objects_[size_t(i)];
    if (first.IsDeleted() || !first.NameTerminated())
        return true;
    FPACK::NameIndex& index = *p.index_;
    BuildIndex(p, index, true);
    const auto it = index.byPocket.find(PocketKey(first.pocket, first.Name()));
    if (it == index.byPocket.end() || it->second.rest.empty())
        return true;
    const std::vector<int32_t> behind = it->second.rest;
    for (const int32_t k : behind) {
        const ONEOBJECTDESCRIPTOR& r = p.objects_[size_t(k)];
        if (k <= i || k >= p.Header.count || r.IsDeleted() || r.pocket != first.pocket ||
            r.Name() != first.Name())
            continue;
        if (WriteMark(p, k) != PackWrite::done)
            return false;
    }
    return true;
}

void FpackInternals::MarkShadowed(FPACK& p, int32_t i)
{
    const ONEOBJECTDESCRIPTOR& first = p.objects_[size_t(i)];
    if (first.IsDeleted() || !first.NameTerminated())
        return;
    FPACK::NameIndex& index = *p.index_;
    BuildIndex(p, index, true);
    const auto it = index.byPocket.find(PocketKey(first.pocket, first.Name()));
    if (it == index.byPocket.end())
        return;
    const std::vector<int32_t> behind = it->second.rest;
    for (const int32_t k : behind) {
        ONEOBJECTDESCRIPTOR& r = p.objects_[size_t(k)];
        if (k <= i || k >= p.Header.count || r.IsDeleted() || r.pocket != first.pocket ||
            r.Name() != first.Name())
            continue;
        Unindexed(p, k);
        r.MarkDeleted();
        p.countDeletedAt_ = 0;
    }
}

bool FpackInternals::DeletedAsManyAsLive(FPACK& p)
{
    const int32_t count = p.Header.count;
    if (count < p.countDeletedAt_)
        return false;
    int32_t deleted = 0;
    for (int32_t k = 0; k < count; ++k)
        deleted += p.objects_[size_t(k)].IsDeleted() ? 1 : 0;
    const int32_t gap = count - 2 * deleted;
    if (gap <= 0)
        return true;
    // Each replacing update adds a record and a deleted one, closing the gap by one; a deletion
    // closes it by two and brings this count two closer. Counting again halfway keeps the counts
    // few.
    p.countDeletedAt_ = count + (gap + 1) / 2;
    return false;
}

bool FpackInternals::RewriteFile(FPACK& p, std::vector<ONEOBJECTDESCRIPTOR> records, const void* extra,
                                 int64_t extraSize)
{
    xFile& f = *p.file_;
    const int32_t count = int32_t(records.size());
    const int32_t copied = extra != nullptr ? count - 1 : count;
    // Where each body is now, the new offsets, and the whole size in 64 bits before anything is
    // written.
    std::vector<int32_t> from(size_t(std::max(copied, 0)));
    int64_t at = packHeaderSize;
    for (int32_t i = 0; i < count; ++i) {
        ONEOBJECTDESCRIPTOR& r = records[size_t(i)];
        if (i < copied) {
            if (!Readable(p, r))
                return false;
            from[size_t(i)] = r.offset;
        }
        if (at > INT32_MAX)
            return false;
        r.offset = int32_t(at);
        at += i < copied ? int64_t(r.storedSize) : extraSize;
    }
    const int64_t end = at + int64_t(count) * packRecordSize;
    if (end > INT32_MAX)
        return false;
    vPackageStore& store = Store(p);
    // The file the package works on, whatever name the package was opened under.
    const AnsiString target(f.name);
    std::unique_ptr<xFile> out = store.BeginReplacement(target, f.isMemoryFile != 0);
    if (!out)
        return false;
    FPACK::HEADER header = p.Header;
    header.count = count;
    header.catalogOffset = int32_t(at);
    uint8_t h[packHeaderSize];
    header.Encode(h);
    bool ok = WriteAll(*out, 0, h, packHeaderSize);
    // Every body copied in pieces, each read and write checked.
    std::vector<uint8_t> chunk;
    for (int32_t i = 0; ok && i < copied; ++i) {
        const int64_t total = records[size_t(i)].storedSize;
        for (int64_t done = 0; ok && done < total;) {
            const int64_t piece = std::min<int64_t>(total - done, int64_t(1) << 20);
            chunk.resize(size_t(piece));
            ok = ReadAll(f, from[size_t(i)] + done, chunk.data(), piece) &&
                 WriteAll(*out, records[size_t(i)].offset + done, chunk.data(), piece);
            done += piece;
        }
    }
    if (ok && extra != nullptr)
        ok = WriteAll(*out, records[size_t(count - 1)].offset, extra, extraSize);
    if (ok) {
        const std::vector<uint8_t> catalogue = EncodeCatalogue(records, count);
        ok = WriteAll(*out, at, catalogue.data(), int64_t(catalogue.size()));
    }
    if (!ok) {
        store.AbandonReplacement(std::move(out));
        return false;
    }
    if (!store.CommitReplacement(std::move(out), target, &f)) {
        // The old file stays; when the package could not take it up again it is closed.
        p.open_ = f.GetSize() > 0;
        return false;
    }
    p.objects_ = std::move(records);
    p.Header = header;
    p.bodyEnd_ = header.catalogOffset;
    p.countDeletedAt_ = 0;
    Invalidate(p);
    return true;
}
