// A window as portable code names it: the value of the system's window handle, in a type of its own
// so that it cannot be mixed up with a count, an index or an address. Zero is no window.
#pragma once

#include <cstdint>

namespace platform {

enum class WindowHandle : uintptr_t { none = 0 };

constexpr WindowHandle ToWindowHandle(uintptr_t value)
{
    return WindowHandle(value);
}
constexpr uintptr_t RawWindowHandle(WindowHandle window)
{
    return uintptr_t(window);
}

} // namespace platform
