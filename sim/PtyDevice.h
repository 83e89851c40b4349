#pragma once

#include <string>

#include "Tty.h"

namespace sim {

// The master side of a pseudo-terminal, playing the receiver's serial port.
// Tracks whether a client has the slave open: while none has, output is
// dropped (as on a serial line nobody listens to) instead of piling up in
// the terminal for the next client to read as stale data.
class PtyDevice {
public:
    PtyDevice() = default;
    PtyDevice(const PtyDevice&) = delete;
    PtyDevice& operator=(const PtyDevice&) = delete;

    bool open(std::string& error);
    const std::string& slavePath() const { return slavePath_; }
    int masterFd() const { return master_.get(); }
    // Readable when the slave is opened or closed; -1 when unavailable.
    int watchFd() const { return watch_.get(); }
    bool clientPresent() const { return present_; }

    // Looks again whether a client is there; true when that changed.
    bool refresh();
    void drainWatch();
    // What the client wrote, as far as it is there now.
    std::string readAvailable();
    // Writes what the terminal takes; returns the number of bytes dropped.
    size_t write(const std::string& bytes);
    // Closes the master: the client sees a hang-up.
    void hangUp();

private:
    void discardStaleInput();

    serial::UniqueFd master_;
    serial::UniqueFd watch_;
    bool present_ = false;
    std::string slavePath_;
};

// A symbolic link to the terminal, removed on destruction if it still points there.
class DeviceLink {
public:
    DeviceLink() = default;
    ~DeviceLink();
    DeviceLink(const DeviceLink&) = delete;
    DeviceLink& operator=(const DeviceLink&) = delete;

    // Replaces an existing symbolic link at `path` that leads nowhere (left by
    // a sim that was killed) or to something other than a terminal; refuses
    // another kind of file and a link to a terminal that is still there.
    bool create(const std::string& target, const std::string& path, std::string& error);
    void remove();

private:
    std::string target_;
    std::string path_;
};

}  // namespace sim
