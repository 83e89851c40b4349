#pragma once

#include <string>
#include <string_view>

#include "Restart.h"

namespace campaign {

// The restart a campaign repeats, and what it sends and shows for it: the
// restart buttons' own table (commands/Restart.h), so a campaign run is
// exactly a button press.
using StartMode = commands::StartMode;
using RestartCommand = commands::RestartCommand;
using commands::restartCommandFor;

// The bytes a restart button puts on the line: CR LF, the sentence with its
// checksum, CR LF.
std::string framedRestart(const RestartCommand& command);

// "hot", "warm", "cold", "factory" (the restart word in lower case), or
// "flags:N" for the flag form.
std::string modeLabel(const StartMode& mode);

// Reads a label as modeLabel writes it (case-insensitive words), or a bare
// number 0..255 for the flag form. False for anything else.
bool parseStartMode(std::string_view text, StartMode& out);

}  // namespace campaign
