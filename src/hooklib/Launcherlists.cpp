#include "hooklib/Launcherlists.h"

#include "hooklib/Dkcore.h"
#include "hooklib/Exename.h"
#include "hooklib/Foldvalues.h"
#include "hooklib/Shareddata.h"

#include <cstring>
#include <string>

vRecentCollection& ActiveAppList(vDKCore& settings)
{
    return settings.isWhiteListActive ? settings.whAppL : settings.blAppL;
}

std::vector<WideString> ActiveAppNames(vDKCore& settings)
{
    std::vector<WideString> names;
    for (auto* n = ActiveAppList(settings).items.Head; n; n = n->Next)
        if (n->Item)
            names.push_back(n->Item->name);
    return names;
}

bool IsLauncherExe(const WideString& exe)
{
    // Executable names are compared without case, as the file system finds them.
    static const std::u16string own(std::begin(launcherExeName), std::end(launcherExeName) - 1);
    return ExeBaseNameLowerW(exe).str().find(own) != std::u16string::npos;
}

bool AddToActiveAppList(vDKCore& settings, const WideString& exe)
{
    const WideString name = ExeBaseNameLowerW(exe);
    if (name.IsEmpty() || IsLauncherExe(name))
        return false;
    return ActiveAppList(settings).AddItem(name);
}

bool RemoveFromActiveAppList(vDKCore& settings, const WideString& name)
{
    return ActiveAppList(settings).RemoveItem(name);
}

AnsiString DeleteAppQuestion(const AnsiString& before, const AnsiString& name, const AnsiString& after)
{
    return before + " '" + name + "' " + after;
}

bool SettingsWindowMayClose(bool safeMode, const vRecentCollection& whiteList)
{
    return !safeMode || whiteList.items.Count > 0;
}

void ClearAllowedCache(SharedBlock* view)
{
    if (!view)
        return;
    view->allowedCacheWindow = 0;
    view->allowedCacheAnswer = 0;
}
