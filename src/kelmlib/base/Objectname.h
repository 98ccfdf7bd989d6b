// Object names made from free text: what a user types as a name becomes a name of letters, digits
// and underscores.
#pragma once

#include "kelmlib/base/kl.h"

// The name without leading and trailing blanks, every other character outside the Latin and
// Cyrillic (Windows-1251) letters, the digits and "_" replaced by "_"; the length stays that of the
// trimmed text.
kl CorrectObjectName(const kl& name);
