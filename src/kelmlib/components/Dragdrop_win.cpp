/*
 * Drags a list of files out of the program through OLE. DragFiles builds a data object from the
 * paths, pairs it with a drop source and hands both to DoDragDrop; the names travel from a
 * CDropFiles list through its fixed block into a movable one that the data object serves as
 * CF_HDROP. The COM objects start with one reference, the maker's, and delete themselves on the
 * last Release. A target queries the data object and gets copies of the stored block, so the
 * original stays intact until the object goes. Global blocks made here come through one
 * replaceable allocator, and a shared counter tracks the live objects.
 */
#include "kelmlib/components/Dragdrop_win.h"

#include "platform/Entryguard.h"

#include <shlobj.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>

// CreateBuffer writes the header at offset 0 and the first name straight after it, so pFiles and
// the size sum in BlockSizeFor both rest on this size.
static_assert(sizeof(DROPFILES) == 20, "the CF_HDROP header is 20 bytes");

namespace {

// Constant initialisation sets the counter before any constructor of a static object can run, so
// objects made that early are counted too. Constructors raise it as their last step: one that
// throws gets no destructor call and must leave the count alone.
constinit std::atomic<int32_t> liveObjects{0};
// Null means GlobalAlloc. This is a plain pointer without a lock, so it must not be replaced while
// another thread may be allocating here.
constinit DragdropGlobalAllocator allocator = nullptr;

HGLOBAL AllocateGlobal(UINT flags, SIZE_T bytes)
{
    const DragdropGlobalAllocator own = allocator;
    return own ? own(flags, bytes) : GlobalAlloc(flags, bytes);
}

// A new fixed block with a copy of the source block's bytes; null when it cannot be had.
HGLOBAL CopyGlobalBlock(HGLOBAL source)
{
    const SIZE_T size = GlobalSize(source);
    // The copy has the size GlobalSize reports for the source, which may be more than was asked
    // for when the source was allocated.
    HGLOBAL copy = AllocateGlobal(GMEM_FIXED, size);
    if (!copy || size == 0)
        return copy;
    void* to = GlobalLock(copy);
    // The source may be a movable block, as the one from NewFileDropDataObject is, so its handle
    // is no address until it is locked. Each lock that succeeded is undone below, whether or not
    // the other one did.
    const void* from = GlobalLock(source);
    if (to && from)
        std::memcpy(to, from, size);
    if (from)
        GlobalUnlock(source);
    if (to)
        GlobalUnlock(copy);
    if (to && from)
        return copy;
    GlobalFree(copy);
    return nullptr;
}

// Frees the target devices, which the records own since CopyFormatEtc allocated them. A record
// without a device is harmless here, as CoTaskMemFree ignores null.
void FreeRecords(std::vector<FORMATETC>& records)
{
    for (FORMATETC& record : records)
        CoTaskMemFree(record.ptd);
    records.clear();
}

// Copies with their target devices; throws std::bad_alloc (having freed what it made) when memory
// runs out.
std::vector<FORMATETC> CopyRecords(const FORMATETC* source, size_t count)
{
    std::vector<FORMATETC> records;
    // The room is taken before the first device is allocated. Were push_back to grow the vector
    // and throw, the device of the record in hand would be lost.
    records.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        FORMATETC record;
        const bool whole = CopyFormatEtc(&record, &source[i]);
        // The record goes in even when its copy failed: its device pointer is then null, so
        // FreeRecords can treat it like the complete ones before it.
        records.push_back(record); // reserved: cannot throw
        if (!whole) {
            FreeRecords(records);
            throw std::bad_alloc();
        }
    }
    return records;
}

template <class Object>
HRESULT AnswerInterface(Object* self, const char* entry, REFIID iid, const IID& own, void** object)
{
    return platform::GuardEntry(entry, E_UNEXPECTED, [&]() -> HRESULT {
        if (!object)
            return E_POINTER;
        // Both accepted identifiers yield the same pointer, which keeps the object's IUnknown
        // identity stable as COM demands. The reference added here belongs to the caller, who must
        // release it.
        if (IsEqualIID(iid, own) || IsEqualIID(iid, IID_IUnknown)) {
            self->AddRef();
            *object = self;
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    });
}

ULONG AddReference(const char* entry, LONG& refs)
{
    return platform::GuardEntry(entry, ULONG(0), [&] { return ULONG(InterlockedIncrement(&refs)); });
}

// Deletes the object with its last reference.
template <class Delete>
ULONG DropReference(const char* entry, LONG& refs, Delete&& deleteObject)
{
    return platform::GuardEntry(entry, ULONG(0), [&] {
        // The new count is kept in a local because refs lives inside the object and is gone once
        // deleteObject has run. The interlocked result also ensures that just one thread sees 0
        // and deletes.
        const LONG left = InterlockedDecrement(&refs);
        if (left == 0)
            deleteObject();
        return ULONG(left);
    });
}

} // namespace

