#pragma once

#include <string>

#include "CommandSettings.h"

// What a configuration dialog may use of the window that opened it. The
// desktop main window implements it; tests use a fake.
class CommandHost {
public:
    virtual ~CommandHost() = default;

    // Writes CR LF, the sentence and CR LF to the open port.
    virtual void sendSentence(const std::string& sentence) = 0;

    // Appends received-style text (with its own line end) to the traffic box.
    virtual void appendToTrafficBox(const std::string& text) = 0;

    virtual CommandSettings& commandSettings() = 0;
};
