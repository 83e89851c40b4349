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
#include "ReceivedQueue.h"
#include "ReceiverLink.h"

namespace viewer {

// Told when the device's state changes, on the user-interface thread: at open
// and close, and for fix updates when deliverReceived() hands them over.
class DeviceObserver {
public:
    // `record` is a copy of the fix record at the time of the change, or null
    // once the device has closed.
    virtual void statusChanged(std::uint8_t stateCode, const FixRecord* record) = 0;

protected:
    ~DeviceObserver() = default;
};

// The one receiver the viewer shows: owns the link while open, decides per
// fix whether the display follows, and tells its observers. The reader thread
// only gathers (newest lines, newest status change) and asks, once per read,
// for deliverReceived() to be run on the user-interface thread.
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

    // Called on the reader thread when something waits for deliverReceived();
    // at most once until it has run. It must only post, never block.
    void setHandOver(std::function<void()> wake) { received_.setWake(std::move(wake)); }
    // Accepted sentences, oldest first, a batch per deliverReceived() and on
    // its thread.
    using LinesSink = std::function<void(const std::vector<std::string>& lines)>;
    void setEchoSink(LinesSink sink) { echo_ = std::move(sink); }
    // Hands the newest lines to the echo sink and the newest status change to
    // the observers; what a flood pushed out in between is skipped.
    void deliverReceived();

    // The per-fix update, run for every GPRMC (public for tests). A change the
    // observers should see waits for deliverReceived().
    void updateStatus(const FixRecord& record);

    std::uint8_t stateCode() const { return stateCode_.load(); }
    std::int32_t gridEasting() const { return gridEasting_.load(); }
    std::int32_t gridNorthing() const { return gridNorthing_.load(); }

private:
    void notify(const FixRecord* record);
    void notify(std::uint8_t code, const FixRecord* record);
    void echo(const std::vector<std::string>& lines);

    PathResolver resolve_;
    std::unique_ptr<ReceiverLink> link_;
    std::string openFailure_;
    std::function<void()> linkEnded_;
    ReceivedQueue received_;
    LinesSink echo_;
    std::atomic<std::uint8_t> stateCode_{kClosed};
    std::atomic<std::int32_t> gridEasting_{0};
    std::atomic<std::int32_t> gridNorthing_{0};
    mutable std::mutex observerMutex_;
    std::vector<DeviceObserver*> observers_;
};

}  // namespace viewer