bool CopyFormatEtc(FORMATETC* destination, const FORMATETC* source)
{
    *destination = *source;
    if (!source->ptd)
        return true;
    const DWORD size = source->ptd->tdSize;
    // The assignment above copied the source's device pointer; overwriting it at once, with null
    // on failure, means the two records never share a device that both owners would free.
    destination->ptd = static_cast<DVTARGETDEVICE*>(CoTaskMemAlloc(size));
    if (!destination->ptd)
        return false;
    std::memcpy(destination->ptd, source->ptd, size);
    return true;
}

// ---- CDropSource

CDropSource::CDropSource()
{
    ++liveObjects;
}

CDropSource::~CDropSource()
{
    --liveObjects;
}

HRESULT CDropSource::QueryInterface(REFIID iid, void** object)
{
    return AnswerInterface(static_cast<FIDropSource*>(this), "CDropSource::QueryInterface", iid,
                           IID_IDropSource, object);
}

ULONG CDropSource::AddRef()
{
    return AddReference("CDropSource::AddRef", refs_);
}

ULONG CDropSource::Release()
{
    return DropReference("CDropSource::Release", refs_, [this] { delete this; });
}

HRESULT CDropSource::QueryContinueDrag(BOOL escapePressed, DWORD keyState)
{
    return platform::GuardEntry("CDropSource::QueryContinueDrag", E_UNEXPECTED, [&]() -> HRESULT {
        // Escape is tested first, so it cancels even when the button is released at the same
        // moment. Only the left button counts: a drag begun with another one drops at the first
        // query that finds the left button up.
        if (escapePressed)
            return DRAGDROP_S_CANCEL;
        if (!(keyState & MK_LBUTTON))
            return DRAGDROP_S_DROP;
        return S_OK;
    });
}

HRESULT CDropSource::GiveFeedback(DWORD)
{
    return platform::GuardEntry("CDropSource::GiveFeedback", E_UNEXPECTED,
                                [] { return HRESULT(DRAGDROP_S_USEDEFAULTCURSORS); });
}

// ---- CDataObject

CDataObject::CDataObject(const FORMATETC* formats, const STGMEDIUM* media, int count)
{
    if (count > 0) {
        media_.assign(media, media + count); // throws before anything is owned
        // If this throws, the destructor does not run and media_ dies as a plain vector, without
        // ReleaseStgMedium. The handles therefore remain the caller's, which NewFileDropDataObject
        // relies on when it frees its block after a failure.
        formats_ = CopyRecords(formats, size_t(count));
    }
    ++liveObjects;
}

CDataObject::~CDataObject()
{
    FreeRecords(formats_);
    for (STGMEDIUM& medium : media_)
        ReleaseStgMedium(&medium);
    --liveObjects;
}

HRESULT CDataObject::QueryInterface(REFIID iid, void** object)
{
    return AnswerInterface(static_cast<FIDataObject*>(this), "CDataObject::QueryInterface", iid,
                           IID_IDataObject, object);
}

ULONG CDataObject::AddRef()
{
    return AddReference("CDataObject::AddRef", refs_);
}

ULONG CDataObject::Release()
{
    return DropReference("CDataObject::Release", refs_, [this] { delete this; });
}

int CDataObject::LookupFormatEtc(const FORMATETC* request) const
{
    if (!request)
        return -1;
    for (size_t i = 0; i < formats_.size(); ++i) {
        const FORMATETC& stored = formats_[i];
        if ((stored.tymed & request->tymed) && stored.cfFormat == request->cfFormat &&
            stored.dwAspect == request->dwAspect)
            return int(i);
    }
    return -1;
}

