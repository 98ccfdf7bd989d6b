// The class library's file-system functions: existence tests and the FindFirst/FindNext listing.
#pragma once

#include "classlib/core/AnsiString.h"

#include <cstdint>
#include <memory>

enum : int {
    faReadOnly = 0x01,
    faHidden = 0x02,
    faSysFile = 0x04,
    faDirectory = 0x10,
    faArchive = 0x20,
    faAnyFile = 0x3F,
};

bool FileExists(const AnsiString& fileName);
bool DirectoryExists(const AnsiString& directory);

struct TSearchRec {
    AnsiString Name;
    int Attr = 0;
    int64_t Size = 0;
    int64_t WriteTime = 0; // seconds since 1 Jan 1970, UTC

    TSearchRec();
    ~TSearchRec();
    struct Pending;
    std::unique_ptr<Pending> pending; // the matches not handed out yet
};

// Normal files always match; hidden, system and folder entries only when their bits are in attr.
// 0 when an entry was found, an error code otherwise (as the next two).
int FindFirst(const AnsiString& path, int attr, TSearchRec& rec);
int FindNext(TSearchRec& rec);
void FindClose(TSearchRec& rec);
