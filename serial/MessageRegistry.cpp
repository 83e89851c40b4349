#include "MessageRegistry.h"

#include <map>
#include <mutex>
#include <string>

namespace serial {

uint32_t registerMessage(std::string_view name) {
    // Ids start where the desktop toolkit's registered messages always did,
    // well clear of any fixed message number.
    static std::mutex lock;
    static std::map<std::string, uint32_t, std::less<>> ids;
    static uint32_t next = 0xC000;
    std::lock_guard guard(lock);
    auto it = ids.find(name);
    if (it != ids.end()) return it->second;
    return ids.emplace(std::string(name), next++).first->second;
}

}  // namespace serial
