// Named values kept inside a text: bracketed definitions [name#value] (the separator is the
// caller's), and case lists "name=value;...;default=value" read by key or by value.
#pragma once

#include "classlib/core/AnsiString.h"

// The value of the first definition "[" name separator value "]"; "_NotFound" when there is none or
// its value is empty. A value ends at the first "]" or at the separator's first character.
AnsiString GetVariableDefValue(const AnsiString& text, const AnsiString& name, const AnsiString& separator);
// Every occurrence of the definition with its present value gets the new value; the text is
// unchanged when there is no definition (none is added).
AnsiString SetVariableDefValue(const AnsiString& text, const AnsiString& name, const AnsiString& value,
                               const AnsiString& separator);
// Every occurrence of the definition with its present value removed.
AnsiString RemoveVariableDef(const AnsiString& text, const AnsiString& name, const AnsiString& separator);

// The value of the key in the list (byValue: the name of the first entry whose value is the key);
// when that is empty, the value of "default".
AnsiString GetCaseValue(const AnsiString& key, const AnsiString& list, bool byValue);
double GetCaseFloat(const AnsiString& key, const AnsiString& list, bool byValue);
// The key's value in the list (or the default's) with every "%v" replaced by the key.
AnsiString ConvertAssociation(const AnsiString& key, const AnsiString& list);
