// Comparison of single-byte texts by the rules of the user's locale.
// Windows: CompareStringA with the user's default locale and no flags. Elsewhere a stand-in that
// orders Windows-1251 text by letter, ignoring case, independent of the host's locale.
#pragma once

#include <cstdint>

namespace platform {

// Negative when a sorts before b, 0 when they are equal (also when the system cannot compare
// them), positive when a sorts after b. Each text is given by its characters and its length.
int CollateCompare(const char* a, int32_t lengthA, const char* b, int32_t lengthB);

} // namespace platform
