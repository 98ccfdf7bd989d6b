// The bookmarks mirrored as shortcuts into the user's Explorer favourites and send-to folders.
#pragma once

class TfrmA;

// Binds the category menu's two update items.
void BindMirrorHandlers(TfrmA* panel);
// Rebuilds the favourites mirror, the send-to mirror or both from the category files.
void RebuildExplorerMirrors(TfrmA* panel, bool favourites, bool sendTo);
