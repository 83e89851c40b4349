#include "Decoder.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "TrackWriter.h"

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

bool drain(std::string& text, int fd, std::string& error) {
    const bool ok = fd < 0 || writeAll(fd, text, error);
    text.clear();
    return ok;
}

bool drain(Decoder& decoder, int output, int gpxOutput, std::string& error) {
    return drain(decoder.output(), output, error) && drain(decoder.gpx(), gpxOutput, error);
}
}  // namespace

Decoder::Decoder(Format format) : writer_(format), path_(*this, nmea::kDesktopProfile) {
    writer_.begin(output_);
}

void Decoder::writeTrack() {
    track_ = true;
    analysis::GpxWriter::begin(gpx_);
}

void Decoder::write(const nmea::Navigation& epoch) {
    const nmea::SkyModel& sky = path_.status().sky;
    writer_.write(epoch, sky, output_);
    if (!track_) return;
    if (const auto point = analysis::trackPointOf(epoch, sky)) analysis::GpxWriter::point(*point, gpx_);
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
    if (current.epoch != 0) write(current);
    if (track_) analysis::GpxWriter::end(gpx_);
}

void Decoder::parsed(std::string_view, nmea::Changes) {
    // The sentence that opens an epoch has not touched the sky yet: it still
    // shows the epoch just completed.
    const nmea::Navigation& done = path_.status().completedNavigation;
    if (path_.parser().beganEpoch() && done.epoch != 0) write(done);
}

bool decodeStream(int input, int output, Format format, std::string& error, int gpxOutput) {
    Decoder decoder(format);
    if (gpxOutput >= 0) decoder.writeTrack();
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
        const bool full = decoder.output().size() >= kWriteAt || decoder.gpx().size() >= kWriteAt;
        if (full && !drain(decoder, output, gpxOutput, error)) return false;
    }
    decoder.finish();
    return drain(decoder, output, gpxOutput, error);
}

bool decodePort(serial::SerialPort& port, int output, Format format, const std::atomic<bool>& stop,
                std::string& error, int gpxOutput) {
    Decoder decoder(format);
    if (gpxOutput >= 0) decoder.writeTrack();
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
            if (!drain(decoder, output, gpxOutput, error)) return false;
        }
        if ((events & serial::kEventError) && port.hungUp()) break;
    }
    decoder.finish();
    return drain(decoder, output, gpxOutput, error);
}

}  // namespace decode
