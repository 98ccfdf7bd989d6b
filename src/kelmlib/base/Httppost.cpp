#include "kelmlib/base/Httppost.h"

#include <cstdio>
#include <cstring>

namespace {

// Undoes what DetermineMachine set up, whichever step it stopped at.
struct LookupSession {
    vMachineLookup& lookup;
    bool bindTried = false;
    bool started = false;

    ~LookupSession()
    {
        if (started)
            lookup.Cleanup();
        // Also after a failed Bind: the library may be loaded with a function missing.
        if (bindTried)
            lookup.Release();
    }
};

} // namespace

void DetermineMachine(vMachineLookup& lookup, AnsiString& hostName, AnsiString& addresses)
{
    try {
        hostName = "-";
        addresses = "-";
        LookupSession session{lookup};
        session.bindTried = true;
        if (!lookup.Bind())
            return;
        session.started = lookup.Startup();
        if (!session.started)
            return;

        char name[100] = {};
        if (!lookup.HostName(name, sizeof name))
            return;
        name[sizeof name - 1] = 0;
        if (!name[0])
            return;
        // Only a to z: other letters of the code page stay as they are.
        for (char* c = name; *c; ++c)
            if (*c >= 'a' && *c <= 'z')
                *c = char(*c - 'a' + 'A');
        hostName = name;

        char** list = lookup.HostAddresses(name);
        if (!list)
            return;
        AnsiString text;
        for (int i = 0; i < 6 && list[i]; ++i) {
            uint32_t network;
            std::memcpy(&network, list[i], sizeof network);
            uint32_t a = lookup.NetworkToHost(network);
            char part[16];
            std::snprintf(part, sizeof part, "%u.%u.%u.%u", unsigned(a >> 24), unsigned(a >> 16 & 0xFF),
                          unsigned(a >> 8 & 0xFF), unsigned(a & 0xFF));
            text += part;
        }
        addresses = text;
    } catch (...) {
        // Nothing leaves: what is not known stays as it was.
    }
}
