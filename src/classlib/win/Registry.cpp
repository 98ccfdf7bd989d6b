/*
 * Opens registry keys and writes string values. OpenKey and the ini-style WriteString both go
 * through Open, which resolves a path against the open key or RootKey. OpenKey keeps the handle in
 * current_ until another key is opened or CloseKey runs, while the ini-style write closes its own
 * handle at once. A failed write throws; a failed OpenKey returns false.
 */
#include "classlib/win/Registry.h"

TRegistry::~TRegistry()
{
    CloseKey();
}

HKEY TRegistry::Open(const AnsiString& key, bool canCreate, AnsiString& fullPath) const
{
    bool fromRoot = !current_ || (!key.IsEmpty() && key[1] == '\\');
    HKEY base = fromRoot ? RootKey : current_;
    // The system takes no leading backslash in a sub-key name.
    const char* name = key.c_str();
    while (*name == '\\')
        ++name;
    // With path_ "Software\App", the key "Sub" gives "Software\App\Sub", while "\Sub" starts from
    // the root and gives "Sub".
    fullPath = fromRoot ? AnsiString(name) : (path_.IsEmpty() ? AnsiString(name) : path_ + "\\" + name);
    HKEY opened = nullptr;
    LONG rc = canCreate ? RegCreateKeyExA(base, name, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                                          nullptr, &opened, nullptr)
                        : RegOpenKeyExA(base, name, 0, KEY_ALL_ACCESS, &opened);
    return rc == ERROR_SUCCESS ? opened : nullptr;
}

bool TRegistry::OpenKey(const AnsiString& key, bool canCreate)
{
    AnsiString fullPath;
    HKEY opened = Open(key, canCreate, fullPath);
    if (!opened)
        return false;
    // Closed only now: Open may have used the old key as its base, and a failed open must leave it
    // in place.
    CloseKey();
    current_ = opened;
    path_ = fullPath;
    return true;
}

void TRegistry::CloseKey()
{
    if (current_)
        RegCloseKey(current_);
    current_ = nullptr;
    path_ = AnsiString();
}

void TRegistry::WriteString(const AnsiString& name, const AnsiString& value)
{
    HKEY key = current_ ? current_ : RootKey;
    if (RegSetValueExA(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                       DWORD(value.Length() + 1)) != ERROR_SUCCESS)
        throw ERegistryException("Failed to set data for '" + name + "'");
}

TRegIniFile::TRegIniFile(const AnsiString& fileName)
{
    if (!fileName.IsEmpty())
        OpenKey(fileName, true);
}

void TRegIniFile::WriteString(const AnsiString& section, const AnsiString& ident, const AnsiString& value)
{
    AnsiString fullPath;
    HKEY key = Open(section, true, fullPath);
    if (!key)
        throw ERegistryException("Failed to create key '" + fullPath + "'");
    LONG rc = RegSetValueExA(key, ident.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                             DWORD(value.Length() + 1));
    // Closed before the result is tested, so that the throw below does not leak the handle.
    RegCloseKey(key);
    if (rc != ERROR_SUCCESS)
        throw ERegistryException("Failed to set data for '" + ident + "'");
}
