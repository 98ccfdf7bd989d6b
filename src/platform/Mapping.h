// Named shared memory: one block that several processes map by name. Windows uses a paging-file
// mapping; POSIX keeps a registry of named zero-filled blocks inside the process, which is all the
// portable tests need.
#pragma once

#include <cstdint>

namespace platform {

// One open mapping and its view. Both are null when nothing is open.
struct NamedMapping {
    void* handle = nullptr; // the mapping object; may be open while the view is null
    void* view = nullptr;   // the mapped bytes
};

// Creates the named block of size bytes (or opens it when it exists already) and maps size bytes of
// it for reading and writing. The content is not touched: a new block reads as zeros, an existing
// one keeps what it holds. False when the handle or the view could not be had; what was opened is
// left in mapping for CloseNamedMapping.
bool CreateNamedMapping(const char* name, uint32_t size, NamedMapping& mapping);
// Opens an existing named block and maps size bytes of it; false when there is no block of that
// name or it is smaller. What was opened is left in mapping for CloseNamedMapping.
bool OpenNamedMapping(const char* name, uint32_t size, NamedMapping& mapping);
// Unmaps the view and closes the handle, whichever of them is open; both become null. The block
// itself goes when its last mapping is closed.
void CloseNamedMapping(NamedMapping& mapping);

} // namespace platform
