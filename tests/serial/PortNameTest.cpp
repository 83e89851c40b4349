#include <gtest/gtest.h>

#include "PortName.h"

namespace {

struct NameCase {
    const char* name;
    const char* path;
};

TEST(PortName, MapsToolNamesToLinuxDevices) {
    const NameCase cases[] = {
        {"COM1", "/dev/ttyS0"},
        {"COM1:", "/dev/ttyS0"},
        {"COM8", "/dev/ttyS7"},
        {"COM10:", "/dev/ttyS9"},
        {"/dev/ttyUSB0", "/dev/ttyUSB0"},
        {"/dev/ttyACM0", "/dev/ttyACM0"},
        {"/dev/serial/by-id/usb-GPS_Receiver-if00", "/dev/serial/by-id/usb-GPS_Receiver-if00"},
        {"COM0", "COM0"},  // no such port: left alone, so opening it fails
        {"COMx", "COMx"},
        {"ttyS0", "ttyS0"},
    };
    for (const auto& c : cases) EXPECT_EQ(serial::devicePathFor(c.name), c.path) << c.name;
}

}  // namespace
