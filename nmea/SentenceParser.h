#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "Fields.h"
#include "ReceiverStatus.h"
#include "Satellites.h"

namespace nmea {

// The read-out texts a window shows, as UTF-8.
struct ReadOuts {
    std::string statusLine;
    std::string version;
    std::string fix;  // "2D", "3D", "WAAS", "NA"
    std::string used;
    std::string inView;
    std::string pdop, hdop, vdop;
    std::string latitudeDegrees, latitudeMinutes;    // "N048", "07'02.28\""
    std::string longitudeDegrees, longitudeMinutes;  // "E011", "31'00.00\""
    std::string latitude, longitude;                 // one text: "N048°07'02.28\""
    std::string altitude;
    std::string speed;
    std::string course;
    std::string utcTime;
    std::string date;
};

// Bits of what one sentence changed, so the window updates only that.
using Changes = std::uint32_t;
namespace changed {
inline constexpr Changes statusLine = 1u << 0;
inline constexpr Changes version = 1u << 1;
inline constexpr Changes fix = 1u << 2;
inline constexpr Changes used = 1u << 3;
inline constexpr Changes inView = 1u << 4;
inline constexpr Changes dop = 1u << 5;       // pdop, hdop, vdop
inline constexpr Changes position = 1u << 6;  // the four split fields, or the two one-text fields
inline constexpr Changes altitude = 1u << 7;
inline constexpr Changes speed = 1u << 8;
inline constexpr Changes course = 1u << 9;
inline constexpr Changes utcTime = 1u << 10;
inline constexpr Changes date = 1u << 11;
inline constexpr Changes redrawBars = 1u << 12;
inline constexpr Changes redrawSky = 1u << 13;
inline constexpr Changes redrawWindow = 1u << 14;
// A 2D/3D fix ended a running time-to-first-fix measurement: ttffRunning is
// already false; the window stops its one-second timer.
inline constexpr Changes ttffStopped = 1u << 15;
// A version reply: the receiver has restarted, so the window starts a new
// measurement (desktop: startTtff, which resets the satellite picture).
inline constexpr Changes ttffRestart = 1u << 16;
}  // namespace changed

// What the desktop tool and the handheld tool read differently.
struct Dialect {
    std::size_t inViewSlots;          // in-view entries kept (at most ReceiverStatus::kInViewSlots)
    bool dropIncompleteGsvGroups;     // count a group's messages; draw only complete groups
    std::string_view versionAddress;  // empty: any address beginning "$PKTV600"/"$PKTVL600"
    bool versionResetsSatellites;     // the restart clears the satellite picture; the window redraws
    bool receiverReports;             // "$PKTVL603" setting report and "BACKUP BAT LOW"
    bool sbasFixText;                 // "WAAS" instead of 2D/3D while SBAS corrects the fix
    bool splitPosition;               // four split fields (desktop) or two one-text fields
    bool utcTimeFromRmc;              // otherwise from GGA
    std::string_view speedUnit;       // after the km/h value: "km/h" or " km/h"
    bool courseAsInteger;             // "%u°" of the truncated course; otherwise the field as sent
};

inline constexpr Dialect kDesktopDialect{
    .inViewSlots = ReceiverStatus::kInViewSlots,
    .dropIncompleteGsvGroups = false,
    .versionAddress = {},
    .versionResetsSatellites = true,
    .receiverReports = true,
    .sbasFixText = true,
    .splitPosition = true,
    .utcTimeFromRmc = false,
    .speedUnit = "km/h",
    .courseAsInteger = false,
};
// The handheld answers only its own receiver's version reply and leaves the
// satellites standing on it; it has no setting report and no SBAS text.
inline constexpr Dialect kHandheldDialect{
    .inViewSlots = 16,
    .dropIncompleteGsvGroups = true,
    .versionAddress = "$PKTV600 Talvoro TQ2250",
    .versionResetsSatellites = false,
    .receiverReports = false,
    .sbasFixText = false,
    .splitPosition = false,
    .utcTimeFromRmc = true,
    .speedUnit = " km/h",
    .courseAsInteger = true,
};

enum class SentenceKind { handled, ignored, unknown };

// "GGA" of "$GNGGA,..." for the satellite systems' talkers (GP, GL, GA, GB,
// BD, GQ, GI, GN); empty for proprietary and unknown sentences.
std::string_view sentenceType(std::string_view sentence);

// Reads received sentences into a ReceiverStatus and the read-out texts. It
// never touches a window: the caller applies lastChanges().
class SentenceParser {
public:
    SentenceParser(ReceiverStatus& status, ReadOuts& readOuts, const Dialect& dialect = kDesktopDialect);

