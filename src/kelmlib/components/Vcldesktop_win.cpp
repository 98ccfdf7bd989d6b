/*
 * Windows-side helpers for input state, version texts, cursors, image lists, menus and a registry
 * setting. Mouse message flags are first gathered into the library's own shift set and then
 * translated by the same routine that serves other callers. A version text is reached in steps
 * that each depend on the one before: bind the functions, size and fill a block, read its
 * translation entry, then query the text under the name built from that entry. Most failures come
 * back as an empty text, -1 or a default, while a missing cursor resource throws.
 */
#include "kelmlib/components/Vcldesktop_win.h"

#include "classlib/core/FileSys.h"
#include "classlib/win/Registry.h"
#include "kelmlib/base/Vclhelpers.h"

#include <windows.h>

#include <cstring>
#include <memory>
#include <string>
#include <utility>

void vShiftStateToVCL(const vShiftState& set, TMouseButton& button, TShiftState& shift)
{
    // At most one button gets through: with left and right both in the set, button becomes mbLeft
    // and shift gains ssLeft alone.
    if (set.Contains(vssLeftButton)) {
        button = mbLeft;
        shift << ssLeft;
    } else if (set.Contains(vssRightButton)) {
        button = mbRight;
        shift << ssRight;
    } else if (set.Contains(vssMiddleButton)) {
        button = mbMiddle;
        shift << ssMiddle;
    }
    if (set.Contains(vssShift))
        shift << ssShift;
    if (set.Contains(vssAlt))
        shift << ssAlt;
    if (set.Contains(vssCtrl))
        shift << ssCtrl;
}

// GetKeyState answers from the calling thread's input state, which moves on as the thread takes
// messages from its queue, so the result fits the message being handled rather than the hardware
// at this instant.
vShiftState vShiftStateNow()
{
    struct Key {
        int vk;
        V_Classes__1 member;
    } const keys[] = {
        {VK_SHIFT, vssShift},          {VK_MENU, vssAlt},           {VK_CONTROL, vssCtrl},
        {VK_LSHIFT, vssLeftShift},     {VK_LCONTROL, vssLeftCtrl},  {VK_RSHIFT, vssRightShift},
        {VK_RCONTROL, vssRightCtrl},   {VK_LBUTTON, vssLeftButton}, {VK_RBUTTON, vssRightButton},
        {VK_MBUTTON, vssMiddleButton},
    };
    vShiftState state;
    for (const Key& k : keys)
        if (GetKeyState(k.vk) < 0)
            state.Include(k.member);
    return state;
}

// MK_CONTROL (8) with MK_LBUTTON (1) arrives as 9 and gives ssLeft and ssCtrl. These flags carry
// no Alt, so ssAlt is never set here.
TShiftState vMouseKeysToVCL(WPARAM keys)
{
    static const std::pair<WPARAM, V_Classes__1> members[] = {{MK_SHIFT, vssShift},
                                                              {MK_CONTROL, vssCtrl},
                                                              {MK_LBUTTON, vssLeftButton},
                                                              {MK_RBUTTON, vssRightButton},
                                                              {MK_MBUTTON, vssMiddleButton}};
    vShiftState set;
    for (const auto& [flag, member] : members)
        if (keys & flag)
            set.Include(member);
    // Needed only as an output argument; its value is dropped.
    TMouseButton button = mbLeft;
    TShiftState shift;
    vShiftStateToVCL(set, button, shift);
    return shift;
}

