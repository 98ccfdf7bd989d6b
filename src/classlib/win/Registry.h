// The class library's registry objects: TRegistry, which opens one key at a time below its root key,
// and TRegIniFile, which reads the registry like an ini file (sections are sub-keys).
#pragma once

#include "classlib/core/AnsiString.h"
#include "classlib/core/Exception.h"

#include <windows.h>

// A key that cannot be made or a value that cannot be written.
class ERegistryException : public Exception {
public:
    using Exception::Exception;
};

class TRegistry {
public:
    // The key that paths start from when no key is open, or when they begin with a backslash.
    HKEY RootKey = HKEY_CURRENT_USER;

    TRegistry() = default;
    TRegistry(const TRegistry&) = delete;
    TRegistry& operator=(const TRegistry&) = delete;
    virtual ~TRegistry();

    HKEY CurrentKey() const { return current_; }
    const AnsiString& CurrentPath() const { return path_; }

    // Opens the key below the open key (or the root), making it when canCreate is set; the key
    // opened before is closed. False when it cannot be opened.
    bool OpenKey(const AnsiString& key, bool canCreate);
    void CloseKey();
    // A REG_SZ value of the open key; the empty name is the key's default value.
    void WriteString(const AnsiString& name, const AnsiString& value);

protected:
    // The key opened (or made) as OpenKey would, with its path from the root; null when it cannot be.
    // The caller closes it.
    HKEY Open(const AnsiString& key, bool canCreate, AnsiString& fullPath) const;

private:
    HKEY current_ = nullptr;
    AnsiString path_;
};

class TRegIniFile : public TRegistry {
public:
    // Opens (making it) the key of that path below HKEY_CURRENT_USER; the empty path opens nothing.
    explicit TRegIniFile(const AnsiString& fileName);

    using TRegistry::WriteString;
    // The value ident in the sub-key section of the open key (of the root when none is open), made
    // when missing; the empty ident is the sub-key's default value.
    void WriteString(const AnsiString& section, const AnsiString& ident, const AnsiString& value);
};
