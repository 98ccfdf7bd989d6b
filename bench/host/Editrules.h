// What the edit engine's benchmarks share: the colouring rules of the edit component's C++ preset and
// C++-like texts.
#pragma once

#include "kelmlib/edit/Veditengine.h"

#include <cstdint>
#include <string>

namespace bench {

// Keywords, strings, symbols and comments to the end of the line, in the preset's order.
void AddCppColouringRules(vEditEngine& engine);
// size characters of C++-like lines with the separator between them, the same every time.
std::string CppLikeText(int64_t size, char separator);

} // namespace bench
