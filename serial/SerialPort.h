#pragma once

// The serial port object: open a device by name, line settings, flow
// control, read mode, byte transfer and line-event waits. Linux termios and
// POSIX underneath; the result codes are the ones the tools were built on.
//
// Every operation returns the new lastError(): 0 on success, one of the
// codes below, or an errno value for any other failed call.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "NetworkSource.h"
#include "Tty.h"

namespace serial {

inline constexpr int32_t kOk = 0;
inline constexpr int32_t kInvalidHandle = 6;          // operation on a closed port
inline constexpr int32_t kAlreadyInitialized = 1247;  // open on an open port
inline constexpr int32_t kTimeout = 1460;             // finite wait or transfer ran out
inline constexpr int32_t kInvalidArgument = static_cast<int32_t>(0x80070057);

inline constexpr uint32_t kInfinite = 0xFFFFFFFF;  // time-out without limit

// Event mask bits. They travel in the notification, so the values are fixed.
inline constexpr uint32_t kEventRxChar = 0x0001;  // bytes arrived
inline constexpr uint32_t kEventRxFlag = 0x0002;  // event character arrived (stored, never reported here)
inline constexpr uint32_t kEventBreak = 0x0040;
inline constexpr uint32_t kEventError = 0x0080;  // line error; also the device went away
inline constexpr uint32_t kDefaultEventMask = kEventRxChar | kEventBreak | kEventError;

// Line-error flags, as lineErrors() returns them.
inline constexpr uint32_t kLineOverflow = 0x0001;  // receive queue overflow
inline constexpr uint32_t kLineOverrun = 0x0002;
inline constexpr uint32_t kLineParity = 0x0004;
inline constexpr uint32_t kLineFraming = 0x0008;
inline constexpr uint32_t kLineBreak = 0x0010;

inline constexpr int kHandshakeOff = 0;
inline constexpr int kHandshakeHardware = 1;
inline constexpr int kHandshakeSoftware = 2;

inline constexpr int kReadNonBlocking = 0;  // read returns at once with what is waiting
inline constexpr int kReadBlocking = 1;     // read waits for the full count (or the time-out)

class SerialPort {
public:
    SerialPort();
    virtual ~SerialPort();
    SerialPort(const SerialPort&) = delete;
    SerialPort& operator=(const SerialPort&) = delete;

    // deviceName: "COM1", "COM3:" or a device path (see devicePathFor).
    // Opens exclusively (see openTtyExclusive) and applies the defaults:
    // event mask 0x00C1, 9600 8N1 raw, non-blocking reads, no handshaking.
    // 1247 if already open (nothing changes); a port held elsewhere fails
    // with that errno and the object stays closed. Linux tty queues have a
    // fixed size, so the queue sizes are accepted and not applied.
    //
    // A network source name (tcp://, udp://, gpsd://, see NetworkSource.h)
    // is connected here, waiting up to kConnectTimeoutMs: fine for a
    // program without a window; a window connects in the background and
    // hands the connection to openConnected.
    virtual int32_t open(const std::string& deviceName, uint32_t inQueue, uint32_t outQueue);
    // Takes a network source connected by connectSource. Its bytes then
    // travel as a device's do: the same waits, events and reads. Line
    // settings are kept and read back but change nothing; writes to a
    // read-only source fail with EROFS. A dropped connection is a device
    // going away, reported once everything that arrived has been read.
    // Returns the connection's error when it has one (the object stays closed).
    int32_t openConnected(const SourceAddress& address, Connection&& connection);
    virtual int32_t close();  // 0, also when nothing was open

    // baud: any rate (76800 and other non-standard ones included);
    // parity 0..4, stopBits 0 or 2 (EINVAL otherwise, settings unchanged).
    virtual int32_t setup(uint32_t baud, int dataBits, int parity, int stopBits);
    virtual int32_t setEventChar(char c, bool adjustMask);
    virtual int32_t setEventMask(uint32_t mask);

    // Waits up to timeoutMs (kInfinite: no limit) for an event in the mask
    // and stores what happened for takeEventType(); 1460 on time-out.
    //
    // Receive-character is reported once per arrival, not while data sits
    // unread: after a wait has reported it, later waits ignore the waiting
    // bytes until read() finds the input queue empty (a short read) or
    // purge() empties it. Owners therefore read until a short read. This
    // keeps a level-triggered poll from returning at once, over and over.
    //
    // Break and line errors come from the driver's error counters
    // (TIOCGICOUNT), checked when bytes arrive; drivers without counters
    // (pseudo-terminals) never report them.
    //
    // When the device goes away (USB unplugged, pty master closed) the wait
    // returns 0 with kEventError, plus kEventRxChar if bytes are still
    // queued, whatever the mask; the port is then hung up: waits fail at once
    // with EIO, reads return no bytes with EIO, until close().
    virtual int32_t waitEvent(uint32_t timeoutMs);