HRESULT CDataObject::GetData(FORMATETC* format, STGMEDIUM* medium)
{
    return platform::GuardEntry("CDataObject::GetData", E_UNEXPECTED, [&]() -> HRESULT {
        if (!format || !medium)
            return E_INVALIDARG;
        const int found = LookupFormatEtc(format);
        // The lookup is content with one shared bit, but serving needs a plain global block on
        // both sides of the stored pair. A request for TYMED_HGLOBAL | TYMED_ISTREAM (1 | 4 = 5)
        // matches a stored 1, as 5 & 1 is 1, and is answered with global memory.
        if (found < 0 || formats_[size_t(found)].tymed != TYMED_HGLOBAL ||
            media_[size_t(found)].tymed != TYMED_HGLOBAL)
            return DV_E_FORMATETC;
        HGLOBAL copy = CopyGlobalBlock(media_[size_t(found)].hGlobal);
        if (!copy)
            return E_OUTOFMEMORY;
        medium->tymed = TYMED_HGLOBAL;
        medium->hGlobal = copy;
        // With no release object named, ReleaseStgMedium on the receiver's side frees the block
        // itself, which is right since the copy is the receiver's alone.
        medium->pUnkForRelease = nullptr;
        return S_OK;
    });
}

// Filling a medium the caller supplies is refused for every format; data leaves through GetData
// only.
HRESULT CDataObject::GetDataHere(FORMATETC*, STGMEDIUM*)
{
    return platform::GuardEntry("CDataObject::GetDataHere", E_UNEXPECTED,
                                [] { return HRESULT(DV_E_FORMATETC); });
}

HRESULT CDataObject::QueryGetData(FORMATETC* format)
{
    return platform::GuardEntry("CDataObject::QueryGetData", E_UNEXPECTED, [&]() -> HRESULT {
        if (!format)
            return E_INVALIDARG;
        return LookupFormatEtc(format) >= 0 ? S_OK : DV_E_FORMATETC;
    });
}

HRESULT CDataObject::GetCanonicalFormatEtc(FORMATETC*, FORMATETC* out)
{
    return platform::GuardEntry("CDataObject::GetCanonicalFormatEtc", E_UNEXPECTED, [&]() -> HRESULT {
        // The device pointer is cleared although the call is refused, so a caller that frees it
        // afterwards meets null and not a stray value.
        if (out)
            out->ptd = nullptr;
        return E_NOTIMPL;
    });
}

HRESULT CDataObject::SetData(FORMATETC*, STGMEDIUM*, BOOL)
{
    return platform::GuardEntry("CDataObject::SetData", E_UNEXPECTED, [] { return HRESULT(E_NOTIMPL); });
}

HRESULT CDataObject::EnumFormatEtc(DWORD direction, FIEnumFORMATETC** enumerator)
{
    return platform::GuardEntry("CDataObject::EnumFormatEtc", E_UNEXPECTED, [&]() -> HRESULT {
        // The enumerator copies the records, devices included, so it may outlive this data object.
        // Only the get direction has formats to list, because SetData accepts nothing.
        if (direction == DATADIR_GET)
            return NewEnumFormatEtc(ULONG(formats_.size()), formats_.data(), enumerator);
        if (enumerator)
            *enumerator = nullptr;
        return E_NOTIMPL;
    });
}

HRESULT CDataObject::DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*)
{
    return platform::GuardEntry("CDataObject::DAdvise", E_UNEXPECTED,
                                [] { return HRESULT(OLE_E_ADVISENOTSUPPORTED); });
}

HRESULT CDataObject::DUnadvise(DWORD)
{
    return platform::GuardEntry("CDataObject::DUnadvise", E_UNEXPECTED,
                                [] { return HRESULT(OLE_E_ADVISENOTSUPPORTED); });
}

HRESULT CDataObject::EnumDAdvise(IEnumSTATDATA**)
{
    return platform::GuardEntry("CDataObject::EnumDAdvise", E_UNEXPECTED,
                                [] { return HRESULT(OLE_E_ADVISENOTSUPPORTED); });
}

// ---- CEnumFormatEtc

CEnumFormatEtc::CEnumFormatEtc(const FORMATETC* formats, ULONG count) : formats_(CopyRecords(formats, count))
{
    ++liveObjects;
}

CEnumFormatEtc::~CEnumFormatEtc()
{
    FreeRecords(formats_);
    --liveObjects;
}

HRESULT CEnumFormatEtc::QueryInterface(REFIID iid, void** object)
{
    return AnswerInterface(static_cast<FIEnumFORMATETC*>(this), "CEnumFormatEtc::QueryInterface", iid,
                           IID_IEnumFORMATETC, object);
}

ULONG CEnumFormatEtc::AddRef()
{
    return AddReference("CEnumFormatEtc::AddRef", refs_);
}

ULONG CEnumFormatEtc::Release()
{
    return DropReference("CEnumFormatEtc::Release", refs_, [this] { delete this; });
}

