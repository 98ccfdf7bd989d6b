// Published properties: per class, a table of the properties the component stream writes and reads
// (WriteComponent, ReadComponent in Compstream.h), with their kinds, accessors and the values their
// constructor sets, and the table of the parent class. A component reaches its class's table through
// TComponent::Published(); a sub-object (a TFont) has a table of its own that its owner's entry names.
//
// A class declares two members and defines them in its own unit, the table a function-local static
// of constant entries (no global with a constructor):
//
//     // MyPanel.h
//     class TMyPanel : public TCustomPanel {
//     public:
//         static const TPublishedTable& ClassPublished();
//         const TPublishedTable& Published() const override { return ClassPublished(); }
//         bool GetShowTitle() const;
//         void SetShowTitle(const bool& value);
//         ...
//     };
//
//     // MyPanel.cpp
//     #include "classlib/win/Published.h"
//     const TPublishedTable& TMyPanel::ClassPublished()
//     {
//         using P = TPublish<TMyPanel>;
//         static const char* const modeNames[] = {"pmPlain", "pmFramed"};
//         static const TPublishedProp props[] = {
//             P::Bool<&TMyPanel::GetShowTitle, &TMyPanel::SetShowTitle>("ShowTitle").Default(true),
//             P::Int<[](TMyPanel& p) { return p.rows; }, [](TMyPanel& p, int v) { p.SetRows(v); }>(
//                 "RowCount").Default(10),
//             P::Int<&TMyPanel::GetBackColor, &TMyPanel::SetBackColor>("BackColor")
//                 .Idents(ColorIdents()), // no default: always written
//             P::Enum<&TMyPanel::GetMode, &TMyPanel::SetMode>("Mode", modeNames).Default(pmPlain),
//             P::Str<&TMyPanel::GetTitle, &TMyPanel::SetTitle>("Title").Default(""),
//             P::Object<&TMyPanel::GetTitleFont>("TitleFont", TFont::ClassPublished()),
//             P::Ref<&TMyPanel::GetBuddy>("Buddy"),
//             P::StoredWhen<[](TMyPanel& p) { return p.HasLines(); }>(
//                 P::Strings<[](TMyPanel& p) { return p.Lines; }>("Lines")),
//         };
//         static const TPublishedTable table{"TMyPanel", &TCustomPanel::ClassPublished, props};
//         return table;
//     }
//
// Other builders: Char, SetOf (a TSmallSet or TFontStyles with its element names).
//
// Accessors are member functions or lambdas without captures that take the object (T&): getters
// answer the value, setters take it; nullptr as the setter makes a property the reader leaves alone. An
// ordinal value (integer, boolean, enumeration, set, char) goes through int64_t; the builders convert it from
// and to the getter's own type.
//
// Defaults: a property with Default(value) is left out of the stream while it holds that value, which
// must be what the class's constructor sets (tests write a freshly made instance and expect no
// property in it). A property without a default is always written. A string list or a component
// reference is left out while empty or null; a sub-object has no value of its own: its properties are
// written as "Name.Sub" under the rules of its own table. StoredWhen adds a condition: a property whose
// condition is false is not written (a font that follows the parent's).
//
// A class redeclares an inherited property (same name, case ignored) to give it another default;
// the most derived entry counts. Properties are written, and set when read, in table order from the
// root class (a redeclared one in its first place): a property goes after those its setter depends on.
// Components are told by csLoading that their properties are being read (Loaded ends it).
#pragma once

#include "classlib/core/AnsiString.h"
#include "classlib/core/Classes.h"
#include "classlib/win/Controls.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <type_traits>

enum class TPropKind : uint8_t {
    Integer,     // a whole number; with Idents, written by name where it has one (colours, cursors)
    Boolean,     // written as the identifiers False and True
    Enumeration, // written as the enumerator's name; Names holds them by value from 0
    Set,         // written as the names of its elements; Names holds them by bit from 0
    String,      // an AnsiString
    Char,        // one character, written as a string of one
    Strings,     // a TStrings the object holds, written as "Name.Strings", a list of strings
    Object,      // a sub-object the object holds, whose own table's properties are written
    Component,   // a reference to another component, written by its name; the reader skips it
};

