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
constexpr std::size_t kInputBuffer = 256 * 1024;
// zlib's gzip wrapper: 16 + the largest window.
constexpr int kGzipWindowBits = 16 + MAX_WBITS;
constexpr std::string_view kGgaMark = "GGA,";
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool isLineEnd(char c) {
    return c == '\r' || c == '\n';
}

}  // namespace

// --- Checkpoints -------------------------------------------------------------------

struct GzipCheckpoints::Entry {
    std::uint64_t text = 0;
    std::uint64_t file = 0;
    z_stream stream{};
    ~Entry() { inflateEnd(&stream); }
};

GzipCheckpoints::GzipCheckpoints(std::uint64_t spacing) : spacing_(spacing) {}
GzipCheckpoints::~GzipCheckpoints() = default;

void GzipCheckpoints::offer(std::uint64_t text, std::uint64_t file, const void* stream) {
    const std::lock_guard lock(mutex_);
    const std::uint64_t last = entries_.empty() ? 0 : entries_.back()->text;
    if (text < last + spacing_) return;
    auto entry = std::make_unique<Entry>();
    if (inflateCopy(&entry->stream, const_cast<z_stream*>(static_cast<const z_stream*>(stream))) != Z_OK) return;
    entry->text = text;
    entry->file = file;
    entries_.push_back(std::move(entry));
}

bool GzipCheckpoints::find(std::uint64_t text, std::uint64_t after, std::uint64_t& atText,
                           std::uint64_t& atFile) const {
    const std::lock_guard lock(mutex_);
    const auto past = std::upper_bound(entries_.begin(), entries_.end(), text,
                                       [](std::uint64_t t, const std::unique_ptr<Entry>& e) { return t < e->text; });
    if (past == entries_.begin() || (*(past - 1))->text <= after) return false;
    atText = (*(past - 1))->text;
    atFile = (*(past - 1))->file;
    return true;
}

// zlib's state points back at its stream: a copy is made in place, never
// moved.
bool GzipCheckpoints::copyInto(std::uint64_t atText, void* stream) const {
    const std::lock_guard lock(mutex_);
    const auto at = std::lower_bound(entries_.begin(), entries_.end(), atText,
                                     [](const std::unique_ptr<Entry>& e, std::uint64_t t) { return e->text < t; });
    if (at == entries_.end() || (*at)->text != atText) return false;
    return inflateCopy(static_cast<z_stream*>(stream), &(*at)->stream) == Z_OK;
}

std::size_t GzipCheckpoints::size() const {
    const std::lock_guard lock(mutex_);
    return entries_.size();
}

// Each keeps a 32 KB window and zlib's state of about 7 KB.
std::size_t GzipCheckpoints::memoryBytes() const {
    constexpr std::size_t kEntryBytes = sizeof(Entry) + (1u << MAX_WBITS) + 8 * 1024;
    return size() * kEntryBytes;
}

// --- File ----------------------------------------------------------------------------

struct ReplayFile::Source {
    explicit Source(int f) : fd(f) {}
    ~Source() {
        if (inflating) inflateEnd(&z);
        ::close(fd);
    }
    Source(const Source&) = delete;
    Source& operator=(const Source&) = delete;
    int fd;
    bool gzip = false;
    // The gzip text's decompression: its stream, input, and where it is.
    z_stream z{};
    bool inflating = false;
    bool ended = false;
    std::vector<unsigned char> input;
    std::uint64_t text = 0;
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
    source->gzip = ::pread(fd, magic, sizeof magic, 0) == 2 && magic[0] == 0x1f && magic[1] == 0x8b;
    if (source->gzip) source->input.resize(kInputBuffer);
    source_ = std::move(source);
    if (source_->gzip && !restartInflate()) {
        error_ = ENOMEM;
        close();
        return Opened::cannotOpen;
    }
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
        const auto end = chunk.begin() + static_cast<std::ptrdiff_t>(n);
        lineEnd = std::find_if(chunk.begin(), end, isLineEnd) != end;
        at += n;
    }
    if (!lineEnd) return false;
    epochSentence_ = head.find(kGgaMark) != std::string::npos || head.empty() ? "GGA" : "RMC";
    byteOrderMark_ = head.starts_with(kByteOrderMark) ? kByteOrderMark.size() : 0;
    return seek(0);
}

