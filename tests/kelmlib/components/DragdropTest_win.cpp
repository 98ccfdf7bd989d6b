#include "kelmlib/components/Dragdrop_win.h"

#include "platform/Entryguard.h"
#include "platform/Sync.h"
#include "support/OwnTestProcess_win.h"
#include "support/WindowInput_win.h"

#include <gtest/gtest.h>

#include <shellapi.h>

#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

const std::u16string greekName = u"C:\\Έγγραφα\\Σημειώσεις.txt"; // outside code page 1251
const std::u16string cjkName = u"D:\\資料\\報告書.doc";          // outside code page 1251
const std::u16string cyrillicName = u"C:\\Папка\\файл.txt";
std::u16string LongName()
{
    std::u16string name = u"C:\\";
    while (name.size() < 2000)
        name += u"abcdefghij";
    return name.substr(0, 2000);
}

// The names the second process reads from the clipboard.
std::vector<std::u16string> SharedNames()
{
    return {greekName, cjkName, cyrillicName, LongName()};
}

// A movable global block holding the bytes, which the shell's readers take as an HDROP.
HGLOBAL GlobalCopyOf(const void* bytes, size_t size)
{
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
    std::memcpy(GlobalLock(block), bytes, size);
    GlobalUnlock(block);
    return block;
}

// The names of a CF_HDROP block, read by the shell.
std::vector<std::u16string> NamesOf(HGLOBAL block)
{
    auto drop = static_cast<HDROP>(block);
    std::vector<std::u16string> names;
    const UINT count = DragQueryFileW(drop, 0xFFFFFFFFu, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
        std::wstring name(DragQueryFileW(drop, i, nullptr, 0), L'\0');
        DragQueryFileW(drop, i, name.data(), UINT(name.size() + 1));
        names.emplace_back(name.begin(), name.end());
    }
    return names;
}

std::vector<std::u16string> NamesOf(CDropFiles& files)
{
    HGLOBAL block = GlobalCopyOf(files.GetBuffer(), size_t(files.GetBuffSize()));
    std::vector<std::u16string> names = NamesOf(block);
    GlobalFree(block);
    return names;
}

bool Freed(HGLOBAL block)
{
    return GlobalFlags(block) == GMEM_INVALID_HANDLE;
}

HGLOBAL WINAPI NoMemory(UINT, SIZE_T)
{
    return nullptr;
}

// ---- The CF_HDROP block

TEST(CDropFiles, TheShellReadsEveryNameBackWhole)
{
    const std::vector<std::vector<std::u16string>> lists = {
        {u"C:\\a.txt"},
        {greekName, cjkName},
        {LongName(), u"C:\\after the long one"},
        {cyrillicName, greekName, LongName(), cjkName, u"E:\\x"},
    };
    for (const auto& list : lists) {
        CDropFiles files;
        for (const std::u16string& name : list)
            files.AddFile(WideString(name));
        ASSERT_TRUE(files.CreateBuffer());
        EXPECT_EQ(NamesOf(files), list) << list.size() << " names";
    }
}

// An 8-bit name is taken in the system code page (1251 under the test runner).
TEST(CDropFiles, EightBitNamesComeFromTheSystemCodePage)
{
    ASSERT_EQ(GetACP(), 1251u);
    CDropFiles files;
    files.AddFile(AnsiString("C:\\\xcf\xe0\xef\xea\xe0\\\xf4\xe0\xe9\xeb.txt")); // "Папка", "файл" in 1251
    files.AddFile(WideString(greekName));
    ASSERT_TRUE(files.CreateBuffer());
    EXPECT_EQ(NamesOf(files), (std::vector<std::u16string>{cyrillicName, greekName}));
}

