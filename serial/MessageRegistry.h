#pragma once

#include <cstdint>
#include <string_view>

namespace serial {

// Name of the message the port listener posts when the owner passes 0.
inline constexpr std::string_view kDefaultComMessageName = "VantelSerialNotify";

// Tool-wide message identifiers by name: the same name always gives the same
// id (from 0xC000 up, never 0). Thread-safe.
uint32_t registerMessage(std::string_view name);

}  // namespace serial
