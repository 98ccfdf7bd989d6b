#include "kelmlib/base/Vmsgbox.h"

#include <cstdio>

// No screen here: the box goes to the error stream and is answered the way closing it answers
// (OK for a box that has only OK, No for a yes/no question, Cancel where there is a Cancel button).
int SystemMessageBox(const AnsiString& text, const AnsiString& caption, int flags)
{
    std::fprintf(stderr, "[%s] %s\n", caption.c_str(), text.c_str());
    switch (flags & 0x0F) {
    case mbOk:
        return idOk;
    case mbYesNo:
        return idNo;
    default:
        return idCancel;
    }
}
