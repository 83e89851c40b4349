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

// A window's own port: its notifications become PortEvents posted to the
// owner window.
class WindowSerialPort : public serial::NotifyingSerialPort {
public:
    WindowSerialPort() = default;
    // Joins the listener while the sink it posts through still exists.
    ~WindowSerialPort() override;

    std::int32_t openWithOwnerWindow(const std::string& deviceName, QObject* window, std::uint32_t message,
                                     std::uintptr_t parameter, std::uint32_t inQueue, std::uint32_t outQueue);

private:
    struct WindowSink : serial::NotificationSink {
        void post(std::uint32_t message, std::uint32_t first, std::uintptr_t second) override;
        QObject* window = nullptr;
    };
    WindowSink sink_;
};

}  // namespace views
