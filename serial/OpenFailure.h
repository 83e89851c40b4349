#pragma once

#include <string>
#include <string_view>

namespace serial {

// What the tools call a port in a message: "COM1 (/dev/ttyS0)" when the name
// stands for another path, the name alone when it is the path.
std::string portWithDevice(std::string_view portName, std::string_view devicePath);

// Why opening a port failed, in words that say what to do:
//   "COM1 (/dev/ttyS0): permission denied: add yourself to the dialout group (then log in again)"
//   "/dev/ttyUSB0: in use by another program"
//   "COM3 (/dev/ttyS2): no such device"
// `error` is the errno of the failed open (EAGAIN is the lock held elsewhere).
std::string openFailureText(std::string_view portName, std::string_view devicePath, int error);

// The same for a name mapped the tools' usual way (devicePathFor).
std::string openFailureText(std::string_view portName, int error);

}  // namespace serial
