#include "CommandTable.h"

#include "Checksum.h"
#include "Compose.h"

namespace viewer {
namespace {

constexpr std::size_t kMaxFrame = 1023;
constexpr std::size_t kLineEndSize = 2;  // the CR LF framedForSending puts first

// $PSRF104: initialise with position 0,0,0, clock 96000, time of week 237759,
// week 922, 12 channels; the last field picks the restart (1 hot, 2 warm, 4 cold).
// $PSRF107: low-power duty cycle (on time, interval in ms); $PSRF108: SBAS on/off.
constexpr CommandSpec kCommands[] = {
    {"$PSRF104,0,0,0,96000,237759,922,12,1*", true},
    {"$PSRF104,0,0,0,96000,237759,922,12,4*", true},
    {"$PSRF104,0,0,0,96000,237759,922,12,2*", true},
    // Power-save sentences go out without the leading line end.
    {"$PSRF107,0,400,1000*", false},
    {"$PSRF107,0,1000,1000*", false},
    {"$PSRF108,01*", true},
    {"$PSRF108,00*", true},
};

}  // namespace

CommandSpec commandSpec(Command command) {
    return kCommands[static_cast<int>(command)];
}

std::string frameCommand(std::string_view text, bool lineEndBefore) {
    std::string sentence(text);
    if (!text.empty() && text.front() == '$') {
        const std::string_view head = text.substr(0, text.find('*'));
        // withChecksum gives "<head>*hh"; only the two digits are wanted here.
        sentence += nmea::withChecksum(head).substr(head.size() + 1);
    }
    std::string out = commands::framedForSending(sentence);
    // Without the line end before, the frame starts with the sentence itself.
    if (!lineEndBefore) out.erase(0, kLineEndSize);
    if (out.size() > kMaxFrame) out.resize(kMaxFrame);
    return out;
}

}  // namespace viewer
