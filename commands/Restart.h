#pragma once

#include <array>
#include <string>
#include <string_view>

// The one restart table: the four restart buttons of both tools, the TTFF
// campaigns and the "$PKTVL111" dialog all restart the receiver with these
// sentences, and the desktop shows these status texts.

namespace commands {

// The restart asked for: one of the four start-mode words, or the flag form
// of the restart command, whose bits choose what the receiver clears or
// reloads (0..255).
struct StartMode {
    enum class Kind { hot, warm, cold, factory, flags };
    Kind kind = Kind::cold;
    int flags = 0;  // Kind::flags only
};

// A start-mode word: the sentence "$PKTVL111,<word>" and the status line
// text of its restart button.
struct RestartRow {
    StartMode::Kind kind;
    std::string_view word;
    std::string_view statusText;
};

inline constexpr std::array<RestartRow, 4> kRestarts{{
    {StartMode::Kind::hot, "HOT", "TTFF Hot Start"},
    {StartMode::Kind::warm, "WARM", "TTFF Warm Start"},
    {StartMode::Kind::cold, "COLD", "TTFF Cold Start"},
    {StartMode::Kind::factory, "FACTORY", "Factory Reset"},
}};

// The "Start Mode" list of the "$PKTVL111" dialog, in its order.
inline constexpr std::array<StartMode::Kind, 4> kResetOptionStartModes{StartMode::Kind::factory, StartMode::Kind::hot,
                                                                       StartMode::Kind::warm, StartMode::Kind::cold};

// The row of a word kind; nullptr for Kind::flags.
const RestartRow* restartRowOf(StartMode::Kind kind);

// What a restart button sends and shows for one start mode.
struct RestartCommand {
    std::string statusText;  // the status line text, e.g. "TTFF Cold Start"
    std::string sentence;    // e.g. "$PKTVL111,COLD", without its checksum
};

// The flag form shows "TTFF Restart N" and sends "$PKTVL111,N".
RestartCommand restartCommandFor(const StartMode& mode);

// The command's sentence with its "*hh" checksum (no line end).
std::string composeRestart(const RestartCommand& command);
std::string composeRestart(const StartMode& mode);

}  // namespace commands
