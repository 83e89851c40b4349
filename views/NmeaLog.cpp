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
    m_file.reset(std::fopen(path.c_str(), "wb"));
    return isOpen();
}

void NmeaLog::close() {
    m_file.reset();
}

bool NmeaLog::write(std::string_view text) {
    if (!m_file) return false;
    return std::fwrite(text.data(), 1, text.size(), m_file.get()) == text.size();
}

bool NmeaLog::flush() {
    return m_file && std::fflush(m_file.get()) == 0;
}

}  // namespace views
