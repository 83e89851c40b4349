#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace viewer {

// Cuts the bytes the receiver sends, as they arrive in reads of any size,
// into lines: a line ends with its CR or LF (kept in the line) or when
// kMaxLine bytes have gathered. Only lines beginning with "$" are handed on;
// boot text, comment lines and the lone LF after each CR are dropped.
class LineCutter {
public:
    static constexpr std::size_t kMaxLine = 513;

    // Returns false to stop cutting: the rest of the read is left unread.
    using LineHandler = std::function<bool(std::string_view line)>;

    LineCutter() { line_.reserve(kMaxLine); }

    // Returns false when the handler stopped the cut.
    bool feed(std::string_view bytes, const LineHandler& onLine);

private:
    std::string line_;
};

}  // namespace viewer