// The layout, byte for byte: header (names at 20, no point, not in the non-client area, wide names),
// the names with their zero characters, zeros to the end.
TEST(CDropFiles, BlockLayoutAndSizes)
{
    struct Case {
        std::vector<std::u16string> names;
        int size;
    };
    // 20 header bytes + 2 per character with the zeros + 4 closing bytes, down to 32s, plus 32.
    const Case cases[] = {
        {{}, 32},                           // 24 -> 32
        {{u"abcd"}, 64},                    // 5 units: 34 -> 64
        {{u"abcd", u"wxyz"}, 64},           // 10 units: 44 -> 64
        {{u"abcdefghijklmnopqr"}, 64},      // 19 units: 62 -> 64
        {{u"abcdefghijklmnopqrs"}, 96},     // 20 units: exactly 64 -> 96
        {{u"abcdefghi", u"abcdefghi"}, 96}, // 20 units in two names
    };
    for (const Case& c : cases) {
        CDropFiles files;
        for (const std::u16string& name : c.names)
            files.AddFile(WideString(name));
        ASSERT_TRUE(files.CreateBuffer());
        ASSERT_EQ(files.GetBuffSize(), c.size) << c.names.size() << " names";
        const auto* bytes = static_cast<const uint8_t*>(files.GetBuffer());
        const uint8_t header[20] = {20, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0};
        EXPECT_EQ(std::memcmp(bytes, header, 20), 0);
        std::u16string expected;
        for (const std::u16string& name : c.names)
            expected += name + u'\0';
        const size_t nameBytes = expected.size() * 2;
        EXPECT_EQ(std::memcmp(bytes + 20, expected.data(), nameBytes), 0);
        for (size_t at = 20 + nameBytes; at < size_t(c.size); ++at)
            ASSERT_EQ(bytes[at], 0) << "at " << at;
    }
    // Sizes are reckoned in 64 bits: names beyond 2 GB give a size beyond 4 GB, not a small one.
    EXPECT_EQ(CDropFiles::BlockSizeFor(uint64_t(1) << 31), (uint64_t(1) << 32) + 32);
}

TEST(CDropFiles, NoBlockBeforeCreateBufferNorWhenMemoryFails)
{
    CDropFiles files;
    files.AddFile(WideString(u"C:\\a.txt"));
    EXPECT_EQ(files.GetBuffer(), nullptr);
    EXPECT_EQ(files.GetBuffSize(), 0);
    ASSERT_TRUE(files.CreateBuffer());
    {
        vDragdropAllocatorOverride failing(NoMemory);
        EXPECT_FALSE(files.CreateBuffer());
    }
    EXPECT_EQ(files.GetBuffer(), nullptr); // the former block went too
    EXPECT_EQ(files.GetBuffSize(), 0);
}

// ---- The drop source

TEST(CDropSource, QueryContinueDragCancelsOnEscapeDropsWhenTheLeftButtonIsUp)
{
    struct Case {
        BOOL escape;
        DWORD keys;
        HRESULT answer;
    };
    const Case cases[] = {
        {TRUE, MK_LBUTTON, DRAGDROP_S_CANCEL},
        {TRUE, 0, DRAGDROP_S_CANCEL},
        {FALSE, 0, DRAGDROP_S_DROP},
        {FALSE, MK_RBUTTON | MK_SHIFT, DRAGDROP_S_DROP},
        {FALSE, MK_LBUTTON, S_OK},
        {FALSE, MK_LBUTTON | MK_CONTROL, S_OK},
    };
    const int32_t live = DragdropLiveObjects();
    auto* source = new CDropSource;
    IDropSource* system = AsSystemInterface(source);
    for (const Case& c : cases)
        EXPECT_EQ(system->QueryContinueDrag(c.escape, c.keys), c.answer) << c.escape << " " << c.keys;
    for (DWORD effect : {DROPEFFECT_NONE, DROPEFFECT_COPY, DROPEFFECT_MOVE | DROPEFFECT_LINK})
        EXPECT_EQ(system->GiveFeedback(effect), DRAGDROP_S_USEDEFAULTCURSORS);

    void* object = nullptr;
    EXPECT_EQ(system->QueryInterface(IID_IDropSource, &object), S_OK);
    EXPECT_EQ(object, system);
    EXPECT_EQ(system->QueryInterface(IID_IDataObject, &object), E_NOINTERFACE);
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(system->Release(), 1u);
    EXPECT_EQ(DragdropLiveObjects(), live + 1);
    EXPECT_EQ(system->Release(), 0u);
    EXPECT_EQ(DragdropLiveObjects(), live);
}

