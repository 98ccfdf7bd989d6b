// The informed object: engines report events to their host and ask it for values through it. The
// defaults answer "go on", the empty text and "no package", so an engine runs with a host that
// answers nothing. Hosts derive from it and override what they answer.
#pragma once

#include "kelmlib/base/Fobject.h"
#include "kelmlib/base/Usefullib.h"

#include "classlib/core/AnsiString.h"

#include <cstdint>

class FPACK;

class vVariableValueSourcer : public FOBJECT {
public:
    // The text parameter of an event, both ways: the host may replace it before it returns.
    AnsiString ArgText;
    AnsiString ArgText2;
    // The integer parameters of an event; the first also carries the host's answer back.
    int32_t IntArgs[4];
    TMEM ArgMem;

    vVariableValueSourcer();
    vVariableValueSourcer(const vVariableValueSourcer&) = delete;
    vVariableValueSourcer& operator=(const vVariableValueSourcer&) = delete;
    ~vVariableValueSourcer() override;

    // The variable's value as text; found (when given) tells whether the host knew the name. The
    // default knows no name and leaves found alone, so callers set it to false first.
    virtual AnsiString GetVarValue(const AnsiString& name, bool* found, bool flag);
    // An event by name. Default: true.
    virtual bool SendCommand(const AnsiString& event, const AnsiString& sheet, const AnsiString& row,
                             TMEM* memory);
    // An event by code, with the integer parameters in IntArgs. True means go on.
    virtual bool SendCommandArg(int32_t code, void* argument);
    // Default: true, the answer left as it was.
    virtual bool GetAnswer(AnsiString& answer);
    // A file package the host holds (the caller neither owns nor frees it); null when none.
    virtual FPACK* GetPacket(const AnsiString& name);

    // The variable's value as a number; 0 when found is given and reads false after the query.
    double GetVarAsFloat(const AnsiString& name, bool* found);
    int32_t GetVarAsInt(const AnsiString& name, bool* found);
};
