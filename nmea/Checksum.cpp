#include "Checksum.h"

#include <cstring>
#include <utility>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace nmea {
namespace {
constexpr char kHex[] = "0123456789ABCDEF";
constexpr char kLowerHex[] = "0123456789abcdef";
}  // namespace

// XOR is the same whatever the grouping, so eight bytes are folded at a
// time and the word is folded down to one byte at the end.
std::uint8_t checksumOf(std::string_view text) {
    if (text.size() < 2) return 0;
    const char* at = text.data() + 1;
    std::size_t left = text.size() - 1;
    std::uint64_t words = 0;
    for (; left >= 8; left -= 8, at += 8) {
        std::uint64_t word;
        std::memcpy(&word, at, sizeof word);
        words ^= word;
    }
    words ^= words >> 32;
    words ^= words >> 16;
    words ^= words >> 8;
    auto sum = static_cast<std::uint8_t>(words);
    for (; left > 0; --left) sum ^= static_cast<std::uint8_t>(*at++);
    return sum;
}

std::string withChecksum(std::string_view text) {
    const std::uint8_t sum = checksumOf(text);
    std::string out(text);
    out += '*';
    out += kHex[sum >> 4];
    out += kHex[sum & 0x0F];
    return out;
}

namespace {
// The XOR of text[from..) up to the first "*", and where that "*" is
// (npos: none). Sixteen bytes are folded at a time; a block holding the "*"
// keeps only the bytes before it.
#if defined(__SSE2__)
std::uint8_t foldedBytes(__m128i v) {
    v = _mm_xor_si128(v, _mm_srli_si128(v, 8));
    v = _mm_xor_si128(v, _mm_srli_si128(v, 4));
    v = _mm_xor_si128(v, _mm_srli_si128(v, 2));
    v = _mm_xor_si128(v, _mm_srli_si128(v, 1));
    return static_cast<std::uint8_t>(_mm_cvtsi128_si32(v));
}
#endif

std::pair<std::uint8_t, std::size_t> sumToStar(std::string_view text, std::size_t from) {
    std::size_t i = from;
    std::uint8_t sum = 0;
#if defined(__SSE2__)
    const __m128i star = _mm_set1_epi8('*');
    const __m128i index = _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    __m128i sums = _mm_setzero_si128();
    for (; i + 16 <= text.size(); i += 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + i));
        const auto stars = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, star)));
        if (stars == 0) {
            sums = _mm_xor_si128(sums, block);
            continue;
        }
        const int at = __builtin_ctz(stars);
        const __m128i before = _mm_cmplt_epi8(index, _mm_set1_epi8(static_cast<char>(at)));
        return {foldedBytes(_mm_xor_si128(sums, _mm_and_si128(block, before))), i + static_cast<std::size_t>(at)};
    }
    // The rest, fewer than sixteen bytes, as the last sixteen of the text
    // with the bytes already summed masked off.
    if (i < text.size() && text.size() >= 16) {
        const std::size_t at = text.size() - 16;
        const auto skip = static_cast<int>(i - at);
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + at));
        const __m128i fresh = _mm_cmpgt_epi8(index, _mm_set1_epi8(static_cast<char>(skip - 1)));
        const auto stars = static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(block, star), fresh)));
        const int end = stars != 0 ? __builtin_ctz(stars) : 16;
        const __m128i kept = _mm_and_si128(fresh, _mm_cmplt_epi8(index, _mm_set1_epi8(static_cast<char>(end))));
        return {foldedBytes(_mm_xor_si128(sums, _mm_and_si128(block, kept))),
                stars != 0 ? at + static_cast<std::size_t>(end) : std::string_view::npos};
    }
    sum = foldedBytes(sums);
#endif
    for (; i < text.size(); ++i) {
        if (text[i] == '*') return {sum, i};
        sum ^= static_cast<std::uint8_t>(text[i]);
    }
    return {sum, std::string_view::npos};
}
}  // namespace

bool checksumValid(std::string_view text) {
    if (text.empty() || text[0] != '$') return false;
    const auto [sum, star] = sumToStar(text, 1);
    if (star == std::string_view::npos || text.size() < star + 3) return false;
    auto digitIs = [](char c, unsigned value) { return c == kHex[value] || c == kLowerHex[value]; };
    return digitIs(text[star + 1], sum >> 4) && digitIs(text[star + 2], sum & 0x0F);
}

}  // namespace nmea
