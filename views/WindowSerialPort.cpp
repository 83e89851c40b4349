#include "WindowSerialPort.h"

#include <QCoreApplication>

namespace views {

QEvent::Type PortEvent::eventType() {
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

WindowSerialPort::~WindowSerialPort() {
    close();
}

std::int32_t WindowSerialPort::openWithOwnerWindow(const std::string& deviceName, QObject* window,
                                                   std::uint32_t message, std::uintptr_t parameter,
                                                   std::uint32_t inQueue, std::uint32_t outQueue) {
    // An open port keeps its owner (the open below then fails with 1247).
    if (!isOpen()) sink_.window = window;
    return openWithOwner(deviceName, &sink_, message, parameter, inQueue, outQueue);
}

std::int32_t WindowSerialPort::openWithOwnerWindow(const serial::SourceAddress& address,
                                                   serial::Connection&& connection, QObject* window,
                                                   std::uint32_t message) {
    if (!isOpen()) sink_.window = window;
    return openWithOwner(address, std::move(connection), &sink_, message, 0);
}

// Runs on the listener thread: postEvent is thread-safe and never blocks.
void WindowSerialPort::WindowSink::post(std::uint32_t message, std::uint32_t first, std::uintptr_t second) {
    QCoreApplication::postEvent(window, new PortEvent(message, first, second));
}

}  // namespace views
