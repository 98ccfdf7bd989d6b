// The one way the hook engine writes its files and reads them back. A save never loses the last
// good copy: the new content goes to a temporary file beside the target, is read back and compared,
// and only then replaces the target in one move; the target's previous content stays as the ".bak"
// copy. A load takes the ".bak" copy when the file is missing or its content is refused, and a
// refused file is moved aside as ".bad" before the next save of that name writes over it.
#pragma once

#include "classlib/core/AnsiString.h"

#include <functional>

// The names beside a file: the temporary new content, the previous content, a refused file.
AnsiString SafeSaveTempName(const AnsiString& fileName);   // + ".tmp"
AnsiString SafeSaveBackupName(const AnsiString& fileName); // + ".bak"
AnsiString SafeSaveBadName(const AnsiString& fileName);    // + ".bad"

// Writes the bytes of the content (all of them; no zero is added) as the file's new content. False
// when any step failed: the file is then as it was and the temporary file is gone. A file refused by
// the last load of this name is moved aside first; when that cannot be done nothing is written.
bool SaveFileSafely(const AnsiString& fileName, const AnsiString& content);

enum class SafeLoadSource {
    none,   // neither the file nor its ".bak" copy gave an accepted content
    file,   // the file itself
    backup, // the ".bak" copy
};

// Says whether a content read from the file (or its copy) is usable.
using SafeLoadCheck = std::function<bool(const AnsiString& content)>;

// Reads the whole file into content (every byte; the text ends at its first zero byte for those who
// read it as text). When the file is missing or accept refuses it, the ".bak" copy is read in the same
// way. A refused file is remembered for SaveFileSafely, which keeps it as ".bad"; an accepted one
// clears that mark. content is empty when the result is none.
SafeLoadSource LoadFileSafely(const AnsiString& fileName, AnsiString& content, const SafeLoadCheck& accept);

// The steps of a save at which a test can make the disk fail.
enum class SafeSaveStep {
    write,     // the write of the temporary file stops half-way and reports an error
    readBack,  // the temporary file reads back other bytes than were written
    keepAside, // moving a refused file aside is refused
    backup,    // the copy of the previous content to ".bak" fails half-way
    move,      // the move of the temporary file over the target is refused
};
// Asked before each step; true makes that step fail. Null (the start value) fails nothing. For
// tests only: no lock guards the hook.
using SafeSaveFaultHook = bool (*)(SafeSaveStep step);
void SetSafeSaveFaultHook(SafeSaveFaultHook hook);
