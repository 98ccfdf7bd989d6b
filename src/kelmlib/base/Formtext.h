// Turns the text form of a class-library form file (object Name: TType ... end blocks of
// Property = value lines) into structured settings text (TType{Property=value;...}Name;).
// A fixed sequence of text rewrites, not a parser: it knows object blocks, one-line properties and
// string values continued over several lines with "+".
#pragma once

#include "classlib/core/AnsiString.h"

// With indent, every line of the result ends with CR LF and property lines are indented by two
// blanks for each open object.
AnsiString ConvertFromDfm(const AnsiString& form, bool indent);
