#pragma once

namespace campaign {

// What each campaign setting may be set to, alike in the campaign window and
// on vantel-ttff's command line. The defaults are those of CampaignSettings.
struct SettingRange {
    int lo;
    int hi;
};

inline constexpr SettingRange kRunsRange{1, 100000};
inline constexpr SettingRange kTimeoutRange{1, 86400};  // seconds
inline constexpr SettingRange kPauseRange{0, 86400};    // seconds
inline constexpr SettingRange kHoldRange{1, 100};       // epochs
// The option byte of the restart command's flag form.
inline constexpr SettingRange kFlagsRange{0, 255};

}  // namespace campaign
