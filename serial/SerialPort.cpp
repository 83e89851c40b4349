#include "SerialPort.h"

#include <linux/serial.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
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

// A datagram is read whole or its tail is lost, so the buffer takes the
// largest one there is.
constexpr size_t kNetworkBufferSize = 65536;

bool validLine(const LineSettings& s) {
    return s.baud != 0 && s.dataBits >= 5 && s.dataBits <= 8 && s.parity >= 0 && s.parity <= 4 &&
           (s.stopBits == 0 || s.stopBits == 2);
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
    networkProblem_.clear();
    if (isNetworkSourceName(deviceName)) {
        SourceAddress address;
        std::string why;
        if (!parseSourceAddress(deviceName, address, why)) {
            networkProblem_ = why;
            return setError(EINVAL);
        }
        return openConnected(address, connectSource(address, kConnectTimeoutMs));
    }
    if (!readDone_.valid()) readDone_ = WakeFd();
    if (!readDone_.valid()) return setError(errno);
    UniqueFd fd;
    if (int e = openTtyExclusive(devicePathFor(deviceName), fd)) return setError(e);
    if (int e = makeRaw(fd.get())) {
        closeTtyExclusive(fd);
        return setError(e);
    }
    fd_ = std::move(fd);
    resetEvents();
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

// A freshly opened port has reported nothing yet.
void SerialPort::resetEvents() {
    readDone_.clear();
    reportedEvents_ = 0xFFFFFFFF;
    rxReported_ = false;
    hungUp_ = false;
    hangUpReported_ = false;
    eventChar_ = 0;
}

int32_t SerialPort::openConnected(const SourceAddress& address, Connection&& connection) {
    if (isOpen()) return setError(kAlreadyInitialized);
    networkProblem_ = connection.why;
    if (connection.error != 0 || !connection.fd.valid())
        return setError(connection.error != 0 ? connection.error : kInvalidHandle);
    if (!readDone_.valid()) readDone_ = WakeFd();
    if (!readDone_.valid()) return setError(errno);
    fd_ = std::move(connection.fd);
    source_ = address;
    resetEvents();
    eventMask_ = kDefaultEventMask;
    readMode_ = kReadNonBlocking;
    {
        std::lock_guard guard(countersLock_);
        haveCounters_ = false;  // no line, no error counters
        pendingLineErrors_ = 0;
    }
    networkLine_ = LineSettings{};
    networkHandshake_ = kHandshakeOff;
    gpsdFilter_ = address.kind == SourceKind::gpsd ? std::make_unique<GpsdStreamFilter>() : nullptr;
    networkBuffer_.resize(kNetworkBufferSize);
    networkBegin_ = networkEnd_ = 0;
    return setError(kOk);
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
    if (source_.isNetwork()) fd_.reset();
    closeTtyExclusive(fd_);
    source_ = SourceAddress{};
    return setError(kOk);
}

int32_t SerialPort::getLine(LineSettings& s) {
    if (!isOpen()) return setError(kInvalidHandle);
    if (source_.isNetwork()) {
        s = networkLine_;
        s.parityCheck = s.parity != 0;
        return setError(kOk);
    }
    return setError(getLineSettings(fd_.get(), s));
}

int32_t SerialPort::setup(uint32_t baud, int dataBits, int parity, int stopBits) {
    LineSettings s;
    if (int32_t rc = getLine(s)) return rc;
    s.baud = baud;
    s.dataBits = dataBits;
    s.parity = parity;
    s.stopBits = stopBits;
    if (source_.isNetwork()) {
        if (!validLine(s)) return setError(EINVAL);
        networkLine_ = s;
        return setError(kOk);
    }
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
        // A peer that closes its end of a connection shows as RDHUP, while
        // what it sent before is still there to read.
        const short watched = watchInput ? (source_.isNetwork() ? POLLIN | POLLRDHUP : POLLIN) : 0;
        pollfd p[3] = {{fd_.get(), watched, 0}, {readDone_.fd(), POLLIN, 0}, {cancelFd, POLLIN, 0}};
        int ready = poll(p, cancelFd >= 0 ? 3 : 2, deadline.pollMs());
        if (ready < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (cancelFd >= 0 && (p[2].revents & POLLIN)) return kCancelled;
        if (ready == 0) return kTimeout;
        if (source_.isNetwork() && networkInputWaiting() && (p[0].revents & (POLLHUP | POLLRDHUP)) &&
            !(p[0].revents & (POLLERR | POLLNVAL)) && watchInput)
            p[0].revents = POLLIN;  // the loss is reported once all of it has been read
        if (p[0].revents & (POLLHUP | POLLERR | POLLNVAL | POLLRDHUP)) {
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

bool SerialPort::networkInputWaiting() {
    return inputQueued(fd_.get()) > 0;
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
    if (source_.isNetwork()) {
        networkHandshake_ = mode;
        return setError(kOk);
    }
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
    if (source_.isNetwork()) return setError(kOk), networkHandshake_;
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
    if (source_.isNetwork()) return writeNetwork(buffer, length, count, timeoutMs);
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
    char* bytes = static_cast<char*>(buffer);
    if (source_.isNetwork()) {
        const int32_t rc = readNetwork(bytes, length, count, timeoutMs);
        if (count < length) noteDrained();
        return setError(rc);
    }
    if (hungUp_) return setError(EIO);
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

// A connection has no stale bytes of an earlier user to discard: what
// waits there is the receiver's, so it is kept.
int32_t SerialPort::purge() {
    if (!isOpen()) return setError(kInvalidHandle);
    if (source_.isNetwork()) {
        noteDrained();
        return setError(kOk);
    }
    int e = flushQueues(fd_.get());
    noteDrained();
    return setError(e);
}

uint32_t SerialPort::takeEventType() {
    return reportedEvents_.exchange(0xFFFFFFFF);
}

bool SerialPort::modemBit(int bit) {
    if (!isOpen()) return setError(kInvalidHandle), false;
    if (source_.isNetwork()) return setError(ENOTTY), false;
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

// Takes what the socket holds into the buffer (emptied before). The bytes
// of gpsd's own reports are dropped here; a chunk made only of them reads on.
size_t SerialPort::refillNetwork(int32_t& rc) {
    networkBegin_ = networkEnd_ = 0;
    for (;;) {
        const ssize_t n = ::recv(fd_.get(), networkBuffer_.data(), networkBuffer_.size(), MSG_DONTWAIT);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            if (errno != EAGAIN && errno != EWOULDBLOCK) rc = errno;
            return 0;
        }
        if (n == 0) return 0;  // the peer's end; the wait reports the loss
        size_t kept = static_cast<size_t>(n);
        if (gpsdFilter_) kept = gpsdFilter_->filter(networkBuffer_.data(), kept);
        if (kept == 0) continue;
        networkEnd_ = kept;
        return kept;
    }
}

int32_t SerialPort::readNetwork(char* bytes, size_t length, size_t& count, uint32_t timeoutMs) {
    const Deadline deadline(toPollMs(timeoutMs));
    int32_t rc = kOk;
    while (count < length) {
        if (networkBegin_ == networkEnd_ && refillNetwork(rc) == 0) {
            if (rc != kOk || readMode_ == kReadNonBlocking) break;
            pollfd p{fd_.get(), POLLIN | POLLRDHUP, 0};
            const int ready = poll(&p, 1, deadline.pollMs());
            if (ready == 0) return kTimeout;
            if (ready < 0 && errno != EINTR) return errno;
            if ((p.revents & (POLLHUP | POLLRDHUP | POLLERR)) && inputQueued(fd_.get()) <= 0) return EIO;
            continue;
        }
        const size_t n = std::min(length - count, networkEnd_ - networkBegin_);
        std::copy_n(networkBuffer_.data() + networkBegin_, n, bytes + count);
        networkBegin_ += n;
        count += n;
    }
    if (rc == ECONNRESET || isHangUpError(rc)) hungUp_ = true;
    return rc;
}

int32_t SerialPort::writeNetwork(const void* buffer, size_t length, size_t& count, uint32_t timeoutMs) {
    if (source_.readOnly()) return setError(EROFS);
    if (hungUp_) return setError(EIO);
    const Deadline deadline(toPollMs(timeoutMs));
    const char* bytes = static_cast<const char*>(buffer);
    while (count < length) {
        const ssize_t n = ::send(fd_.get(), bytes + count, length - count, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            count += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
            if (errno == EPIPE || errno == ECONNRESET) {
                hungUp_ = true;
                return setError(EIO);
            }
            return setError(errno);
        }
        pollfd p{fd_.get(), POLLOUT, 0};
        const int ready = poll(&p, 1, deadline.pollMs());
        if (ready == 0) return setError(kTimeout);
        if (ready < 0 && errno != EINTR) return setError(errno);
    }
    return setError(kOk);
}

}  // namespace serial
