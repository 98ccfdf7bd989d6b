/*
 * Shows the box through the class library's Application object, handing flags and answer over
 * unconverted; the static_asserts stop the build if a constant differs from its Windows
 * counterpart.
 */
#include "kelmlib/base/Vmsgbox.h"

#include "classlib/win/Forms.h"

static_assert(mbOk == MB_OK && mbOkCancel == MB_OKCANCEL && mbYesNoCancel == MB_YESNOCANCEL &&
              mbYesNo == MB_YESNO && mbIconHand == MB_ICONHAND && mbIconQuestion == MB_ICONQUESTION &&
              mbIconExclamation == MB_ICONEXCLAMATION && mbIconAsterisk == MB_ICONASTERISK);
static_assert(idOk == IDOK && idCancel == IDCANCEL && idYes == IDYES && idNo == IDNO);

int SystemMessageBox(const AnsiString& text, const AnsiString& caption, int flags)
{
    return Application->MessageBoxA(text.c_str(), caption.c_str(), flags);
}
