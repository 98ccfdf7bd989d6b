/*
 * Keeps the state of one end-to-end run and supplies the conversions, lookups and descriptions its
 * steps are built on. Paths arrive as UTF-8 and pass through Wide into the Windows calls; window
 * titles come back through Narrow for the failure texts. The block readers take no lock, so their
 * answers are snapshots that may be out of date once returned. DescribeProcessWindows has
 * EnumWindows call back into DescribeIfOfProcess, which adds one DescribeWindow line per window.
 */
#include "E2eRun_win.h"

#include <shlobj.h>

#include <cstdio>
#include <vector>

namespace e2e {

RunContext& Context()
{
    // Built on the first call and shared by every caller, so what one step stores the later ones
    // see.
    static RunContext context;
    return context;
}

void ServeSentMessages()
{
    // A peek delivers the messages other threads sent; posted ones stay for whoever pumps later.
    MSG message;
    PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE);
}

bool WaitForProcessEnd(HANDLE process, unsigned boundMs)
{
    // Asks with a zero timeout instead of blocking once for boundMs: between the polls WaitFor
    // serves sent messages, without which a process that sends to this thread while ending could
    // hang. A failed wait counts as not ended.
    return WaitFor([process] { return WaitForSingleObject(process, 0) == WAIT_OBJECT_0; }, boundMs);
}

std::wstring WindowsPathOf(const std::string& path)
{
    if (path.empty() || path[0] != '/')
        return Wide(path);
    // Wine's own conversion knows the prefix's drive mapping; Z: is the root in a default prefix.
    using Convert = WCHAR*(CDECL*)(const char*);
    // Only Wine's kernel32 exports this function; elsewhere the lookup gives null and the plain
    // rewrite below is used.
    if (HMODULE kernel = GetModuleHandleW(L"kernel32.dll"))
        if (auto convert = reinterpret_cast<Convert>(
                reinterpret_cast<void (*)()>(GetProcAddress(kernel, "wine_get_dos_file_name"))))
            if (WCHAR* converted = convert(path.c_str())) {
                std::wstring result(converted);
                // The converted path lies on the process heap and is the caller's to free, hence
                // the copy first.
                HeapFree(GetProcessHeap(), 0, converted);
                return result;
            }
    // For example "/home/a" becomes "Z:\home\a".
    std::wstring result = L"Z:" + Wide(path);
    for (wchar_t& c : result)
        if (c == L'/')
            c = L'\\';
    return result;
}

std::string Narrow(const std::wstring& text)
{
    if (text.empty())
        return std::string();
    // The first call only measures. With an explicit length no terminator is counted: a lone
    // U+00E9 gives size 2. A failed conversion gives 0 and so an empty string.
    const int size =
        WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
    std::string result(size_t(size > 0 ? size : 0), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), result.data(), size, nullptr, nullptr);
    return result;
}

std::wstring Wide(const std::string& text)
{
    if (text.empty())
        return std::wstring();
    const int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0);
    std::wstring result(size_t(size > 0 ? size : 0), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), result.data(), size);
    return result;
}

std::wstring ProductDataFolder()
{
    wchar_t appData[MAX_PATH] = {};
    if (FAILED(SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, appData)))
        return std::wstring();
    return std::wstring(appData) + L"\\KelmSoft_Quillvane";
}

std::wstring SettingsFilePath()
{
    return ProductDataFolder() + L"\\cfg\\ql.set";
}

bool ReadWholeFile(const std::wstring& path, std::string& text)
{
    text.clear();
    // Sharing read, write and delete lets another process write, rename or replace the file while
    // it is open here.
    HANDLE file =
        CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    char buffer[4096];
    DWORD read = 0;
    bool ok = true;
    // A successful read of 0 bytes is the end of the file. A failed read also ends the loop, but
    // leaves ok false and the part read so far in text.
    while ((ok = ReadFile(file, buffer, sizeof buffer, &read, nullptr) != 0) && read > 0)
        text.append(buffer, read);
    CloseHandle(file);
    return ok;
}

