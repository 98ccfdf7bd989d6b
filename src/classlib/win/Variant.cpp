/*
 * Owns one OLE VARIANT as a C++ value and makes late-bound calls on the automation object it may
 * hold. Each constructor starts from an empty value, so a value can be released at any moment,
 * even when construction fails halfway. Copies, conversions and strings go through entry points of
 * oleaut32 found at run time, while moves and plain numbers do without them. A call turns the name
 * into an id, invokes it with the arguments reversed, and turns a failing HRESULT into an
 * exception.
 */
#include "classlib/win/Variant.h"

#include "classlib/core/WideString.h"

#include <cstring>
#include <new>
#include <oleauto.h>
#include <vector>

namespace {

// The system's automation run time (oleaut32), bound on first use and kept for the process: the DLL
// that every hooked process loads imports no more system DLLs for it. Without it every operation
// that needs it raises EVariantError.
struct AutomationRuntime {
    BSTR(WINAPI* SysAllocStringLen)(const OLECHAR*, UINT) = nullptr;
    void(WINAPI* SysFreeString)(BSTR) = nullptr;
    UINT(WINAPI* SysStringLen)(BSTR) = nullptr;
    HRESULT(WINAPI* VariantClear)(VARIANTARG*) = nullptr;
    HRESULT(WINAPI* VariantCopy)(VARIANTARG*, const VARIANTARG*) = nullptr;
    HRESULT(WINAPI* VariantCopyInd)(VARIANT*, const VARIANTARG*) = nullptr;
    HRESULT(WINAPI* VariantChangeType)(VARIANTARG*, const VARIANTARG*, USHORT, VARTYPE) = nullptr;
    // True only when all seven entries were found; the chain of && stops at the first missing one
    // and leaves the later pointers null.
    bool bound = false;
};

template <class F>
bool Bind(HMODULE module, const char* name, F& function)
{
    function = reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name)));
    return function != nullptr;
}

const AutomationRuntime& Runtime()
{
    // The static is initialized once, even with several threads. The throw stands outside the
    // initializer, so a failed load is remembered and each later call raises again without another
    // attempt.
    static const AutomationRuntime runtime = [] {
        AutomationRuntime r;
        HMODULE module = LoadLibraryW(L"oleaut32.dll");
        if (module)
            r.bound = Bind(module, "SysAllocStringLen", r.SysAllocStringLen) &&
                      Bind(module, "SysFreeString", r.SysFreeString) &&
                      Bind(module, "SysStringLen", r.SysStringLen) &&
                      Bind(module, "VariantClear", r.VariantClear) &&
                      Bind(module, "VariantCopy", r.VariantCopy) &&
                      Bind(module, "VariantCopyInd", r.VariantCopyInd) &&
                      Bind(module, "VariantChangeType", r.VariantChangeType);
        return r;
    }();
    if (!runtime.bound)
        throw EVariantError("The system's automation run time is missing");
    return runtime;
}

// An empty VARIANT, as VariantInit makes it.
void Empty(VARIANT& v)
{
    std::memset(&v, 0, sizeof v);
    v.vt = VT_EMPTY;
}

// Frees what the VARIANT holds and leaves it empty; values that hold nothing need no run time.
void Release(VARIANT& v) noexcept
{
    switch (v.vt) {
    case VT_EMPTY:
    case VT_NULL:
    case VT_I4:
    case VT_R8:
    case VT_BOOL:
        break;
    default:
        try {
            Runtime().VariantClear(&v);
        } catch (const EVariantError&) {
            // Nothing was made through the run time, so nothing of it is held.
        }
    }
    Empty(v);
}

// The caller owns the returned string. The length is passed along, so no terminator is searched
// for.
BSTR NewBstr(const AnsiString& text)
{
    const WideString wide(text);
    BSTR b = Runtime().SysAllocStringLen(wide.c_bstr(), UINT(wide.Length()));
    if (!b)
        throw std::bad_alloc();
    return b;
}

// A null BSTR counts as an empty text. The string is only read here; freeing it stays with the
// caller.
AnsiString FromBstr(BSTR text)
{
    if (!text)
        return AnsiString();
    return AnsiString(
        WideString(std::u16string(reinterpret_cast<const char16_t*>(text), Runtime().SysStringLen(text))));
}

// The text of a failed call: the object's own description when it gave one.
[[noreturn]] void Failed(const AnsiString& name, HRESULT result, EXCEPINFO& info)
{
    // Only this result comes with a filled EXCEPINFO. The object may postpone the filling, so its
    // callback has to run before the strings are read, and the three strings are the caller's to
    // free once copied.
    if (result == DISP_E_EXCEPTION) {
        if (info.pfnDeferredFillIn)
            info.pfnDeferredFillIn(&info);
        const AnsiString source = FromBstr(info.bstrSource);
        AnsiString description = FromBstr(info.bstrDescription);
        const HRESULT code = info.scode ? info.scode : HRESULT(info.wCode);
        const auto& runtime = Runtime();
        runtime.SysFreeString(info.bstrSource);
        runtime.SysFreeString(info.bstrDescription);
        runtime.SysFreeString(info.bstrHelpFile);
        if (description.IsEmpty())
            description = AnsiString("The automation object refused ") + name;
        throw EOleException(description, code, source);
    }
    AnsiString message;
    // An unknown member Foo gives "Automation call Foo failed (0x80020006)".
    message.sprintf("Automation call %s failed (0x%08lX)", name.c_str(), static_cast<unsigned long>(result));
    throw EOleSysError(message, result);
}

} // namespace

Variant::Variant()
{
    Empty(value_);
}

Variant::Variant(const Variant& other) : Variant()
{
    const HRESULT result = Runtime().VariantCopy(&value_, &other.value_);
    if (FAILED(result))
        throw EOleSysError("A variant could not be copied", result);
}