// A name for a value of an integer property.
struct TIdentName {
    int64_t Value;
    const char* Name;
};

struct TPublishedTable;

// The names of the class library's colours (clBtnFace ...) and cursors (crDefault ...), for Idents.
struct TIdentSpan {
    const TIdentName* Items;
    int Count;
};
TIdentSpan ColorIdents();
TIdentSpan CursorIdents();

// One published property. Build entries with TPublish<T>.
struct TPublishedProp {
    const char* Name = nullptr;
    TPropKind Kind = TPropKind::Integer;
    // Ordinal kinds, and the range the setter's type holds.
    int64_t (*GetOrd)(void* object) = nullptr;
    void (*SetOrd)(void* object, int64_t value) = nullptr;
    int64_t MinOrd = INT64_MIN;
    int64_t MaxOrd = INT64_MAX;
    // String.
    AnsiString (*GetStr)(void* object) = nullptr;
    void (*SetStr)(void* object, const AnsiString& value) = nullptr;
    // Strings (a TStrings*), Object (the sub-object, as its table's root type), Component (a
    // TComponent*, may be null).
    void* (*GetObj)(void* object) = nullptr;
    // Enumeration and Set: the names by value (by bit).
    const char* const* Names = nullptr;
    int NameCount = 0;
    // Integer: names of values.
    const TIdentName* IdentList = nullptr;
    int IdentCount = 0;
    // Object: the sub-object's table.
    const TPublishedTable* SubTable = nullptr;
    // The constructor's value (ordinal kinds: DefaultOrd; String: DefaultStr).
    bool HasDefault = false;
    int64_t DefaultOrd = 0;
    const char* DefaultStr = "";
    // Written only when this answers true (null: always).
    bool (*Stored)(void* object) = nullptr;

    template <class V>
    requires std::is_integral_v<V> || std::is_enum_v<V>
    constexpr TPublishedProp Default(V value) const
    {
        TPublishedProp p = *this;
        p.HasDefault = true;
        p.DefaultOrd = int64_t(value);
        return p;
    }
    constexpr TPublishedProp Default(const char* value) const
    {
        TPublishedProp p = *this;
        p.HasDefault = true;
        p.DefaultStr = value;
        return p;
    }
    template <size_t N>
    constexpr TPublishedProp Idents(const TIdentName (&idents)[N]) const
    {
        TPublishedProp p = *this;
        p.IdentList = idents;
        p.IdentCount = int(N);
        return p;
    }
    constexpr TPublishedProp Idents(TIdentSpan idents) const
    {
        TPublishedProp p = *this;
        p.IdentList = idents.Items;
        p.IdentCount = idents.Count;
        return p;
    }
};

// A class's table: its own properties and its parent class's table (null function for a root).
// Object pointers given to the accessors are the table's root type (TComponent* for components, the
// sub-object's own type for a sub-object's table), converted by TPublish.
struct TPublishedTable {
    const char* ClassName;
    const TPublishedTable& (*Parent)();
    const TPublishedProp* Props;
    int Count;

    template <size_t N>
    constexpr TPublishedTable(const char* className, const TPublishedTable& (*parent)(),
                              const TPublishedProp (&props)[N])
        : ClassName(className), Parent(parent), Props(props), Count(int(N))
    {
    }
    constexpr TPublishedTable(const char* className, const TPublishedTable& (*parent)())
        : ClassName(className), Parent(parent), Props(nullptr), Count(0)
    {
    }
};

// The element type of a set type, for SetOf; specialise it for a set type of another form.
template <class S>
struct TSetElement;
template <class E>
struct TSetElement<TSmallSet<E>> {
    using type = E;
};
template <>
struct TSetElement<TFontStyles> {
    using type = TFontStyle;
};

// Entry builders for a class T whose tables take objects as Root* (TComponent for components).
template <class T, class Root = TComponent>
struct TPublish {
    static T* Self(void* object) { return static_cast<T*>(static_cast<Root*>(object)); }

