#include "ReplayReader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace views {

namespace {

constexpr std::size_t kReadChunk = 64 * 1024;
constexpr std::string_view kGga = "GGA";
constexpr std::string_view kRmc = "RMC";
// Receivers' epochs begin with GGA; a recording without any (RMC-only
// output) is cut at its RMC sentences instead. The first read decides.
constexpr std::string_view kGgaMark = "GGA,";

bool isLineEnd(char c) {
    return c == '\r' || c == '\n';
}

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

ReplayReader::Opened ReplayReader::open(const std::string& path) {
    close();
    error_ = 0;
    // O_NONBLOCK: a FIFO without a writer, or a terminal waiting for its
    // carrier, would hold open() (and the window) until someone came along.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        error_ = errno;
        return Opened::cannotOpen;
    }
    auto file = std::make_unique<File>(fd);
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        error_ = errno;
        return Opened::cannotOpen;
    }
    // A pipe, terminal or device has no end a replay could reach, and its
    // reads wait for data; a directory has no bytes at all.
    if (!S_ISREG(st.st_mode)) return Opened::notAFile;
    file_ = std::move(file);
    if (!headHasLineEnd(static_cast<std::uint64_t>(st.st_size))) {
        close();
        return Opened::noLineEnds;
    }
    firstTick_ = true;
    lastWasCr_ = false;
    offset_ = runAt_ = 0;
    char first = 0;
    if (next(first) == Byte::Data) {
        --pos_;
        --offset_;
    }
    const std::string_view head(buffer_.data(), end_);
    epochType_ = head.find(kGgaMark) != std::string_view::npos || end_ == 0 ? kGga : kRmc;
    return Opened::ok;
}

// Whether the file's first run of text without a line end is short enough
// to replay; read aside with pread, so the replay still starts at byte 0.
bool ReplayReader::headHasLineEnd(std::uint64_t size) const {
    if (size <= kLongestRun) return true;
    std::vector<char> chunk(kReadChunk);
    // The run may be kLongestRun long; one byte more without a line end is too long.
    for (std::uint64_t at = 0; at <= kLongestRun;) {
        const std::size_t want = std::min<std::uint64_t>(chunk.size(), kLongestRun + 1 - at);
        const ssize_t n = ::pread(file_->fd, chunk.data(), want, static_cast<off_t>(at));
        if (n < 0 && errno == EINTR) continue;
        // A file that ends (or fails) early is left to the ticks to judge.
        if (n <= 0) return true;
        const auto end = chunk.begin() + n;
        if (std::find_if(chunk.begin(), end, isLineEnd) != end) return true;
        at += static_cast<std::uint64_t>(n);
    }
    return false;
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
    ++offset_;
    return Byte::Data;
}

// An epoch ends at a line whose first field is "$" + any talker + the epoch
// sentence ("$GPGGA", "$GNGGA"); a line without a comma has no first field.
bool ReplayReader::endOfEpoch(std::string_view line) const {
    const std::size_t comma = line.find(',');
    return comma == 6 && line[0] == '$' && line.substr(3, 3) == epochType_;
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
        block = heldGga_ + heldGgaEnd_;
        sink.parseLine(heldGga_);
        ggaHeld_ = false;
    }
    for (int pass = 0; pass < kPassesPerTick; ++pass) {
        for (std::size_t count = 0; count < kBytesPerPass; ++count) {
            char c = 0;
            Tick end = Tick::Running;
            if (next(c) == Byte::End) {
                end = Tick::EndOfFile;
            } else if (isLineEnd(c)) {
                runAt_ = offset_;
            } else if (offset_ - runAt_ > kLongestRun) {
                end = Tick::NoLineEnds;
            }
            if (end != Tick::Running) {
                block += line;
                if (!block.empty()) sink.echoBlock(block);
                close();
                return end;
            }
            // CR, LF and CR LF all end a line. The LF of a CR LF, and an LF
            // with nothing before it, are skipped as they always were.
            const bool lineFeedEnds = c == '\n' && !lastWasCr_ && !line.empty();
            lastWasCr_ = c == '\r';
            if (c == '$') {
                block += line;
                line.assign(1, '$');
            } else if (c == '\r' || lineFeedEnds) {
                block += '\n';
                if (endOfEpoch(line)) {
                    sink.echoBlock(block);
                    heldGga_ = std::move(line);
                    heldGgaEnd_ = c == '\r' ? "\r\n" : "\n";
                    ggaHeld_ = true;
                    return Tick::Running;
                }
                block += line;
                if (c == '\r') block += '\r';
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
