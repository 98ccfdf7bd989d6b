// Desktop helpers of the library's components that need Windows: the library's shift state in the
// class library's terms, the running program's version, cursors of the library's own resources, a
// picture file into an image list, a pop-up menu at the mouse and the class library's locale
// override of a program. (The portable ones are in kelmlib/base/Vclhelpers.h.)
#pragma once

#include "classlib/core/AnsiString.h"
#include "classlib/win/Controls.h"
#include "classlib/win/ImgList.h"
#include "classlib/win/Menus.h"
#include "classlib/win/ScreenCursors.h"
#include "kelmlib/base/Vgeom.h"
#include "kelmlib/base/Vshiftstate.h"

#include <cstdint>

// Writes the first of the left, right and middle buttons in the set to button (left untouched when
// none is there) with its ss member, and adds ssShift, ssAlt and ssCtrl for the keys; the sides of
// Shift and Ctrl and members 8 and 11 are not read, ssDouble is never added. Nothing is taken out of
// shift.
void vShiftStateToVCL(const vShiftState& set, TMouseButton& button, TShiftState& shift);
// The shift state of a mouse message's MK_ key flags, read as the library's shift state and given
// through vShiftStateToVCL: Shift, Ctrl and the first of the buttons held.
TShiftState vMouseKeysToVCL(WPARAM keys);
// The library's shift state of the keys and mouse buttons held now (both sides of Shift and Ctrl).
vShiftState vShiftStateNow();

// The first parts of the file version of the running program's executable (not of the library: in a
// foreign process the host's file), as FirstVersionParts cuts them; empty when there is none.
AnsiString GetProgramVersion(int32_t parts);
// The same for any file.
AnsiString GetFileVersionParts(const AnsiString& fileName, int32_t parts);

// The number of the cursor resource of that name of this library's module in the screen's cursor
// table: the number that holds it already, or the first of 1 to 254 still free (put there); crArrow
// when all are taken. A missing resource raises "Ошибка загрузки:" + name (an AnsiString).
TCursor VLoadCursor(const AnsiString& name);

// Adds the picture file to the list: a name without extension is taken as name.bmp when that exists,
// else as name.ico; ".bmp" (in any case) is a bitmap, any other extension an icon. The new image's
// index; -1 for a null list or a missing file. A file that is no picture raises EInvalidGraphic.
int LoadIconToImageList(TImageList* list, const AnsiString& fileName);

// Opens the menu at the mouse pointer; nothing for a null menu.
void PopupAtMousePos(TPopupMenu* menu);

// True when the class library keeps no locale override for that program (its path as the value name).
bool GetLanguageEnveronment(const AnsiString& programPath);
// The key below HKEY_CURRENT_USER where the class library keeps its locale overrides: "Locales" under
// its maker's key.
inline constexpr const char* localeOverridesKey = "Software\\KelmSoft\\Locales";
