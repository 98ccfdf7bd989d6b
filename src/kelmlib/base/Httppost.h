// The machine's network host name and IPv4 addresses as text. WinSock 1.1 is bound at run time by
// name, so the library does not need it to load and answers with placeholders where there is none.
#pragma once

#include "classlib/core/AnsiString.h"

#include <cstdint>

// Host name in upper case (only a to z change) and up to six addresses, each as four decimal numbers
// joined by "." with nothing between two addresses. A step that fails leaves "-" in what it did not
// reach. Never throws.
void DetermineMachine(AnsiString& hostName, AnsiString& addresses);

// The WinSock calls DetermineMachine makes, bound from "WSOCK32.dll" by name on Windows.
class vMachineLookup {
public:
    virtual ~vMachineLookup() = default;
    // Loads the library and binds "WSAStartup", "WSACleanup", "gethostname", "gethostbyname" and
    // "ntohl"; false when the library or one of them is missing.
    virtual bool Bind() = 0;
    // Frees the library when Bind loaded it.
    virtual void Release() = 0;
    // Starts WinSock asking for version 1.1.
    virtual bool Startup() = 0;
    virtual void Cleanup() = 0;
    // The host name into the buffer; false on failure.
    virtual bool HostName(char* buffer, int size) = 0;
    // The host entry's address list: pointers to four bytes in network order up to a null entry;
    // null when there is no entry for the name.
    virtual char** HostAddresses(const char* name) = 0;
    virtual uint32_t NetworkToHost(uint32_t value) = 0;
};

// DetermineMachine's steps over the given calls.
void DetermineMachine(vMachineLookup& lookup, AnsiString& hostName, AnsiString& addresses);
