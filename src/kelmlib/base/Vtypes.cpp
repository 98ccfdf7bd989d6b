/*
 * Answers questions about value types in two ways. Names and sizes come from one table that runs
 * in step with the enumeration from NODETYPE to VERSION, while the groupings are plain switches
 * over the enumerators, so a new type may need attention in both places.
 */
#include "kelmlib/base/Vtypes.h"

namespace KL {

namespace {

// The first value is -2, so a type's row is its value plus 2: INT8 (0) is found in row 2.
constexpr int kFirst = NODETYPE;
constexpr int kLast = VERSION;

struct TypeInfo {
    const char* name;
    int size;
};

// Indexed by value - kFirst.
const TypeInfo kTypes[kLast - kFirst + 1] = {
    {"NODETYPE", 1}, {"DEFAULTTYPE", 1}, {"INT8", 1},
    {"INT16", 2},    {"INT32", 4},       {"INT64", 8},
    {"FLOAT", 4},    {"DOUBLE", 8},      {"LDOUBLE", 10},
    {"STRING", 0},   {"RANGE", 1},       {"LIST", 1},
    {"DATE", 1},     {"TIME", 1},        {"DFILEBODY", 0},
    {"DFILEINF", 1}, {"ADDRESS", 1},     {"RESDESCRIPTION", 1},
    {"RESJUMP", 1},  {"RESSTOP", 1},     {"DFILEBODYCOMPRESSED", 0},
    {"UINT8", 1},    {"UINT16", 2},      {"UINT32", 4},
    {"UINT64", 8},   {"RESBACKJUMP", 1}, {"INDEXTABLE", 1},
    {"FIXFLOAT", 4}, {"SFIXFLOAT", 4},   {"WELL", 4},
    {"VERSION", 2},
};

bool Known(vTYPES type)
{
    return type >= kFirst && type <= kLast;
}

} // namespace

AnsiString GetNameOfType(vTYPES type)
{
    if (Known(type))
        return kTypes[type - kFirst].name;
    AnsiString unknown;
    unknown.sprintf("НЕИЗВЕСТНЫЙ ТИП (%d)", int(type));
    return unknown;
}

vTYPES GetTypeNum(const AnsiString& name)
{
    for (int i = kFirst; i <= kLast; ++i)
        if (name == kTypes[i - kFirst].name)
            return vTYPES(i);
    // The name "DEFAULTTYPE" gives this result too, so a caller cannot tell it from an unknown
    // name.
    return DEFAULTTYPE;
}

int FixSizeOf(vTYPES type)
{
    // Known types such as RANGE and LIST have size 1 as well, so a 1 does not show that the type
    // is unknown.
    return Known(type) ? kTypes[type - kFirst].size : 1;
}

bool IsIntegerType(vTYPES type)
{
    switch (type) {
    case INT8:
    case INT16:
    case INT32:
    case INT64:
    case UINT8:
    case UINT16:
    case UINT32:
    case UINT64:
        return true;
    default:
        return false;
    }
}

bool IsTextualType(vTYPES type)
{
    return type == STRING;
}

bool IsResourceType(vTYPES type)
{
    switch (type) {
    case ADDRESS:
    case RESDESCRIPTION:
    case RESJUMP:
    case RESSTOP:
    case RESBACKJUMP:
    case INDEXTABLE:
        return true;
    default:
        return false;
    }
}

bool IsVirtualType(vTYPES type)
{
    // A subset of the resource types: RESDESCRIPTION and INDEXTABLE are left out.
    switch (type) {
    case ADDRESS:
    case RESJUMP:
    case RESSTOP:
    case RESBACKJUMP:
        return true;
    default:
        return false;
    }
}

} // namespace KL
