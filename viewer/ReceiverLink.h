#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "FixRecord.h"
#include "FixParser.h"
#include "LineCutter.h"
#include "NetworkSource.h"
#include "Tty.h"

namespace viewer {

// Maps a port name ("COM3:", "/dev/ttyUSB0") to the device to open. Tests
// substitute it to put pseudo-terminals behind chosen COM names.
using PathResolver = std::function<std::string(std::string_view portName)>;
PathResolver defaultPathResolver();

// One open serial line to a receiver: its reader thread, parser and FixRecord.
// Callbacks run on the reader thread and must only hand over, never block on
// the user-interface thread: close() joins the reader. Whoever shows what
// arrives gathers it per line and hands it over once per read (read-done).
class ReceiverLink {
public:
    static constexpr int kDefaultBaud = 4800;

    using LineSink = std::function<void(std::string_view line)>;
    using StatusUpdate = std::function<void(const FixRecord& record)>;
    using EndedHandler = std::function<void()>;
    using ReadDone = std::function<void()>;

    explicit ReceiverLink(PathResolver resolve = defaultPathResolver());
    ~ReceiverLink();
    ReceiverLink(const ReceiverLink&) = delete;
    ReceiverLink& operator=(const ReceiverLink&) = delete;

    void setPortName(std::string name) { portName_ = std::move(name); }
    const std::string& portName() const { return portName_; }
    void setBaudRate(int baud) { baudRate_ = baud; }
    int baudRate() const { return baudRate_; }
    // The rate actually configured: the given one when supported, else 4800.
    static int supportedBaud(int baud);

    // Opens the port exclusively in raw mode and starts the reader; false when
    // the port or the thread cannot be had (nothing is left open then).
    // A network source name (tcp://, udp://, gpsd://) is connected by the
    // reader itself, so open() returns at once; a failed connection ends
    // the reader as a lost device does, with connectProblem() saying why.
    bool open();
    // The errno of the last failed open() (EAGAIN: another program holds it).
    int openError() const { return openError_; }
    // Ends and joins the reader, then releases the port. Safe when closed.
    void close();
    bool isOpen() const { return open_.load(); }
    // The descriptor while open (for the command writer), else -1.
    // While a network source connects there is none yet.
    int portHandle() const { return handle_.load(); }
    bool readOnly() const { return network_.readOnly(); }
    bool isNetwork() const { return network_.isNetwork(); }
    std::string connectProblem() const;

    // Every accepted sentence, as received.
    void setEchoSink(LineSink sink);
    // After each accepted sentence that completes a batch (every GPRMC),
    // with a copy of the record taken under the record's lock.
    void setStatusUpdate(StatusUpdate update);
    // The device went away (hang-up): the reader has ended by itself.
    void setEndedHandler(EndedHandler handler);
    // After the lines of one read have been handed to the callbacks above.
    void setReadDone(ReadDone done);

    FixRecord fixRecord() const;

    // One received line, as the reader hands it on (exposed for tests).
    void handleLine(std::string_view line);

private:
    void readerLoop();
    bool connectNetwork();
    void readNetwork(LineCutter& cutter, const LineCutter::LineHandler& onLine);
    void configureLine();

    PathResolver resolve_;
    std::string portName_ = "COM1:";
    int baudRate_ = kDefaultBaud;
    char parity_ = 'N';
    int dataBits_ = 8;
    int stopBits_ = 1;

    serial::UniqueFd fd_;
    std::atomic<int> handle_{-1};
    serial::SourceAddress network_;
    mutable std::mutex problemMutex_;  // a lock of its own, never held with another
    std::string connectProblem_;
    serial::WakeFd wake_;
    std::thread reader_;
    std::atomic<bool> open_{false};
    std::atomic<bool> stop_{false};
    int openError_ = 0;

    mutable std::mutex recordMutex_;
    FixParser parser_;
    FixRecord record_;

    std::mutex callbackMutex_;
    LineSink echo_;
    StatusUpdate statusUpdate_;
    EndedHandler ended_;
    ReadDone readDone_;
};

}  // namespace viewer
