#include "SentenceTokenizer.h"

#include <algorithm>

namespace viewer {

void SentenceTokenizer::tokenize(std::string_view line) {
    length_ = std::min(line.size(), kMaxLine);
    std::copy_n(line.data(), length_, line_.begin());
    count_ = 0;
    dataCount_ = kMaxFields;
    fields_ = {};
    sentCount_ = 0;
    bool ended = false;
    std::size_t n = 0;
    for (std::size_t pos = 1; pos < length_; ++pos) {
        const char c = line_[pos];
        if (c == ',' || c == '*' || c == '\r' || c == '\n') {
            if (count_ < kMaxFields) {
                fields_[count_++] = Span{static_cast<std::uint16_t>(pos - n), static_cast<std::uint16_t>(n)};
            }
            if (c == '*' && dataCount_ == kMaxFields) dataCount_ = count_;
            if (!ended) sentCount_ = count_;
            ended = ended || c != ',';
            n = 0;
        } else {
            ++n;
        }
    }
}

std::string_view SentenceTokenizer::field(std::size_t index) const {
    if (index >= count_) return {};
    return std::string_view(line_.data() + fields_[index].start, fields_[index].length);
}

std::string_view SentenceTokenizer::dataField(std::size_t index) const {
    return index < dataCount_ ? field(index) : std::string_view();
}

}  // namespace viewer
