#include "DrainWaiting.h"

#include <vector>

namespace serial {

bool drainWaiting(SerialPort& port, std::size_t chunkSize, int maxChunks,
                  const std::function<void(std::string_view)>& take) {
    if (chunkSize == 0) return false;
    std::vector<char> chunk(chunkSize);
    std::size_t count = 0;
    int chunks = 0;
    do {
        count = 0;
        port.read(chunk.data(), chunk.size(), &count);
        if (count > 0) take(std::string_view(chunk.data(), count));
    } while (count == chunk.size() && (maxChunks <= 0 || ++chunks < maxChunks));
    return count == chunk.size();
}

}  // namespace serial