// ---- The data object

FORMATETC Request(CLIPFORMAT format, DWORD tymed, DWORD aspect = DVASPECT_CONTENT)
{
    return FORMATETC{format, nullptr, aspect, -1, tymed};
}

// Field by field, the device by its address.
bool SameRecord(const FORMATETC& a, const FORMATETC& b)
{
    return a.cfFormat == b.cfFormat && a.ptd == b.ptd && a.dwAspect == b.dwAspect && a.lindex == b.lindex &&
           a.tymed == b.tymed;
}

FIDataObject* NewFileData(const std::vector<std::u16string>& names)
{
    FOBJLIST<WideString> paths;
    for (const std::u16string& name : names)
        paths.Add(WideString(name));
    FIDataObject* data = nullptr;
    EXPECT_EQ(NewFileDropDataObject(paths, &data), S_OK);
    return data;
}

// OLE on the test thread, and a clipboard left empty.
class DataObjectOnClipboard : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr)));
        live = DragdropLiveObjects();
    }
    void TearDown() override
    {
        OleSetClipboard(nullptr);
        OleUninitialize();
        EXPECT_EQ(DragdropLiveObjects(), live) << "objects left alive";
    }
    int32_t live = 0;
};

TEST_F(DataObjectOnClipboard, TheFileListIsReadThroughTheOleClipboard)
{
    const std::vector<std::u16string> names = {greekName, LongName(), cjkName};
    FIDataObject* data = NewFileData(names);
    ASSERT_NE(data, nullptr);
    ASSERT_EQ(OleSetClipboard(AsSystemInterface(data)), S_OK);
    data->Release(); // the clipboard keeps it
    EXPECT_EQ(OleIsCurrentClipboard(AsSystemInterface(data)), S_OK);

    IDataObject* clipboard = nullptr;
    ASSERT_EQ(OleGetClipboard(&clipboard), S_OK);
    for (DWORD tymed : {DWORD(TYMED_HGLOBAL), DWORD(TYMED_HGLOBAL | TYMED_ISTREAM)}) {
        FORMATETC request = Request(CF_HDROP, tymed);
        EXPECT_EQ(clipboard->QueryGetData(&request), S_OK) << tymed;
        STGMEDIUM medium{};
        ASSERT_EQ(clipboard->GetData(&request, &medium), S_OK) << tymed;
        EXPECT_EQ(medium.tymed, DWORD(TYMED_HGLOBAL));
        EXPECT_EQ(NamesOf(medium.hGlobal), names);
        ReleaseStgMedium(&medium);
    }
    FORMATETC text = Request(CF_TEXT, TYMED_HGLOBAL);
    STGMEDIUM medium{};
    EXPECT_EQ(clipboard->GetData(&text, &medium), DV_E_FORMATETC);
    clipboard->Release();

    // Flushing renders the list onto the system clipboard and lets the object go.
    ASSERT_EQ(OleFlushClipboard(), S_OK);
    EXPECT_EQ(DragdropLiveObjects(), live);
    ASSERT_TRUE(OpenClipboard(nullptr));
    HANDLE rendered = GetClipboardData(CF_HDROP);
    EXPECT_EQ(NamesOf(rendered), names);
    CloseClipboard();
}

