#include "OpenFailure.h"

#include <grp.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "PortName.h"

namespace serial {
namespace {

// Debian, Ubuntu and Fedora give serial devices to "dialout"; Arch to "uucp".
// The device's own group is named when it can be read.
constexpr const char* kUsualSerialGroup = "dialout";

std::string deviceGroup(std::string_view devicePath) {
    struct stat st {};
    if (::stat(std::string(devicePath).c_str(), &st) != 0) return kUsualSerialGroup;
    const group* g = ::getgrgid(st.st_gid);
    if (!g || !g->gr_name || g->gr_gid == 0) return kUsualSerialGroup;
    return g->gr_name;
}

std::string reason(std::string_view devicePath, int error) {
    switch (error) {
        case EACCES:
        case EPERM:
            // A new group membership counts only from the next login.
            return "permission denied: add yourself to the " + deviceGroup(devicePath) +
                   " group (then log in again)";
        case EBUSY:
        case EAGAIN:
            return "in use by another program";
        case ENOENT:
        case ENODEV:
        case ENXIO:
            return "no such device";
        case ENOTTY:
            return "not a serial device";
        default: {
            std::string text = error > 0 ? std::strerror(error) : "unknown error";
            if (!text.empty() && text[0] >= 'A' && text[0] <= 'Z' && (text.size() < 2 || text[1] > 'Z'))
                text[0] = static_cast<char>(text[0] - 'A' + 'a');
            return text;
        }
    }
}

}  // namespace

std::string portWithDevice(std::string_view portName, std::string_view devicePath) {
    if (devicePath.empty() || devicePath == portName) return std::string(portName);
    // The handheld's "COM3:" reads as COM3 before the colon of the message.
    if (portName.size() > 1 && portName.back() == ':') portName.remove_suffix(1);
    return std::string(portName) + " (" + std::string(devicePath) + ")";
}

std::string openFailureText(std::string_view portName, std::string_view devicePath, int error) {
    return portWithDevice(portName, devicePath) + ": " + reason(devicePath, error);
}

std::string openFailureText(std::string_view portName, int error) {
    return openFailureText(portName, devicePathFor(portName), error);
}

}  // namespace serial
