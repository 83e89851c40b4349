#pragma once

#include <cstdint>
#include <string_view>

#include "StartMode.h"

namespace campaign {

// When a run counts as fixed: the first GSA reporting a 2D or 3D fix (what
// the window's time-to-first-fix measurement stops at), or a 3D fix only.
enum class Criterion { anyFix, fix3d };

struct CampaignSettings {
    StartMode mode;
    int runs = 20;
    int timeoutSeconds = 120;  // from the restart command
    int pauseSeconds = 5;      // between the end of one run and the next restart
    Criterion criterion = Criterion::anyFix;
    int hold = 1;  // consecutive epochs (GSA sentences) the criterion must hold
};

enum class Outcome { fixed, timedOut, deviceLost };
enum class FixKind { none, fix2d, fix3d };

inline constexpr std::int64_t kNoTime = -1;

struct RunRecord {
    int number = 0;  // 1-based
    StartMode mode;
    Outcome outcome = Outcome::timedOut;
    // Milliseconds to the fix from the restart command and from the
    // receiver's last version reply before it; kNoTime when there was no fix
    // (or, for the second, no version reply).
    std::int64_t fromCommandMs = kNoTime;
    std::int64_t fromVersionMs = kNoTime;
    FixKind fix = FixKind::none;
    int satellitesUsed = 0;
    int bestSnr = 0;  // dB-Hz, highest of the satellites used in the fix
};

const char* outcomeLabel(Outcome outcome);        // "fix", "time-out", "device lost"
const char* fixKindLabel(FixKind fix);            // "", "2D", "3D"
const char* criterionLabel(Criterion criterion);  // "2d", "3d"
// Reads a label as criterionLabel writes it; false for anything else.
bool parseCriterion(std::string_view text, Criterion& out);

}  // namespace campaign