Variant::Variant(Variant&& other) noexcept : value_(other.value_)
{
    Empty(other.value_);
}

Variant& Variant::operator=(const Variant& other)
{
    if (this != &other) {
        // The copy is made first, so if it throws, this variant keeps its old value.
        Variant copy(other);
        *this = std::move(copy);
    }
    return *this;
}

Variant& Variant::operator=(Variant&& other) noexcept
{
    // Without this test a self-move would release the value and then take over the emptied one.
    if (this != &other) {
        Release(value_);
        value_ = other.value_;
        Empty(other.value_);
    }
    return *this;
}

Variant::~Variant()
{
    Release(value_);
}

Variant::Variant(int value) : Variant()
{
    value_.vt = VT_I4;
    value_.lVal = value;
}

Variant::Variant(double value) : Variant()
{
    value_.vt = VT_R8;
    value_.dblVal = value;
}

Variant::Variant(bool value) : Variant()
{
    value_.vt = VT_BOOL;
    // VARIANT_TRUE is -1, not 1.
    value_.boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
}

Variant::Variant(const AnsiString& value) : Variant()
{
    // The type is set only after the allocation: if that throws, the destructor still sees an
    // empty value.
    value_.bstrVal = NewBstr(value);
    value_.vt = VT_BSTR;
}

// Without this overload a string literal would become a bool, since the built-in pointer
// conversion ranks before the one to AnsiString.
Variant::Variant(const char* value) : Variant(AnsiString(value ? value : "")) {}

// Takes a reference of its own, so the caller keeps and releases his. Null is allowed and gives an
// object variant that is nothing.
Variant::Variant(IDispatch* object) : Variant()
{
    value_.vt = VT_DISPATCH;
    value_.pdispVal = object;
    if (object)
        object->AddRef();
}

// VariantCopyInd follows a reference: a VT_BYREF | VT_I4 pointing at 7 becomes a VT_I4 of 7,
// independent of the source.
Variant Variant::FromVARIANT(const VARIANT& value)
{
    Variant v;
    const HRESULT result = Runtime().VariantCopyInd(&v.value_, &value);
    if (FAILED(result))
        throw EOleSysError("A variant could not be copied", result);
    return v;
}

// True for a null object and also for a value that is no object, such as the number 5.
bool Variant::IsNothing() const
{
    return Dispatch() == nullptr;
}

// The pointer is borrowed: no reference is added, so it must not be released by the caller.
IDispatch* Variant::Dispatch() const
{
    if (value_.vt == VT_DISPATCH)
        return value_.pdispVal;
    if (value_.vt == (VT_DISPATCH | VT_BYREF) && value_.ppdispVal)
        return *value_.ppdispVal;
    return nullptr;
}

AnsiString Variant::AsString() const
{
    if (value_.vt == VT_BSTR)
        return FromBstr(value_.bstrVal);
    VARIANT text;
    Empty(text);
    const HRESULT result = Runtime().VariantChangeType(&text, &value_, 0, VT_BSTR);
    if (FAILED(result))
        throw EVariantError("The variant has no text");
    const AnsiString s = FromBstr(text.bstrVal);
    Release(text);
    return s;
}

// Other types are converted: the text "12" gives 12, while 3000000000.0 does not fit and raises
// EVariantError. The converted number holds nothing that needs releasing.
int Variant::AsInteger() const
{
    if (value_.vt == VT_I4)
        return int(value_.lVal);
    VARIANT number;
    Empty(number);
    const HRESULT result = Runtime().VariantChangeType(&number, &value_, 0, VT_I4);
    if (FAILED(result))
        throw EVariantError("The variant has no integer value");
    return int(number.lVal);
}

void Variant::Clear()
{
    Release(value_);
}

Variant Variant::Call(const AnsiString& name, WORD flags, std::initializer_list<Variant> args) const
{
    IDispatch* object = Dispatch();
    if (!object)
        throw EVariantError(AnsiString("No automation object to call ") + name);

    // Must outlive GetIDsOfNames, since names points into its buffer.
    const WideString wideName(name);
    LPOLESTR names[1] = {const_cast<LPOLESTR>(wideName.c_bstr())};
    DISPID id = DISPID_UNKNOWN;
    EXCEPINFO info{};
    HRESULT result = object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
    if (FAILED(result))
        Failed(name, result, info);

    // The arguments go last first; a property's new value is the named argument DISPID_PROPERTYPUT.
    std::vector<VARIANTARG> reversed;
    // These are bitwise copies that own nothing; args keeps the values alive until Invoke returns.
    reversed.reserve(args.size());
    for (auto it = args.end(); it != args.begin();)
        reversed.push_back((--it)->Raw());
    DISPID putId = DISPID_PROPERTYPUT;
    DISPPARAMS params{reversed.data(), nullptr, UINT(reversed.size()), 0};
    // The one named argument belongs to the first array element, which after the reversal is the
    // last one given: for {3, "x"} the array is "x", 3, so "x" is the new value and 3 the index.
    if (flags == DISPATCH_PROPERTYPUT) {
        if (reversed.empty())
            throw EVariantError(AnsiString("No value to set ") + name);
        params.rgdispidNamedArgs = &putId;
        params.cNamedArgs = 1;
    }

    Variant answer;
    UINT argumentError = 0;
    result = object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &params,
                            flags == DISPATCH_PROPERTYPUT ? nullptr : &answer.value_, &info, &argumentError);
    if (FAILED(result))
        Failed(name, result, info);
    // An answer by reference points into the object's storage, which the object may change or free
    // once the call is over: the value it points at is copied, an object with a reference of its own.
    if (answer.value_.vt & VT_BYREF)
        return FromVARIANT(answer.value_);
    return answer;
}
