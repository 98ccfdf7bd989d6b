// What the launcher's settings window does to the settings without any window: the application list
// of the active mode (the black list in normal mode, the white list in safe mode), entries added and
// removed by executable name, the question asked before a removal, whether the window may close, and
// the allowed-application cache of the shared block that a list change makes stale.
//
// The application lists have no length limit: an excluded program must never get the panel back
// because twenty others were excluded after it.
#pragma once

#include "classlib/core/AnsiString.h"
#include "classlib/core/WideString.h"

#include <vector>

class vDKCore;
class vRecentCollection;
struct SharedBlock;

// The launcher's own executable: its windows never go into a list.
constexpr char launcherExeName[] = "qlvn.exe";

// The list that decides in the settings' present mode.
vRecentCollection& ActiveAppList(vDKCore& settings);
// The names of the active list, in list order (newest first).
std::vector<WideString> ActiveAppNames(vDKCore& settings);

// Whether the executable (a base name or a full path, any case) is the launcher's own.
bool IsLauncherExe(const WideString& exe);
// Puts the executable's lower-cased base name in front of the active list; an entry of the same name
// (case ignored) goes first, so the list holds each program once. Nothing for an empty name, the
// launcher's own or a name the list cannot store (one with "*"). True when the list changed.
bool AddToActiveAppList(vDKCore& settings, const WideString& exe);
// Removes the entry of that name (case ignored) from the active list; true when there was one.
bool RemoveFromActiveAppList(vDKCore& settings, const WideString& name);

// The question before a removal: text before + " '" + name + "' " + text after.
AnsiString DeleteAppQuestion(const AnsiString& before, const AnsiString& name, const AnsiString& after);
// Safe mode with an empty white list would give no program the panel: the window stays open then.
bool SettingsWindowMayClose(bool safeMode, const vRecentCollection& whiteList);
// Forgets the allowed-application cache (window and answer), so that the next question of a dialog
// process is answered from the lists as they are now. Nothing for a null view.
void ClearAllowedCache(SharedBlock* view);
