#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "WindowSerialPort.h"

class QObject;

namespace views {

// Opens a window's port by name. A serial device opens at once; a network
// source is resolved and connected on a thread of its own (bounded by
// serial::kConnectTimeoutMs), so the window never waits, and then handed to
// the port on the user-interface thread. Either way the bytes then take the
// port's one road.
class PortOpener {
public:
    // rc 0: the port is open; otherwise the port's error, with
    // port.networkProblem() in words for a network source.
    using Done = std::function<void(std::int32_t rc)>;

    PortOpener(WindowSerialPort& port, QObject* window) : port_(port), window_(window) {}
    ~PortOpener();  // cancels an attempt and joins its thread
    PortOpener(const PortOpener&) = delete;
    PortOpener& operator=(const PortOpener&) = delete;

    // True when `done` has already run (a device, or a name that is no
    // source); false while a network source connects: `done` follows on
    // the window's thread unless cancel() comes first.
    bool open(const std::string& name, std::uint32_t message, std::uint32_t queueSize, Done done);
    // Ends an attempt under way; its `done` never runs. Returns at once.
    void cancel();
    bool connecting() const { return connecting_; }

    // Waits between attempts to reconnect a lost network source: 1, 2, 4 ...
    // seconds, at most 30.
    static int reconnectDelayMs(int attempt);

private:
    void finish(std::uint64_t attempt);

    WindowSerialPort& port_;
    QObject* window_;
    std::thread worker_;
    serial::WakeFd cancel_;
    bool connecting_ = false;
    std::uint64_t attempt_ = 0;
    serial::SourceAddress address_;
    std::shared_ptr<serial::Connection> result_;
    Done done_;
    std::uint32_t message_ = 0;
};

// Network sources the user opened, newest first, shared by the programs
// (one small INI file), and whether a lost one is reconnected.
QStringList rememberedSources();
void rememberSource(const QString& name);
bool reconnectEnabled();
void setReconnectEnabled(bool on);

}  // namespace views
