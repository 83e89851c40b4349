#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace viewer {

// Splits one received line into fields at ',', '*', CR and LF. Field 0 is the
// sentence name (the "$" is skipped); the text between '*' and the line end is
// one more field (the checksum digits). Characters after the last delimiter
// form no field. Positions are 16-bit: lines of up to 1024 bytes tokenize
// correctly, well past the 513 bytes the reader hands on.
class SentenceTokenizer {
public:
    static constexpr std::size_t kMaxLine = 1024;
    static constexpr std::size_t kMaxFields = 49;

    void tokenize(std::string_view line);

    std::size_t fieldCount() const { return count_; }
    // An index outside the recorded fields yields empty text.
    std::string_view field(std::size_t index) const;
    // The same, but the checksum digits after '*' and anything later read as
    // empty: a short sentence must not have its checksum taken for data.
    std::string_view dataField(std::size_t index) const;
    // Fields before the checksum or the line end: how many fields the sender
    // wrote, which tells a newer sentence's extra trailing field apart.
    std::size_t dataFieldCount() const { return sentCount_; }

private:
    struct Span {
        std::uint16_t start = 0;
        std::uint16_t length = 0;
    };
    std::array<char, kMaxLine> line_{};
    std::size_t length_ = 0;
    std::array<Span, kMaxFields> fields_{};
    std::size_t count_ = 0;
    std::size_t dataCount_ = 0;
    std::size_t sentCount_ = 0;
};

}  // namespace viewer
