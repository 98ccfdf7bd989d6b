// The styles of a font as the class library numbers them; portable, so that code without windows
// can name them too.
#pragma once

#include <cstdint>

enum TFontStyle : uint8_t { fsBold = 0, fsItalic = 1, fsUnderline = 2, fsStrikeOut = 3 };
