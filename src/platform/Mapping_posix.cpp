#include "platform/Mapping.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace platform {

namespace {

// A named block lives while a mapping of it is open, as a Windows mapping object does. All views of
// one block share its bytes, so a write through one is seen through every other.
struct Block {
    std::string name;
    std::vector<unsigned char> bytes;
    int openCount = 0;
};

std::mutex registryLock;

std::map<std::string, std::unique_ptr<Block>>& Registry()
{
    static std::map<std::string, std::unique_ptr<Block>> blocks;
    return blocks;
}

bool Map(Block* block, uint32_t size, NamedMapping& mapping)
{
    ++block->openCount;
    mapping.handle = block;
    if (size > block->bytes.size())
        return false;
    mapping.view = block->bytes.data();
    return true;
}

} // namespace

bool CreateNamedMapping(const char* name, uint32_t size, NamedMapping& mapping)
{
    std::lock_guard<std::mutex> lock(registryLock);
    auto& block = Registry()[name];
    if (!block) {
        block = std::make_unique<Block>();
        block->name = name;
        block->bytes.assign(size, 0);
    }
    return Map(block.get(), size, mapping);
}

bool OpenNamedMapping(const char* name, uint32_t size, NamedMapping& mapping)
{
    std::lock_guard<std::mutex> lock(registryLock);
    auto found = Registry().find(name);
    return found != Registry().end() && Map(found->second.get(), size, mapping);
}

void CloseNamedMapping(NamedMapping& mapping)
{
    std::lock_guard<std::mutex> lock(registryLock);
    if (auto* block = static_cast<Block*>(mapping.handle); block && --block->openCount == 0)
        Registry().erase(block->name);
    mapping = NamedMapping();
}

} // namespace platform
