#pragma once

#include <atomic>
#include <cstdint>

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

}  // namespace campaign
