#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "Campaign.h"
#include "SerialPort.h"

namespace campaign {

// Restarts written straight to an open serial port.
class PortLink final : public RestartLink {
public:
    explicit PortLink(serial::SerialPort& port) : port_(port) {}
    bool sendRestart(const RestartCommand& command) override;

private:
    serial::SerialPort& port_;
};

// Starts the campaign and drives it from the port until it ends: waits for
// input up to the next deadline, feeds what arrives, ticks, and reports a
// hang-up as the device going away. `stop` (set from a signal handler, say)
// ends it cleanly within a tenth of a second.
void runOnPort(Campaign& campaign, serial::SerialPort& port, const std::atomic<bool>& stop, const Clock& clock);

// One campaign and the port it runs on.
struct PortDrive {
    Campaign* campaign;
    serial::SerialPort* port;
};

// Runs every campaign at once, each on its own port, in one loop that waits
// for whichever port has input or whichever deadline comes first. A port
// that hangs up ends only its own campaign; `stop` ends them all.
void runOnPorts(const std::vector<PortDrive>& drives, const std::atomic<bool>& stop, const Clock& clock);

}  // namespace campaign
