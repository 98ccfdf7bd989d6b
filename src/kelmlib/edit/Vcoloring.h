// Syntax-colouring rules of the edit engine. Each recognises one kind of token at a position of a
// line and has the font its tokens are drawn with. The engine tries its rules in order at every
// position; the first that answers wins (vEditEngine::DoSyntaxHighLight).
//
// In every rule: line is the text of one line, count its kl count (length + 1); positions are from
// 0; end is the position after the token.
#pragma once

#include "kelmlib/base/Objarray.h"
#include "kelmlib/base/Vgdi.h"
#include "kelmlib/base/kl.h"

#include "classlib/core/AnsiString.h"

#include <cstdint>

class vCustomColoringInfoHolder {
public:
    // What the rule's tokens are drawn with.
    vFont RuleFont;

    virtual ~vCustomColoringInfoHolder() {}
    // A token starts at pos: its bounds in start and end. The base recognises nothing.
    virtual bool IsNeedHighLightAt(int32_t pos, kl& line, int32_t& start, int32_t& end);
};

// A quoted text: opened by OpenChar or CloseChar, closed by the next quote of either kind (to the end
// of the line when none); the last character of a line opens nothing.
class vSBrColoringInfoHolder : public vCustomColoringInfoHolder {
public:
    char OpenChar = '"';
    char CloseChar = '"';

    bool IsNeedHighLightAt(int32_t pos, kl& line, int32_t& start, int32_t& end) override;
};

// One character of Symbols.
class vSymbolColoringInfoHolder : public vCustomColoringInfoHolder {
public:
    kl Symbols;

    bool IsNeedHighLightAt(int32_t pos, kl& line, int32_t& start, int32_t& end) override;
};

// A comment from "//" to the end of the line.
class vELCommentColoringInfoHolder : public vCustomColoringInfoHolder {
public:
    bool IsNeedHighLightAt(int32_t pos, kl& line, int32_t& start, int32_t& end) override;
};

// One of Words as a whole word between Delimiters (or the line's ends). The first word whose text
// stands at pos decides; an empty entry never matches.
class vWordsColoringInfoHolder : public vCustomColoringInfoHolder {
public:
    ObjArray<kl> Words;
    kl Delimiters;

    bool IsNeedHighLightAt(int32_t pos, kl& line, int32_t& start, int32_t& end) override;
};
