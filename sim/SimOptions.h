#pragma once

#include <cstdint>
#include <string>

#include "Sky.h"

namespace sim {

// 2.3 is the 2002 module's own output; 4.10 adds signal IDs to GSV and the
// navigational status to RMC and GNS, 4.11 the system ID to GSA and the
// QZSS and NavIC talkers.
enum class NmeaVersion { V2_3, V4_10, V4_11 };

// How a dual-frequency receiver numbers the GSV messages of one talker:
// 1..N for each signal, or one 1..N run across all of its signals.
enum class GsvNumbering { PerSignal, Continuous };

// Times of first fix by restart kind, in seconds from the restart command.
struct TtffTable {
    double hot = 2.0;
    double warm = 30.0;
    double cold = 40.0;
    double factory = 45.0;
};

// Deliberate faults, each a probability per sentence (GSV: per message).
struct FaultRates {
    double garbage = 0.0;
    double badChecksum = 0.0;
    double dropGsv = 0.0;
    double nul = 0.0;
    double splice = 0.0;
    bool lowerCaseChecksum = false;
};

struct SimOptions {
    std::string linkPath;
    std::string commandLogPath;
    std::string replayPath;
    bool replayLoop = false;
    double durationSeconds = 0.0;     // 0: run until a signal
    double hangupAfterSeconds = 0.0;  // 0: never
    int tcpPort = -1;                 // -1: no TCP service; 0: a port the system picks
    double rateHz = 1.0;
    std::uint64_t seed = 1;
    bool haveStartTime = false;
    double startTimeUtc = 0.0;  // seconds since 1970-01-01 UTC
    double latitude = 25.0;
    double longitude = 121.0;
    double altitude = 50.0;
    double speedKnots = 0.0;
    double courseDegrees = 0.0;
    double noiseMetres = 0.0;  // standard deviation of the horizontal error; 0: exact
    bool sbas = false;
    GnssSet gnss = {GnssSystem::Gps};  // besides SBAS, which `sbas` switches
    NmeaVersion nmea = NmeaVersion::V2_3;
    GsvNumbering gsvNumbering = GsvNumbering::PerSignal;
    std::string lineEnd = "\r\n";
    bool coldAtStart = false;
    TtffTable ttff;
    double ttffJitter = 0.0;
    double restartPause = 1.0;
    bool versionWithoutLineEnd = false;
    std::string versionText = "Firmware Version 1.2";  // the version reply's field after the address
    FaultRates faults;
};

struct ParseOutcome {
    enum Kind { Run, Help, Version, Error } kind = Run;
    std::string message;  // the error text for Error
};

// The modern shapes (GN position sentences, one GSA per system, GSV per
// talker) are sent with NMEA 4.10 or 4.11, or when a system beyond GPS and
// SBAS is tracked; otherwise the 2002 module's GP sentences.
bool combinedOutput(const SimOptions& o);

ParseOutcome parseOptions(int argc, const char* const* argv, SimOptions& out);
const char* usageText();

// "2024-05-01T12:00:00Z" (the Z, and a space instead of the T, optional).
bool parseUtcTime(const std::string& text, double& secondsOut);

}  // namespace sim
