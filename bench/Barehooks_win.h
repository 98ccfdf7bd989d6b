// The cheapest hooks of the two call-window kinds the launcher installs (benchhook.dll beside the
// benchmark), installed globally with the library's module as the launcher installs its own: what
// any hook at all costs a program's messages, against which the launcher's own cost is read.
#pragma once

#include <windows.h>

#include <string>

// The folder of the running program, with its trailing separator; empty when unknown.
inline std::string OwnFolder()
{
    char path[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return std::string();
    std::string folder(path, length);
    const size_t slash = folder.find_last_of("\\/");
    return slash == std::string::npos ? std::string() : folder.substr(0, slash + 1);
}

// Installed while it lives; Install tells why it could not be.
class BareHooks {
public:
    BareHooks() = default;
    BareHooks(const BareHooks&) = delete;
    BareHooks& operator=(const BareHooks&) = delete;
    ~BareHooks()
    {
        if (afterwards_)
            UnhookWindowsHookEx(afterwards_);
        if (preview_)
            UnhookWindowsHookEx(preview_);
        if (library_)
            FreeLibrary(library_);
    }

    bool Install(std::string& error)
    {
        const std::string path = OwnFolder() + "benchhook.dll";
        library_ = LoadLibraryA(path.c_str());
        if (!library_) {
            error = "cannot load " + path;
            return false;
        }
        const auto procedure = [this](const char* name) {
            return reinterpret_cast<HOOKPROC>(reinterpret_cast<void (*)()>(GetProcAddress(library_, name)));
        };
        preview_ = SetWindowsHookExA(WH_CALLWNDPROC, procedure("BenchCallWndProc"), library_, 0);
        afterwards_ = SetWindowsHookExA(WH_CALLWNDPROCRET, procedure("BenchCallWndProcRet"), library_, 0);
        if (!preview_ || !afterwards_) {
            error = "the pass-through hooks could not be installed";
            return false;
        }
        return true;
    }

private:
    HMODULE library_ = nullptr;
    HHOOK preview_ = nullptr;
    HHOOK afterwards_ = nullptr;
};
