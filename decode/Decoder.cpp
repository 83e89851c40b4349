#include "Decoder.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace decode {
namespace {
constexpr std::size_t kReadChunk = 256 * 1024;
constexpr std::size_t kWriteAt = 64 * 1024;
constexpr std::size_t kPortChunk = 4096;
// How long a wait on a live source lasts before the stop flag is looked at.
constexpr std::uint32_t kStopCheckMs = 200;

bool writeAll(int fd, std::string_view text, std::string& error) {
    while (!text.empty()) {
        const ssize_t n = ::write(fd, text.data(), text.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error = std::string("write error: ") + std::strerror(errno);
            return false;
        }
        text.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

bool drain(Decoder& decoder, int fd, std::string& error) {
    const bool ok = writeAll(fd, decoder.output(), error);
    decoder.output().clear();
    return ok;
}
}  // namespace

Decoder::Decoder(Format format) : writer_(format), path_(*this, nmea::kDesktopProfile) {
    writer_.begin(output_);
}

void Decoder::feed(std::string_view bytes) {
    if (bytes.empty()) return;
    path_.feed(bytes);
    lineOpen_ = bytes.back() != '\n';
}

// The end of a log ends its last line, even when the file lacks the final
// line end: that sentence belongs to the last epoch.
void Decoder::finish() {
    if (lineOpen_) feed("\n");
    path_.flush();
    const nmea::Navigation& current = path_.status().navigation;
    if (current.epoch != 0) writer_.write(current, path_.status().sky, output_);
}

void Decoder::parsed(std::string_view, nmea::Changes) {
    // The sentence that opens an epoch has not touched the sky yet: it still
    // shows the epoch just completed.
    const nmea::Navigation& done = path_.status().completedNavigation;
    if (path_.parser().beganEpoch() && done.epoch != 0) writer_.write(done, path_.status().sky, output_);
}

bool decodeStream(int input, int output, Format format, std::string& error) {
    Decoder decoder(format);
    std::vector<char> buffer(kReadChunk);
    for (;;) {
        const ssize_t n = ::read(input, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = std::string("read error: ") + std::strerror(errno);
            return false;
        }
        if (n == 0) break;
        decoder.feed(std::string_view(buffer.data(), static_cast<std::size_t>(n)));
        if (decoder.output().size() >= kWriteAt && !drain(decoder, output, error)) return false;
    }
    decoder.finish();
    return drain(decoder, output, error);
}

bool decodePort(serial::SerialPort& port, int output, Format format, const std::atomic<bool>& stop,
                std::string& error) {
    Decoder decoder(format);
    std::vector<char> buffer(kPortChunk);
    while (!stop.load()) {
        const std::int32_t rc = port.waitEvent(kStopCheckMs);
        if (rc == serial::kTimeout) continue;
        if (rc != serial::kOk) break;  // gone (EIO) after its loss was reported
        const std::uint32_t events = port.takeEventType();
        if (events & serial::kEventRxChar) {
            // The arrival is reported once: read until a short read.
            for (;;) {
                std::size_t n = 0;
                port.read(buffer.data(), buffer.size(), &n);
                decoder.feed(std::string_view(buffer.data(), n));
                if (n < buffer.size()) break;
            }
            if (!drain(decoder, output, error)) return false;
        }
        if ((events & serial::kEventError) && port.hungUp()) break;
    }
    decoder.finish();
    return drain(decoder, output, error);
}

}  // namespace decode
