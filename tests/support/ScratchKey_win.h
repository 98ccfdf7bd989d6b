// A scratch registry key under HKEY_CURRENT_USER for tests that write the registry; deleted with all
// below it when the object goes.
#pragma once

#include <windows.h>

#include <set>
#include <string>

class ScratchKey {
public:
    explicit ScratchKey(const std::string& name)
    {
        path_ = "Software\\QuillvaneTest\\" + name + std::to_string(GetCurrentProcessId());
        RegDeleteTreeA(HKEY_CURRENT_USER, path_.c_str());
        RegCreateKeyExA(HKEY_CURRENT_USER, path_.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key_,
                        nullptr);
    }
    ScratchKey(const ScratchKey&) = delete;
    ScratchKey& operator=(const ScratchKey&) = delete;
    ~ScratchKey()
    {
        RegCloseKey(key_);
        RegDeleteTreeA(HKEY_CURRENT_USER, path_.c_str());
        RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\QuillvaneTest"); // only when nothing else is left in it
    }

    HKEY Key() const { return key_; }

    // A value of a sub-key (null name: the default value) with its type and all its bytes.
    bool Read(const char* sub, const char* name, DWORD& type, std::string& data) const
    {
        char buffer[512];
        DWORD size = sizeof(buffer);
        if (RegGetValueA(key_, sub, name, RRF_RT_ANY | RRF_NOEXPAND, &type, buffer, &size) != ERROR_SUCCESS)
            return false;
        data.assign(buffer, size);
        return true;
    }
    // The default text of a sub-key, or "<none>".
    std::string Default(const char* sub) const
    {
        DWORD type;
        std::string data;
        if (!Read(sub, nullptr, type, data) || type != REG_SZ)
            return "<none>";
        return data.c_str();
    }
    std::set<std::string> SubKeys(const char* sub = nullptr) const
    {
        std::set<std::string> names;
        HKEY k;
        if (RegOpenKeyExA(key_, sub, 0, KEY_READ, &k) != ERROR_SUCCESS)
            return names;
        char name[256];
        for (DWORD i = 0;; ++i) {
            DWORD n = sizeof(name);
            if (RegEnumKeyExA(k, i, name, &n, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
                break;
            names.insert(name);
        }
        RegCloseKey(k);
        return names;
    }
    // A key handle that is no longer open: every call below it fails.
    HKEY ClosedKey() const
    {
        HKEY closed = nullptr;
        RegCreateKeyExA(key_, "gone", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &closed, nullptr);
        RegCloseKey(closed);
        return closed;
    }

private:
    std::string path_;
    HKEY key_ = nullptr;
};