SlotCopy FindSlot(const SharedBlock& block, HWND window)
{
    SlotCopy copy;
    // Zero marks a free slot, so a null window must skip the loop; otherwise it would match the
    // first free one.
    const BlockWindow wanted = BlockWindow(uintptr_t(window));
    for (int i = 0; i < dialogSlotCount && wanted; ++i) {
        const DialogSlot& slot = block.slots[i];
        if (slot.dialogWindow != wanted)
            continue;
        copy.index = i;
        copy.kind = slot.dialogKind;
        copy.templateName = GetBlockText(slot.templateName).c_str();
        copy.recordName = GetBlockText(slot.dialogRecordName).c_str();
        return copy;
    }
    return copy;
}

bool AnySlotTaken(const SharedBlock& block)
{
    for (const DialogSlot& slot : block.slots)
        if (slot.dialogWindow)
            return true;
    return false;
}

std::string DescribeSlots(const SharedBlock& block)
{
    std::string text = "attachCount " + std::to_string(block.attachCount) + ";";
    for (int i = 0; i < dialogSlotCount; ++i) {
        const DialogSlot& slot = block.slots[i];
        // Only numbers go through the fixed buffer; the names are appended as strings, so their
        // length cannot cut the line.
        char line[160];
        std::snprintf(line, sizeof line, " slot %d: window %#x kind %u", i, unsigned(slot.dialogWindow),
                      unsigned(slot.dialogKind));
        text += line;
        text += std::string(" template '") + GetBlockText(slot.templateName).c_str() + "' record '" +
                GetBlockText(slot.dialogRecordName).c_str() + "';";
    }
    return text;
}

std::string ClassOf(HWND window)
{
    char name[256] = {};
    GetClassNameA(window, name, sizeof name);
    return name;
}

HWND MakePlainWindow(const wchar_t* className, WNDPROC procedure, const wchar_t* title, DWORD style)
{
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = className;
    // A repeated call fails here because the class exists, and the window is still created from
    // it, with the procedure registered first.
    RegisterClassW(&windowClass);
    return CreateWindowExW(0, className, title, style, 0, 0, 100, 100, nullptr, nullptr,
                           windowClass.hInstance, nullptr);
}

std::string DescribeWindow(HWND window)
{
    if (!IsWindow(window))
        return "(no window)";
    wchar_t title[256] = {};
    GetWindowTextW(window, title, 256);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    RECT r = {};
    GetWindowRect(window, &r);
    char text[600];
    std::snprintf(text, sizeof text, "%p class '%s' title '%s' process %lu %s (%ld,%ld)-(%ld,%ld)",
                  static_cast<void*>(window), ClassOf(window).c_str(), Narrow(title).c_str(),
                  static_cast<unsigned long>(process), IsWindowVisible(window) ? "visible" : "hidden", r.left,
                  r.top, r.right, r.bottom);
    return text;
}

namespace {

struct WindowSearch {
    DWORD process;
    std::string text;
};

BOOL CALLBACK DescribeIfOfProcess(HWND window, LPARAM data)
{
    auto& search = *reinterpret_cast<WindowSearch*>(data);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process == search.process) {
        search.text += "\n  " + DescribeWindow(window);
        // Walks the direct children only; deeper descendants are not listed.
        for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
            search.text += "\n    " + DescribeWindow(child);
    }
    // TRUE keeps the enumeration going, since a process may own several top-level windows.
    return TRUE;
}

} // namespace

std::string DescribeProcessWindows(DWORD processId)
{
    WindowSearch search{processId, std::string()};
    // EnumWindows returns only after the last callback, so passing the address of a local is
    // sound.
    EnumWindows(DescribeIfOfProcess, LPARAM(&search));
    return search.text.empty() ? std::string(" none") : search.text;
}

} // namespace e2e
