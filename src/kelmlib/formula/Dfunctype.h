// The scientific model's descriptions of quantities and functions, independent of how they are
// computed: a parameter (DParameter) describes one measured quantity, a function type (DFuncType) its
// input and output parameters, a function library (DFuncLib) a named set of function types.
//
// All three are read from and written to the structured settings text as blocks at one level:
//   PARAMETER{type=DOUBLE;size=1;unit='V';} U;
//   FUNCTION{info='...';inputArgs='U,I';outputArgs='P';growSpeed='1000';} power;
//   FUNCLIB{items='power,resistance';info='...';} electric;
// A function type is kept in a file package as the text of its definition: the pocket
// "<name>.functype" holds the STRING object "DefBody" (its parameter blocks, ";", its function block).
#pragma once

#include "kelmlib/base/Fobject.h"
#include "kelmlib/base/Fobjlist.h"
#include "kelmlib/base/Usefullib.h"
#include "kelmlib/base/Vtypes.h"

#include "classlib/core/AnsiString.h"

#include <cstdint>

class FPACK;
class StructTXTReader;
class kl;

// One quantity: its value type and size, the units it is stored and shown in, and texts that
// describe, display and validate it. The name is the quantity's name.
class DParameter : public FOBJECT {
public:
    KL::vTYPES type = KL::DEFAULTTYPE;
    // Held for the array cells that copy parameters; nothing here uses them.
    int32_t reserved1 = 0;
    int32_t reserved2 = 0;
    AnsiString unit;
    AnsiString visUnit;
    AnsiString visMask;
    int32_t size = 0;
    AnsiString info;
    bool canbeInterpolated = true;
    AnsiString visual;
    AnsiString attrib;
    AnsiString valid;

    ~DParameter() override;

    // The entries of the parameter's block, each followed by the terminator: type and size always,
    // then the texts that are not empty, then canbeInterpolated=false when values may not be
    // interpolated.
    AnsiString GetBodyDef(const AnsiString& terminator) const;
    // "PARAMETER{" + GetBodyDef + "}" + the name.
    AnsiString GetBodyAsTextStruct(const AnsiString& terminator) const;

    // Stores the value at destination in the parameter's type, in the machine's byte order (little
    // endian): integers of 1, 2, 4 or 8 bytes, FLOAT 4, DOUBLE 8, LDOUBLE exactly 10 bytes (the x87
    // extended format), FIXFLOAT and SFIXFLOAT 4 bytes of the value times 65536. Any other type
    // writes nothing.
    // Integers (and the fixed-point products) are truncated toward zero, then kept within 64 bits (NaN
    // gives 0, a value beyond the signed 64-bit range that range's end; for UINT64 the end of the
    // unsigned range above), and a narrower type takes the low bytes of that integer: values out of
    // its range wrap. A finite value beyond the range of FLOAT or DOUBLE is stored as the infinity of
    // its sign.
    void SetAsFloat(char* destination, long double value) const;
    // The value stored at source in the parameter's type: INT8, INT16, INT32 signed, UINT8, UINT16,
    // UINT32 unsigned, INT64 and UINT64 as signed 64-bit integers, the floating types as stored,
    // FIXFLOAT the 4 bytes unsigned / 65536, SFIXFLOAT signed / 65536. Any other type reads nothing
    // and gives 0.
    long double GetAsFloat(const char* source) const;
};

// A function of the model: its parameters in, its parameters out, a description and a growth hint.
// The name is the function's name.
class DFuncType : public FOBJECT {
public:
    // 0 after construction, Define and LoadFromPacket; nothing here reads it.
    int32_t reserved = 0;
    int32_t growSpeed = 1000;
    AnsiString info;
    bool isGeneric = false;
    FOBJLIST<DParameter> inputArgs;
    FOBJLIST<DParameter> outputArgs;
    // The parameters' names joined with ",".
    AnsiString inputNames;
    AnsiString outputNames;

    ~DFuncType() override;

    // Reads the FUNCTION block named name among the reader's top-level blocks and, for each parameter
    // it lists, the block of that name at the same level. False when the function's block or one of
    // its parameters' blocks is missing; the parameters read before a missing one stay.
    bool Define(StructTXTReader& reader, const AnsiString& name);
    // The name followed by ".functype": the pocket that keeps the type in a package.
    AnsiString GetFullName();
    // The blocks of the input parameters, then of the output parameters, separated by ";".
    AnsiString GetArgBodyAsText();
    // The FUNCTION block with info, inputArgs, outputArgs and growSpeed, followed by the name.
    AnsiString GetFuncBodyAsText();
    // GetArgBodyAsText + ";" + GetFuncBodyAsText.
    AnsiString GetFullBodyAsText();

    // Writes GetFullBodyAsText as the STRING object "DefBody" into the pocket GetFullName, which is
    // made (and recorded in the package's pocket table) when missing. The package's current pocket
    // stays that one. False when the pocket cannot be had or the object not written.
    bool SaveToPacket(FPACK& package);
    // Reads the type written by SaveToPacket. A non-empty name names it, with or without its
    // extension (power and power.functype are the same); an empty one keeps the type's own name.
    // False, with the type unchanged, when the package has no such pocket; otherwise Define's answer.
    bool LoadFromPacket(FPACK& package, const AnsiString& name);
};

// A named set of function types.
class DFuncLib : public FOBJECT {
public:
    FOBJLIST<DFuncType> functions;
    AnsiString info;

    ~DFuncLib() override;

    // Reads the FUNCLIB block named name (its items are the function names) or, for "*", every
    // FUNCTION block of the reader under the name "GLOBALFUNCLIB". A function that cannot be read is
    // left out and recorded in errors (when given): a name that names no block as it is, one whose
    // function or parameters are missing followed by " - не определена (см.параметры)"; records are
    // separated by ",". True whatever was left out. A name that names no block is recorded in errors
    // the same way and gives false, with the library empty.
    bool Define(StructTXTReader& reader, const AnsiString& name, AnsiString* errors);
};

// Values of a function (a block of memory and two numbers of its owner's). Nothing here uses it.
class DFuncValues : public FOBJECT {
public:
    TMEM block{-1};
    int32_t reserved1 = 0;
    int32_t reserved2 = 0;

    ~DFuncValues() override;
};

// For every PARAMETER block of the reader whose name P matches the mask (IsMaskEqual: "?" one
// character, "*" the rest, a shorter mask a prefix), adds the function PBYU of the time parameter U
// giving P, the library timeFuncLib that lists them and the block expautoTime_Lib that pairs each with
// its series "Series_PBYU"; the reader keeps what it held. U must be a PARAMETER block of the reader
// for the functions to be defined. True.
bool AutoCreateTimeGroupFuncs(StructTXTReader& reader, const kl& mask);
