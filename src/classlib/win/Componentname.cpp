/*
 * Tests names against plain ASCII ranges rather than the locale's letters, so an accented letter
 * is refused whatever the system's language. "_a1" passes and "1a" fails, and SetComponentName
 * makes the test before it assigns anything.
 */
#include "classlib/win/Componentname.h"

namespace {

bool IsLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

} // namespace

bool IsValidComponentName(const AnsiString& name)
{
    const char* text = name.c_str();
    const int length = name.Length();
    if (length == 0)
        return true;
    if (!IsLetter(text[0]))
        return false;
    for (int i = 1; i < length; ++i) {
        if (!IsLetter(text[i]) && !(text[i] >= '0' && text[i] <= '9'))
            return false;
    }
    return true;
}

void SetComponentName(TComponent* component, const AnsiString& name)
{
    if (!IsValidComponentName(name))
        throw EComponentError("'" + name + "' is not a valid component name");
    component->Name = name;
}