HRESULT CEnumFormatEtc::Next(ULONG wanted, FORMATETC* records, ULONG* fetched)
{
    return platform::GuardEntry("CEnumFormatEtc::Next", E_UNEXPECTED, [&]() -> HRESULT {
        if (wanted == 0 || !records)
            return E_INVALIDARG;
        ULONG copied = 0;
        while (index_ < formats_.size() && copied < wanted) {
            // The record that failed holds no device, so the rollback frees just the ones before
            // it. Moving index_ back lets a later call start again at the same format.
            if (!CopyFormatEtc(&records[copied], &formats_[index_])) {
                // Nothing of this call stays.
                for (ULONG i = 0; i < copied; ++i)
                    CoTaskMemFree(records[i].ptd);
                index_ -= copied;
                if (fetched)
                    *fetched = 0;
                return E_OUTOFMEMORY;
            }
            ++copied;
            ++index_;
        }
        if (fetched)
            *fetched = copied;
        // Running out early is no error: with three formats, a first call wanting five copies
        // three, reports 3 and answers S_FALSE.
        return copied == wanted ? S_OK : S_FALSE;
    });
}

HRESULT CEnumFormatEtc::Skip(ULONG count)
{
    return platform::GuardEntry("CEnumFormatEtc::Skip", E_UNEXPECTED, [&]() -> HRESULT {
        // The sum is taken in 64 bits so that a huge count cannot wrap around. With three formats
        // and index_ at 1, Skip(2) gives 3 and S_OK, while Skip(3) gives 4, stops at 3 and answers
        // S_FALSE.
        const uint64_t next = uint64_t(index_) + count;
        index_ = ULONG(std::min<uint64_t>(next, formats_.size()));
        return next <= formats_.size() ? S_OK : S_FALSE;
    });
}

HRESULT CEnumFormatEtc::Reset()
{
    return platform::GuardEntry("CEnumFormatEtc::Reset", E_UNEXPECTED, [&]() -> HRESULT {
        index_ = 0;
        return S_OK;
    });
}

HRESULT CEnumFormatEtc::Clone(FIEnumFORMATETC** clone)
{
    return platform::GuardEntry("CEnumFormatEtc::Clone", E_UNEXPECTED, [&]() -> HRESULT {
        const HRESULT result = NewEnumFormatEtc(ULONG(formats_.size()), formats_.data(), clone);
        // The cast holds because NewEnumFormatEtc makes no other class. The clone begins at this
        // enumerator's position and then moves independently, over its own copies of the records.
        if (SUCCEEDED(result))
            static_cast<CEnumFormatEtc*>(*clone)->index_ = index_;
        return result;
    });
}

// ---- Making the objects

