/*
 * Answers the two-argument DetermineMachine with WinSock functions looked up at run time. The
 * three-argument overload drives the object: Bind, Startup, the queries, then Cleanup before
 * Release. The function pointers are filled by Bind and may be called only between its success and
 * Release.
 */
#include "kelmlib/base/Httppost.h"

#include <windows.h>
#include <winsock.h>

namespace {

using WSAStartupCall = int(WINAPI*)(WORD, LPWSADATA);
using WSACleanupCall = int(WINAPI*)();
using GetHostNameCall = int(WINAPI*)(char*, int);
using GetHostByNameCall = hostent*(WINAPI*)(const char*);
using NtohlCall = u_long(WINAPI*)(u_long);

// Bound by name so that neither the library nor the program needs WinSock to load.
class WinSock32 : public vMachineLookup {
public:
    bool Bind() override
    {
        module_ = LoadLibraryA("WSOCK32.dll");
        if (!module_)
            return false;
        startup_ = Find<WSAStartupCall>("WSAStartup");
        cleanup_ = Find<WSACleanupCall>("WSACleanup");
        hostName_ = Find<GetHostNameCall>("gethostname");
        hostByName_ = Find<GetHostByNameCall>("gethostbyname");
        ntohl_ = Find<NtohlCall>("ntohl");
        // Release follows even when a function is missing: the library is loaded.
        return startup_ && cleanup_ && hostName_ && hostByName_ && ntohl_;
    }
    void Release() override
    {
        if (module_)
            FreeLibrary(module_);
        // Cleared so that a second Release does not free the library again.
        module_ = nullptr;
    }
    bool Startup() override
    {
        WSADATA data;
        // WSAStartup returns zero on success; only then does the caller run Cleanup.
        return startup_(MAKEWORD(1, 1), &data) == 0;
    }
    void Cleanup() override { cleanup_(); }
    bool HostName(char* buffer, int size) override { return hostName_(buffer, size) == 0; }
    char** HostAddresses(const char* name) override
    {
        hostent* entry = hostByName_(name);
        // The caller copies four bytes from each address, so shorter ones are refused. The list
        // belongs to WinSock and must be read before Cleanup.
        if (!entry || entry->h_length < 4)
            return nullptr;
        return entry->h_addr_list;
    }
    uint32_t NetworkToHost(uint32_t value) override { return ntohl_(value); }

private:
    // Null when the name is not exported, which Bind tests. F must match the function's signature
    // and calling convention, as the cast checks neither.
    template <class F>
    F Find(const char* name)
    {
        // Through the generic function pointer type, which the compiler accepts for any function.
        return reinterpret_cast<F>(reinterpret_cast<void (*)()>(GetProcAddress(module_, name)));
    }

    HMODULE module_ = nullptr;
    WSAStartupCall startup_ = nullptr;
    WSACleanupCall cleanup_ = nullptr;
    GetHostNameCall hostName_ = nullptr;
    GetHostByNameCall hostByName_ = nullptr;
    NtohlCall ntohl_ = nullptr;
};

} // namespace

void DetermineMachine(AnsiString& hostName, AnsiString& addresses)
{
    WinSock32 winsock;
    DetermineMachine(winsock, hostName, addresses);
}
