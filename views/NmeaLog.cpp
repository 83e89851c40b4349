#include "NmeaLog.h"

#include <sys/stat.h>

namespace views {

bool NmeaLog::exists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

bool NmeaLog::open(const std::string& path) {
    close();
    // "b": the bytes are the receiver's, CR LF and all.
    file_.reset(std::fopen(path.c_str(), "wb"));
    return isOpen();
}

void NmeaLog::close() {
    file_.reset();
}

bool NmeaLog::write(std::string_view text) {
    if (!file_) return false;
    return std::fwrite(text.data(), 1, text.size(), file_.get()) == text.size();
}

bool NmeaLog::flush() {
    return file_ && std::fflush(file_.get()) == 0;
}

}  // namespace views
