#include "ReceiverLink.h"

#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <system_error>
#include <vector>

#include "LineCutter.h"
#include "PortName.h"

namespace viewer {
namespace {

// The reader sleeps in poll() until bytes arrive or close() wakes it: no
// periodic wake-ups while the receiver is quiet.
constexpr int kWaitForever = -1;
constexpr int kFailurePauseMs = 100;
// A burst from a USB receiver or a pseudo-terminal is taken in few reads.
constexpr std::size_t kReadSize = 4096;
// A datagram is read whole or its tail is lost.
constexpr std::size_t kNetworkChunk = 65536;
constexpr int kSupportedBauds[] = {110, 300, 600, 1200, 2400, 4800, 9600, 14400, 19200, 38400, 56000, 57600, 115200};

int parityCode(char parity) {
    switch (parity) {
        case 'O':
            return 1;
        case 'E':
            return 2;
        case 'M':
            return 3;
        case 'S':
            return 4;
        default:
            return 0;
    }
}

}  // namespace

PathResolver defaultPathResolver() {
    return [](std::string_view name) { return serial::devicePathFor(name); };
}

ReceiverLink::ReceiverLink(PathResolver resolve) : resolve_(std::move(resolve)) {}

ReceiverLink::~ReceiverLink() {
    close();
}

int ReceiverLink::supportedBaud(int baud) {
    return std::find(std::begin(kSupportedBauds), std::end(kSupportedBauds), baud) != std::end(kSupportedBauds)
               ? baud
               : kDefaultBaud;
}

bool ReceiverLink::open() {
    if (open_) return true;
    if (!wake_.valid()) return (openError_ = EMFILE), false;
    network_ = serial::SourceAddress{};
    std::string why;
    if (serial::isNetworkSourceName(portName_)) {
        if (!serial::parseSourceAddress(portName_, network_, why)) {
            // Refused before anything is tried; the reason is the source's own.
            network_ = serial::SourceAddress{};
            openError_ = EINVAL;
            std::lock_guard lock(problemMutex_);
            connectProblem_ = why;
            return false;
        }
    } else {
        serial::UniqueFd fd;
        if ((openError_ = serial::openTtyExclusive(resolve_(portName_), fd)) != 0) return false;
        fd_ = std::move(fd);
        configureLine();
        handle_ = fd_.get();
    }
    {
        std::lock_guard lock(problemMutex_);
        connectProblem_.clear();
    }
    wake_.clear();
    stop_ = false;
    try {
        reader_ = std::thread(&ReceiverLink::readerLoop, this);
    } catch (const std::system_error& e) {
        handle_ = -1;
        serial::closeTtyExclusive(fd_);
        openError_ = e.code().value();
        return false;
    }
    open_ = true;
    return true;
}

// Settings that cannot be read or applied are left as the system had them;
// the open still succeeds (pseudo-terminals and some adapters refuse some).
void ReceiverLink::configureLine() {
    serial::makeRaw(fd_.get());
    serial::LineSettings s;
    if (serial::getLineSettings(fd_.get(), s) != 0) return;
    s.baud = static_cast<std::uint32_t>(supportedBaud(baudRate_));
    s.dataBits = dataBits_;
    s.parity = parityCode(parity_);
    if (stopBits_ == 1) s.stopBits = 0;
    serial::setLineSettings(fd_.get(), s);
}

void ReceiverLink::close() {
    open_ = false;
    stop_ = true;
    wake_.signal();
    if (reader_.joinable()) {
        if (reader_.get_id() == std::this_thread::get_id()) {
            reader_.detach();  // only reachable from a misbehaving callback
        } else {
            reader_.join();
        }
    }
    handle_ = -1;
    if (network_.isNetwork()) fd_.reset();
    serial::closeTtyExclusive(fd_);
}

std::string ReceiverLink::connectProblem() const {
    std::lock_guard lock(problemMutex_);
    return connectProblem_;
}

// On the reader thread: close() waits for it, and its wake-up ends the attempt.
bool ReceiverLink::connectNetwork() {
    serial::Connection c = serial::connectSource(network_, serial::kConnectTimeoutMs, wake_.fd());
    if (!c.fd.valid()) {
        std::lock_guard lock(problemMutex_);
        connectProblem_ = c.why;
        return false;
    }
    fd_ = std::move(c.fd);
    handle_ = fd_.get();
    return true;
}

// A connection's end reads as 0 bytes (an empty datagram does too, and is
// nothing); what came before it has all been handed on by then.
void ReceiverLink::readNetwork(LineCutter& cutter, const LineCutter::LineHandler& onLine) {
    std::vector<char> chunk(kNetworkChunk);
    serial::GpsdStreamFilter gpsd;
    const bool stream = network_.kind != serial::SourceKind::udp;
    while (!stop_) {
        pollfd p[2] = {{fd_.get(), POLLIN | POLLRDHUP, 0}, {wake_.fd(), POLLIN, 0}};
        if (poll(p, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (stop_ || (p[1].revents & POLLIN)) return;
        const ssize_t n = ::recv(fd_.get(), chunk.data(), chunk.size(), MSG_DONTWAIT);
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) continue;
        if (n < 0 || (n == 0 && stream)) return;
        std::size_t kept = static_cast<std::size_t>(n);
        if (network_.kind == serial::SourceKind::gpsd) kept = gpsd.filter(chunk.data(), kept);
        if (!cutter.feed(std::string_view(chunk.data(), kept), onLine)) return;
        std::lock_guard lock(callbackMutex_);
        if (readDone_) readDone_();
    }
}

void ReceiverLink::setEchoSink(LineSink sink) {
    std::lock_guard lock(callbackMutex_);
    echo_ = std::move(sink);
}

void ReceiverLink::setStatusUpdate(StatusUpdate update) {
    std::lock_guard lock(callbackMutex_);
    statusUpdate_ = std::move(update);
}

void ReceiverLink::setEndedHandler(EndedHandler handler) {
    std::lock_guard lock(callbackMutex_);
    ended_ = std::move(handler);
}

void ReceiverLink::setReadDone(ReadDone done) {
    std::lock_guard lock(callbackMutex_);
    readDone_ = std::move(done);
}

FixRecord ReceiverLink::fixRecord() const {
    std::lock_guard lock(recordMutex_);
    return record_;
}

void ReceiverLink::handleLine(std::string_view line) {
    bool accepted = false;
    bool batchDone = false;
    FixRecord snapshot;
    {
        std::lock_guard lock(recordMutex_);
        accepted = parser_.parse(line, record_);
        batchDone = accepted && parser_.batchCounter() == 0;
        if (batchDone) snapshot = record_;
    }
    if (!accepted) return;
    std::lock_guard lock(callbackMutex_);
    if (echo_) echo_(line);
    if (batchDone && statusUpdate_) statusUpdate_(snapshot);
}

void ReceiverLink::readerLoop() {
    LineCutter cutter;
    // Once close() has begun no further line is handed on, not even the rest
    // of a read already taken.
    const LineCutter::LineHandler onLine = [this](std::string_view line) {
        if (stop_) return false;
        handleLine(line);
        return !stop_.load();
    };
    if (network_.isNetwork()) {
        if (connectNetwork()) readNetwork(cutter, onLine);
    }
    std::array<char, kReadSize> chunk{};
    while (!stop_ && !network_.isNetwork()) {
        const serial::IoResult r =
            serial::readWithTimeout(fd_.get(), chunk.data(), chunk.size(), kWaitForever, wake_.fd());
        if (stop_ || r.status == serial::IoResult::Cancelled) return;
        if (r.status == serial::IoResult::HungUp) break;
        if (r.status == serial::IoResult::Failed) {
            // Not a hang-up but not data either: pause rather than spin.
            pollfd p{wake_.fd(), POLLIN, 0};
            poll(&p, 1, kFailurePauseMs);
            continue;
        }
        if (!cutter.feed(std::string_view(chunk.data(), r.count), onLine)) break;
        std::lock_guard lock(callbackMutex_);
        if (readDone_) readDone_();
    }
    EndedHandler ended;
    {
        std::lock_guard lock(callbackMutex_);
        ended = ended_;
    }
    if (ended && !stop_) ended();
}

}  // namespace viewer
