// The structured settings text: runs of name=value; entries and named blocks TYPE{ ... } name1,name2;
// that nest, parsed into a tree of readers. Every configuration, template, bookmark and skin file of
// the system is written in it.
//
// Parsing never throws. A block whose "}" has no ";" after it, or nesting deeper than
// StructTXTReader::MaxDepth levels, is a structural error: what came before it is kept, the rest of
// the text is not read, and ParseText returns 1.
#pragma once

#include "kelmlib/base/Fobject.h"
#include "kelmlib/base/Fobjlist.h"
#include "kelmlib/base/Objequ.h"
#include "kelmlib/base/Usefullib.h"
#include "kelmlib/base/kl.h"

#include "classlib/core/AnsiString.h"

#include <cstdint>

class StructTXTReader : public FOBJECT {
public:
    // Blocks nested deeper than this below the root are a structural error.
    static constexpr int32_t MaxDepth = 100;

    // The reader whose text held this block; null for a root. Not owned.
    StructTXTReader* parent = nullptr;
    // The block's TYPE; for a root, its objectType entry.
    AnsiString type;
    // The entries of this level.
    OBJEQU_HOLDER values;
    // The nested blocks in text order.
    FOBJLIST<StructTXTReader> children;
    // All names of the block in text order; the first is the reader's name. Empty for a root.
    FOBJLIST<kl> names;
    // Scratch copy of the text during a parse; empty otherwise.
    TMEM textBuffer{-1};

    StructTXTReader() {}
    ~StructTXTReader() override;

    // Empties values, children and names; name, type, parent and buffer stay.
    void Clear() override;

    // Parses the text into this reader. prepare blanks comments and line ends first (and removeSpaces
    // then drops the blanks outside quotes); keep adds to what the reader holds instead of replacing
    // it. 0 for a complete parse (also for an empty text), 1 for a structural error anywhere in the
    // tree. A reader left without a name takes its objectName and objectType entries.
    int32_t ParseText(const AnsiString& text, bool prepare, bool keep, bool removeSpaces);
    // The first direct child one of whose names is exactly the name; null when none. Leaves the
    // children's cursor on it.
    StructTXTReader* FindObjectStruct(const AnsiString& name);

    // From position, quotes flipping one flag: stops at ";" (1) or "{" (2) outside quotes, or at the
    // end of the text (0); position becomes the stop. A null or empty text gives 0, position unchanged.
    static int32_t IsItVarDef(const char* text, int32_t& position);
    static int32_t IsItObjDef(const char* text, int32_t& position);

private:
    int32_t Depth() const;
};

// Include nesting deeper than this is not expanded.
constexpr int32_t MaxIncludeDepth = 16;
// An expansion takes in at most this many files, and makes a text of at most this many bytes: files
// that include others many times over grow a text exponentially, whatever the depth.
constexpr int64_t MaxIncludedFiles = 1024;
constexpr int64_t MaxIncludeOutput = int64_t(64) << 20;

// The text with every line holding #include name expanded: the line is replaced by the lines of
// the file (resolved against the folder of baseFile), which are expanded in turn. Lines end at CR LF,
// LF or CR outside quotes; each keeps what ended it. A missing file, an include nested deeper than
// MaxIncludeDepth, and a file that would take the expansion past MaxIncludedFiles or
// MaxIncludeOutput, drops the line with a message in messages (when given); a file that includes
// itself, directly or through others, is expanded once.
kl ReplaceIncludesN(const kl& text, const kl& baseFile, FOBJLIST<kl>* messages);
