#include "Restart.h"

#include "Checksum.h"

namespace commands {
namespace {

constexpr char kRestartPrefix[] = "$PKTVL111,";
constexpr char kFlagsStatusText[] = "TTFF Restart ";

}  // namespace

const RestartRow* restartRowOf(StartMode::Kind kind) {
    for (const RestartRow& row : kRestarts)
        if (row.kind == kind) return &row;
    return nullptr;
}

RestartCommand restartCommandFor(const StartMode& mode) {
    if (const RestartRow* row = restartRowOf(mode.kind))
        return {std::string(row->statusText), kRestartPrefix + std::string(row->word)};
    const std::string number = std::to_string(mode.flags);
    return {kFlagsStatusText + number, kRestartPrefix + number};
}

std::string composeRestart(const RestartCommand& command) {
    return nmea::withChecksum(command.sentence);
}

std::string composeRestart(const StartMode& mode) {
    return composeRestart(restartCommandFor(mode));
}

}  // namespace commands
