// Reading the class library's binary component stream (signature "TPF0") without any component: the
// stream is parsed whole into its header and the list of its properties, each a dotted name ("Font.Name",
// "Items.Strings") and its value. What the properties mean is left to the caller, which finds them
// in its own tables; a damaged stream raises EReadError before anything of it is handed over.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The value types of the binary form: the byte that starts every value.
enum TValueType : uint8_t {
    vaNull = 0,
    vaList = 1,
    vaInt8 = 2,
    vaInt16 = 3,
    vaInt32 = 4,
    vaExtended = 5,
    vaString = 6,
    vaIdent = 7,
    vaFalse = 8,
    vaTrue = 9,
    vaBinary = 10,
    vaSet = 11,
    vaLString = 12,
    vaNil = 13,
    vaCollection = 14,
    vaSingle = 15,
    vaCurrency = 16,
    vaDate = 17,
    vaWString = 18,
    vaInt64 = 19,
    vaUTF8String = 20,
};

// The four bytes every component stream begins with.
inline constexpr char componentStreamSignature[4] = {'T', 'P', 'F', '0'};

// A value as far as a plain property can take it: numbers, texts, identifiers, a set's names and a
// list's strings. Floating-point, wide-string and binary values, and collections, are read past and
// kept only as their type.
struct TStreamValue {
    uint8_t type = vaNull;
    int64_t number = 0;             // the integer types
    std::string text;               // strings and identifiers
    std::vector<std::string> items; // a set's names, a list's strings
    bool plainList = true;          // a list that holds strings only
};

struct TStreamProperty {
    std::string name; // dotted as written: "Caption", "Font.Name", "Items.Strings"
    TStreamValue value;
};

// A component stream read whole: its class and component names, its properties in stream order, and
// the number of bytes it took (the stream may go on after it). Owned components are read past.
struct TComponentStreamImage {
    std::string className;
    std::string componentName;
    std::vector<TStreamProperty> properties;
    int64_t length = 0;
};

// Parses the component stream at the start of the size bytes. Raises EReadError for a stream that
// is not one, is cut short, holds a value of an unknown type, a length beyond its end, or nests
// lists or owned components deeper than the writer ever does.
TComponentStreamImage ReadComponentStreamImage(const uint8_t* data, int64_t size);
