#pragma once

#include <cstdint>
#include <thread>

#include "SerialPort.h"

namespace serial {

// Receives the port's notifications. post() runs on the listener thread and
// must not block: queue the message for the owner's thread and return (a Qt
// owner wraps it in an event for QCoreApplication::postEvent).
struct NotificationSink {
    virtual ~NotificationSink() = default;
    // first = (line-error flags & 0xFFFF) << 16 | (events & 0xFFFF);
    // second = the parameter given to openWithOwner, unchanged.
    virtual void post(uint32_t message, uint32_t first, uintptr_t second) = 0;
};

// A SerialPort whose listener thread waits for line events and posts one
// notification per completed wait (never one with events 0). The listener
// only waits and posts; all reading and writing stays with the owner.
//
// When the device goes away the listener posts exactly one notification
// whose events hold kEventError (with kEventRxChar too if bytes are still
// queued, so an owner that reads on 0x0001 gets them before it closes) and
// then ends. The owner is expected to close the port on it.
class NotifyingSerialPort : public SerialPort {
public:
    NotifyingSerialPort() = default;
    ~NotifyingSerialPort() override;

    // message 0 selects registerMessage(kDefaultComMessageName). sink must
    // outlive the open port. 0x80070057 for a null sink.
    int32_t openWithOwner(const std::string& deviceName, NotificationSink* sink, uint32_t message, uintptr_t parameter,
                          uint32_t inQueue, uint32_t outQueue);
    // The same for a network source connected in the background (see
    // SerialPort::openConnected).
    int32_t openWithOwner(const SourceAddress& address, Connection&& connection, NotificationSink* sink,
                          uint32_t message, uintptr_t parameter);

    // Stops and joins the listener, then closes the port. Nothing is posted
    // once close() has returned.
    int32_t close() override;

    bool listening() const { return listener_.joinable() && !listenerDone_.load(); }
    int32_t listenResult() const { return listenResult_.load(); }  // how the listener ended

protected:
    int32_t listen();  // the listener thread's body

private:
    int32_t startListening(NotificationSink* sink, uint32_t message, uintptr_t parameter);

    std::thread listener_;
    WakeFd stopEvent_;
    NotificationSink* sink_ = nullptr;
    uint32_t notifyMessage_ = 0;
    uintptr_t notifyParameter_ = 0;
    std::atomic<int32_t> listenResult_{kOk};
    std::atomic<bool> listenerDone_{false};
};

}  // namespace serial