    template <auto Get>
    using ValueOf = std::remove_cvref_t<std::invoke_result_t<decltype(Get), T&>>;

    template <auto Get>
    static int64_t GetOrd(void* object)
    {
        return int64_t(std::invoke(Get, *Self(object)));
    }
    template <auto Get, auto Put>
    static void SetOrd(void* object, int64_t value)
    {
        std::invoke(Put, *Self(object), static_cast<ValueOf<Get>>(value));
    }

    template <auto Get, auto Put>
    static constexpr TPublishedProp Ordinal(const char* name, TPropKind kind)
    {
        TPublishedProp p;
        p.Name = name;
        p.Kind = kind;
        p.GetOrd = &GetOrd<Get>;
        if constexpr (!std::is_null_pointer_v<decltype(Put)>)
            p.SetOrd = &SetOrd<Get, Put>;
        using V = ValueOf<Get>;
        using N = typename std::conditional_t<std::is_enum_v<V>, std::underlying_type<V>,
                                              std::type_identity<V>>::type;
        p.MinOrd = int64_t(std::numeric_limits<N>::min());
        p.MaxOrd = std::numeric_limits<N>::max() > std::numeric_limits<int64_t>::max()
                       ? std::numeric_limits<int64_t>::max()
                       : int64_t(std::numeric_limits<N>::max());
        return p;
    }
    template <auto Get, auto Put>
    static constexpr TPublishedProp Int(const char* name)
    {
        return Ordinal<Get, Put>(name, TPropKind::Integer);
    }
    template <auto Get, auto Put>
    static constexpr TPublishedProp Bool(const char* name)
    {
        return Ordinal<Get, Put>(name, TPropKind::Boolean);
    }
    template <auto Get, auto Put>
    static constexpr TPublishedProp Char(const char* name)
    {
        return Ordinal<Get, Put>(name, TPropKind::Char);
    }
    // names: the enumerators' names by value from 0.
    template <auto Get, auto Put, size_t N>
    static constexpr TPublishedProp Enum(const char* name, const char* const (&names)[N])
    {
        TPublishedProp p = Ordinal<Get, Put>(name, TPropKind::Enumeration);
        p.Names = names;
        p.NameCount = int(N);
        return p;
    }

    // A set type with Contains(E) and << E (TSmallSet, TFontStyles); names by element from 0.
    template <auto Get>
    static int64_t GetSet(void* object)
    {
        using S = ValueOf<Get>;
        S s = std::invoke(Get, *Self(object));
        int64_t bits = 0;
        for (unsigned i = 0; i < 32; ++i)
            if (s.Contains(static_cast<SetElement<S>>(i)))
                bits |= int64_t(1) << i;
        return bits;
    }
    template <auto Get, auto Put>
    static void SetSet(void* object, int64_t bits)
    {
        using S = ValueOf<Get>;
        S s;
        for (unsigned i = 0; i < 32; ++i)
            if (bits >> i & 1)
                s << static_cast<SetElement<S>>(i);
        std::invoke(Put, *Self(object), s);
    }
    template <auto Get, auto Put, size_t N>
    static constexpr TPublishedProp SetOf(const char* name, const char* const (&names)[N])
    {
        static_assert(N <= 32);
        TPublishedProp p;
        p.Name = name;
        p.Kind = TPropKind::Set;
        p.GetOrd = &GetSet<Get>;
        p.SetOrd = &SetSet<Get, Put>;
        p.Names = names;
        p.NameCount = int(N);
        return p;
    }

    template <auto Get>
    static AnsiString GetStr(void* object)
    {
        return AnsiString(std::invoke(Get, *Self(object)));
    }
    template <auto Put>
    static void SetStr(void* object, const AnsiString& value)
    {
        std::invoke(Put, *Self(object), value);
    }
    template <auto Get, auto Put>
    static constexpr TPublishedProp Str(const char* name)
    {
        TPublishedProp p;
        p.Name = name;
        p.Kind = TPropKind::String;
        p.GetStr = &GetStr<Get>;
        if constexpr (!std::is_null_pointer_v<decltype(Put)>)
            p.SetStr = &SetStr<Put>;
        return p;
    }

