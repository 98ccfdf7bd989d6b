/*
 * Gives an executable's name a lower-cased, path-free form, and searches an application list
 * linearly, folding both sides so letter case does not matter.
 */
#include "hooklib/Exename.h"

#include "hooklib/Foldvalues.h"

#include "kelmlib/base/Usefullib.h"

WideString ExeBaseNameLowerW(const WideString& exe)
{
    return Lw(ExtractFileNameW(exe));
}

bool ExeListHas(const vRecentCollection& list, const WideString& exeLower)
{
    const WideString wanted = Lw(exeLower);
    for (auto* n = list.items.Head; n; n = n->Next)
        if (n->Item && Lw(n->Item->name) == wanted)
            return true;
    return false;
}
