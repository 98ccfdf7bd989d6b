// Preparing the panel for a newly attached dialog: its companions, texts, skin, lists, the folder and
// view to restore, docking. Also the folders the panel reads from, the skins, and the handlers of the
// hook input and file-dialog notifications that the dialog's subclass procedure passes on
// (SetupForDialog and those handlers are declared with the dialog side, in hooklib/Attach.h).
#pragma once

#include "classlib/core/AnsiString.h"
#include "classlib/core/WideString.h"

#include <cstdint>

class TWinControl;
class vFoldDialog;

// The data folder's "images", its "bookmarks" (empty without the shared block), the program folder's
// "skin"; and the images folder as the shell's folder icons name it, with %APPDATA% unexpanded.
AnsiString GetImagesFolder();
AnsiString GetImagesFolderUnexpanded();
AnsiString GetBookmarksFolder();
AnsiString GetSkinFolder();

// Reads the skin file of the skin folder (a missing one gives every default) into the strip images
// and the colours of the panel, the information strip and the drop-down.
void LoadSkin(vFoldDialog& record, const AnsiString& skinName);
// Colours the container's image boxes and labels by their Tags, depth first.
void ApplySkinColors(TWinControl* container, int32_t bk, int32_t outline, int32_t dark, int32_t onDark,
                     int32_t onLight);
// The dialog's current folder and focused item into the information strip.
void RefreshInfoStrip(vFoldDialog& record);
