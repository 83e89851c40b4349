#include "ReplayReader.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace views {

namespace {

constexpr std::size_t kReadChunk = 64 * 1024;
constexpr std::string_view kEpochAddress = "$GPGGA";

}  // namespace

struct ReplayReader::File {
    explicit File(int f) : fd(f) {}
    ~File() { ::close(fd); }
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    int fd;
};

ReplayReader::ReplayReader() : buffer_(kReadChunk) {}
ReplayReader::~ReplayReader() = default;

bool ReplayReader::open(const std::string& path) {
    close();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    file_ = std::make_unique<File>(fd);
    firstTick_ = true;
    return true;
}

void ReplayReader::close() {
    file_.reset();
    pos_ = end_ = 0;
    firstTick_ = false;
}

bool ReplayReader::isOpen() const {
    return file_ != nullptr;
}

ReplayReader::Byte ReplayReader::next(char& c) {
    if (pos_ == end_) {
        ssize_t n;
        do {
            n = ::read(file_->fd, buffer_.data(), buffer_.size());
        } while (n < 0 && errno == EINTR);
        // A read error ends the replay like the end of the file does.
        if (n <= 0) return Byte::End;
        pos_ = 0;
        end_ = static_cast<std::size_t>(n);
    }
    c = buffer_[pos_++];
    return Byte::Data;
}

// An epoch ends at a line whose first field is exactly "$GPGGA"; a line
// without a comma has no first field.
bool ReplayReader::endOfEpoch(std::string_view line) const {
    const std::size_t comma = line.find(',');
    return comma != std::string_view::npos && line.substr(0, comma) == kEpochAddress;
}

ReplayReader::Tick ReplayReader::tick(ReplaySink& sink) {
    if (!file_) return Tick::EndOfFile;
    if (firstTick_) {
        firstTick_ = false;
        ggaHeld_ = false;
    }
    std::string block;
    std::string line;
    if (ggaHeld_) {
        sink.epochPassed();
        block = heldGga_ + "\r\n";
        sink.parseLine(heldGga_);
        ggaHeld_ = false;
    }
    for (int pass = 0; pass < kPassesPerTick; ++pass) {
        for (std::size_t count = 0; count < kBytesPerPass; ++count) {
            char c = 0;
            if (next(c) == Byte::End) {
                block += line;
                if (!block.empty()) sink.echoBlock(block);
                close();
                return Tick::EndOfFile;
            }
            if (c == '$') {
                block += line;
                line.assign(1, '$');
            } else if (c == '\r') {
                block += '\n';
                if (endOfEpoch(line)) {
                    sink.echoBlock(block);
                    heldGga_ = std::move(line);
                    ggaHeld_ = true;
                    return Tick::Running;
                }
                block += line;
                block += '\r';
                if (line.starts_with('$')) sink.parseLine(line);
                line.clear();
                break;
            } else if (c != '\n') {
                line += c;
            }
        }
    }
    // Only 2000 bytes without a carriage return leave a line open here. It
    // is no sentence a receiver sends; show it rather than drop it, and start
    // the next tick afresh so such text never piles up in memory.
    block += line;
    if (!block.empty()) sink.echoBlock(block);
    return Tick::Running;
}

}  // namespace views
