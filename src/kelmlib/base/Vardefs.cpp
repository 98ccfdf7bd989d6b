#include "kelmlib/base/Vardefs.h"

#include "kelmlib/base/Objequ.h"
#include "kelmlib/base/Vformat.h"
#include "kelmlib/base/Vuseful.h"

#include <string>

namespace {

const char* const notFound = "_NotFound";

AnsiString Definition(const AnsiString& name, const AnsiString& separator, const AnsiString& value)
{
    return AnsiString("[") + name + separator + value + AnsiString("]");
}

// The rewriting goes through a rule text "old=new" of ReplaceAll, in which ";" separates rules and
// "=" the sides: a definition holding either cannot be put into a rule. Such a text is left as it
// is, rather than rewritten by the stray pieces of a broken rule.
bool FitsInRule(const AnsiString& text)
{
    return text.str().find_first_of(";=") == std::string::npos;
}

} // namespace

AnsiString GetVariableDefValue(const AnsiString& text, const AnsiString& name, const AnsiString& separator)
{
    const std::string& s = text.str();
    size_t at = s.find((AnsiString("[") + name + separator).str());
    if (at == std::string::npos)
        return AnsiString(notFound);
    size_t from = at + 1;
    size_t close = s.find(']', from);
    std::string body = s.substr(from, close == std::string::npos ? std::string::npos : close - from);

    // name, separator and value split at the separator's first character: empty pieces kept, but a
    // separator at the end gives none, so an empty value is no value. A value is cut at a further
    // separator character.
    char split = separator.IsEmpty() ? '\0' : separator.str()[0];
    size_t first = body.find(split);
    if (first == std::string::npos || first + 1 == body.size())
        return AnsiString(notFound);
    size_t second = body.find(split, first + 1);
    return AnsiString(
        body.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1));
}

AnsiString SetVariableDefValue(const AnsiString& text, const AnsiString& name, const AnsiString& value,
                               const AnsiString& separator)
{
    AnsiString old = GetVariableDefValue(text, name, separator);
    if (old == notFound || !FitsInRule(name + separator + old + value))
        return text;
    AnsiString rule = Definition(name, separator, old) + AnsiString("=") + Definition(name, separator, value);
    return ReplaceAll(text, rule, ';', '=', 1);
}

AnsiString RemoveVariableDef(const AnsiString& text, const AnsiString& name, const AnsiString& separator)
{
    AnsiString old = GetVariableDefValue(text, name, separator);
    if (old == notFound || !FitsInRule(name + separator + old))
        return text;
    return ReplaceAll(text, Definition(name, separator, old) + AnsiString("=="), ';', '=', 1);
}

AnsiString GetCaseValue(const AnsiString& key, const AnsiString& list, bool byValue)
{
    OBJEQU_HOLDER holder;
    holder.AddBreaked(list);
    AnsiString result = byValue ? holder.GetNameByValue(key) : holder.GetValue(key);
    if (result.IsEmpty())
        result = holder.GetValue("default");
    return result;
}

double GetCaseFloat(const AnsiString& key, const AnsiString& list, bool byValue)
{
    return double(StrToLDouble(GetCaseValue(key, list, byValue)));
}

AnsiString ConvertAssociation(const AnsiString& key, const AnsiString& list)
{
    OBJEQU_HOLDER holder;
    holder.AddBreaked(list);
    AnsiString value = holder.GetValue(key);
    if (value.IsEmpty())
        value = holder.GetValue("default");
    if (!FitsInRule(key))
        return value; // as for the empty key: "%v" stays
    return ReplaceAll(value, AnsiString("%v=") + key, ';', '=', 1);
}
