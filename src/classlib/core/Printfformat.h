// The one check a printf format that a caller or a stored setting supplies passes before it reaches
// printf (a date text's picture, a number's cell format). printf trusts its format: a conversion
// that reads an argument of another kind, "%n", a "*" that takes a width from the arguments or a
// width of a billion characters crash the process or exhaust its memory.
#pragma once

// The largest width or precision a checked format may ask for, and Format allows.
constexpr int maxFormatField = 512;

// True when the format is plain text, "%%" and at most maxConversions conversions, each one of the
// letters in conversions (the kinds the caller's arguments are, e.g. "eEfFgGaA" for a double or
// "diouxX" for ints), with flags from "-+ #0" and a width and precision of at most maxFormatField
// each; no "*", no "%n", no length modifier. A null format is refused.
bool IsSafePrintfFormat(const char* format, const char* conversions, int maxConversions);