// What the object itself answers (the clipboard's own object answers some requests without it).
TEST_F(DataObjectOnClipboard, OnlyTheStoredFormatAspectAndMediumAreServed)
{
    IDataObject* data = AsSystemInterface(NewFileData({u"C:\\a.txt"}));
    ASSERT_NE(data, nullptr);
    struct Case {
        FORMATETC request;
        HRESULT answer;
    };
    FORMATETC otherIndex = Request(CF_HDROP, TYMED_HGLOBAL);
    otherIndex.lindex = 3; // the index is not compared
    const Case cases[] = {
        {Request(CF_HDROP, TYMED_HGLOBAL), S_OK},
        {Request(CF_HDROP, TYMED_HGLOBAL | TYMED_ISTREAM | TYMED_FILE), S_OK},
        {otherIndex, S_OK},
        {Request(CF_TEXT, TYMED_HGLOBAL), DV_E_FORMATETC},
        {Request(CF_HDROP, TYMED_HGLOBAL, DVASPECT_ICON), DV_E_FORMATETC},
        {Request(CF_HDROP, TYMED_ISTREAM), DV_E_FORMATETC},
    };
    for (Case c : cases) {
        EXPECT_EQ(data->QueryGetData(&c.request), c.answer) << c.request.cfFormat << " " << c.request.tymed;
        STGMEDIUM medium{};
        const HRESULT got = data->GetData(&c.request, &medium);
        EXPECT_EQ(got, c.answer);
        if (got == S_OK)
            ReleaseStgMedium(&medium);
    }
    FORMATETC any = Request(CF_HDROP, TYMED_HGLOBAL);
    STGMEDIUM medium{};
    EXPECT_EQ(data->GetDataHere(&any, &medium), DV_E_FORMATETC);
    EXPECT_EQ(data->SetData(&any, &medium, FALSE), E_NOTIMPL);
    DWORD connection = 0;
    EXPECT_EQ(data->DAdvise(&any, 0, nullptr, &connection), OLE_E_ADVISENOTSUPPORTED);
    EXPECT_EQ(data->DUnadvise(1), OLE_E_ADVISENOTSUPPORTED);
    IEnumSTATDATA* advises = nullptr;
    EXPECT_EQ(data->EnumDAdvise(&advises), OLE_E_ADVISENOTSUPPORTED);
    FORMATETC canonical = any;
    canonical.ptd = reinterpret_cast<DVTARGETDEVICE*>(&canonical);
    EXPECT_EQ(data->GetCanonicalFormatEtc(&any, &canonical), E_NOTIMPL);
    EXPECT_EQ(canonical.ptd, nullptr);

    void* object = nullptr;
    EXPECT_EQ(data->QueryInterface(IID_IDataObject, &object), S_OK);
    EXPECT_EQ(object, data);
    EXPECT_EQ(data->QueryInterface(IID_IUnknown, &object), S_OK);
    EXPECT_EQ(data->QueryInterface(IID_IDropSource, &object), E_NOINTERFACE);
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(data->Release(), 2u);
    EXPECT_EQ(data->Release(), 1u);
    EXPECT_EQ(data->Release(), 0u);
}

TEST_F(DataObjectOnClipboard, EveryGetDataIsACopyOfItsOwn)
{
    IDataObject* data = AsSystemInterface(NewFileData({u"C:\\a.txt", u"C:\\b.txt"}));
    ASSERT_NE(data, nullptr);
    FORMATETC request = Request(CF_HDROP, TYMED_HGLOBAL);
    STGMEDIUM first{}, second{};
    ASSERT_EQ(data->GetData(&request, &first), S_OK);
    ASSERT_EQ(data->GetData(&request, &second), S_OK);
    EXPECT_NE(first.hGlobal, second.hGlobal);
    EXPECT_EQ(first.pUnkForRelease, nullptr);
    EXPECT_EQ(GlobalSize(first.hGlobal), GlobalSize(second.hGlobal));
    // Writing into one copy and freeing it changes neither the other nor what comes next.
    auto* bytes = static_cast<char16_t*>(GlobalLock(first.hGlobal));
    bytes[10] = u'X'; // the first name's first character
    GlobalUnlock(first.hGlobal);
    EXPECT_EQ(NamesOf(first.hGlobal).front(), u"X:\\a.txt");
    ReleaseStgMedium(&first);
    EXPECT_EQ(NamesOf(second.hGlobal), (std::vector<std::u16string>{u"C:\\a.txt", u"C:\\b.txt"}));
    ReleaseStgMedium(&second);
    STGMEDIUM third{};
    ASSERT_EQ(data->GetData(&request, &third), S_OK);
    EXPECT_EQ(NamesOf(third.hGlobal).front(), u"C:\\a.txt");
    ReleaseStgMedium(&third);
    data->Release();
}