namespace {

// The version functions, bound on first use: the library imports nothing more than it needs at load.
struct VersionFunctions {
    using SizeFn = DWORD(WINAPI*)(LPCSTR, LPDWORD);
    using InfoFn = BOOL(WINAPI*)(LPCSTR, DWORD, DWORD, LPVOID);
    using QueryFn = BOOL(WINAPI*)(LPCVOID, LPCSTR, LPVOID*, PUINT);
    SizeFn size = nullptr;
    InfoFn info = nullptr;
    QueryFn query = nullptr;
};

const VersionFunctions& Version()
{
    // Initialised once, on the first call, even when threads race for it. The module is never
    // freed, because the stored pointers are valid only while it stays loaded. A failed load or
    // lookup leaves null pointers, which the caller has to test before any call.
    static const VersionFunctions functions = [] {
        VersionFunctions f;
        if (HMODULE dll = LoadLibraryA("version.dll")) {
            f.size = reinterpret_cast<VersionFunctions::SizeFn>(
                reinterpret_cast<void*>(GetProcAddress(dll, "GetFileVersionInfoSizeA")));
            f.info = reinterpret_cast<VersionFunctions::InfoFn>(
                reinterpret_cast<void*>(GetProcAddress(dll, "GetFileVersionInfoA")));
            f.query = reinterpret_cast<VersionFunctions::QueryFn>(
                reinterpret_cast<void*>(GetProcAddress(dll, "VerQueryValueA")));
        }
        return f;
    }();
    return functions;
}

// A block of GlobalAlloc memory, freed on every path.
struct GlobalBlock {
    // With GMEM_FIXED the returned handle is itself the address of the memory, so it is used as a
    // pointer without GlobalLock.
    explicit GlobalBlock(SIZE_T size) : memory(GlobalAlloc(GMEM_FIXED, size)) {}
    GlobalBlock(const GlobalBlock&) = delete;
    GlobalBlock& operator=(const GlobalBlock&) = delete;
    ~GlobalBlock()
    {
        if (memory)
            GlobalFree(memory);
    }
    HGLOBAL memory;
};

// A value of the version block: null unless all of its length bytes lie inside the block.
const char* QueryInside(const char* block, uint64_t blockSize, const char* name, uint64_t unit,
                        uint64_t& length)
{
    void* value = nullptr;
    UINT count = 0;
    if (!Version().query(block, name, &value, &count) || !value)
        return nullptr;
    const uint64_t offset = uint64_t(static_cast<const char*>(value) - block);
    length = uint64_t(count) * unit;
    // The offset is checked before the subtraction, which therefore cannot wrap. In a block of
    // 1000 bytes, a value at offset 990 with length 20 is refused, since only 10 bytes remain.
    if (static_cast<const char*>(value) < block || offset > blockSize || length > blockSize - offset)
        return nullptr;
    return static_cast<const char*>(value);
}

std::string ModuleFileName(HMODULE module)
{
    // A result as long as the buffer means the path was cut, so the buffer doubles and the call is
    // repeated: 260, 520 and so on up to 33280, as the next size would pass the limit of 65536. A
    // path that never fits gives an empty string.
    for (DWORD size = MAX_PATH; size <= 32768 * 2; size *= 2) {
        std::string name(size, '\0');
        DWORD got = GetModuleFileNameA(module, name.data(), size);
        if (got == 0)
            return std::string();
        if (got < size) {
            name.resize(got);
            return name;
        }
    }
    return std::string();
}

HMODULE OwnModule()
{
    HMODULE module = nullptr;
    // Finds the module by an address inside it, this function's own, which gives the library even
    // when another executable has loaded it. The reference count is left alone, so there is
    // nothing to release.
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCSTR>(&OwnModule), &module);
    return module;
}

} // namespace

AnsiString GetFileVersionParts(const AnsiString& fileName, int32_t parts)
{
    const VersionFunctions& version = Version();
    if (!version.size || !version.info || !version.query)
        return AnsiString();
    DWORD ignored = 0;
    const DWORD size = version.size(fileName.c_str(), &ignored);
    if (size == 0)
        return AnsiString();
    GlobalBlock block(size);
    if (!block.memory || !version.info(fileName.c_str(), 0, size, block.memory))
        return AnsiString();
    const char* data = static_cast<const char*>(block.memory);
    uint64_t length = 0;
    const char* translation = QueryInside(data, size, "\\VarFileInfo\\Translation", 1, length);
    // An entry is two 16-bit words, language then code page. At least one entry must be present,
    // and only the first is used.
    if (!translation || length < 4)
        return AnsiString();
    uint16_t language = 0;
    uint16_t codePage = 0;
    // Copied byte by byte because the pointer need not be aligned for a 16-bit read.
    std::memcpy(&language, translation, 2);
    std::memcpy(&codePage, translation + 2, 2);
    const char* text = QueryInside(data, size, FileVersionValueName(language, codePage).c_str(), 1, length);
    if (!text)
        return AnsiString();
    // The count includes the terminating zero when there is one; nothing past it is read.
    const char* end = static_cast<const char*>(std::memchr(text, 0, size_t(length)));
    return FirstVersionParts(AnsiString(std::string(text, end ? end : text + length)), parts);
}

