#include "PortCampaign.h"

#include <poll.h>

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

bool anyRunning(const std::vector<PortDrive>& drives) {
    return std::any_of(drives.begin(), drives.end(), [](const PortDrive& d) { return d.campaign->running(); });
}

std::int64_t waitUntilNextDeadline(const std::vector<PortDrive>& drives, std::int64_t now) {
    std::int64_t wait = kLongestWaitMs;
    for (const PortDrive& d : drives)
        if (d.campaign->running()) wait = std::min(wait, d.campaign->nextDeadline() - now);
    return std::max<std::int64_t>(wait, 0);
}

// Reads what one ready port holds into its campaign.
void serve(const PortDrive& d, char* buffer) {
    const serial::IoResult r = serial::readWithTimeout(d.port->nativeHandle(), buffer, kReadChunk, 0);
    if (r.status == serial::IoResult::Done && r.count > 0) d.campaign->feed(std::string_view(buffer, r.count));
    // A hung-up tty reports the same at once, forever: it is a state, not an event to wait for again.
    if (r.status == serial::IoResult::HungUp || r.status == serial::IoResult::Failed) d.campaign->deviceLost();
}

}  // namespace

bool PortLink::sendRestart(const RestartCommand& command) {
    const std::string bytes = framedRestart(command);
    return port_.write(bytes.data(), bytes.size(), nullptr, kWriteTimeoutMs) == serial::kOk;
}

void runOnPort(Campaign& campaign, serial::SerialPort& port, const std::atomic<bool>& stop, const Clock& clock) {
    runOnPorts({{&campaign, &port}}, stop, clock);
}

void runOnPorts(const std::vector<PortDrive>& drives, const std::atomic<bool>& stop, const Clock& clock) {
    for (const PortDrive& d : drives) d.campaign->start();
    char buffer[kReadChunk];
    std::vector<pollfd> fds;
    std::vector<const PortDrive*> polled;
    while (anyRunning(drives)) {
        if (stop.load()) {
            for (const PortDrive& d : drives) d.campaign->stop();
            break;
        }
        fds.clear();
        polled.clear();
        for (const PortDrive& d : drives) {
            if (!d.campaign->running()) continue;
            fds.push_back({d.port->nativeHandle(), POLLIN, 0});
            polled.push_back(&d);
        }
        const int wait = static_cast<int>(waitUntilNextDeadline(drives, clock()));
        if (::poll(fds.data(), fds.size(), wait) > 0) {
            for (size_t i = 0; i < fds.size(); ++i)
                if (fds[i].revents != 0) serve(*polled[i], buffer);
        }
        for (const PortDrive& d : drives) d.campaign->tick();
    }
}

}  // namespace campaign
