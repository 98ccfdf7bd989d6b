// Property access by name: the published properties of a component's class (Published.h) as
// records with a kind, and their values read and written as text.
//
// The records of a class are made once, on the first question about that class, and live as long as
// the module: a PPropInfo stays valid, and asking again costs no allocation. The threads of a process
// share them.
#pragma once

#include "classlib/core/AnsiString.h"
#include "classlib/core/Exception.h"
#include "classlib/win/Controls.h"

#include <cstdint>

struct TPublishedProp;

// The kind of a property's value. The published-property tables give integers (tkInteger), booleans and
// enumerations (tkEnumeration), sets (tkSet), characters (tkChar), texts (tkLString) and objects: a
// string list, a sub-object or a reference to a component (tkClass).
enum TTypeKind : uint8_t {
    tkUnknown,
    tkInteger,
    tkChar,
    tkEnumeration,
    tkFloat,
    tkString,
    tkSet,
    tkClass,
    tkMethod,
    tkWChar,
    tkLString,
    tkWString,
    tkVariant,
    tkArray,
    tkRecord,
    tkInterface,
    tkInt64,
    tkDynArray
};

// One published property of a class: its name, its kind and its entry in the class's table.
struct TPropInfo {
    const char* Name;
    TTypeKind Kind;
    const TPublishedProp* Prop;
};
using PPropInfo = const TPropInfo*;

// A property that is not there, or cannot be written.
class EPropertyError : public Exception {
public:
    using Exception::Exception;
};

// A property read or written as a kind it is not (a number as text).
class EPropertyConvertError : public Exception {
public:
    using Exception::Exception;
};

// The number of published properties of the object's class: its table's and its ancestors', each name
// once (a redeclared property in the place of its first declaration), as the component stream sees
// them. 0 for a null object.
int GetPropCount(TComponent* object);
// Fills list with GetPropCount(object) records, in that order.
void GetPropInfos(TComponent* object, PPropInfo* list);
// The property of that name (case ignored), of any kind; null when the class has none or the object is
// null.
PPropInfo GetPropInfo(TComponent* object, const AnsiString& name);

// The value of a text property (tkString, tkLString, tkWString). A property of another kind raises
// EPropertyConvertError; a null record or object, or a name the class lacks, EPropertyError.
AnsiString GetStrProp(TComponent* object, PPropInfo info);
AnsiString GetStrProp(TComponent* object, const AnsiString& name);
// Sets a text property. As GetStrProp; a property that cannot be written (the component's Name, a
// read-only one) raises EPropertyError.
void SetStrProp(TComponent* object, PPropInfo info, const AnsiString& value);
void SetStrProp(TComponent* object, const AnsiString& name, const AnsiString& value);
