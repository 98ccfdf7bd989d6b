// The unit converter: units of measurement and decimal prefixes read from a definition text, and
// the factor that turns a value in one unit expression into the value in another (кгс/см^2 into
// Па, км/ч into м/с).
//
// Every unit is defined by a formula in fundamental units. A unit expression is rewritten token by
// token into its fundamental form, and the factor is the quotient of the two forms, evaluated by
// the script engine with every unit name worth 1.
//
// Definition text, in the structured settings text:
//   PREFIX{e=3; rus='к';} kilo;
//   GROUP{name='Давление'; UNIT{info='паскаль'; rus='Па'; f='кг/(м*с^2)';} pa; ...} pressure;
// (Cyrillic texts are Windows-1251 bytes.)
//
// Texts that reach the script engine are never statements of their own: a unit expression or a
// definition holding ";", "=", "{", "}" or a quote character is refused.
#pragma once

#include "kelmlib/base/Fobject.h"
#include "kelmlib/base/Fobjlist.h"
#include "kelmlib/base/kl.h"

#include "classlib/core/AnsiString.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

class StructTXTReader;

class vUnitConverter {
public:
    // A decimal prefix; its name is the prefix's name (kilo).
    class vPreffix : public vNamedObject {
    public:
        // The power of ten it stands for: 3 for kilo, -3 for milli.
        int32_t e = 0;
        // The symbol as written in unit expressions (к, м, мк ...).
        kl rus;
    };

    // A unit; its name is the unit's name (pascal).
    class vUnit : public vNamedObject {
    public:
        kl info;
        // The symbol as written in unit expressions (м, кг, Па ...).
        kl rus;
        // The definition in fundamental units, in the script engine's syntax (1000*м, кг*м/с^2); a
        // fundamental unit is defined by its own symbol. It is substituted as it stands: a unit name
        // inside it counts as 1 in the factor.
        kl f;
    };

    // A group of units; its name is the group's display name.
    class vGroup : public vNamedObject {
    public:
        FOBJLIST<vUnit> units;

        // Reads the group from a block of the settings text: the reader itself when path is empty,
        // else its child block of that name. The units are replaced by the block's child blocks, one
        // unit each, named by the child's name, with the entries info, rus and f; a later unit of
        // the same name replaces an earlier one. A unit whose rus or f holds a refused character is
        // left out. False when there is no such block.
        bool Define(StructTXTReader& reader, const AnsiString& path);
    };

    // Set by GenerateCoeff: the last evaluation reported errors, or a text was refused.
    bool error = false;
    FOBJLIST<vPreffix> prefixes;
    FOBJLIST<vGroup> groups;
    // The group in which FindUnit last found a unit. Not owned.
    vGroup* lastGroup = nullptr;
    // The last script GenerateCoeff evaluated.
    AnsiString script;

    vUnitConverter();
    vUnitConverter(const vUnitConverter&) = delete;
    vUnitConverter& operator=(const vUnitConverter&) = delete;
    ~vUnitConverter();

    // Adds the prefixes and groups of a definition text to those already known; a prefix or a
    // group of a known name replaces the old one. Other block types are ignored.
    void ParseText(const kl& text);
    // The first unit, groups in order and units in order, whose symbol or else whose name is the
    // token exactly; null when none. A hit sets lastGroup.
    vUnit* FindUnit(const kl& token);
    // The fundamental form of one token: a prefixed unit is tried first ("((10^3)*" + f + ")"),
    // then the token as a unit ("(" + f + ")"); anything else is given back unchanged. unit
    // receives the unit found, or null.
    kl ReplaceToFundamentals(const kl& token, vUnit*& unit);
    // The fundamental form of a unit expression: every token between the operators / * ^ + - ( )
    // replaced by its fundamental form. Each base raised with ^ is bracketed with its exponent, so
    // that м/с^2 means metres per second squared although the engine gives ^ the precedence of * and
    // /; unit definitions are bracketed the same way.
    kl ConvertUnitSeqToFundamental(const kl& expression);
    // Appends, for every unit of every group, its symbol and then its name.
    void CreateListOfUnits(FOBJLIST<kl>& list);
    // The factor by which a value in from is multiplied to give the value in to. "C" to "F" is 1.8
    // and "F" to "C" 5/9 (factors only, no offset). 0 with error set when the engine reports an
    // error (an unknown symbol, a zero divisor) or a text is refused.
    long double GenerateCoeff(const kl& from, const kl& to);
    // True when the expression converts: (expression)*2 to expression gives 2.
    bool IsUnitExprValid(const kl& expression);

private:
    class vIndex;
    // Symbols and names of the units, kept in step with the definitions.
    std::unique_ptr<vIndex> index_;

    // The index, brought up to date with the definitions.
    vIndex& Index();
    // ReplaceToFundamentals appending to out, with the index already up to date.
    void AppendFundamental(std::string& out, std::string_view token, vUnit*& unit);
};
