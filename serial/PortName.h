#pragma once

#include <string>
#include <string_view>

namespace serial {

// Maps the names the tools show to a Linux device path:
//   "COMn" and "COMn:"  -> /dev/ttyS(n-1)   (n >= 1)
//   "/..."              -> used as it is (/dev/ttyUSB0, /dev/serial/by-id/...)
// Anything else is returned unchanged, so opening it fails with ENOENT.
std::string devicePathFor(std::string_view portName);

}  // namespace serial
