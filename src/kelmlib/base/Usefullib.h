// The owned memory block TMEM, whole-file text, small value helpers (rule lists, prefix masks, hover
// colours) and path texts.
#pragma once

#include "classlib/core/AnsiString.h"
#include "classlib/core/WideString.h"

#include <cstdint>

class kl;
class xFile;

// An owned block of bytes with its size. Not copyable: replacing or destroying it frees the block.
class TMEM {
public:
    int32_t reserved = 0; // kept for the record layout; nothing uses it
    unsigned char* data = nullptr;
    int32_t size = 0;

    // A size of 0 or more makes a block of that size (content as allocated); -1 makes none.
    explicit TMEM(long size);
    TMEM(const TMEM&) = delete;
    TMEM& operator=(const TMEM&) = delete;
    ~TMEM();

    // Replaces the block (the old content is not kept): size bytes filled with the byte fill, or left
    // as allocated when fill is -1; a size below 1 leaves no block.
    void Set(long size, int fill);
    // The text and a terminating zero.
    void Assign(const AnsiString& text);
    // The whole file from its present position (with one zero byte after it when addZero is set);
    // true when the one read got everything.
    bool LoadFrom(xFile* file, bool addZero);
    // False when no such file exists (the block stays as it was).
    bool LoadFrom(const AnsiString& fileName, bool addZero);
    // Writes the block at the file's position; true when it was all written.
    bool SaveTo(xFile* file);
    // The file is left holding exactly the block; true when it was all written.
    bool SaveTo(const AnsiString& fileName);
};

// The whole file as text up to its first zero byte; the empty text for a file that does not exist.
AnsiString LoadStringFrom(const AnsiString& fileName);
// The text and one zero byte; true when the file was written.
bool SaveStringTo(const AnsiString& fileName, const AnsiString& text);

int Length(const AnsiString& text);

// Whether a value passes a comma-separated rule list: "v" allows one value, "a~b" a range, "~v"
// refuses one value, "~a~b" a range; the first rule that decides answers; no decision refuses.
bool IsVarValid(const kl& rules, const kl& value);
// Prefix test: ? any character, * accepts the rest; a mask longer than the text fails.
bool IsMaskEqual(char* text, char* mask);
// Moves each channel (red in the low byte) away from the middle by its step, kept to 8 bits.
uint32_t GetSelectedColor2(uint32_t color, uint32_t redStep, uint32_t greenStep, uint32_t blueStep);

// selector 0: the folder (no trailing backslash; \\server\share kept for network paths), 1: the name
// without extension, 2: the extension.
AnsiString GetFilePathPart(const AnsiString& path, int32_t selector);
AnsiString RemoveExtension(AnsiString path);
AnsiString DeleteLastPathDelimiters(AnsiString path);
// Up to and including the last \ or :, or the empty text.
WideString ExtractFilePathW(WideString path);
// After the last \ or :, or the whole text.
WideString ExtractFileNameW(WideString path);
// 1-based position of the last character of the text that is one of the delimiters; 0 when none.
int32_t LastDelimiterW(WideString delimiters, WideString text);
WideString Lw(WideString text);
// folder + Format(pattern, n) for the first n from 0 whose file does not exist; the empty text when
// none is free.
AnsiString GetUniqueFileNameInDir(AnsiString folder, AnsiString pattern);
// The plain files (attributes exactly faArchive) that match the pattern, which holds the folder.
int32_t GetNumFilesInDir(const AnsiString& folder, const AnsiString& pattern);
