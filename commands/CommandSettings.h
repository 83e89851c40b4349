#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// The last values sent from each configuration dialog. Indices are positions
// in the dialog's lists; texts are edit-box contents as typed. Nothing here is
// ever written to disk: every program start begins from these values.

struct SerialSettings {
    int protocol = 0;  // "NMEA mode"
    int baud = 3;      // "9600"
    int parity = 0;    // "None"; kept, never sent
    bool operator==(const SerialSettings&) const = default;
};

struct MessageRates {
    std::vector<int> selection{0, 2, 3, 4};  // GGA, GSA, GSV, RMC in click order
    std::array<int, 7> rates{1, 1, 1, 1, 1, 1, 1};
    bool operator==(const MessageRates&) const = default;
};

struct DatumSettings {
    int row = 216;  // "WGS 1984 Global Definition"
    bool operator==(const DatumSettings&) const = default;
};

struct NavigationSettings {
    std::string elevation = "0";
    std::string minSnr = "20";
    std::string maxDop = "40";
    std::string localTime = "0";
    std::string maxAltitude = "10000";
    std::string altitude2d = "0";
    int altitudeMode = 0;
    int navigation = 0;
    bool operator==(const NavigationSettings&) const = default;
};

struct ResetOptionSettings {
    std::uint8_t flags = 0;
    int startMode = 0;  // "FACTORY"
    bool binaryFormat = false;
    bool operator==(const ResetOptionSettings&) const = default;
};

struct EcefAidingSettings {
    std::string x = "0";
    std::string y = "0";
    std::string z = "0";
    std::string clock = "0";
    std::string time = "0";
    std::string week = "0";
    int channel = 4;  // "12"
    int reset = 0;    // "Hot start"
    bool operator==(const EcefAidingSettings&) const = default;
};

struct PositionAidingSettings {
    std::string latitude = "25,00.0000";
    int northSouth = 0;  // "N"
    std::string longitude = "121,00.0000";
    int eastWest = 0;  // "E"
    std::string altitude = "0";
    std::string clockOffset = "0";
    std::string timeOfWeek = "0";
    std::string weekNumber = "0";
    int channel = 4;  // "12"
    bool operator==(const PositionAidingSettings&) const = default;
};

struct LowPowerSettings {
    int operatingMode = 0;  // "full active"
    int offPeriod = 1;
    bool operator==(const LowPowerSettings&) const = default;
};

struct CorrectionSettings {
    int fix = 0;
    int extraction = 0;
    bool operator==(const CorrectionSettings&) const = default;
};

struct DataMessageSettings {
    int message = 0;
    int mode = 0;
    bool operator==(const DataMessageSettings&) const = default;
};

struct CommandSettings {
    SerialSettings serial;
    MessageRates messageRates;
    DatumSettings datum;
    NavigationSettings navigation;
    ResetOptionSettings resetOptions;
    EcefAidingSettings ecefAiding;
    PositionAidingSettings positionAiding;
    LowPowerSettings lowPower;
    CorrectionSettings correction;
    DataMessageSettings dataMessage;
    bool operator==(const CommandSettings&) const = default;
};
