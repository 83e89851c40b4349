#include "ReplayFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <vector>

namespace views {

namespace {

// Enough of the head to find a GGA among the first epochs' sentences.
constexpr std::size_t kHeadBytes = 64 * 1024;
constexpr unsigned kGzipBuffer = 256 * 1024;
constexpr std::string_view kGgaMark = "GGA,";
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool isLineEnd(char c) {
    return c == '\r' || c == '\n';
}

}  // namespace

struct ReplayFile::Source {
    explicit Source(int f) : fd(f) {}
    ~Source() {
        // gzclose closes the descriptor it was given.
        if (gz)
            gzclose(gz);
        else
            ::close(fd);
    }
    Source(const Source&) = delete;
    Source& operator=(const Source&) = delete;
    int fd;
    gzFile gz = nullptr;
};

ReplayFile::ReplayFile() = default;
ReplayFile::~ReplayFile() = default;

ReplayFile::Opened ReplayFile::open(const std::string& path) {
    close();
    error_ = 0;
    // O_NONBLOCK: a FIFO without a writer, or a terminal waiting for its
    // carrier, would hold open() (and the window) until someone came along.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        error_ = errno;
        return Opened::cannotOpen;
    }
    auto source = std::make_unique<Source>(fd);
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        error_ = errno;
        return Opened::cannotOpen;
    }
    // A pipe, terminal or device has no end a replay could reach, and its
    // reads wait for data; a directory has no bytes at all.
    if (!S_ISREG(st.st_mode)) return Opened::notAFile;
    diskSize_ = static_cast<std::uint64_t>(st.st_size);
    unsigned char magic[2] = {};
    if (::pread(fd, magic, sizeof magic, 0) == 2 && magic[0] == 0x1f && magic[1] == 0x8b) {
        source->gz = gzdopen(fd, "rb");
        if (!source->gz) {
            error_ = ENOMEM;
            return Opened::cannotOpen;
        }
        gzbuffer(source->gz, kGzipBuffer);
    }
    source_ = std::move(source);
    if (!readHead()) {
        close();
        return Opened::noLineEnds;
    }
    return Opened::ok;
}

// The head decides how the text is cut; a first run of text without a line
// end that is too long to be a line refuses the file. A file that ends (or
// fails) early is left to the reading to judge.
bool ReplayFile::readHead() {
    std::vector<char> chunk(kHeadBytes);
    std::string head;
    bool lineEnd = false;
    for (std::uint64_t at = 0; !lineEnd && at <= kLongestRun;) {
        const std::size_t want = std::min<std::uint64_t>(chunk.size(), kLongestRun + 1 - at);
        const std::size_t n = read(chunk.data(), want);
        if (n == 0) {
            lineEnd = true;
            break;
        }
        if (head.empty()) head.assign(chunk.data(), n);
        lineEnd = std::find_if(chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(n), isLineEnd) !=
                  chunk.begin() + static_cast<std::ptrdiff_t>(n);
        at += n;
    }
    if (!lineEnd) return false;
    epochSentence_ = head.find(kGgaMark) != std::string::npos || head.empty() ? "GGA" : "RMC";
    byteOrderMark_ = head.starts_with(kByteOrderMark) ? kByteOrderMark.size() : 0;
    return seek(0);
}

void ReplayFile::close() {
    source_.reset();
}

bool ReplayFile::isOpen() const {
    return source_ != nullptr;
}

bool ReplayFile::compressed() const {
    return source_ && source_->gz;
}

std::size_t ReplayFile::read(char* into, std::size_t size) {
    if (!source_) return 0;
    if (source_->gz) {
        const int n = gzread(source_->gz, into, static_cast<unsigned>(std::min<std::size_t>(size, 1u << 30)));
        return n > 0 ? static_cast<std::size_t>(n) : 0;
    }
    ssize_t n;
    do {
        n = ::read(source_->fd, into, size);
    } while (n < 0 && errno == EINTR);
    return n > 0 ? static_cast<std::size_t>(n) : 0;
}

bool ReplayFile::seek(std::uint64_t offset) {
    if (!source_) return false;
    if (source_->gz) {
        // A damaged stream leaves zlib in an error that a rewind clears.
        if (gzseek(source_->gz, static_cast<z_off_t>(offset), SEEK_SET) >= 0) return true;
        gzclearerr(source_->gz);
        return gzrewind(source_->gz) == 0 && offset == 0;
    }
    return ::lseek(source_->fd, static_cast<off_t>(offset), SEEK_SET) >= 0;
}

std::uint64_t ReplayFile::diskOffset() const {
    if (!source_) return 0;
    if (source_->gz) {
        const z_off_t at = gzoffset(source_->gz);
        return at > 0 ? static_cast<std::uint64_t>(at) : 0;
    }
    const off_t at = ::lseek(source_->fd, 0, SEEK_CUR);
    return at > 0 ? static_cast<std::uint64_t>(at) : 0;
}

}  // namespace views
