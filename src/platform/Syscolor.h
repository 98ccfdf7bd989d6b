// The system's display colours (the COLOR_* indexes of Windows), as 0x00BBGGRR values.
#pragma once

#include <cstdint>

namespace platform {

// Windows: the user's current colour. Elsewhere the classic Windows scheme, fixed. An index the
// system does not know gives 0.
uint32_t SysColor(int index);

} // namespace platform
