#include "PortCampaign.h"

#include <algorithm>

#include "Tty.h"

namespace campaign {
namespace {

// A write that cannot be queued in this time (flow control held by a dead
// device) counts as the device gone.
constexpr std::uint32_t kWriteTimeoutMs = 2000;
// Bounds every wait, so a stop request is seen soon.
constexpr std::int64_t kLongestWaitMs = 100;
constexpr std::size_t kReadChunk = 4096;

}  // namespace

bool PortLink::sendRestart(const RestartCommand& command) {
    const std::string bytes = framedRestart(command);
    return port_.write(bytes.data(), bytes.size(), nullptr, kWriteTimeoutMs) == serial::kOk;
}

void runOnPort(Campaign& campaign, serial::SerialPort& port, const std::atomic<bool>& stop, const Clock& clock) {
    campaign.start();
    char buffer[kReadChunk];
    while (campaign.running()) {
        if (stop.load()) {
            campaign.stop();
            break;
        }
        const std::int64_t wait = std::clamp<std::int64_t>(campaign.nextDeadline() - clock(), 0, kLongestWaitMs);
        const serial::IoResult r =
            serial::readWithTimeout(port.nativeHandle(), buffer, sizeof buffer, static_cast<int>(wait));
        if (r.status == serial::IoResult::Done && r.count > 0) campaign.feed(std::string_view(buffer, r.count));
        // A hung-up tty reports the same at once, forever: it is a state, not an event to wait for again.
        if (r.status == serial::IoResult::HungUp || r.status == serial::IoResult::Failed) campaign.deviceLost();
        campaign.tick();
    }
}

}  // namespace campaign
