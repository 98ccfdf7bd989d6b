// Late-bound automation calls through Variant, against an automation object of the tests' own.
#include "classlib/win/Variant.h"

#include "support/FakeDispatch_win.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using testsupport::FakeDispatch;
using testsupport::FakeRefusal;
using testsupport::Hold;

namespace {

// An object with a property "Value" (indexed by an optional first argument), a method "Join" and a
// method "Fail" that refuses; it records the flags and arguments of the last call.
struct Probe {
    // Probe has no destructor and never releases this pointer. MakeProbe passes it to Hold, and
    // the tests reach the object through the Variant that comes back.
    FakeDispatch* object = new FakeDispatch;
    WORD flags = 0;
    std::vector<std::string> args;
    std::string value = "start";
};

// The handlers keep a reference to p, so the Probe must outlive every call made through the
// returned Variant; the tests declare it first for that reason.
Variant MakeProbe(Probe& p)
{
    // Each handler gets its own copy of this lambda, but all copies write to the same Probe.
    // Arguments are kept as text, so the number 2 is recorded as "2".
    auto record = [&p](const std::vector<Variant>& args, WORD flags) {
        p.flags = flags;
        // Without this, args would pile up over several calls and the comparisons with one call's
        // arguments would fail.
        p.args.clear();
        for (const Variant& a : args)
            p.args.push_back(a.AsString().c_str());
    };
    p.object->Add(L"Value", [&p, record](const std::vector<Variant>& args, WORD flags) {
        record(args, flags);
        // On a put the new value is the last argument, after any index: for 7, "new" the list is
        // {"7", "new"} and back() gives "new". The index is only recorded; it selects nothing.
        if (flags & DISPATCH_PROPERTYPUT)
            p.value = args.back().AsString().c_str();
        return Variant(p.value.c_str());
    });
    p.object->Add(L"Join", [record](const std::vector<Variant>& args, WORD flags) {
        record(args, flags);
        std::string joined;
        for (const Variant& a : args)
            joined += a.AsString().c_str();
        return Variant(joined.c_str());
    });
    // The return type has to be written out: the body only throws, so it would otherwise be
    // deduced as void.
    p.object->Add(L"Fail", [](const std::vector<Variant>&, WORD) -> Variant {
        throw FakeRefusal{L"Refused on purpose"};
    });
    return Hold(p.object);
}

} // namespace

TEST(VariantTest, CallsReachTheObjectWithTheirFlagsAndArgumentsInOrder)
{
    Probe p;
    const Variant object = MakeProbe(p);

    EXPECT_EQ(object.OlePropertyGet("value").AsString(), "start"); // names ignore case
    EXPECT_EQ(p.flags, DISPATCH_PROPERTYGET);

    EXPECT_EQ(object.OleFunction("Join", "a", 2, "c").AsString(), "a2c");
    // A caller that wants a result sets both flags, because in automation the name may stand for a
    // method or for a property read with arguments. OleProcedure below wants none and sets the
    // method flag alone.
    EXPECT_EQ(p.flags, DISPATCH_METHOD | DISPATCH_PROPERTYGET);
    EXPECT_EQ(p.args, (std::vector<std::string>{"a", "2", "c"}));

    object.OleProcedure("Join", 1.5);
    EXPECT_EQ(p.flags, DISPATCH_METHOD);

    object.OlePropertySet("Value", 7, "new"); // index 7, then the value
    EXPECT_EQ(p.flags, DISPATCH_PROPERTYPUT);
    EXPECT_EQ(p.args, (std::vector<std::string>{"7", "new"}));
    EXPECT_EQ(p.value, "new");
}

TEST(VariantTest, FailuresRaiseWithTheObjectsOwnDescription)
{
    Probe p;
    const Variant object = MakeProbe(p);
    // A try block rather than EXPECT_THROW, because the fields of the exception are checked too.
    // The handler supplies only the description.
    try {
        object.OleProcedure("Fail");
        FAIL() << "no exception";
    } catch (const EOleException& e) {
        EXPECT_EQ(e.Message, "Refused on purpose");
        EXPECT_EQ(e.Source, "Fake");
    }
    // An unknown name is expected as EOleSysError, while a refusal by the member itself arrived as
    // EOleException above.
    EXPECT_THROW(object.OlePropertyGet("NoSuchMember"), EOleSysError);
    EXPECT_THROW(Variant().OlePropertyGet("Value"), EVariantError);
    // The cast gives the null pointer its type, so this Variant is built from an IDispatch* that
    // points to no object, unlike the empty Variant in the line before.
    EXPECT_THROW(Variant(static_cast<IDispatch*>(nullptr)).OleFunction("Value"), EVariantError);
    EXPECT_THROW(object.OlePropertySet("Value"), EVariantError); // no value to set
}

