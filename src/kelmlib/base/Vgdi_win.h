// vFont and the class library's TFont, and the two pitch numberings. Windows only: TFont is.
#pragma once

#include "classlib/win/Graphics.h"
#include "kelmlib/base/Vgdi.h"

#include <cstdint>

// The class library numbers pitches default 0, variable 1, fixed 2; the record default 0, fixed 1,
// variable 2 (in the low two bits of its pitch-and-family byte).
uint8_t TFontPitchToLogPitch(TFontPitch pitch);
TFontPitch LogPitchToTFontPitch(uint8_t pitchAndFamily);

// Name, colour (as Ink), size, character set, pitch and the four styles of the class-library font,
// Height from Size with the vFont's own PixelsPerInch, then a new Log and handle. Paper and
// PixelsPerInch stay. A null font changes nothing.
void AssignVFont(vFont& target, TFont* source);
// Name, colour, size, character set, pitch and the four styles into the class-library font, which
// works out its height itself. A null font is left alone.
void AssignTFont(TFont* target, const vFont& source);
