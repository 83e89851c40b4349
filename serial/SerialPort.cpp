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
    m_lastError.store(code, std::memory_order_relaxed);
    return code;
}

int32_t SerialPort::open(const std::string& deviceName, uint32_t, uint32_t) {
    if (isOpen()) return setError(kAlreadyInitialized);
    if (!m_readDone.valid()) m_readDone = WakeFd();
    if (!m_readDone.valid()) return setError(errno);
    UniqueFd fd;
    if (int e = openTtyExclusive(devicePathFor(deviceName), fd)) return setError(e);
    if (int e = makeRaw(fd.get())) {
        closeTtyExclusive(fd);
        return setError(e);
    }
    m_fd = std::move(fd);
    m_readDone.clear();
    m_reportedEvents = 0xFFFFFFFF;
    m_rxReported = false;
    m_hungUp = false;
    m_hangUpReported = false;
    m_eventChar = 0;
    {
        std::lock_guard guard(m_countersLock);
        m_haveCounters = true;
        m_pendingLineErrors = 0;
        uint32_t ignored = 0;
        sampleErrorCounters(ignored);  // baseline: count only what happens from now on
        m_pendingLineErrors = 0;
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
    closeTtyExclusive(m_fd);
    return setError(kOk);
}

int32_t SerialPort::getLine(LineSettings& s) {
    if (!isOpen()) return setError(kInvalidHandle);
    return setError(getLineSettings(m_fd.get(), s));
}

int32_t SerialPort::setup(uint32_t baud, int dataBits, int parity, int stopBits) {
    LineSettings s;
    if (int32_t rc = getLine(s)) return rc;
    s.baud = baud;
    s.dataBits = dataBits;
    s.parity = parity;
    s.stopBits = stopBits;
    return setError(setLineSettings(m_fd.get(), s));
}

int32_t SerialPort::setEventChar(char c, bool adjustMask) {
    if (!isOpen()) return setError(kInvalidHandle);
    m_eventChar = c;
    if (adjustMask) m_eventMask |= kEventRxFlag;
    return setError(kOk);
}

int32_t SerialPort::setEventMask(uint32_t mask) {
    if (!isOpen()) return setError(kInvalidHandle);
    m_eventMask = mask;
    return setError(kOk);
}

int32_t SerialPort::waitEvent(uint32_t timeoutMs) {
    if (!isOpen()) return setError(kInvalidHandle);
    return setError(waitForEvents(timeoutMs, -1));
}

int32_t SerialPort::waitForEvents(uint32_t timeoutMs, int cancelFd) {
    if (m_hangUpReported) return EIO;
    const Deadline deadline(toPollMs(timeoutMs));
    for (;;) {
        const uint32_t mask = m_eventMask;
        // Break and line errors show up as bytes too (the driver queues a NUL
        // for them), so all three are watched through POLLIN.
        const bool watchInput = (mask & kDefaultEventMask) && !m_rxReported;
        pollfd p[3] = {{m_fd.get(), static_cast<short>(watchInput ? POLLIN : 0), 0},
                       {m_readDone.fd(), POLLIN, 0},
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
            m_hungUp = true;
            m_hangUpReported = true;
            m_reportedEvents = kEventError | (inputQueued(m_fd.get()) > 0 ? kEventRxChar : 0);
            return kOk;
        }
        if (p[1].revents & POLLIN) {
            m_readDone.clear();
            continue;
        }
        if (p[0].revents & POLLIN) {
            uint32_t events = 0;
            {
                std::lock_guard guard(m_countersLock);
                sampleErrorCounters(events);
            }
            events = (events | kEventRxChar) & mask;
            m_rxReported = true;
            if (events == 0) continue;
            m_reportedEvents = events;
            return kOk;
        }
    }
}

void SerialPort::noteDrained() {
    if (m_rxReported.exchange(false)) m_readDone.signal();
}

// Caller holds m_countersLock.
void SerialPort::sampleErrorCounters(uint32_t& events) {
    if (!m_haveCounters) return;
    serial_icounter_struct now{};
    if (ioctl(m_fd.get(), TIOCGICOUNT, &now) != 0) {
        m_haveCounters = false;
        return;
    }
    uint32_t flags = 0;
    if (now.frame != m_counters.frame) flags |= kLineFraming;
    if (now.parity != m_counters.parity) flags |= kLineParity;
    if (now.overrun != m_counters.overrun) flags |= kLineOverrun;
    if (now.buf_overrun != m_counters.bufOverrun) flags |= kLineOverflow;
    if (now.brk != m_counters.brk) flags |= kLineBreak;
    m_counters = {now.frame, now.overrun, now.parity, now.brk, now.buf_overrun};
    if (flags & kLineBreak) events |= kEventBreak;
    if (flags & ~kLineBreak) events |= kEventError;
    m_pendingLineErrors |= flags;
}

uint32_t SerialPort::takeLineErrors() {
    std::lock_guard guard(m_countersLock);
    uint32_t ignored = 0;
    sampleErrorCounters(ignored);
    uint32_t flags = m_pendingLineErrors;
    m_pendingLineErrors = 0;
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
    if (int e = setFlowControl(m_fd.get(), mode)) return setError(e);
    // Handshake mode raises DTR and RTS (the driver then drives RTS);
    // off and software flow control hold both lines low.
    int lines = TIOCM_DTR | TIOCM_RTS;
    if (ioctl(m_fd.get(), mode == kHandshakeHardware ? TIOCMBIS : TIOCMBIC, &lines) != 0 && !notSupported(errno))
        return setError(errno);
    return setError(kOk);
}

int32_t SerialPort::setupReadTimeouts(int mode) {
    if (!isOpen()) return setError(kInvalidHandle);
    if (mode != kReadNonBlocking && mode != kReadBlocking) return setError(kInvalidArgument);
    m_readMode = mode;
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
    if (int e = getFlowControl(m_fd.get(), mode)) return setError(e), -1;
    setError(kOk);
    return mode;
}

uint32_t SerialPort::eventMask() {
    if (!isOpen()) return setError(kInvalidHandle), 0;
    setError(kOk);
    return m_eventMask;
}

char SerialPort::eventChar() {
    if (!isOpen()) return setError(kInvalidHandle), 0;
    setError(kOk);
    return m_eventChar;
}

int32_t SerialPort::writeText(const std::string& text, size_t* written, uint32_t timeoutMs) {
    return write(text.data(), text.size(), written, timeoutMs);
}

int32_t SerialPort::write(const void* buffer, size_t length, size_t* written, uint32_t timeoutMs) {
    size_t local = 0;
    size_t& count = written ? *written : local;
    count = 0;
    if (!isOpen()) return setError(kInvalidHandle);
    if (m_hungUp) return setError(EIO);
    IoResult r = writeAll(m_fd.get(), buffer, length, toPollMs(timeoutMs));
    count = r.count;
    switch (r.status) {
        case IoResult::Done:
            return setError(kOk);
        case IoResult::TimedOut:
            return setError(kTimeout);
        case IoResult::HungUp:
            m_hungUp = true;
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
    if (m_hungUp) return setError(EIO);
    char* bytes = static_cast<char*>(buffer);
    int32_t rc = kOk;
    if (m_readMode == kReadNonBlocking) {
        ssize_t n = ::read(m_fd.get(), bytes, length);
        if (n > 0) {
            count = static_cast<size_t>(n);
        } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
            rc = errno;
            if (isHangUpError(rc)) m_hungUp = true;
        }
    } else {
        const Deadline deadline(toPollMs(timeoutMs));
        while (count < length && rc == kOk) {
            IoResult r = readWithTimeout(m_fd.get(), bytes + count, length - count, deadline.pollMs());
            count += r.count;
            if (r.status == IoResult::TimedOut) rc = kTimeout;
            if (r.status == IoResult::HungUp) m_hungUp = true, rc = EIO;
            if (r.status == IoResult::Failed) rc = r.error;
        }
    }
    if (count < length) noteDrained();
    return setError(rc);
}

int32_t SerialPort::purge() {
    if (!isOpen()) return setError(kInvalidHandle);
    int e = flushQueues(m_fd.get());
    noteDrained();
    return setError(e);
}

uint32_t SerialPort::takeEventType() {
    return m_reportedEvents.exchange(0xFFFFFFFF);
}

bool SerialPort::modemBit(int bit) {
    if (!isOpen()) return setError(kInvalidHandle), false;
    int lines = 0;
    if (ioctl(m_fd.get(), TIOCMGET, &lines) != 0) return setError(errno), false;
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
