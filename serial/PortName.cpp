#include "PortName.h"

#include <cctype>

namespace serial {

std::string devicePathFor(std::string_view portName) {
    if (!portName.empty() && portName.front() == '/') return std::string(portName);
    std::string_view rest = portName;
    if (rest.size() > 3 && (rest.substr(0, 3) == "COM")) {
        rest.remove_prefix(3);
        if (!rest.empty() && rest.back() == ':') rest.remove_suffix(1);
        if (!rest.empty() && rest.size() <= 4 && rest.front() != '0') {
            int n = 0;
            for (char c : rest) {
                if (!std::isdigit(static_cast<unsigned char>(c))) return std::string(portName);
                n = n * 10 + (c - '0');
            }
            return "/dev/ttyS" + std::to_string(n - 1);
        }
    }
    return std::string(portName);
}

}  // namespace serial
