// OLE drag and drop of files: what a program needs to drag a list of files out of its window to the
// shell or to any other drop target. A drop source, a data object that serves fixed data in global
// memory, the format enumerator the data object hands out, and the builder of the CF_HDROP block
// (the file list shell drop targets read).
//
// The interface classes have the slot layout of the system's COM interfaces of the same role, so a
// pointer to one of our objects is handed to OLE as that interface. Every method is an entry from
// Windows into our code and runs inside the entry guard.
#pragma once

#include "classlib/core/AnsiString.h"
#include "classlib/core/WideString.h"
#include "kelmlib/base/Fobjlist.h"

#include <windows.h>

#include <ole2.h>

#include <cstdint>
#include <vector>

class FIUnknown {
public:
    virtual HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) = 0;
    virtual ULONG STDMETHODCALLTYPE AddRef() = 0;
    virtual ULONG STDMETHODCALLTYPE Release() = 0;

protected:
    // Objects go by Release, never by delete through an interface; no slot for a destructor.
    ~FIUnknown() = default;
};

class FIDropSource : public FIUnknown {
public:
    virtual HRESULT STDMETHODCALLTYPE QueryContinueDrag(BOOL escapePressed, DWORD keyState) = 0;
    virtual HRESULT STDMETHODCALLTYPE GiveFeedback(DWORD effect) = 0;

protected:
    ~FIDropSource() = default;
};

class FIEnumFORMATETC : public FIUnknown {
public:
    virtual HRESULT STDMETHODCALLTYPE Next(ULONG wanted, FORMATETC* records, ULONG* fetched) = 0;
    virtual HRESULT STDMETHODCALLTYPE Skip(ULONG count) = 0;
    virtual HRESULT STDMETHODCALLTYPE Reset() = 0;
    virtual HRESULT STDMETHODCALLTYPE Clone(FIEnumFORMATETC** clone) = 0;

protected:
    ~FIEnumFORMATETC() = default;
};

class FIDataObject : public FIUnknown {
public:
    virtual HRESULT STDMETHODCALLTYPE GetData(FORMATETC* format, STGMEDIUM* medium) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC* format, STGMEDIUM* medium) = 0;
    virtual HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC* format) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC* in, FORMATETC* out) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetData(FORMATETC* format, STGMEDIUM* medium, BOOL release) = 0;
    virtual HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD direction, FIEnumFORMATETC** enumerator) = 0;
    virtual HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC* format, DWORD flags, IAdviseSink* sink,
                                              DWORD* connection) = 0;
    virtual HRESULT STDMETHODCALLTYPE DUnadvise(DWORD connection) = 0;
    virtual HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA** enumerator) = 0;

protected:
    ~FIDataObject() = default;
};

// The system's view of our objects, for the calls that take them.
inline IDropSource* AsSystemInterface(FIDropSource* source)
{
    return reinterpret_cast<IDropSource*>(source);
}
inline IDataObject* AsSystemInterface(FIDataObject* data)
{
    return reinterpret_cast<IDataObject*>(data);
}
inline IEnumFORMATETC* AsSystemInterface(FIEnumFORMATETC* enumerator)
{
    return reinterpret_cast<IEnumFORMATETC*>(enumerator);
}

// Copies the record; a target device is duplicated whole (its tdSize bytes) into memory from
// CoTaskMemAlloc, which the destination's owner frees with CoTaskMemFree. False when that memory
// cannot be had: the destination then has no device.
bool CopyFormatEtc(FORMATETC* destination, const FORMATETC* source);

// The drop source of a drag: the left button's release drops, Escape cancels; the system's cursors.
class CDropSource final : public FIDropSource {
public:
    CDropSource();

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    HRESULT STDMETHODCALLTYPE QueryContinueDrag(BOOL escapePressed, DWORD keyState) override;
    HRESULT STDMETHODCALLTYPE GiveFeedback(DWORD effect) override;

private:
    ~CDropSource();
    LONG refs_ = 1;
};

// Fixed data in global memory, one medium per format. The object owns the media it was made with
// (and its own copies of the format records): it frees them (ReleaseStgMedium) when its last
// reference goes. GetData hands out a fresh copy of the stored block, which the receiver owns.
class CDataObject final : public FIDataObject {
public:
    // Takes the media; copies the records. Throws std::bad_alloc when the copies cannot be had (the
    // media then stay the caller's).
    CDataObject(const FORMATETC* formats, const STGMEDIUM* media, int count);

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    HRESULT STDMETHODCALLTYPE GetData(FORMATETC* format, STGMEDIUM* medium) override;
    HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC* format, STGMEDIUM* medium) override;
    HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC* format) override;
    HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC* in, FORMATETC* out) override;
    HRESULT STDMETHODCALLTYPE SetData(FORMATETC* format, STGMEDIUM* medium, BOOL release) override;
    HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD direction, FIEnumFORMATETC** enumerator) override;
    HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC* format, DWORD flags, IAdviseSink* sink,
                                      DWORD* connection) override;
    HRESULT STDMETHODCALLTYPE DUnadvise(DWORD connection) override;
    HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA** enumerator) override;

    // The first stored record whose medium type shares a bit with the request's and whose clipboard
    // format and aspect equal the request's (index and target device are not compared); -1 when
    // none does.
    int LookupFormatEtc(const FORMATETC* request) const;