// The object owns its medium: its last Release frees the block, not earlier.
TEST_F(DataObjectOnClipboard, TheLastReleaseFreesTheMedium)
{
    FORMATETC format = Request(CF_HDROP, TYMED_HGLOBAL);
    STGMEDIUM medium{};
    medium.tymed = TYMED_HGLOBAL;
    medium.hGlobal = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 64);
    FIDataObject* data = nullptr;
    ASSERT_EQ(NewDataObject(&format, &medium, 1, &data), S_OK);
    EXPECT_EQ(DragdropLiveObjects(), live + 1);
    ASSERT_EQ(OleSetClipboard(AsSystemInterface(data)), S_OK);
    data->Release();
    EXPECT_FALSE(Freed(medium.hGlobal)) << "the clipboard still holds the object";
    ASSERT_EQ(OleSetClipboard(nullptr), S_OK);
    EXPECT_EQ(DragdropLiveObjects(), live);
    EXPECT_TRUE(Freed(medium.hGlobal));
}

// A data object of a medium other than global memory names it but does not hand it out.
TEST_F(DataObjectOnClipboard, AStoredMediumOtherThanGlobalMemoryIsNotServed)
{
    FORMATETC format = Request(CF_TEXT, TYMED_ISTREAM);
    STGMEDIUM medium{};
    medium.tymed = TYMED_ISTREAM;
    ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &medium.pstm), S_OK);
    FIDataObject* data = nullptr;
    ASSERT_EQ(NewDataObject(&format, &medium, 1, &data), S_OK);
    STGMEDIUM out{};
    EXPECT_EQ(data->QueryGetData(&format), S_OK);
    EXPECT_EQ(data->GetData(&format, &out), DV_E_FORMATETC);
    EXPECT_EQ(out.hGlobal, nullptr);
    data->Release(); // releases the stream
}

TEST(NewDataObject, RefusesMissingArguments)
{
    FORMATETC format = Request(CF_HDROP, TYMED_HGLOBAL);
    STGMEDIUM medium{};
    FIDataObject* data = reinterpret_cast<FIDataObject*>(&format);
    EXPECT_EQ(NewDataObject(&format, &medium, 1, nullptr), E_INVALIDARG);
    EXPECT_EQ(NewDataObject(nullptr, &medium, 1, &data), E_INVALIDARG);
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(NewDataObject(&format, &medium, -1, &data), E_INVALIDARG);
    FIEnumFORMATETC* formats = nullptr;
    EXPECT_EQ(NewEnumFormatEtc(0, &format, &formats), E_INVALIDARG);
    EXPECT_EQ(NewEnumFormatEtc(1, nullptr, &formats), E_INVALIDARG);
    EXPECT_EQ(NewEnumFormatEtc(1, &format, nullptr), E_INVALIDARG);
    FIDataObject* drop = nullptr;
    FOBJLIST<WideString> paths;
    EXPECT_EQ(NewFileDropDataObject(paths, nullptr), E_INVALIDARG);
    {
        vDragdropAllocatorOverride failing(NoMemory);
        EXPECT_EQ(NewFileDropDataObject(paths, &drop), E_OUTOFMEMORY);
    }
    EXPECT_EQ(drop, nullptr);
}

int reportsSeen = 0;
void CountReport(const char*, const char*)
{
    ++reportsSeen;
}
HGLOBAL WINAPI ThrowingAllocator(UINT, SIZE_T)
{
    throw std::runtime_error("allocator broke");
}

