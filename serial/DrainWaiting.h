#pragma once

#include <cstddef>
#include <functional>
#include <string_view>

#include "SerialPort.h"

namespace serial {

// Reads what is waiting on a non-blocking port in chunks of `chunkSize`
// until one comes back short, handing every non-empty chunk to `take` in
// order. The short read matters: only a read that finds the queue empty
// re-arms receive-character, so an owner that stops early hears of no more
// input. With maxChunks > 0 at most that many chunks are read, so a stream
// faster than its reader cannot hold the reader's thread for ever; the
// result says whether the last chunk came back full (more may be waiting:
// ask again). With maxChunks 0 it reads until the short read and returns false.
bool drainWaiting(SerialPort& port, std::size_t chunkSize, int maxChunks,
                  const std::function<void(std::string_view)>& take);

}  // namespace serial
