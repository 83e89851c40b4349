// The replay reader on an arbitrary file, read to its end.
#include <sys/mman.h>
#include <unistd.h>

#include "FuzzReport.h"
#include "StreamChecks.h"

namespace {

// An in-memory file, so a million runs touch no disk.
class MemoryFile {
public:
    MemoryFile() : fd_(memfd_create("replay", MFD_CLOEXEC)) {}
    ~MemoryFile() {
        if (fd_ >= 0) ::close(fd_);
    }
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;

    bool fill(std::string_view bytes) {
        if (fd_ < 0 || ftruncate(fd_, 0) != 0 || lseek(fd_, 0, SEEK_SET) != 0) return false;
        for (std::size_t at = 0; at < bytes.size();) {
            const ssize_t n = ::write(fd_, bytes.data() + at, bytes.size() - at);
            if (n <= 0) return false;
            at += static_cast<std::size_t>(n);
        }
        return true;
    }
    std::string path() const { return "/proc/self/fd/" + std::to_string(fd_); }

private:
    int fd_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static MemoryFile file;
    const std::string_view content = asText(data, size);
    if (!file.fill(content)) reportFinding("cannot write the in-memory file");
    reportFinding(fuzzcheck::checkReplayFile(file.path(), content));
    return 0;
}