// A copy that cannot be had leaves the caller's medium as it was: no memory answers E_OUTOFMEMORY;
// an exception stays inside the entry, reported and counted, and answers E_UNEXPECTED.
TEST(CDataObjectGetData, AFailedCopyWritesNothing)
{
    struct Case {
        DragdropGlobalAllocator allocator;
        HRESULT answer;
        uint32_t caught;
    };
    const Case cases[] = {{NoMemory, E_OUTOFMEMORY, 0}, {ThrowingAllocator, E_UNEXPECTED, 1}};
    IDataObject* data = AsSystemInterface(NewFileData({u"C:\\a.txt"}));
    ASSERT_NE(data, nullptr);
    FORMATETC request = Request(CF_HDROP, TYMED_HGLOBAL);
    for (const Case& c : cases) {
        STGMEDIUM medium;
        std::memset(&medium, 0xAB, sizeof medium);
        const STGMEDIUM untouched = medium;
        const uint32_t caught = platform::EntryCatchCount();
        reportsSeen = 0;
        platform::AssertionReporter previous = platform::SetAssertionReporter(CountReport);
        {
            vDragdropAllocatorOverride failing(c.allocator);
            EXPECT_EQ(data->GetData(&request, &medium), c.answer);
        }
        platform::SetAssertionReporter(previous);
        EXPECT_EQ(platform::EntryCatchCount(), caught + c.caught);
        EXPECT_EQ(reportsSeen, int(c.caught));
        EXPECT_EQ(std::memcmp(&medium, &untouched, sizeof medium), 0);
    }
    data->Release();
}

// ---- The format enumerator

TEST_F(DataObjectOnClipboard, TheEnumeratorWalksTheOneFormat)
{
    FIDataObject* object = NewFileData({u"C:\\a.txt"});
    ASSERT_NE(object, nullptr);
    IDataObject* data = AsSystemInterface(object);
    IEnumFORMATETC* formats = nullptr;
    EXPECT_EQ(data->EnumFormatEtc(DATADIR_SET, &formats), E_NOTIMPL);
    ASSERT_EQ(data->EnumFormatEtc(DATADIR_GET, &formats), S_OK);

    FORMATETC got[5] = {};
    ULONG fetched = 99;
    EXPECT_EQ(formats->Next(5, got, &fetched), S_FALSE);
    EXPECT_EQ(fetched, 1u);
    EXPECT_TRUE(SameRecord(got[0], Request(CF_HDROP, TYMED_HGLOBAL)));
    EXPECT_EQ(formats->Next(1, got, &fetched), S_FALSE);
    EXPECT_EQ(fetched, 0u);
    EXPECT_EQ(formats->Next(0, got, &fetched), E_INVALIDARG);
    EXPECT_EQ(formats->Next(1, nullptr, &fetched), E_INVALIDARG);

    EXPECT_EQ(formats->Reset(), S_OK);
    EXPECT_EQ(formats->Next(1, got, nullptr), S_OK);
    EXPECT_EQ(formats->Reset(), S_OK);
    EXPECT_EQ(formats->Skip(1), S_OK);
    EXPECT_EQ(formats->Skip(0xFFFFFFFFu), S_FALSE); // beyond the end, without wrapping round
    EXPECT_EQ(formats->Next(1, got, &fetched), S_FALSE);
    EXPECT_EQ(fetched, 0u);

    // A clone starts where its original stands.
    IEnumFORMATETC* atEnd = nullptr;
    ASSERT_EQ(formats->Clone(&atEnd), S_OK);
    EXPECT_EQ(atEnd->Next(1, got, &fetched), S_FALSE);
    EXPECT_EQ(formats->Reset(), S_OK);
    IEnumFORMATETC* atStart = nullptr;
    ASSERT_EQ(formats->Clone(&atStart), S_OK);
    EXPECT_EQ(atStart->Next(1, got, &fetched), S_OK);
    EXPECT_EQ(atEnd->Next(1, got, &fetched), S_FALSE); // clones walk on their own

    void* object2 = nullptr;
    EXPECT_EQ(formats->QueryInterface(IID_IEnumFORMATETC, &object2), S_OK);
    EXPECT_EQ(object2, formats);
    EXPECT_EQ(formats->QueryInterface(IID_IDataObject, &object2), E_NOINTERFACE);
    formats->Release();
    for (IEnumFORMATETC* e : {formats, atEnd, atStart})
        e->Release();
    data->Release();
}

