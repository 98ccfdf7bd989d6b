// The bookmarks mirrored as shortcuts into the user's Explorer favourites and send-to folders: every
// category file becomes a folder below <shell folder>\Quillvane (hooklib/Shellmirror.h says what is
// written there). A rebuild removes the old mirror and writes it again from the category files.
#pragma once

#include "classlib/core/AnsiString.h"
#include "classlib/core/WideString.h"

#include <windows.h>

#include <cstdint>

class TfrmA;
class vFoldPlace;
class vMirrorNames;

// Binds the category menu's two update items.
void BindMirrorHandlers(TfrmA* panel);
// Rebuilds the favourites mirror, the send-to mirror or both from the category files.
void RebuildExplorerMirrors(TfrmA* panel, bool favourites, bool sendTo);

// What a rebuild reads besides the category files and the shell's folders: the bookmarks folder and
// the images folder (as a path and as "desktop.ini" names it). Taken from the shared block on the
// panel's thread, so that a rebuild can run where neither the panel nor its record is any more.
struct vMirrorSources {
    AnsiString bookmarksFolder;
    WideString imagesFolder;
    AnsiString imagesFolderUnexpanded;
};
vMirrorSources CurrentMirrorSources();
// Rebuilds both mirrors from the sources on a thread of its own, with a COM apartment of its own, and
// returns at once: the refresh a dialog's close leaves for after its answer to the launcher. The
// rebuilds such threads make in this process run one after the other. False when no thread could be
// started (nothing is rebuilt then).
bool StartMirrorRebuildThread(const vMirrorSources& sources);
// Waits until no rebuild thread of this process runs any more, at most the given time; false when
// one still runs.
bool WaitForMirrorRebuildThreads(uint32_t milliseconds);

// Rebuild the favourites mirror (the panel's shellFolderMode 0) and the send-to mirror (mode 1) of
// every category file of the bookmarks folder; nothing when the shell folder cannot be had.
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