void ReplayFile::close() {
    source_.reset();
    checkpoints_.reset();
}

bool ReplayFile::isOpen() const {
    return source_ != nullptr;
}

bool ReplayFile::compressed() const {
    return source_ && source_->gzip;
}

void ReplayFile::useCheckpoints(std::shared_ptr<GzipCheckpoints> checkpoints) {
    checkpoints_ = std::move(checkpoints);
}

std::size_t ReplayFile::read(char* into, std::size_t size) {
    if (!source_ || size == 0) return 0;
    if (source_->gzip) return inflateSome(into, size);
    ssize_t n;
    do {
        n = ::read(source_->fd, into, size);
    } while (n < 0 && errno == EINTR);
    return n > 0 ? static_cast<std::size_t>(n) : 0;
}

// Decompresses until some text comes out. Members of a gzip file written
// one after another (a log appended to, compressed by parts) follow on; a
// damaged stream, or one cut short, ends the text where it breaks.
std::size_t ReplayFile::inflateSome(char* into, std::size_t size) {
    Source& s = *source_;
    if (s.ended) return 0;
    s.z.next_out = reinterpret_cast<Bytef*>(into);
    s.z.avail_out = static_cast<uInt>(std::min<std::size_t>(size, 1u << 30));
    const uInt wanted = s.z.avail_out;
    while (s.z.avail_out == wanted && !s.ended) {
        if (s.z.avail_in == 0) {
            ssize_t n;
            do {
                n = ::read(s.fd, s.input.data(), s.input.size());
            } while (n < 0 && errno == EINTR);
            if (n <= 0) {
                s.ended = true;
                break;
            }
            s.z.next_in = s.input.data();
            s.z.avail_in = static_cast<uInt>(n);
        }
        const int rc = inflate(&s.z, Z_NO_FLUSH);
        if (rc == Z_STREAM_END) {
            inflateReset(&s.z);
        } else if (rc != Z_OK && !(rc == Z_BUF_ERROR && s.z.avail_in == 0)) {
            s.ended = true;
        }
    }
    const std::size_t produced = wanted - s.z.avail_out;
    s.text += produced;
    if (checkpoints_ && produced > 0 && !s.ended) {
        const off_t at = ::lseek(s.fd, 0, SEEK_CUR);
        if (at >= 0) checkpoints_->offer(s.text, static_cast<std::uint64_t>(at) - s.z.avail_in, &s.z);
    }
    return produced;
}

bool ReplayFile::restartInflate() {
    Source& s = *source_;
    if (s.inflating) inflateEnd(&s.z);
    s.z = z_stream{};
    s.inflating = inflateInit2(&s.z, kGzipWindowBits) == Z_OK;
    s.ended = false;
    s.text = 0;
    return s.inflating && ::lseek(s.fd, 0, SEEK_SET) == 0;
}

bool ReplayFile::seek(std::uint64_t offset) {
    if (!source_) return false;
    if (!source_->gzip) return ::lseek(source_->fd, static_cast<off_t>(offset), SEEK_SET) >= 0;
    Source& s = *source_;
    const std::uint64_t after = offset >= s.text && !s.ended ? s.text : 0;
    std::uint64_t text = 0, file = 0;
    if (checkpoints_ && checkpoints_->find(offset, after, text, file)) {
        if (s.inflating) inflateEnd(&s.z);
        s.z = z_stream{};
        s.inflating = checkpoints_->copyInto(text, &s.z);
        if (!s.inflating) return false;
        s.z.next_in = nullptr;
        s.z.avail_in = 0;
        s.ended = false;
        s.text = text;
        if (::lseek(s.fd, static_cast<off_t>(file), SEEK_SET) < 0) return false;
    } else if (offset < s.text || s.ended) {
        if (!restartInflate()) return false;
    }
    std::vector<char> skipped(kInputBuffer);
    while (s.text < offset) {
        if (inflateSome(skipped.data(), std::min<std::uint64_t>(skipped.size(), offset - s.text)) == 0) return false;
    }
    return true;
}

std::uint64_t ReplayFile::diskOffset() const {
    if (!source_) return 0;
    const off_t at = ::lseek(source_->fd, 0, SEEK_CUR);
    if (at <= 0) return 0;
    return static_cast<std::uint64_t>(at) - (source_->gzip ? source_->z.avail_in : 0);
}

}  // namespace views
