// The library's entry points: what the loader calls and what the launcher calls by name (exported
// undecorated through quillvane.def). Each exported one only hands over to the unit that does the
// work, whose function runs in the entry guard under the export's name.
#include "hooklib/Dispatch_win.h"
#include "hooklib/Setup.h"
#include "hooklib/Shareddata.h"

#include "platform/Entryguard.h"

#include <windows.h>

extern "C" {

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved)
{
    platform::GuardEntry("DllMain", [&] {
        switch (reason) {
        case DLL_PROCESS_ATTACH:
            // Thread notices are of no use here, and the library is mapped into every hooked process:
            // nothing else is done at load (the hooks register the private messages on first use).
            DisableThreadLibraryCalls(instance);
            break;
        case DLL_PROCESS_DETACH:
            // At process end (reserved set) other threads are gone, maybe holding the view's lock.
            if (!reserved)
                ReleaseProcessView();
            break;
        default:
            break;
        }
    });
    return TRUE;
}

bool __cdecl _DoSetup(uint32_t mode, uintptr_t instance, uintptr_t launcherWindow, uint32_t callback1Code,
                      uint32_t callback1Object, uint32_t callback2Code, uint32_t callback2Object,
                      uint32_t callback3Code, uint32_t callback3Object, const uint32_t* hookHandles)
{
    const CallbackRecord callbacks[3] = {
        {callback1Code, callback1Object},
        {callback2Code, callback2Object},
        {callback3Code, callback3Object},
    };
    return DoSetup(mode, instance, launcherWindow, callbacks, hookHandles);
}

bool __cdecl _CallBackFunction(uint32_t mode, uint32_t a, uint32_t b, uint32_t c)
{
    return CallBackFunction(mode, a, b, c);
}

bool __cdecl _Translate(int32_t index, char* buffer)
{
    return Translate(index, buffer);
}

} // extern "C"
