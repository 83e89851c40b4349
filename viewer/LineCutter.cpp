#include "LineCutter.h"

namespace viewer {

bool LineCutter::feed(std::string_view bytes, const LineHandler& onLine) {
    for (const char c : bytes) {
        line_ += c;
        if (c != '\r' && c != '\n' && line_.size() < kMaxLine) continue;
        const bool handOn = line_.front() == '$';
        const bool more = !handOn || onLine(line_);
        line_.clear();
        if (!more) return false;
    }
    return true;
}

}  // namespace viewer
