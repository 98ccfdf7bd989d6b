// A form shown at a known place on the screen, in front, its first paint done.
#pragma once

#include "classlib/win/Forms.h"
#include "support/WindowInput_win.h"

#include <windows.h>

class ShownForm : public TForm {
public:
    explicit ShownForm(int left = 100, int top = 100, int width = 300, int height = 200) : TForm(nullptr)
    {
        SetBounds(left, top, width, height);
        Show();
        SetForegroundWindow(Handle);
        PumpPending();
    }
};
