#pragma once

#include <array>
#include <string>
#include <string_view>

#include "CommandSettings.h"

// One pure function per command the tools send: dialog values in, the
// sentence with its "*hh" checksum out (no line end: framedForSending adds
// it). Edit-box texts go in as typed, except that CR and LF are dropped: a
// pasted line break would otherwise split the sentence on the wire. The
// restart sentences are in Restart.h.

namespace commands {

// Items whose text or mapped value goes into a sentence.
inline constexpr std::array<unsigned, 7> kBaudRates{1200, 2400, 4800, 9600, 19200, 38400, 57600};
inline constexpr std::array<std::string_view, 9> kChannels{"8", "9", "10", "11", "12", "13", "14", "15", "16"};
// "Factory Reset" is 8 on the receiver, not the next number after "Cold Start".
inline constexpr std::array<int, 5> kResetCodes{1, 2, 3, 4, 8};
inline constexpr std::array<std::string_view, 2> kNorthSouth{"N", "S"};
inline constexpr std::array<std::string_view, 2> kEastWest{"E", "W"};
inline constexpr int kDataMessageAll = 5;  // list index of "ALL Applies to allmessages"

inline constexpr int kUserDatumCode = 500;
inline constexpr int kWgs84DatumCode = 216;

// The bytes that go on the line for one sentence: CR LF, the sentence, CR LF.
std::string framedForSending(std::string_view sentence);

// The text with every CR and LF removed.
std::string oneLine(std::string_view text);

// What the preview box shows: the sentence and the visible "<CR><LF>".
std::string previewLine(std::string_view sentence);

unsigned baudRateAt(int index);

std::string composeSerialSettings(const SerialSettings& values);
std::string composeNavigation(const NavigationSettings& values);
std::string composeResetOptions(const ResetOptionSettings& values);
std::string composeEcefAiding(const EcefAidingSettings& values);
std::string composePositionAiding(const PositionAidingSettings& values);
std::string composeLowPower(const LowPowerSettings& values);
std::string composeCorrection(const CorrectionSettings& values);
std::string composeDataMessage(const DataMessageSettings& values);
// "NOISE" asks for the setting report too ("$PKTVL603"): its field 4 is the
// noise floor.
std::string composeNoiseQuery();
std::string composeVersionQuery();        // "$PKTVL600"
std::string composeSettingReportQuery();  // "$PKTVL603"

// Firmware-update (ISP) mode. Entry: the sentence "$PKTVL601,9600" (always
// 9600, the receiver's loader speed, not the port's rate), then each token's
// bytes, written bare (no line ends) after its pause.
std::string composeEnterIsp();
struct IspToken {
    unsigned pauseMs;
    std::string_view bytes;
};
inline constexpr std::array<IspToken, 2> kIspTokens{{{200, "XJ"}, {100, "QJ"}}};
// Exit: the bare word "ABORT", without "$" or checksum (framed like a sentence).
std::string composeExitIsp();

struct DatumCommand {
    int code = kWgs84DatumCode;
    int correctionMode = 0;  // the user's choice; counts for the user datum only
    // Sent only for the user datum.
    std::string dx, dy, dz, iflat, majora;
};

// The correction mode a datum sends: 1 for WGS 84, 0 for every other
// predefined datum, the user's choice for the user datum.
int datumCorrectionMode(int code, int userChoice);
std::string composeDatum(const DatumCommand& values);

}  // namespace commands
