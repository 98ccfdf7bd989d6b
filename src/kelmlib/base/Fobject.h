// The two small roots of the library's owned objects. Both carry a number and a name and offer
// the same four virtual operations in the same order: reset, destroy, body as text, body from text.
// They are unrelated on purpose: FOBJECT is the base of the lists and the text containers,
// vNamedObject the base of the configuration records; only their construction differs.
#pragma once

#include "classlib/core/AnsiString.h"

#include <cstdint>

class FOBJECT {
public:
    int32_t Id;
    AnsiString Name;

    // Resets through the virtual Clear (which, while constructing, is this class's own).
    FOBJECT();

    // Id 0, empty name; derived classes that hold more reset it here. FOBJLIST hides it on purpose
    // with its own emptying Clear, which compilers would report at this line.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Woverloaded-virtual"
    virtual void Clear();
#pragma GCC diagnostic pop
    virtual ~FOBJECT();
    // The object's content as one text, pieces joined by the separator. Empty by default.
    virtual AnsiString GetBodyAsText(const AnsiString& separator);
    // Sets the content from such a text. Does nothing by default.
    virtual void SetBodyFromText(const AnsiString& text, const AnsiString& separator);
};

class vNamedObject {
public:
    int32_t Id;
    AnsiString Name;

    // Sets the fields directly; no virtual call.
    vNamedObject();

    virtual void Clear();
    virtual ~vNamedObject();
    virtual AnsiString GetBodyAsText(const AnsiString& separator);
    virtual void SetBodyFromText(const AnsiString& text, const AnsiString& separator);
};
