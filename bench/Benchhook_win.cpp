// benchhook.dll: the cheapest hooks of the two call-window kinds the launcher installs. The benchmark
// installs them globally to learn what any hook at all costs a sent message, so that the real hooks'
// cost can be read against it. They do nothing but pass the message on.
#include <windows.h>

extern "C" {

LRESULT CALLBACK BenchCallWndProc(int code, WPARAM wParam, LPARAM lParam)
{
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

LRESULT CALLBACK BenchCallWndProcRet(int code, WPARAM wParam, LPARAM lParam)
{
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

} // extern "C"
