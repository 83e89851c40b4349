#include "SerialPort.h"

#include <linux/serial.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

#include "PortName.h"

namespace serial {
namespace {

int toPollMs(uint32_t timeoutMs) {
    return timeoutMs == kInfinite ? -1 : static_cast<int>(std::min<uint32_t>(timeoutMs, INT_MAX));
}

// Drivers without modem lines or error counters (pseudo-terminals, some
// USB adapters) answer these; they are not failures of the port.
bool notSupported(int err) {
    return err == ENOTTY || err == EINVAL || err == ENOSYS || err == EOPNOTSUPP;
}

}  // namespace

SerialPort::SerialPort() = default;

SerialPort::~SerialPort() {
    SerialPort::close();
}

int32_t SerialPort::setError(int32_t code) {
    lastError_.store(code, std::memory_order_relaxed);
    return code;
}

int32_t SerialPort::open(const std::string& deviceName, uint32_t, uint32_t) {
    if (isOpen()) return setError(kAlreadyInitialized);
    if (!readDone_.valid()) readDone_ = WakeFd();
    if (!readDone_.valid()) return setError(errno);
    UniqueFd fd;
    if (int e = openTtyExclusive(devicePathFor(deviceName), fd)) return setError(e);
    if (int e = makeRaw(fd.get())) {
        closeTtyExclusive(fd);
        return setError(e);
    }
    fd_ = std::move(fd);
    readDone_.clear();
    reportedEvents_ = 0xFFFFFFFF;
    rxReported_ = false;
    hungUp_ = false;
    hangUpReported_ = false;
    eventChar_ = 0;
    {
        std::lock_guard guard(countersLock_);
        haveCounters_ = true;
        pendingLineErrors_ = 0;
        uint32_t ignored = 0;
        sampleErrorCounters(ignored);  // baseline: count only what happens from now on
        pendingLineErrors_ = 0;
    }
    return applyDefaults();
}

// A port left half-configured would look open to the owner while running at
// a rate it never chose, so the first failing default closes it again.
int32_t SerialPort::applyDefaults() {
    int32_t rc = setEventMask(kDefaultEventMask);
    if (rc == kOk) rc = setup(9600, 8, 0, 0);
    if (rc == kOk) rc = setupReadTimeouts(kReadNonBlocking);
    if (rc == kOk) rc = setupHandshaking(kHandshakeOff);
    if (rc != kOk) {
        close();
        setError(rc);
    }
    return rc;
}

int32_t SerialPort::close() {
    closeTtyExclusive(fd_);
    return setError(kOk);
}

int32_t SerialPort::getLine(LineSettings& s) {
    if (!isOpen()) return setError(kInvalidHandle);
    return setError(getLineSettings(fd_.get(), s));
}

int32_t SerialPort::setup(uint32_t baud, int dataBits, int parity, int stopBits) {
    LineSettings s;
    if (int32_t rc = getLine(s)) return rc;
    s.baud = baud;
    s.dataBits = dataBits;
    s.parity = parity;
    s.stopBits = stopBits;
    return setError(setLineSettings(fd_.get(), s));
}

int32_t SerialPort::setEventChar(char c, bool adjustMask) {
    if (!isOpen()) return setError(kInvalidHandle);
    eventChar_ = c;
    if (adjustMask) eventMask_ |= kEventRxFlag;
    return setError(kOk);
}

int32_t SerialPort::setEventMask(uint32_t mask) {
    if (!isOpen()) return setError(kInvalidHandle);
    eventMask_ = mask;
    return setError(kOk);
}

int32_t SerialPort::waitEvent(uint32_t timeoutMs) {
    if (!isOpen()) return setError(kInvalidHandle);
    return setError(waitForEvents(timeoutMs, -1));
}

int32_t SerialPort::waitForEvents(uint32_t timeoutMs, int cancelFd) {
    if (hangUpReported_) return EIO;
    const Deadline deadline(toPollMs(timeoutMs));
    for (;;) {
        const uint32_t mask = eventMask_;
        // Break and line errors show up as bytes too (the driver queues a NUL
        // for them), so all three are watched through POLLIN.
        const bool watchInput = (mask & kDefaultEventMask) && !rxReported_;
        pollfd p[3] = {{fd_.get(), static_cast<short>(watchInput ? POLLIN : 0), 0},
                       {readDone_.fd(), POLLIN, 0},
                       {cancelFd, POLLIN, 0}};
        int ready = poll(p, cancelFd >= 0 ? 3 : 2, deadline.pollMs());
        if (ready < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (cancelFd >= 0 && (p[2].revents & POLLIN)) return kCancelled;
        if (ready == 0) return kTimeout;
        if (p[0].revents & (POLLHUP | POLLERR | POLLNVAL)) {
            // Gone for good: poll would report this at once on every call, so
            // it is reported once and the port stays hung up.
            hungUp_ = true;
            hangUpReported_ = true;
            reportedEvents_ = kEventError | (inputQueued(fd_.get()) > 0 ? kEventRxChar : 0);
            return kOk;
        }
        if (p[1].revents & POLLIN) {
            readDone_.clear();
            continue;
        }
        if (p[0].revents & POLLIN) {
            uint32_t events = 0;
            {
                std::lock_guard guard(countersLock_);
                sampleErrorCounters(events);
            }
            events = (events | kEventRxChar) & mask;
            rxReported_ = true;
            if (events == 0) continue;
            reportedEvents_ = events;
            return kOk;
        }
    }
}

void SerialPort::noteDrained() {
    if (rxReported_.exchange(false)) readDone_.signal();
}

// Caller holds countersLock_.
void SerialPort::sampleErrorCounters(uint32_t& events) {
    if (!haveCounters_) return;
    serial_icounter_struct now{};
    if (ioctl(fd_.get(), TIOCGICOUNT, &now) != 0) {
        haveCounters_ = false;
        return;
    }
    uint32_t flags = 0;
    if (now.frame != counters_.frame) flags |= kLineFraming;
    if (now.parity != counters_.parity) flags |= kLineParity;
    if (now.overrun != counters_.overrun) flags |= kLineOverrun;
    if (now.buf_overrun != counters_.bufOverrun) flags |= kLineOverflow;
    if (now.brk != counters_.brk) flags |= kLineBreak;
    counters_ = {now.frame, now.overrun, now.parity, now.brk, now.buf_overrun};
    if (flags & kLineBreak) events |= kEventBreak;
    if (flags & ~kLineBreak) events |= kEventError;
    pendingLineErrors_ |= flags;
}

uint32_t SerialPort::takeLineErrors() {
    std::lock_guard guard(countersLock_);
    uint32_t ignored = 0;
    sampleErrorCounters(ignored);
    uint32_t flags = pendingLineErrors_;
    pendingLineErrors_ = 0;
    return flags;
}

uint32_t SerialPort::lineErrors() {
    if (!isOpen()) {
        setError(kInvalidHandle);
        return 0;
    }
    setError(kOk);
    return takeLineErrors();
}

int32_t SerialPort::setupHandshaking(int mode) {
    if (!isOpen()) return setError(kInvalidHandle);
    if (mode < kHandshakeOff || mode > kHandshakeSoftware) return setError(kInvalidArgument);
    if (int e = setFlowControl(fd_.get(), mode)) return setError(e);
    // Handshake mode raises DTR and RTS (the driver then drives RTS);
    // off and software flow control hold both lines low.
    int lines = TIOCM_DTR | TIOCM_RTS;
    if (ioctl(fd_.get(), mode == kHandshakeHardware ? TIOCMBIS : TIOCMBIC, &lines) != 0 && !notSupported(errno))
        return setError(errno);
    return setError(kOk);
}

int32_t SerialPort::setupReadTimeouts(int mode) {
    if (!isOpen()) return setError(kInvalidHandle);
    if (mode != kReadNonBlocking && mode != kReadBlocking) return setError(kInvalidArgument);
    readMode_ = mode;
    return setError(kOk);
}

int32_t SerialPort::baudRate() {
    LineSettings s;
    return getLine(s) == kOk ? static_cast<int32_t>(s.baud) : -1;
}

int32_t SerialPort::dataBits() {
    LineSettings s;
    return getLine(s) == kOk ? s.dataBits : -1;
}

int32_t SerialPort::parity() {
    LineSettings s;
    if (getLine(s) != kOk) return -1;
    return s.parityCheck ? s.parity : 0;
}

int32_t SerialPort::stopBits() {
    LineSettings s;
    return getLine(s) == kOk ? s.stopBits : -1;
}

int32_t SerialPort::handshaking() {
    if (!isOpen()) return setError(kInvalidHandle), -1;
    int mode = 0;
    if (int e = getFlowControl(fd_.get(), mode)) return setError(e), -1;
    setError(kOk);
    return mode;
}

uint32_t SerialPort::eventMask() {
    if (!isOpen()) return setError(kInvalidHandle), 0;
    setError(kOk);
    return eventMask_;
}

char SerialPort::eventChar() {
    if (!isOpen()) return setError(kInvalidHandle), 0;
    setError(kOk);
    return eventChar_;
}

int32_t SerialPort::writeText(const std::string& text, size_t* written, uint32_t timeoutMs) {
    return write(text.data(), text.size(), written, timeoutMs);
}

int32_t SerialPort::write(const void* buffer, size_t length, size_t* written, uint32_t timeoutMs) {
    size_t local = 0;
    size_t& count = written ? *written : local;
    count = 0;
    if (!isOpen()) return setError(kInvalidHandle);
    if (hungUp_) return setError(EIO);
    IoResult r = writeAll(fd_.get(), buffer, length, toPollMs(timeoutMs));
    count = r.count;
    switch (r.status) {
        case IoResult::Done:
            return setError(kOk);
        case IoResult::TimedOut:
            return setError(kTimeout);
        case IoResult::HungUp:
            hungUp_ = true;
            return setError(EIO);
        default:
            return setError(r.error);
    }
}

int32_t SerialPort::read(void* buffer, size_t length, size_t* readCount, uint32_t timeoutMs) {
    size_t local = 0;
    size_t& count = readCount ? *readCount : local;
    count = 0;
    if (!isOpen()) return setError(kInvalidHandle);
    if (hungUp_) return setError(EIO);
    char* bytes = static_cast<char*>(buffer);
    int32_t rc = kOk;
    if (readMode_ == kReadNonBlocking) {
        ssize_t n = ::read(fd_.get(), bytes, length);
        if (n > 0) {
            count = static_cast<size_t>(n);
        } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
            rc = errno;
            if (isHangUpError(rc)) hungUp_ = true;
        }
    } else {
        const Deadline deadline(toPollMs(timeoutMs));
        while (count < length && rc == kOk) {
            IoResult r = readWithTimeout(fd_.get(), bytes + count, length - count, deadline.pollMs());
            count += r.count;
            if (r.status == IoResult::TimedOut) rc = kTimeout;
            if (r.status == IoResult::HungUp) hungUp_ = true, rc = EIO;
            if (r.status == IoResult::Failed) rc = r.error;
        }
    }
    if (count < length) noteDrained();
    return setError(rc);
}

int32_t SerialPort::purge() {
    if (!isOpen()) return setError(kInvalidHandle);
    int e = flushQueues(fd_.get());
    noteDrained();
    return setError(e);
}

uint32_t SerialPort::takeEventType() {
    return reportedEvents_.exchange(0xFFFFFFFF);
}

bool SerialPort::modemBit(int bit) {
    if (!isOpen()) return setError(kInvalidHandle), false;
    int lines = 0;
    if (ioctl(fd_.get(), TIOCMGET, &lines) != 0) return setError(errno), false;
    setError(kOk);
    return lines & bit;
}

bool SerialPort::cts() {
    return modemBit(TIOCM_CTS);
}
bool SerialPort::dsr() {
    return modemBit(TIOCM_DSR);
}
bool SerialPort::ring() {
    return modemBit(TIOCM_RI);
}
bool SerialPort::rlsd() {
    return modemBit(TIOCM_CD);
}

}  // namespace serial
