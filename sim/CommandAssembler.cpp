#include "CommandAssembler.h"

namespace sim {

std::vector<std::string> CommandAssembler::feed(const std::string& bytes) {
    std::vector<std::string> lines;
    for (char c : bytes) {
        if (c == '\r' || c == '\n') {
            if (!pending_.empty()) lines.push_back(pending_);
            pending_.clear();
            overlong_ = false;
            continue;
        }
        if (overlong_) continue;
        pending_ += c;
        if (pending_ == "XJ" || pending_ == "QJ") {
            lines.push_back(pending_);
            pending_.clear();
        } else if (pending_.size() >= kMaxLine) {
            // Handed on as it is (and ignored there); the rest up to the line end is dropped.
            lines.push_back(pending_);
            pending_.clear();
            overlong_ = true;
        }
    }
    return lines;
}

}  // namespace sim
