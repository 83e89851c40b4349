#pragma once

#include <QEvent>
#include <cstdint>
#include <string>

#include "NotifyingSerialPort.h"

class QObject;

namespace views {

// The port's notification as it reaches a window: posted by the listener
// thread, delivered on the user-interface thread in message order. The
// windows post it themselves too, to read on or to flush behind the data
// already queued.
class PortEvent : public QEvent {
public:
    PortEvent(std::uint32_t message, std::uint32_t first, std::uintptr_t second)
        : QEvent(eventType()), message(message), first(first), second(second) {}

    static QEvent::Type eventType();

    const std::uint32_t message;
    const std::uint32_t first;  // line-error flags << 16 | events
    const std::uintptr_t second;
};

// Hands a posted port notification for `message` to `handler(first,
// second)`. True when `event` was a port notification (whichever message it
// carried): the window has then dealt with it.
template <typename Handler>
bool deliverPortEvent(QEvent* event, std::uint32_t message, Handler handler) {
    if (event->type() != PortEvent::eventType()) return false;
    const auto* n = static_cast<const PortEvent*>(event);
    if (n->message == message) handler(n->first, n->second);
    return true;
}

// A window's own port: its notifications become PortEvents posted to the
// owner window.
class WindowSerialPort : public serial::NotifyingSerialPort {
public:
    WindowSerialPort() = default;
    // Joins the listener while the sink it posts through still exists.
    ~WindowSerialPort() override;

    std::int32_t openWithOwnerWindow(const std::string& deviceName, QObject* window, std::uint32_t message,
                                     std::uintptr_t parameter, std::uint32_t inQueue, std::uint32_t outQueue);
    // A network source already connected in the background (PortOpener).
    std::int32_t openWithOwnerWindow(const serial::SourceAddress& address, serial::Connection&& connection,
                                     QObject* window, std::uint32_t message);

private:
    struct WindowSink : serial::NotificationSink {
        void post(std::uint32_t message, std::uint32_t first, std::uintptr_t second) override;
        QObject* window = nullptr;
    };
    WindowSink sink_;
};

}  // namespace views