HRESULT NewDataObject(const FORMATETC* formats, const STGMEDIUM* media, int count, FIDataObject** out)
{
    if (!out)
        return E_INVALIDARG;
    *out = nullptr;
    if (count < 0 || (count > 0 && (!formats || !media)))
        return E_INVALIDARG;
    try {
        *out = new CDataObject(formats, media, count);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

HRESULT NewEnumFormatEtc(ULONG count, const FORMATETC* formats, FIEnumFORMATETC** out)
{
    if (count == 0 || !formats || !out)
        return E_INVALIDARG;
    *out = nullptr;
    try {
        *out = new CEnumFormatEtc(formats, count);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

int32_t DragdropLiveObjects()
{
    return liveObjects.load();
}

// Remembers the allocator in force, so overrides can be nested. They must end in the reverse order
// of their making, or a former allocator is put back over a newer one.
vDragdropAllocatorOverride::vDragdropAllocatorOverride(DragdropGlobalAllocator replacement)
    : previous_(allocator)
{
    allocator = replacement;
}

vDragdropAllocatorOverride::~vDragdropAllocatorOverride()
{
    allocator = previous_;
}

// ---- CDropFiles

CDropFiles::~CDropFiles()
{
    FreeBuffer();
}

void CDropFiles::AddFile(const AnsiString& name)
{
    Add(WideString(name));
}

void CDropFiles::AddFile(const WideString& name)
{
    Add(name);
}

uint64_t CDropFiles::BlockSizeFor(uint64_t nameUnits)
{
    // The header, the names with their zeros, the zero character that closes the list and one more.
    const uint64_t bytes = sizeof(DROPFILES) + nameUnits * sizeof(char16_t) + 2 * sizeof(char16_t);
    // The result is always above the sum, even when that is a multiple of 32. One name of 4
    // characters takes 5 units: 20 + 10 + 4 = 34, giving 64; 20 units make exactly 64, giving 96;
    // an empty list makes 24, giving 32.
    return bytes / 32 * 32 + 32;
}

// The block is a snapshot: names added later appear in it only after another call. The list is
// walked twice, first to measure and then to write, so it must not change in between.
bool CDropFiles::CreateBuffer()
{
    FreeBuffer();
    uint64_t units = 0;
    for (WideString* name = GetFirst(); name; name = GetNext())
        units += uint64_t(name->Length()) + 1;
    const uint64_t size = BlockSizeFor(units);
    // size_ is an int, so a larger block could not be reported by GetBuffSize.
    if (size > uint64_t(INT32_MAX))
        return false;
    // The zero fill supplies each name's terminator, the closing zero and the padding; the loop
    // below writes characters only.
    HGLOBAL block = AllocateGlobal(GMEM_FIXED | GMEM_ZEROINIT, SIZE_T(size));
    auto* bytes = block ? static_cast<uint8_t*>(GlobalLock(block)) : nullptr;
    if (!bytes) {
        if (block)
            GlobalFree(block);
        return false;
    }
    DROPFILES header{};
    header.pFiles = sizeof(DROPFILES);
    header.fWide = TRUE;
    std::memcpy(bytes, &header, sizeof header);
    size_t at = sizeof header;
    for (WideString* name = GetFirst(); name; name = GetNext()) {
        const size_t nameBytes = size_t(name->Length()) * sizeof(char16_t);
        std::memcpy(bytes + at, name->str().data(), nameBytes);
        // Steps over the name and its zero. A first name of 4 characters fills bytes 20 to 27, its
        // zero is at 28, and the next name starts at 30.
        at += nameBytes + sizeof(char16_t);
    }
    // The block stays locked while buffer_ points into it; FreeBuffer undoes the lock before
    // freeing.
    block_ = block;
    buffer_ = bytes;
    size_ = int(size);
    return true;
}

// Resets the fields as well, so it may run repeatedly: CreateBuffer calls it first and the
// destructor last.
void CDropFiles::FreeBuffer()
{
    if (block_) {
        GlobalUnlock(block_);
        GlobalFree(block_);
    }
    block_ = nullptr;
    buffer_ = nullptr;
    size_ = 0;
}

// ---- The drag

HRESULT NewFileDropDataObject(FOBJLIST<WideString>& paths, FIDataObject** out)
{
    if (!out)
        return E_INVALIDARG;
    *out = nullptr;
    HGLOBAL block = nullptr;
    try {
        CDropFiles files;
        for (WideString* path = paths.GetFirst(); path; path = paths.GetNext())
            files.AddFile(*path);
        if (!files.CreateBuffer())
            return E_OUTOFMEMORY;
        const SIZE_T size = SIZE_T(files.GetBuffSize());
        // The names are copied into a second block because the one in files is freed with that
        // list at the end of the try scope, while this one has to live as long as the data object.
        block = AllocateGlobal(GMEM_MOVEABLE | GMEM_ZEROINIT | GMEM_SHARE, size);
        void* to = block ? GlobalLock(block) : nullptr;
        if (!to) {
            if (block)
                GlobalFree(block);
            return E_OUTOFMEMORY;
        }
        std::memcpy(to, files.GetBuffer(), size);
        GlobalUnlock(block);
    } catch (const std::bad_alloc&) {
        // Nothing needs freeing here: the steps that can throw come before block is allocated.
        return E_OUTOFMEMORY;
    }
    FORMATETC format{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    STGMEDIUM medium{};
    medium.tymed = TYMED_HGLOBAL;
    medium.hGlobal = block;
    const HRESULT result = NewDataObject(&format, &medium, 1, out);
    // The data object takes the block over only on success; freeing it after success would leave
    // the object with a dead handle.
    if (FAILED(result))
        GlobalFree(block);
    return result;
}

HRESULT DragFiles(FOBJLIST<WideString>& paths, DWORD* effect)
{
    if (effect)
        *effect = DROPEFFECT_NONE;
    FIDataObject* data = nullptr;
    HRESULT result = NewFileDropDataObject(paths, &data);
    if (FAILED(result))
        return result;
    auto* source = new (std::nothrow) CDropSource;
    if (!source) {
        data->Release();
        return E_OUTOFMEMORY;
    }
    DWORD chosen = DROPEFFECT_NONE;
    // Blocks until the drag ends, with OLE calling back into both objects meanwhile.
    result = DoDragDrop(AsSystemInterface(data), AsSystemInterface(source),
                        DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK, &chosen);
    // Gives up only this function's own references. A target that still holds the data object
    // keeps it, and its block, alive.
    data->Release();
    source->Release();
    if (effect)
        *effect = chosen;
    return result;
}
