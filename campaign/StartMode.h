#pragma once

#include <string>
#include <string_view>

namespace campaign {

// The restart a campaign repeats: one of the four start-mode words, or the
// flag form of the restart command, whose bits choose what the receiver
// clears or reloads (0..255).
struct StartMode {
    enum class Kind { hot, warm, cold, factory, flags };
    Kind kind = Kind::cold;
    int flags = 0;  // Kind::flags only
};

// What a restart button sends and shows for one start mode.
struct RestartCommand {
    std::string statusText;  // the status line text, e.g. "TTFF Cold Start"
    std::string sentence;    // e.g. "$PKTVL111,COLD", without its checksum
};

RestartCommand restartCommandFor(const StartMode& mode);

// The bytes a restart button puts on the line: CR LF, the sentence with its
// checksum, CR LF.
std::string framedRestart(const RestartCommand& command);

// "hot", "warm", "cold", "factory", or "flags:N" for the flag form.
std::string modeLabel(const StartMode& mode);

// Reads a label as modeLabel writes it (case-insensitive words), or a bare
// number 0..255 for the flag form. False for anything else.
bool parseStartMode(std::string_view text, StartMode& out);

}  // namespace campaign
