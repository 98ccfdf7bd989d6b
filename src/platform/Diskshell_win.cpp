#include "platform/Diskshell.h"

#include "platform/Codepage.h"
#include "platform/Fsys2.h"

#include <windows.h>

#include <shellapi.h>

namespace platform {

namespace {

class WindowsDiskShell : public DiskShell {
public:
    bool CurrentFolder(std::string& folder) override
    {
        std::u16string buffer(MAX_PATH, u'\0');
        for (;;) {
            DWORD n = GetCurrentDirectoryW(DWORD(buffer.size()), reinterpret_cast<wchar_t*>(buffer.data()));
            if (n == 0)
                return false;
            if (n < buffer.size()) {
                buffer.resize(n);
                folder = WideToAnsi(buffer);
                return true;
            }
            // Too small: n is the size that is needed, its zero included.
            buffer.assign(n, u'\0');
        }
    }

    bool SetCurrentFolder(const std::string& folder) override
    {
        if (folder.empty())
            return false;
        std::u16string wide = AnsiToWide(folder);
        return SetCurrentDirectoryW(reinterpret_cast<const wchar_t*>(wide.c_str())) != 0;
    }

    bool FreeBytesOfCurrentDrive(int64_t& bytes) override
    {
        ULARGE_INTEGER available, total;
        if (!GetDiskFreeSpaceExW(nullptr, &available, &total, nullptr))
            return false;
        bytes = available.QuadPart > uint64_t(INT64_MAX) ? INT64_MAX : int64_t(available.QuadPart);
        return true;
    }

    bool Environment(const std::string& name, std::string& value) override
    {
        return EnvironmentValue(name, value);
    }

    bool MoveToRecycleBin(const std::string& paths, WindowHandle owner) override
    {
        SHFILEOPSTRUCTA operation{};
        operation.hwnd = reinterpret_cast<HWND>(RawWindowHandle(owner));
        operation.wFunc = FO_DELETE;
        operation.pFrom = paths.c_str();
        operation.pTo = nullptr;
        operation.fFlags = FOF_ALLOWUNDO;
        return SHFileOperationA(&operation) == 0 && !operation.fAnyOperationsAborted;
    }
};

} // namespace

DiskShell& SystemDiskShell()
{
    static WindowsDiskShell shell;
    return shell;
}

Seam<DiskShell> DiskShellSeam{&SystemDiskShell};

} // namespace platform
