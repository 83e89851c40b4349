#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

// A failed check is a finding: abort so libFuzzer keeps the input.
inline void reportFinding(const std::string& failure) {
    if (failure.empty()) return;
    std::fprintf(stderr, "check failed: %s\n", failure.c_str());
    std::abort();
}

inline std::string_view asText(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}
