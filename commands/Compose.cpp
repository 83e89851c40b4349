#include "Compose.h"

#include <algorithm>

#include "Checksum.h"
#include "Restart.h"

namespace commands {
namespace {

constexpr char kLineEnd[] = "\r\n";
// Always 9600: the receiver's loader speed, not the port's current rate.
constexpr char kEnterIspSentence[] = "$PKTVL601,9600";
constexpr char kExitIspWord[] = "ABORT";

// Dialog lists only yield valid indices; a stored index from elsewhere is
// held to the table rather than read past its end.
template <typename Table>
auto itemAt(const Table& table, int index) {
    return table[static_cast<size_t>(std::clamp(index, 0, static_cast<int>(table.size()) - 1))];
}

std::string num(int value) {
    return std::to_string(value);
}

// Joins the prefix and each field with ",", then appends the checksum.
std::string sentence(std::string_view prefix, std::initializer_list<std::string> fields) {
    std::string text(prefix);
    bool first = true;
    for (const auto& field : fields) {
        if (!first) text += ',';
        text += field;
        first = false;
    }
    return nmea::withChecksum(text);
}

}  // namespace

std::string framedForSending(std::string_view sentence) {
    std::string framed = kLineEnd;
    framed += sentence;
    framed += kLineEnd;
    return framed;
}

std::string oneLine(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text)
        if (c != '\r' && c != '\n') out += c;
    return out;
}

std::string previewLine(std::string_view sentence) {
    return std::string(sentence) + "<CR><LF>";
}

unsigned baudRateAt(int index) {
    return itemAt(kBaudRates, index);
}

std::string composeSerialSettings(const SerialSettings& v) {
    // The parity field is always "0": the receiver's UART runs without parity.
    return sentence("$PKTVL100,", {num(v.protocol), std::to_string(baudRateAt(v.baud)), "0"});
}

std::string composeNavigation(const NavigationSettings& v) {
    // Numbered parameters; "2D Altitude" (6) follows "Altitude Mode" (5).
    return sentence("$PKTVL110,", {"0", oneLine(v.elevation), "1", oneLine(v.minSnr), "2", oneLine(v.maxDop), "3",
                                   oneLine(v.localTime), "4", oneLine(v.maxAltitude), "5", num(v.altitudeMode), "6",
                                   oneLine(v.altitude2d), "7", num(v.navigation)});
}

std::string composeResetOptions(const ResetOptionSettings& v) {
    if (v.binaryFormat) return composeRestart(StartMode{StartMode::Kind::flags, v.flags});
    return composeRestart(StartMode{itemAt(kResetOptionStartModes, v.startMode)});
}

std::string composeEcefAiding(const EcefAidingSettings& v) {
    // The trailing empty field makes the sentence end in "," before "*".
    return sentence("$PKTVL101,",
                    {oneLine(v.x), oneLine(v.y), oneLine(v.z), oneLine(v.clock), oneLine(v.time), oneLine(v.week),
                     std::string(itemAt(kChannels, v.channel)), num(itemAt(kResetCodes, v.reset)), ""});
}

std::string composePositionAiding(const PositionAidingSettings& v) {
    return sentence("$PKTVL104,",
                    {oneLine(v.latitude), std::string(itemAt(kNorthSouth, v.northSouth)), oneLine(v.longitude),
                     std::string(itemAt(kEastWest, v.eastWest)), oneLine(v.altitude), oneLine(v.clockOffset),
                     oneLine(v.timeOfWeek), oneLine(v.weekNumber), std::string(itemAt(kChannels, v.channel)), ""});
}

std::string composeLowPower(const LowPowerSettings& v) {
    // In "full active" the receiver has no off period: always 0.
    return sentence("$PKTVL112,", {num(v.operatingMode), num(v.operatingMode == 0 ? 0 : v.offPeriod)});
}

std::string composeCorrection(const CorrectionSettings& v) {
    return sentence("$PKTVL113,", {num(v.fix), num(v.extraction)});
}

std::string composeDataMessage(const DataMessageSettings& v) {
    const std::string message = v.message == kDataMessageAll ? "ALL" : num(300 + v.message);
    return sentence("$PKTVL107,", {message, num(v.mode)});
}

std::string composeNoiseQuery() {
    return composeSettingReportQuery();
}

std::string composeVersionQuery() {
    return nmea::withChecksum("$PKTVL600");
}

std::string composeSettingReportQuery() {
    return nmea::withChecksum("$PKTVL603");
}

std::string composeEnterIsp() {
    return nmea::withChecksum(kEnterIspSentence);
}

std::string composeExitIsp() {
    return kExitIspWord;
}

int datumCorrectionMode(int code, int userChoice) {
    if (code == kUserDatumCode) return userChoice == 1 ? 1 : 0;
    return code == kWgs84DatumCode ? 1 : 0;
}

std::string composeDatum(const DatumCommand& v) {
    const std::string mode = num(datumCorrectionMode(v.code, v.correctionMode));
    if (v.code != kUserDatumCode) return sentence("$PKTVL106,", {mode, num(v.code)});
    return sentence("$PKTVL106,", {mode, num(v.code), oneLine(v.dx), oneLine(v.dy), oneLine(v.dz), oneLine(v.iflat),
                                   oneLine(v.majora)});
}

}  // namespace commands
