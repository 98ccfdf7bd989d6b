#include "kelmlib/base/Httppost.h"

namespace {

// There is no WinSock here: the lookup fails at its first step, as it does on a Windows machine
// without the library.
class NoWinSock : public vMachineLookup {
public:
    bool Bind() override { return false; }
    void Release() override {}
    bool Startup() override { return false; }
    void Cleanup() override {}
    bool HostName(char*, int) override { return false; }
    char** HostAddresses(const char*) override { return nullptr; }
    uint32_t NetworkToHost(uint32_t value) override { return value; }
};

} // namespace

void DetermineMachine(AnsiString& hostName, AnsiString& addresses)
{
    NoWinSock none;
    DetermineMachine(none, hostName, addresses);
}