AnsiString GetProgramVersion(int32_t parts)
{
    const std::string exe = ModuleFileName(nullptr);
    if (exe.empty())
        return AnsiString();
    return GetFileVersionParts(AnsiString(exe), parts);
}

TCursor VLoadCursor(const AnsiString& name)
{
    HCURSOR cursor = LoadCursorA(HINSTANCE(OwnModule()), name.c_str());
    if (!cursor)
        throw AnsiString("Ошибка загрузки:") + name;
    TScreenCursors& table = ScreenCursors();
    // Kept until the function returns, so that the search for a number and the Set that takes it
    // happen under one hold.
    auto hold = table.Hold();
    const HCURSOR arrow = table.Get(crArrow);
    for (TCursor number = 1; number <= 254; ++number) {
        const HCURSOR entry = table.Get(number);
        if (entry == cursor)
            return number;
        // A number that yields the arrow's handle counts as free.
        if (entry == arrow) {
            table.Set(number, cursor);
            return number;
        }
    }
    return crArrow;
}

int LoadIconToImageList(TImageList* list, const AnsiString& fileName)
{
    AnsiString file = fileName;
    bool bitmap = false;
    const std::string& name = fileName.str();
    // Finds whichever comes last, a dot, a backslash or a colon, so that a dot in a folder name is
    // not taken for an extension: in "C:\a.b\pic" the last hit is the backslash, and pic.bmp and
    // then pic.ico are tried.
    const size_t dot = name.find_last_of(".\\:");
    if (dot == std::string::npos || name[dot] != '.') {
        if (FileExists(fileName + ".bmp")) {
            file = fileName + ".bmp";
            bitmap = true;
        } else if (FileExists(fileName + ".ico")) {
            file = fileName + ".ico";
        } else {
            return -1;
        }
    } else {
        std::string extension = name.substr(dot);
        for (char& c : extension)
            if (c >= 'A' && c <= 'Z')
                c = char(c - 'A' + 'a');
        bitmap = extension == ".bmp";
    }
    if (!list || !FileExists(file))
        return -1;
    if (bitmap) {
        // Owned here, so the picture is freed even when loading it throws.
        auto picture = std::make_unique<TBitmap>();
        LoadBitmapFromFile(picture.get(), file);
        return list->Add(picture.get(), picture.get());
    }
    auto picture = std::make_unique<TIcon>();
    picture->LoadFromFile(file);
    return list->AddIcon(picture.get());
}

void PopupAtMousePos(TPopupMenu* menu)
{
    POINT at;
    // If the pointer's position cannot be read, the menu stays closed, since at would hold no
    // valid point.
    if (menu && GetCursorPos(&at))
        menu->Popup(at.x, at.y);
}

// Every failure along the way, such as a missing key, a missing value or one that is not text,
// counts as no override and gives true. So does a stored text that is empty.
bool GetLanguageEnveronment(const AnsiString& programPath)
{
    auto key = std::make_unique<TRegIniFile>(localeOverridesKey);
    HKEY open = key->CurrentKey();
    if (!open)
        return true;
    DWORD type = 0;
    DWORD size = 0;
    // The first call passes no buffer and asks only for type and size; the second fetches the
    // data. Should the value have outgrown the buffer in between, the second call fails and the
    // answer is true.
    if (RegQueryValueExA(open, programPath.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS)
        return true;
    if ((type != REG_SZ && type != REG_EXPAND_SZ) || size == 0)
        return true;
    // The size is the value's own; one more zero keeps the text ended whatever was stored.
    std::string text(uint64_t(size) + 1, '\0');
    DWORD got = size;
    if (RegQueryValueExA(open, programPath.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(text.data()),
                         &got) != ERROR_SUCCESS)
        return true;
    return text[0] == '\0';
}
