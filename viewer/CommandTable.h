#pragma once

#include <string>
#include <string_view>

namespace viewer {

enum class Command { HotStart, ColdStart, WarmStart, PowerSaveOn, PowerSaveOff, AugmentationOn, AugmentationOff };

struct CommandSpec {
    std::string_view text;  // ends in '*'; the checksum digits are added when sent
    bool lineEndBefore;
};

CommandSpec commandSpec(Command command);

// The bytes put on the line: optional CR LF, the text, the checksum digits
// (XOR of the characters after "$" up to the first '*'), CR LF. At most 1023
// bytes are kept.
std::string frameCommand(std::string_view text, bool lineEndBefore);

}  // namespace viewer