TEST(VariantTest, ValuesConvertAndCopiesShareTheObject)
{
    EXPECT_TRUE(Variant().IsEmpty());
    EXPECT_TRUE(Variant().IsNothing());
    EXPECT_EQ(Variant(42).AsString(), "42");
    EXPECT_EQ(Variant(true).Type(), VT_BOOL);
    // Automation's true is VARIANT_TRUE, a 16-bit value with all bits set, so it converts to -1
    // and not to 1.
    EXPECT_EQ(Variant(true).AsInteger(), -1);
    EXPECT_EQ(Variant("17").AsInteger(), 17);
    EXPECT_THROW(Variant("seventeen").AsInteger(), EVariantError);
    EXPECT_EQ(Variant(AnsiString("Привет")).AsString(), "Привет"); // through UTF-16 and back

    Probe p;
    Variant first = MakeProbe(p);
    Variant copy = first;
    // Clearing one Variant must give up only its own hold on the object; the call through copy
    // below shows that the object is still alive.
    first.Clear();
    EXPECT_TRUE(first.IsNothing());
    EXPECT_EQ(copy.OlePropertyGet("Value").AsString(), "start");
    Variant moved = std::move(copy);
    // The moved-from Variant is read on purpose: a move must leave it empty, not as a second
    // holder of the object.
    EXPECT_TRUE(copy.IsEmpty());
    EXPECT_FALSE(moved.IsNothing());
}

TEST(VariantTest, AnAnswerByReferenceIsCopiedOutOfTheObjectsStorage)
{
    // The object answers with references into storage of its own, which it changes or frees once
    // the call is over; the caller's values must not change with it.
    struct Storage {
        BSTR text = SysAllocString(L"kept");
        LONG number = 7;
        IDispatch* object = nullptr;
        VARIANT inVariant{};
    } storage;
    auto* inner = new FakeDispatch;
    inner->Add(L"Name", [](const std::vector<Variant>&, WORD) { return Variant("inner"); });
    // Storage keeps the reference that came with new; the Release further down gives it up.
    storage.object = inner;
    VariantInit(&storage.inVariant);
    storage.inVariant.vt = VT_BSTR;
    storage.inVariant.bstrVal = SysAllocString(L"inside");

    auto* server = new FakeDispatch;
    // Writes the VARIANT's fields directly to form an answer that only points at storage: for
    // Number the type is VT_BYREF | VT_I4 and byref is the address of storage.number. Such a
    // VARIANT does not own what it points at.
    const auto byReference = [](VARTYPE type, void* at) {
        Variant v;
        VARIANT& raw = const_cast<VARIANT&>(v.Raw());
        raw.vt = VT_BYREF | type;
        raw.byref = at;
        return v;
    };
    server->Add(L"Text",
                [&](const std::vector<Variant>&, WORD) { return byReference(VT_BSTR, &storage.text); });
    server->Add(L"Number",
                [&](const std::vector<Variant>&, WORD) { return byReference(VT_I4, &storage.number); });
    server->Add(L"Object",
                [&](const std::vector<Variant>&, WORD) { return byReference(VT_DISPATCH, &storage.object); });
    // Here the reference leads to a whole VARIANT, which in turn holds the string, so the caller
    // must end up with VT_BSTR and not VT_VARIANT.
    server->Add(L"Any", [&](const std::vector<Variant>&, WORD) {
        return byReference(VT_VARIANT, &storage.inVariant);
    });
    const Variant object = Hold(server);

    // All four answers are fetched before the storage changes, so that anything still pointing
    // into it would show in the checks below.
    const Variant text = object.OlePropertyGet("Text");
    const Variant number = object.OleFunction("Number");
    const Variant held = object.OlePropertyGet("Object");
    const Variant any = object.OlePropertyGet("Any");

    SysFreeString(storage.text);
    storage.text = SysAllocString(L"changed");
    storage.number = 8;
    storage.object->Release(); // the server lets go of its object
    storage.object = nullptr;
    VariantClear(&storage.inVariant);

    EXPECT_EQ(text.Type(), VT_BSTR);
    EXPECT_EQ(text.AsString(), "kept");
    EXPECT_EQ(number.Type(), VT_I4);
    EXPECT_EQ(number.AsInteger(), 7);
    EXPECT_EQ(held.Type(), VT_DISPATCH);
    // An ASSERT, so that the test ends here instead of calling through a Variant without an
    // object.
    ASSERT_FALSE(held.IsNothing());
    EXPECT_EQ(held.OlePropertyGet("Name").AsString(), "inner"); // the caller holds its own reference
    EXPECT_EQ(any.Type(), VT_BSTR);
    EXPECT_EQ(any.AsString(), "inside");
    SysFreeString(storage.text);
}
