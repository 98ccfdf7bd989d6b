// An automation object of the tests' own: IDispatch over a table of named members, each a function of
// the call's arguments (in the caller's order) and of the dispatch flags. Names are found ignoring
// case, as automation servers do; a property's new value must come as the named argument
// DISPID_PROPERTYPUT; a member that throws FakeRefusal answers DISP_E_EXCEPTION with its
// text as the description, and one that throws anything else answers it too. Reference counted:
// made with a count of 1, freed by its last Release.
#pragma once

#include "classlib/win/Variant.h"

#include <atomic>
#include <cwctype>
#include <functional>
#include <string>
#include <vector>
#include <windows.h>

#include <oaidl.h>

namespace testsupport {

struct FakeRefusal {
    std::wstring description;
};

class FakeDispatch : public IDispatch {
public:
    using Member = std::function<Variant(const std::vector<Variant>& args, WORD flags)>;

    FakeDispatch() = default;
    FakeDispatch(const FakeDispatch&) = delete;
    FakeDispatch& operator=(const FakeDispatch&) = delete;

    void Add(const std::wstring& name, Member member) { members_.push_back({name, std::move(member)}); }
    // The number of calls each member had, by its name as added.
    int Calls(const std::wstring& name) const
    {
        for (const Entry& e : members_)
            if (e.name == name)
                return e.calls;
        return 0;
    }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override
    {
        if (!out)
            return E_POINTER;
        if (iid == IID_IUnknown || iid == IID_IDispatch) {
            *out = static_cast<IDispatch*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
    ULONG STDMETHODCALLTYPE Release() override
    {
        const ULONG left = --references_;
        if (left == 0)
            delete this;
        return left;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override
    {
        *count = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override
    {
        HRESULT result = S_OK;
        for (UINT n = 0; n < count; ++n) {
            ids[n] = DISPID_UNKNOWN;
            for (size_t i = 0; i < members_.size(); ++i)
                if (SameName(members_[i].name, names[n]))
                    ids[n] = DISPID(i + 1);
            if (ids[n] == DISPID_UNKNOWN)
                result = DISP_E_UNKNOWNNAME;
        }
        return result;
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                                     EXCEPINFO* info, UINT*) override
    {
        if (id < 1 || size_t(id) > members_.size())
            return DISP_E_MEMBERNOTFOUND;
        // As the automation servers do: the new value of a property is the argument named
        // DISPID_PROPERTYPUT, and no other argument is named.
        const bool put = flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF);
        const UINT named = params ? params->cNamedArgs : 0;
        if (put && (named != 1 || params->rgdispidNamedArgs[0] != DISPID_PROPERTYPUT))
            return DISP_E_PARAMNOTOPTIONAL;
        if (!put && named != 0)
            return DISP_E_NONAMEDARGS;
        Entry& entry = members_[size_t(id - 1)];
        ++entry.calls;
        // No exception leaves the method: in a server process the caller is the system's stub, and
        // one thrown through it would end the process instead of answering the call.
        try {
            std::vector<Variant> args;
            for (UINT i = params ? params->cArgs : 0; i > 0; --i)
                args.push_back(Variant::FromVARIANT(params->rgvarg[i - 1]));
            Variant answer = entry.member(args, flags);
            if (result) {
                VariantInit(result);
                VariantCopy(result, const_cast<VARIANT*>(&answer.Raw()));
            }
            return S_OK;
        } catch (const FakeRefusal& refusal) {
            return Refuse(info, refusal.description.c_str());
        } catch (...) {
            return Refuse(info, L"The member failed");
        }
    }

private:
    struct Entry {
        std::wstring name;
        Member member;
        int calls = 0;
    };
    std::vector<Entry> members_;
    std::atomic<ULONG> references_{1};

    virtual ~FakeDispatch() = default;

    static HRESULT Refuse(EXCEPINFO* info, const wchar_t* description)
    {
        if (info) {
            *info = EXCEPINFO{};
            info->scode = E_FAIL;
            info->bstrSource = SysAllocString(L"Fake");
            info->bstrDescription = SysAllocString(description);
        }
        return DISP_E_EXCEPTION;
    }

    static bool SameName(const std::wstring& a, const wchar_t* b)
    {
        size_t i = 0;
        for (; i < a.size() && b[i]; ++i)
            if (std::towlower(a[i]) != std::towlower(b[i]))
                return false;
        return i == a.size() && !b[i];
    }
};

// A Variant holding the object, which keeps the only reference the caller made.
inline Variant Hold(FakeDispatch* object)
{
    Variant v(static_cast<IDispatch*>(object));
    object->Release();
    return v;
}

} // namespace testsupport