private:
    ~CDataObject();
    LONG refs_ = 1;
    std::vector<FORMATETC> formats_;
    std::vector<STGMEDIUM> media_;
};

// The formats of a data object, in its order.
class CEnumFormatEtc final : public FIEnumFORMATETC {
public:
    // Copies the records (target devices included). Throws std::bad_alloc when they cannot be had.
    CEnumFormatEtc(const FORMATETC* formats, ULONG count);

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    HRESULT STDMETHODCALLTYPE Next(ULONG wanted, FORMATETC* records, ULONG* fetched) override;
    HRESULT STDMETHODCALLTYPE Skip(ULONG count) override;
    HRESULT STDMETHODCALLTYPE Reset() override;
    HRESULT STDMETHODCALLTYPE Clone(FIEnumFORMATETC** clone) override;

private:
    ~CEnumFormatEtc();
    LONG refs_ = 1;
    ULONG index_ = 0;
    std::vector<FORMATETC> formats_;
};

// E_INVALIDARG when out is null, or the arrays are null for a count above 0, or the count is
// negative; E_OUTOFMEMORY when the object cannot be made (out null; the media stay the caller's).
// Otherwise S_OK, and the new object (one reference, the caller's) owns the media.
HRESULT NewDataObject(const FORMATETC* formats, const STGMEDIUM* media, int count, FIDataObject** out);
// E_INVALIDARG when the count is 0 or either pointer is null; E_OUTOFMEMORY when the enumerator
// cannot be made; otherwise S_OK with the new enumerator (one reference) in out.
HRESULT NewEnumFormatEtc(ULONG count, const FORMATETC* formats, FIEnumFORMATETC** out);

// The CF_HDROP block of a list of file names: the DROPFILES header (names at offset 20, no point,
// UTF-16 names), each name with its zero, one more zero character closing the list, zeros up to the
// block's end. Size: with s = 20 + the names' bytes with their zeros + 4, the size is s rounded down
// to a multiple of 32, plus 32.
class CDropFiles : public FOBJLIST<WideString> {
public:
    CDropFiles() = default;
    ~CDropFiles() override;

    // From the system code page.
    void AddFile(const AnsiString& name);
    void AddFile(const WideString& name);

    // Builds the block from the names added so far (a former block goes). False, and no block,
    // when it cannot be had: above 2 GB or no memory.
    bool CreateBuffer();
    // The block; null before CreateBuffer or when it failed.
    void* GetBuffer() const { return buffer_; }
    // Its size in bytes; 0 without a block.
    int GetBuffSize() const { return size_; }

    // The block size for names that take this many UTF-16 units with their zeros.
    static uint64_t BlockSizeFor(uint64_t nameUnits);

private:
    void FreeBuffer();
    HGLOBAL block_ = nullptr;
    void* buffer_ = nullptr;
    int size_ = 0;
};

// A data object serving the paths as one CF_HDROP (no target device, content aspect, index -1, in a
// movable, shared global block). E_INVALIDARG when out is null, E_OUTOFMEMORY when the block or the
// object cannot be had.
HRESULT NewFileDropDataObject(FOBJLIST<WideString>& paths, FIDataObject** out);
// Drags the files (full paths) out of the program with the effects copy, move and link, and answers
// DoDragDrop's result with the effect the target chose in effect (DROPEFFECT_NONE when nothing was
// dropped). Returns when the drag ends. The calling thread must have initialised OLE (OleInitialize).
HRESULT DragFiles(FOBJLIST<WideString>& paths, DWORD* effect);

// How many CDropSource, CDataObject and CEnumFormatEtc objects of this module live now.
int32_t DragdropLiveObjects();

// Where the unit's global blocks come from: GlobalAlloc. For tests only: a test puts an allocator of
// its own in for a scope (one that fails, to see the answer to a lack of memory).
using DragdropGlobalAllocator = HGLOBAL(WINAPI*)(UINT flags, SIZE_T bytes);
class vDragdropAllocatorOverride {
public:
    explicit vDragdropAllocatorOverride(DragdropGlobalAllocator allocator);
    ~vDragdropAllocatorOverride();
    vDragdropAllocatorOverride(const vDragdropAllocatorOverride&) = delete;
    vDragdropAllocatorOverride& operator=(const vDragdropAllocatorOverride&) = delete;

private:
    DragdropGlobalAllocator previous_;
};