    virtual int32_t setupHandshaking(int mode);   // kHandshake*; 0x80070057 otherwise
    virtual int32_t setupReadTimeouts(int mode);  // kRead*; 0x80070057 otherwise

    // Live settings; -1 when closed or the query fails (lastError set).
    virtual int32_t baudRate();
    virtual int32_t dataBits();
    virtual int32_t parity();  // none when the parity check is off
    virtual int32_t stopBits();
    virtual int32_t handshaking();
    virtual uint32_t eventMask();  // 0 when closed
    virtual char eventChar();      // 0 when closed

    // Blocking write: returns when everything is queued for sending, or 1460
    // when timeoutMs (finite) ran out first. *written (optional) is the count.
    virtual int32_t writeText(const std::string& text, size_t* written = nullptr, uint32_t timeoutMs = kInfinite);
    virtual int32_t write(const void* buffer, size_t length, size_t* written = nullptr, uint32_t timeoutMs = kInfinite);
    // Non-blocking mode: returns at once with what is waiting (count may be
    // 0). Blocking mode: waits for `length` bytes, up to timeoutMs (1460).
    virtual int32_t read(void* buffer, size_t length, size_t* readCount = nullptr, uint32_t timeoutMs = kInfinite);

    int32_t purge();           // discards both queues
    uint32_t takeEventType();  // the last wait's events; resets them to 0xFFFFFFFF
    uint32_t lineErrors();     // line-error flags since the last call (and clears them)
    bool cts();
    bool dsr();
    bool ring();
    bool rlsd();
    bool isOpen() const { return fd_.valid(); }
    bool isNetwork() const { return source_.isNetwork(); }
    bool readOnly() const { return source_.readOnly(); }
    // Why the last network open failed, in words ("cannot connect to ...").
    const std::string& networkProblem() const { return networkProblem_; }
    // The device descriptor (-1 when closed), for the tty helpers such as
    // getLineSettings. The port still owns it: do not close it.
    int nativeHandle() const { return fd_.get(); }
    bool hungUp() const { return hungUp_.load(); }
    int32_t lastError() const { return lastError_.load(std::memory_order_relaxed); }

protected:
    // Result of waitForEvents when cancelFd was signalled.
    static constexpr int32_t kCancelled = -1;

    // The wait behind waitEvent, also ending when cancelFd becomes readable.
    // Does not touch lastError, so a listener thread can use it.
    int32_t waitForEvents(uint32_t timeoutMs, int cancelFd);  // events go to takeEventType()
    uint32_t takeLineErrors();                                // lineErrors() without touching lastError
    // True once a wait has reported the device going away (it does so once).
    bool hangUpReported() const { return hangUpReported_.load(); }
    int32_t setError(int32_t code);

private:
    int32_t applyDefaults();
    void resetEvents();
    int32_t readNetwork(char* bytes, size_t length, size_t& count, uint32_t timeoutMs);
    int32_t writeNetwork(const void* buffer, size_t length, size_t& count, uint32_t timeoutMs);
    size_t refillNetwork(int32_t& rc);
    bool networkInputWaiting();
    int32_t getLine(LineSettings& s);
    void sampleErrorCounters(uint32_t& events);
    bool modemBit(int bit);
    void noteDrained();

    UniqueFd fd_;
    WakeFd readDone_;  // set by read() when it re-arms receive-character
    // Atomic so a reader on another thread never sees a torn value. The
    // listener thread never stores into it (it uses waitForEvents and
    // takeLineErrors), so it holds the result of the user-interface
    // thread's last call, which is what that thread asks for.
    std::atomic<int32_t> lastError_{kOk};
    std::atomic<uint32_t> reportedEvents_{0xFFFFFFFF};
    std::atomic<uint32_t> eventMask_{kDefaultEventMask};
    std::atomic<bool> rxReported_{false};
    std::atomic<bool> hungUp_{false};
    std::atomic<bool> hangUpReported_{false};
    char eventChar_ = 0;
    int readMode_ = kReadNonBlocking;

    // A network source: what it is, the settings a window believes it set,
    // and bytes received but not yet read (a datagram is taken whole).
    SourceAddress source_;
    LineSettings networkLine_;
    int networkHandshake_ = kHandshakeOff;
    std::unique_ptr<GpsdStreamFilter> gpsdFilter_;
    std::string networkProblem_;
    std::vector<char> networkBuffer_;
    size_t networkBegin_ = 0;
    size_t networkEnd_ = 0;

    std::mutex countersLock_;  // both threads may sample the counters
    bool haveCounters_ = false;
    uint32_t pendingLineErrors_ = 0;
    struct Counters {
        int frame = 0, overrun = 0, parity = 0, brk = 0, bufOverrun = 0;
    } counters_;
};

}  // namespace serial