    // An object the property holds, given to the stream as As*.
    template <auto Get, class As>
    static void* GetHeld(void* object)
    {
        return static_cast<As*>(std::invoke(Get, *Self(object)));
    }
    template <auto Get, class As>
    static constexpr TPublishedProp Held(const char* name, TPropKind kind)
    {
        TPublishedProp p;
        p.Name = name;
        p.Kind = kind;
        p.GetObj = &GetHeld<Get, As>;
        return p;
    }
    // Get answers a TStrings*.
    template <auto Get>
    static constexpr TPublishedProp Strings(const char* name)
    {
        return Held<Get, TStrings>(name, TPropKind::Strings);
    }
    // Get answers the sub-object (a pointer); table is the sub-object's, whose root is SubRoot.
    template <auto Get, class SubRoot = std::remove_pointer_t<ValueOf<Get>>>
    static constexpr TPublishedProp Object(const char* name, const TPublishedTable& table)
    {
        TPublishedProp p = Held<Get, SubRoot>(name, TPropKind::Object);
        p.SubTable = &table;
        return p;
    }
    // Get answers a pointer to a component (or null).
    template <auto Get>
    static constexpr TPublishedProp Ref(const char* name)
    {
        return Held<Get, TComponent>(name, TPropKind::Component);
    }

    // The property is written only while Cond(T&) answers true.
    template <auto Cond>
    static bool StoredThunk(void* object)
    {
        return bool(std::invoke(Cond, *Self(object)));
    }
    template <auto Cond>
    static constexpr TPublishedProp StoredWhen(TPublishedProp p)
    {
        p.Stored = &StoredThunk<Cond>;
        return p;
    }

private:
    template <class S>
    using SetElement = typename TSetElement<S>::type;
};

// The tables of a pen (Color, Style, Width) and a brush (Color, Style) that a component owns, whose
// constructor gives it the colour Start (and leaves it solid, one unit wide).
template <TColor Start>
const TPublishedTable& PenPublished()
{
    using P = TPublish<TPen, TPen>;
    static const char* const styleNames[] = {"psSolid",      "psDash",  "psDot",        "psDashDot",
                                             "psDashDotDot", "psClear", "psInsideFrame"};
    static const TPublishedProp props[] = {
        P::template Int<[](TPen& p) { return TColor(p.Color); }, [](TPen& p, TColor v) { p.Color = v; }>(
            "Color")
            .Idents(ColorIdents())
            .Default(Start),
        P::template Enum<[](TPen& p) { return TPenStyle(p.Style); },
                         [](TPen& p, TPenStyle v) { p.Style = v; }>("Style", styleNames)
            .Default(psSolid),
        P::template Int<[](TPen& p) { return int(p.Width); }, [](TPen& p, int v) { p.Width = v; }>("Width")
            .Default(1),
    };
    static const TPublishedTable table{"TPen", nullptr, props};
    return table;
}

template <TColor Start>
const TPublishedTable& BrushPublished()
{
    using P = TPublish<TBrush, TBrush>;
    static const char* const styleNames[] = {"bsSolid",     "bsClear",     "bsHorizontal", "bsVertical",
                                             "bsFDiagonal", "bsBDiagonal", "bsCross",      "bsDiagCross"};
    static const TPublishedProp props[] = {
        P::template Int<[](TBrush& b) { return TColor(b.Color); }, [](TBrush& b, TColor v) { b.Color = v; }>(
            "Color")
            .Idents(ColorIdents())
            .Default(Start),
        P::template Enum<[](TBrush& b) { return TBrushStyle(b.Style); },
                         [](TBrush& b, TBrushStyle v) { b.Style = v; }>("Style", styleNames)
            .Default(bsSolid),
    };
    static const TPublishedTable table{"TBrush", nullptr, props};
    return table;
}
