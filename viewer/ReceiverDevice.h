#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "FixRecord.h"
#include "ReceiverLink.h"

namespace viewer {

// Told when the device's state changes, from whichever thread changed it
// (the reader thread on fix updates): implementations hand over, never block.
class DeviceObserver {
public:
    // `record` is a copy of the fix record at the time of the change, or null
    // once the device has closed.
    virtual void statusChanged(std::uint8_t stateCode, const FixRecord* record) = 0;

protected:
    ~DeviceObserver() = default;
};

// The one receiver the viewer shows: owns the link while open, decides per
// fix whether the display follows, and tells its observers.
class ReceiverDevice {
public:
    static constexpr std::uint8_t kJustOpened = 0;
    static constexpr std::uint8_t kClosed = 1;
    static constexpr std::uint8_t kNoFix = 3;
    static constexpr std::uint8_t kValidFix = 4;
    static constexpr std::size_t kMaxObservers = 10;
    static constexpr double kMaxSpeedKnots = 108;

    explicit ReceiverDevice(PathResolver resolve = defaultPathResolver());
    ~ReceiverDevice();
    ReceiverDevice(const ReceiverDevice&) = delete;
    ReceiverDevice& operator=(const ReceiverDevice&) = delete;

    // 1 opened, 0 already open, -1 the port could not be opened (openFailure says why).
    int open(const std::string& portName, int baudRate);
    const std::string& openFailure() const { return openFailure_; }
    void close();
    bool isOpen() const;
    std::optional<FixRecord> fixRecord() const;
    // The open link (echo sink, port handle for commands), else null.
    ReceiverLink* link() { return link_.get(); }

    bool addObserver(DeviceObserver* observer);
    bool removeObserver(DeviceObserver* observer);

    // Called on the reader thread when the link's device goes away.
    void setLinkEndedHandler(std::function<void()> handler) { linkEnded_ = std::move(handler); }

    // The per-fix update, run for every GPRMC (public for tests).
    void updateStatus(const FixRecord& record);

    std::uint8_t stateCode() const { return stateCode_.load(); }
    std::int32_t gridEasting() const { return gridEasting_.load(); }
    std::int32_t gridNorthing() const { return gridNorthing_.load(); }

private:
    void notify(const FixRecord* record);
    void notifyLocked(const FixRecord* record);

    PathResolver resolve_;
    std::unique_ptr<ReceiverLink> link_;
    std::string openFailure_;
    std::function<void()> linkEnded_;
    std::atomic<std::uint8_t> stateCode_{kClosed};
    std::atomic<std::int32_t> gridEasting_{0};
    std::atomic<std::int32_t> gridNorthing_{0};
    mutable std::mutex observerMutex_;
    std::vector<DeviceObserver*> observers_;
};

}  // namespace viewer
