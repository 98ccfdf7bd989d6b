/*
 * Holds the type catalogue to its numbers, names and sizes, and checks how values and names
 * outside it are treated. One table drives the main test, which walks it in order and converts
 * each entry to a name and back. The last test runs through the full range of a signed byte to fix
 * which types count as integer, textual, resource or virtual.
 */
#include "kelmlib/base/Vtypes.h"

#include <gtest/gtest.h>

using namespace KL;

namespace {

struct TypeRow {
    vTYPES type;
    const char* name;
    int size;
};

// Row order matters: the values must rise by one from -2 without a gap. A new type therefore needs
// its row at the place its number gives it, and the end value in the test below must follow.
const TypeRow kCatalogue[] = {
    {NODETYPE, "NODETYPE", 1},
    {DEFAULTTYPE, "DEFAULTTYPE", 1},
    {INT8, "INT8", 1},
    {INT16, "INT16", 2},
    {INT32, "INT32", 4},
    {INT64, "INT64", 8},
    {FLOAT, "FLOAT", 4},
    {DOUBLE, "DOUBLE", 8},
    {LDOUBLE, "LDOUBLE", 10},
    {STRING, "STRING", 0},
    {RANGE, "RANGE", 1},
    {LIST, "LIST", 1},
    {DATE, "DATE", 1},
    {TIME, "TIME", 1},
    {DFILEBODY, "DFILEBODY", 0},
    {DFILEINF, "DFILEINF", 1},
    {ADDRESS, "ADDRESS", 1},
    {RESDESCRIPTION, "RESDESCRIPTION", 1},
    {RESJUMP, "RESJUMP", 1},
    {RESSTOP, "RESSTOP", 1},
    {DFILEBODYCOMPRESSED, "DFILEBODYCOMPRESSED", 0},
    {UINT8, "UINT8", 1},
    {UINT16, "UINT16", 2},
    {UINT32, "UINT32", 4},
    {UINT64, "UINT64", 8},
    {RESBACKJUMP, "RESBACKJUMP", 1},
    {INDEXTABLE, "INDEXTABLE", 1},
    {FIXFLOAT, "FIXFLOAT", 4},
    {SFIXFLOAT, "SFIXFLOAT", 4},
    {WELL, "WELL", 4},
    {VERSION, "VERSION", 2},
};

} // namespace

TEST(Vtypes, CatalogueNamesSizesAndValues)
{
    int expectedValue = -2;
    for (const TypeRow& row : kCatalogue) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(int(row.type), expectedValue++); // the numbers are stored in files
        EXPECT_EQ(GetNameOfType(row.type), AnsiString(row.name));
        EXPECT_EQ(FixSizeOf(row.type), row.size);
        // DEFAULTTYPE's name reads back as "not a type", which is DEFAULTTYPE as well.
        EXPECT_EQ(GetTypeNum(row.name), row.type);
    }
    // The 31 rows run from -2 to 28, so the counter ends at 29; a row dropped from the end of the
    // table would show up here.
    EXPECT_EQ(expectedValue, 29);
    EXPECT_EQ(sizeof(vTYPES), 1u);
    // Holds only while the underlying byte is signed; as unsigned, -1 would become 255 and compare
    // greater.
    EXPECT_LT(vTYPES(-1), vTYPES(0));
}

// Names must match exactly: other case, surrounding blanks and shortened names all give
// DEFAULTTYPE.
TEST(Vtypes, NamesOutsideTheCatalogue)
{
    for (const char* name : {"int32", " INT32", "INT32 ", "", "INT", "DEFAULTTYPE"})
        EXPECT_EQ(GetTypeNum(name), DEFAULTTYPE) << name;
    EXPECT_EQ(GetTypeNum("NODETYPE"), NODETYPE);
}

// An unknown value is printed as a signed number inside the text, and its size falls back to 1.
TEST(Vtypes, ValuesOutsideTheCatalogue)
{
    EXPECT_EQ(GetNameOfType(vTYPES(29)), AnsiString("НЕИЗВЕСТНЫЙ ТИП (29)"));
    EXPECT_EQ(GetNameOfType(vTYPES(-3)), AnsiString("НЕИЗВЕСТНЫЙ ТИП (-3)"));
    EXPECT_EQ(GetNameOfType(vTYPES(-128)), AnsiString("НЕИЗВЕСТНЫЙ ТИП (-128)"));
    for (int v : {29, -3, 127, -128})
        EXPECT_EQ(FixSizeOf(vTYPES(v)), 1) << v;
}

TEST(Vtypes, Classes)
{
    // The counter is an int because a signed byte could not pass 127 and the loop would not end.
    for (int v = -128; v <= 127; ++v) {
        vTYPES t = vTYPES(v);
        bool integer = t == INT8 || t == INT16 || t == INT32 || t == INT64 || t == UINT8 || t == UINT16 ||
                       t == UINT32 || t == UINT64;
        bool resource = t == ADDRESS || t == RESDESCRIPTION || t == RESJUMP || t == RESSTOP ||
                        t == RESBACKJUMP || t == INDEXTABLE;
        // Virtual types are the resource types without these two: ADDRESS, RESJUMP, RESSTOP and
        // RESBACKJUMP.
        bool isVirtual = resource && t != RESDESCRIPTION && t != INDEXTABLE;
        SCOPED_TRACE(v);
        EXPECT_EQ(IsIntegerType(t), integer);
        EXPECT_EQ(IsTextualType(t), t == STRING);
        EXPECT_EQ(IsResourceType(t), resource);
        EXPECT_EQ(IsVirtualType(t), isVirtual);
    }
}
