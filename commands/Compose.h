#pragma once

#include <array>
#include <string>
#include <string_view>

#include "CommandSettings.h"

// One pure function per configuration command: dialog values in, the
// sentence with its "*hh" checksum out (no line end; sendSentence frames it).
// Edit-box texts go in as typed, except that CR and LF are dropped: a pasted
// line break would otherwise split the sentence on the wire.

namespace commands {

// Items whose text or mapped value goes into a sentence.
inline constexpr std::array<unsigned, 7> kBaudRates{1200, 2400, 4800, 9600, 19200, 38400, 57600};
inline constexpr std::array<std::string_view, 4> kStartModes{"FACTORY", "HOT", "WARM", "COLD"};
inline constexpr std::array<std::string_view, 9> kChannels{"8", "9", "10", "11", "12", "13", "14", "15", "16"};
// "Factory Reset" is 8 on the receiver, not the next number after "Cold Start".
inline constexpr std::array<int, 5> kResetCodes{1, 2, 3, 4, 8};
inline constexpr std::array<std::string_view, 2> kNorthSouth{"N", "S"};
inline constexpr std::array<std::string_view, 2> kEastWest{"E", "W"};
inline constexpr int kDataMessageAll = 5;  // list index of "ALL Applies to allmessages"

inline constexpr int kUserDatumCode = 500;
inline constexpr int kWgs84DatumCode = 216;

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
std::string composeNoiseQuery();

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