// Target devices are the object's own copies: the caller may free its own, and every record handed
// out carries a copy of its own.
TEST_F(DataObjectOnClipboard, TargetDevicesAreCopied)
{
    auto* device = static_cast<DVTARGETDEVICE*>(CoTaskMemAlloc(sizeof(DVTARGETDEVICE) + 14));
    std::memset(device, 0x5A, sizeof(DVTARGETDEVICE) + 14);
    device->tdSize = sizeof(DVTARGETDEVICE) + 14;
    FORMATETC formats[2] = {Request(CF_TEXT, TYMED_HGLOBAL), Request(CF_HDROP, TYMED_HGLOBAL)};
    formats[0].ptd = device;
    STGMEDIUM media[2] = {};
    for (STGMEDIUM& m : media) {
        m.tymed = TYMED_HGLOBAL;
        m.hGlobal = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 8);
    }
    FIDataObject* data = nullptr;
    ASSERT_EQ(NewDataObject(formats, media, 2, &data), S_OK);
    std::vector<uint8_t> deviceBytes(reinterpret_cast<uint8_t*>(device),
                                     reinterpret_cast<uint8_t*>(device) + device->tdSize);
    // The caller's record is spoilt before it goes: an object that kept it would hand out other
    // bytes. (Its address proves nothing: the allocator may give the freed block to the copy.)
    std::memset(device, 0xA5, device->tdSize);
    CoTaskMemFree(device);

    FIEnumFORMATETC* list = nullptr;
    ASSERT_EQ(data->EnumFormatEtc(DATADIR_GET, &list), S_OK);
    FORMATETC got[2] = {};
    ULONG fetched = 0;
    ASSERT_EQ(list->Next(2, got, &fetched), S_OK);
    ASSERT_EQ(fetched, 2u);
    ASSERT_NE(got[0].ptd, nullptr);
    EXPECT_EQ(std::memcmp(got[0].ptd, deviceBytes.data(), deviceBytes.size()), 0);
    EXPECT_TRUE(SameRecord(got[1], formats[1]));
    CoTaskMemFree(got[0].ptd);
    list->Release();
    data->Release();
    EXPECT_TRUE(Freed(media[0].hGlobal));
    EXPECT_TRUE(Freed(media[1].hGlobal));
}

// ---- A second process reads the list from the OLE clipboard

constexpr int childReadTheList = 57;
const char childTest[] = "DragdropInAnotherProcess.DISABLED_ReadsTheFileListFromTheClipboard";

// Run only as the second process of the test below; ends the process with childReadTheList when it
// read every name.
TEST(DragdropInAnotherProcess, DISABLED_ReadsTheFileListFromTheClipboard)
{
    ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr)));
    IDataObject* clipboard = nullptr;
    ASSERT_EQ(OleGetClipboard(&clipboard), S_OK);
    FORMATETC request = Request(CF_HDROP, TYMED_HGLOBAL);
    STGMEDIUM medium{};
    ASSERT_EQ(clipboard->GetData(&request, &medium), S_OK);
    EXPECT_EQ(NamesOf(medium.hGlobal), SharedNames());
    ReleaseStgMedium(&medium);
    clipboard->Release();
    OleUninitialize();
    if (!::testing::Test::HasFailure())
        ExitProcess(childReadTheList);
}

TEST_F(DataObjectOnClipboard, AnotherProcessReadsTheFileList)
{
    FIDataObject* data = NewFileData(SharedNames());
    ASSERT_NE(data, nullptr);
    ASSERT_EQ(OleSetClipboard(AsSystemInterface(data)), S_OK);
    data->Release();

    PROCESS_INFORMATION child{};
    ASSERT_TRUE(testsupport::StartOwnTest(childTest, child));
    // The clipboard's owner renders on this thread while the other process waits.
    const bool ended =
        PumpUntil([&] { return WaitForSingleObject(child.hProcess, 0) == WAIT_OBJECT_0; }, 60000);
    if (!ended)
        TerminateProcess(child.hProcess, 1);
    DWORD exitCode = 0;
    GetExitCodeProcess(child.hProcess, &exitCode);
    CloseHandle(child.hThread);
    CloseHandle(child.hProcess);
    EXPECT_TRUE(ended);
    EXPECT_EQ(exitCode, DWORD(childReadTheList));
}

} // namespace
