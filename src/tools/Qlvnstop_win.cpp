// qlvnstop: asks a running launcher to close the way its own Exit command does, so that it removes
// its hooks and saves its settings. Posted, not sent: a broadcast sent to a hung window would hang here.
#include <windows.h>

#include <cstdio>

int main()
{
    const UINT terminateMessage = RegisterWindowMessageA("QLTerminateMessage");
    if (!terminateMessage || !PostMessageA(HWND_BROADCAST, terminateMessage, 0, 0)) {
        std::fprintf(stderr, "qlvnstop: cannot post QLTerminateMessage (error %lu)\n", GetLastError());
        return 1;
    }
    return 0;
}
