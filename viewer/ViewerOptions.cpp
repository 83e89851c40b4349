#include "ViewerOptions.h"

#include <QSerialPortInfo>
#include <algorithm>

#include "PortName.h"

namespace viewer {

std::vector<std::string> systemSerialPorts() {
    std::vector<std::string> comPaths;
    for (int n = 1; n <= 10; ++n) comPaths.push_back(serial::devicePathFor("COM" + std::to_string(n) + ":"));
    std::vector<std::string> ports;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
        const std::string path = info.systemLocation().toStdString();
        if (std::find(comPaths.begin(), comPaths.end(), path) == comPaths.end()) ports.push_back(path);
    }
    std::sort(ports.begin(), ports.end());
    return ports;
}

ViewerOptions defaultViewerOptions() {
    ViewerOptions options;
    options.extraPorts = systemSerialPorts;
    return options;
}

}  // namespace viewer
