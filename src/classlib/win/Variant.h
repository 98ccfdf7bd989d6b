// The class library's Variant: an automation value (VARIANT) that owns what it holds, with late-bound
// calls on the automation object it holds (OlePropertyGet, OlePropertySet, OleFunction, OleProcedure)
// through IDispatch: the member is looked up by name on each call, the arguments go as values. An
// answer given by reference comes back as a copy of the value it points at.
#pragma once

#include "classlib/core/AnsiString.h"
#include "classlib/core/Exception.h"

#include <initializer_list>
#include <windows.h>

#include <oaidl.h>

// A Variant used as an automation object that is none, or a value that converts to nothing asked.
class EVariantError : public Exception {
public:
    using Exception::Exception;
};

// An automation call that failed; ErrorCode is the call's result.
class EOleSysError : public Exception {
public:
    EOleSysError(const AnsiString& message, HRESULT code) : Exception(message), ErrorCode(code) {}
    HRESULT ErrorCode;
};

// An automation call that the object refused with an exception of its own (DISP_E_EXCEPTION): its
// source and description, and the code it gave.
class EOleException : public EOleSysError {
public:
    EOleException(const AnsiString& message, HRESULT code, const AnsiString& source)
        : EOleSysError(message, code), Source(source)
    {
    }
    AnsiString Source;
};

class Variant {
public:
    // Unassigned (VT_EMPTY).
    Variant();
    Variant(const Variant& other);
    Variant(Variant&& other) noexcept;
    Variant& operator=(const Variant& other);
    Variant& operator=(Variant&& other) noexcept;
    ~Variant();

    Variant(int value);
    Variant(double value);
    Variant(bool value);
    // Texts travel as BSTR, converted through the system code page.
    Variant(const AnsiString& value);
    Variant(const char* value);
    // Holds the object with a reference of its own (null gives an object variant that is Nothing).
    Variant(IDispatch* object);
    // A copy of a VARIANT the system gave.
    static Variant FromVARIANT(const VARIANT& value);

    VARTYPE Type() const { return value_.vt; }
    // Unassigned.
    bool IsEmpty() const { return value_.vt == VT_EMPTY; }
    // No object to call: unassigned, null, or an object variant that holds no object (Nothing).
    bool IsNothing() const;
    // The object held, without a reference of its own; null when the variant holds none.
    IDispatch* Dispatch() const;
    // The value as a text (VariantChangeType to a BSTR); raises EVariantError when it has none.
    AnsiString AsString() const;
    // The value as a 32-bit integer; raises EVariantError when it has none.
    int AsInteger() const;
    const VARIANT& Raw() const { return value_; }
    void Clear();

    // Reads a property, with arguments when it takes them (an indexed property).
    template <class... A>
    Variant OlePropertyGet(const AnsiString& name, const A&... args) const
    {
        return Call(name, DISPATCH_PROPERTYGET, {Variant(args)...});
    }
    // Writes a property: the arguments of an indexed property first, the value last.
    template <class... A>
    void OlePropertySet(const AnsiString& name, const A&... argsThenValue) const
    {
        Call(name, DISPATCH_PROPERTYPUT, {Variant(argsThenValue)...});
    }
    // Calls a method and gives its result.
    template <class... A>
    Variant OleFunction(const AnsiString& name, const A&... args) const
    {
        return Call(name, DISPATCH_METHOD | DISPATCH_PROPERTYGET, {Variant(args)...});
    }
    // Calls a method, dropping its result.
    template <class... A>
    void OleProcedure(const AnsiString& name, const A&... args) const
    {
        Call(name, DISPATCH_METHOD, {Variant(args)...});
    }

private:
    VARIANT value_;

    Variant Call(const AnsiString& name, WORD flags, std::initializer_list<Variant> args) const;
};
