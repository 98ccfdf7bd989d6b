// The bookmarks mirrored as shortcuts into the user's Explorer favourites and send-to folders: every
// category file becomes a folder below <shell folder>\Quillvane (hooklib/Shellmirror.h says what is
// written there, and how a rebuild replaces the old mirror without ever leaving it cut). The launcher
// rebuilds (hooklib/Mirrorowed.h): a panel records the rebuild its change owes and asks the launcher,
// and never waits for it.
#pragma once

#include "hooklib/Shellmirror.h"

#include "classlib/core/AnsiString.h"
#include "classlib/core/WideString.h"

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>

class TfrmA;
class vFoldPlace;
class vMirrorNames;

// Binds the category menu's two update items.
void BindMirrorHandlers(TfrmA* panel);
// Asks for the mirrors to be rebuilt (RequestMirrorRebuild); the panel's mode follows the last asked
// for. Both are rebuilt: a mirror that already holds what the category files say costs its reading.
void RebuildExplorerMirrors(TfrmA* panel, bool favourites, bool sendTo);
// Records in the data folder of the shared block that both mirrors are owed a rebuild
// (RecordMirrorOwed): a bookmark change, whose close asks the launcher. No wait.
void RecordMirrorRebuildOwed();
// Records it and asks the launcher to do it now (a posted message: no wait).
void RequestMirrorRebuild();

// Brings the mirror at the root to the plan with the shell's links (SyncMirror), under the mirror's
// lock (MirrorLockName), waited for while stopped answers false (a minute at most), in a COM apartment
// of the calling thread's own for the call. The launcher's rebuild (SyncExplorerMirrors,
// Dispatch_win.h) runs it for each mirror.
MirrorSyncOutcome SyncShellMirror(const MirrorPlan& plan, const std::u16string& root,
                                  const std::function<bool()>& stopped = {});

// Ask for the favourites mirror (the panel's shellFolderMode 0) or the send-to mirror (mode 1) to be
// rebuilt (RebuildExplorerMirrors).
void miUpdatefavorites1Click(TfrmA* panel);
void miUpdateExplorersendto1Click(TfrmA* panel);
// Builds the mirror folder of one category file in the shell folder of the panel's mode, named after
// the file (without ".qlb"), among the names the category folders of this rebuild took. Nothing
// without the panel's dialog record or the favourites folder.
void BuildCategoryShellFolder(TfrmA* panel, const AnsiString& fileName, vMirrorNames& categoryNames);
// Builds the folder's content from the bookmark's children, recursively, below the mirror's root.
void BuildShellFolder(const vFoldPlace& bookmark, const WideString& folder, const WideString& mirrorRoot);
// Writes one shortcut through the shell's link object: its target, the target's folder as working
// folder, the description and the icon. The second text is not used. The first failing result, or
// that of the save.
HRESULT CreateShellLink(const WideString& target, const WideString& linkFile, const AnsiString& description,
                        const AnsiString& unused, const WideString& iconFile, int32_t iconIndex);
