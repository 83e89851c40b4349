#include "StartMode.h"

#include <cctype>
#include <charconv>

#include "Compose.h"

namespace campaign {
namespace {

constexpr char kFlagsPrefix[] = "flags:";
constexpr int kMaxFlags = 255;

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

std::string lowerCase(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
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

std::string framedRestart(const RestartCommand& command) {
    return commands::framedForSending(commands::composeRestart(command));
}

std::string modeLabel(const StartMode& mode) {
    if (const commands::RestartRow* row = commands::restartRowOf(mode.kind)) return lowerCase(row->word);
    return kFlagsPrefix + std::to_string(mode.flags);
}

bool parseStartMode(std::string_view text, StartMode& out) {
    for (const commands::RestartRow& row : commands::kRestarts) {
        if (equalsIgnoringCase(text, row.word)) {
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
