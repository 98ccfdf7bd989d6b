// The library's value types: the type field of the file package's objects and variables, the type
// names of the formula model's parameters and the element types of the grid's typed arrays.
#pragma once

#include "classlib/core/AnsiString.h"

#include <cstdint>

namespace KL {

// The numbers are stored in files; never renumber.
enum vTYPES : int8_t {
    NODETYPE = -2,
    DEFAULTTYPE = -1,
    INT8 = 0,
    INT16 = 1,
    INT32 = 2,
    INT64 = 3,
    FLOAT = 4,
    DOUBLE = 5,
    LDOUBLE = 6,
    STRING = 7,
    RANGE = 8,
    LIST = 9,
    DATE = 10,
    TIME = 11,
    DFILEBODY = 12,
    DFILEINF = 13,
    ADDRESS = 14,
    RESDESCRIPTION = 15,
    RESJUMP = 16,
    RESSTOP = 17,
    DFILEBODYCOMPRESSED = 18,
    UINT8 = 19,
    UINT16 = 20,
    UINT32 = 21,
    UINT64 = 22,
    RESBACKJUMP = 23,
    INDEXTABLE = 24,
    FIXFLOAT = 25,
    SFIXFLOAT = 26,
    WELL = 27,
    VERSION = 28,
};

// The type's name; for a value outside the catalogue "НЕИЗВЕСТНЫЙ ТИП (<value>)".
AnsiString GetNameOfType(vTYPES type);
// The type whose name equals the text exactly (case and blanks count); DEFAULTTYPE for any other.
vTYPES GetTypeNum(const AnsiString& name);
// Bytes a value of the type takes; 0 for the types of variable length, 1 outside the catalogue.
int FixSizeOf(vTYPES type);
bool IsIntegerType(vTYPES type);
bool IsTextualType(vTYPES type);
// Types that describe the package's own structure rather than a value.
bool IsResourceType(vTYPES type);
// Resource types that hold no body of their own.
bool IsVirtualType(vTYPES type);

} // namespace KL
