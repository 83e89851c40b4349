#include "NotifyingSerialPort.h"

#include <cerrno>
#include <system_error>

#include "MessageRegistry.h"

namespace serial {

NotifyingSerialPort::~NotifyingSerialPort() {
    NotifyingSerialPort::close();
}

int32_t NotifyingSerialPort::openWithOwner(const std::string& deviceName, NotificationSink* sink, uint32_t message,
                                           uintptr_t parameter, uint32_t inQueue, uint32_t outQueue) {
    if (isOpen()) return setError(kAlreadyInitialized);
    if (sink == nullptr) return setError(kInvalidArgument);
    if (int32_t rc = open(deviceName, inQueue, outQueue)) return rc;
    return startListening(sink, message, parameter);
}

int32_t NotifyingSerialPort::openWithOwner(const SourceAddress& address, Connection&& connection,
                                           NotificationSink* sink, uint32_t message, uintptr_t parameter) {
    if (isOpen()) return setError(kAlreadyInitialized);
    if (sink == nullptr) return setError(kInvalidArgument);
    if (int32_t rc = openConnected(address, std::move(connection))) return rc;
    return startListening(sink, message, parameter);
}

int32_t NotifyingSerialPort::startListening(NotificationSink* sink, uint32_t message, uintptr_t parameter) {
    WakeFd stop;
    if (!stop.valid()) {
        int e = errno;
        SerialPort::close();
        return setError(e);
    }
    stopEvent_ = std::move(stop);
    sink_ = sink;
    notifyMessage_ = message != 0 ? message : registerMessage(kDefaultComMessageName);
    notifyParameter_ = parameter;
    listenResult_ = kOk;
    listenerDone_ = false;
    try {
        listener_ = std::thread([this] {
            listenResult_ = listen();
            listenerDone_ = true;
        });
    } catch (const std::system_error& e) {
        sink_ = nullptr;
        SerialPort::close();
        return setError(e.code().value());
    }
    return setError(kOk);
}

int32_t NotifyingSerialPort::listen() {
    for (;;) {
        int32_t rc = waitForEvents(kInfinite, stopEvent_.fd());
        if (rc == kCancelled) return kOk;
        // Any other failure would recur at once on the next wait: end the
        // thread instead of spinning on it.
        if (rc != kOk) return rc;
        uint32_t events = takeEventType();
        uint32_t errors = takeLineErrors();
        if (events != 0 && events != 0xFFFFFFFF)
            sink_->post(notifyMessage_, (errors & 0xFFFF) << 16 | (events & 0xFFFF), notifyParameter_);
        if (hangUpReported()) return EIO;
    }
}

int32_t NotifyingSerialPort::close() {
    if (listener_.joinable()) {
        stopEvent_.signal();
        // post() runs on the listener thread itself, so once join() returns
        // the thread function is over and no post can still be under way or
        // start later; only then is the sink forgotten and the device closed.
        listener_.join();
    }
    sink_ = nullptr;
    notifyMessage_ = 0;
    notifyParameter_ = 0;
    return SerialPort::close();
}

}  // namespace serial
