#include "StartMode.h"

#include <array>
#include <cctype>
#include <charconv>

#include "Checksum.h"

namespace campaign {
namespace {

struct ModeRow {
    StartMode::Kind kind;
    const char* label;
    const char* statusText;
    const char* sentence;
};

// The same texts and sentences as the main window's restart buttons.
constexpr std::array<ModeRow, 4> kModes{{
    {StartMode::Kind::hot, "hot", "TTFF Hot Start", "$PKTVL111,HOT"},
    {StartMode::Kind::warm, "warm", "TTFF Warm Start", "$PKTVL111,WARM"},
    {StartMode::Kind::cold, "cold", "TTFF Cold Start", "$PKTVL111,COLD"},
    {StartMode::Kind::factory, "factory", "Factory Reset", "$PKTVL111,FACTORY"},
}};

constexpr char kFlagsPrefix[] = "flags:";
constexpr char kFlagsStatusText[] = "TTFF Restart ";
constexpr char kFlagsSentence[] = "$PKTVL111,";
constexpr char kLineEnd[] = "\r\n";
constexpr int kMaxFlags = 255;

const ModeRow* rowOf(StartMode::Kind kind) {
    for (const ModeRow& row : kModes)
        if (row.kind == kind) return &row;
    return nullptr;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

bool parseFlags(std::string_view text, int& out) {
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc() || ptr != end || value < 0 || value > kMaxFlags) return false;
    out = value;
    return true;
}

}  // namespace

RestartCommand restartCommandFor(const StartMode& mode) {
    if (const ModeRow* row = rowOf(mode.kind)) return {row->statusText, row->sentence};
    const std::string number = std::to_string(mode.flags);
    return {kFlagsStatusText + number, kFlagsSentence + number};
}

std::string framedRestart(const RestartCommand& command) {
    return kLineEnd + nmea::withChecksum(command.sentence) + kLineEnd;
}

std::string modeLabel(const StartMode& mode) {
    if (const ModeRow* row = rowOf(mode.kind)) return row->label;
    return kFlagsPrefix + std::to_string(mode.flags);
}

bool parseStartMode(std::string_view text, StartMode& out) {
    for (const ModeRow& row : kModes) {
        if (equalsIgnoringCase(text, row.label)) {
            out = {row.kind, 0};
            return true;
        }
    }
    const std::string_view prefix = kFlagsPrefix;
    if (text.size() > prefix.size() && equalsIgnoringCase(text.substr(0, prefix.size()), prefix))
        text.remove_prefix(prefix.size());
    int flags = 0;
    if (!parseFlags(text, flags)) return false;
    out = {StartMode::Kind::flags, flags};
    return true;
}

}  // namespace campaign