    // `text` is the whole sentence from "$" (checksum and trailing CR may
    // follow). Returns true for a GGA sentence.
    bool parseSentence(std::string_view text);

    // Forgets what it gathered across sentences (GSV groups, GSA sets, the
    // position texts), as before the first sentence.
    void forget();

    Changes lastChanges() const { return changes_; }
    SentenceKind lastKind() const { return kind_; }
    // The last sentence opened a new epoch (a new UTC time of GGA, RMC, GNS
    // or GLL): ReceiverStatus::completedNavigation holds the one before, and
    // the satellite model still shows that epoch's sky.
    bool beganEpoch() const { return beganEpoch_; }
    // The last sentence was a GSA adding to its epoch's set (one GSA per
    // constellation) rather than beginning a new one.
    bool continuedGsaSet() const { return continuedGsaSet_; }

private:
    class Handlers;
    friend class Handlers;

    bool isVersionReply(std::string_view address) const;
    void setUtcTime(std::string_view field);
    bool lastOfGsvGroup(std::int32_t number, std::int32_t total);
    // A position sentence's time: a new one begins the next epoch.
    void timeOfEpoch(std::string_view utcField);
    void showInView();

    ReceiverStatus& status_;
    ReadOuts& readOuts_;
    Dialect dialect_;
    Changes changes_ = 0;
    SentenceKind kind_ = SentenceKind::unknown;
    int gsvMessagesCounted_ = 0;
    bool beganEpoch_ = false;
    bool continuedGsaSet_ = false;
    bool lastWasGsa_ = false;
    std::uint32_t gsaTalkersInSet_ = 0;  // bit per single-system talker whose GSA is in the set
    // The latitude and longitude the position texts were made from.
    std::optional<std::pair<std::int32_t, std::int32_t>> formattedPosition_;
    std::int32_t usedInSet_ = 0;  // used fields of the epoch's GSA sentences so far
    // The GSAs of the epoch before, by their place in the epoch's run of
    // GSAs (one per constellation), as received and as read: a receiver
    // repeats them word for word while its fix set and DOPs stand.
    // A GSA's satellites as its talker (or its system ID) names them.
    struct GsaSatellites {
        std::uint32_t talkerBit = 0;                             // the single-system talker's; 0 for a combined one
        std::int32_t listed = 0;                                 // satellite fields above 0
        std::size_t identified = 0;                              // of those, the ones with an identity
        std::array<std::int32_t, GsaFields::kSatellites> ids{};  // packedIdentityOf
    };
    struct GsaMemo {
        GsaMemo() = default;
        GsaMemo(const GsaMemo&) = delete;  // the fields point into its own text
        GsaMemo& operator=(const GsaMemo&) = delete;
        std::string text;  // empty: nothing read
        GsaFields fields;
        GsaSatellites satellites;
    };
    std::array<GsaMemo, 8> gsaMemos_;
    std::size_t gsaRun_ = 0;  // GSAs in a row before this one
    // The one-pass reading of a GSA, from the memo when the text is the
    // same; nullptr when the field table has to read it.
    const GsaMemo* readGsa(std::string_view text, std::size_t from, bool afterGsa);
};

}  // namespace nmea
