#include "platform/Diskshell.h"

#include "platform/Fsys2.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <sys/statvfs.h>
#include <unistd.h>
#include <vector>

namespace platform {

namespace {

class PosixDiskShell : public DiskShell {
public:
    bool CurrentFolder(std::string& folder) override
    {
        std::vector<char> buffer(4096);
        while (getcwd(buffer.data(), buffer.size()) == nullptr) {
            if (errno != ERANGE || buffer.size() >= (size_t(1) << 20))
                return false;
            buffer.resize(buffer.size() * 2);
        }
        folder = buffer.data();
        return true;
    }

    bool SetCurrentFolder(const std::string& folder) override
    {
        std::string native = folder;
        std::replace(native.begin(), native.end(), '\\', '/');
        return !native.empty() && chdir(native.c_str()) == 0;
    }

    bool FreeBytesOfCurrentDrive(int64_t& bytes) override
    {
        struct statvfs st;
        if (statvfs(".", &st) != 0)
            return false;
        const uint64_t blocks = st.f_bavail, blockSize = st.f_frsize;
        bytes = blockSize != 0 && blocks > uint64_t(INT64_MAX) / blockSize ? INT64_MAX
                                                                           : int64_t(blocks * blockSize);
        return true;
    }

    bool Environment(const std::string& name, std::string& value) override
    {
        return EnvironmentValue(name, value);
    }

    bool MoveToRecycleBin(const std::string&, WindowHandle) override { return false; }
};

} // namespace

DiskShell& SystemDiskShell()
{
    static PosixDiskShell shell;
    return shell;
}

Seam<DiskShell> DiskShellSeam{&SystemDiskShell};

} // namespace platform
