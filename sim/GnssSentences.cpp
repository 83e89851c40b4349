#include "GnssSentences.h"

#include <algorithm>

#include "SentenceFields.h"

namespace sim {
namespace {

constexpr int kGsaSlots = 12;
constexpr int kBlocksPerGsv = 4;
constexpr int kGgaMaxUsed = 12;  // GGA's field is defined as 00-12; GNS's as 00-99

// One row per GSA system ID, in the order of the GNS mode indicator. The
// signal IDs are NMEA 4.10's: GPS L1 C/A 1 and L5-I 7, GLONASS G1 C/A 1,
// Galileo E1 7 and E5a 1, BeiDou B1I 1 and B2a 5, QZSS L1 C/A 1 and L5-I 7,
// NavIC L5 SPS 1; 0 for a system without a second signal here.
struct SystemRow {
    GnssSystem system;
    int systemId;
    const char* talker;
    int firstSignal, secondSignal;
};

constexpr SystemRow kSystems[] = {
    {GnssSystem::Gps, 1, "GP", 0x1, 0x7},     {GnssSystem::Glonass, 2, "GL", 0x1, 0},
    {GnssSystem::Galileo, 3, "GA", 0x7, 0x1}, {GnssSystem::Beidou, 4, "GB", 0x1, 0x5},
    {GnssSystem::Qzss, 5, "GQ", 0x1, 0x7},    {GnssSystem::Navic, 6, "GI", 0x1, 0},
};

bool is411(const NmeaFormat& n) {
    return n.version == NmeaVersion::V4_11;
}

// SBAS goes with GPS everywhere; so does QZSS before 4.11, which has no
// talker or system ID of its own there.
GnssSystem reportedAs(GnssSystem s, const NmeaFormat& n) {
    if (s == GnssSystem::Sbas || (s == GnssSystem::Qzss && !is411(n))) return GnssSystem::Gps;
    return s;
}

int gsvNumber(const SatelliteView& s, const NmeaFormat& n) {
    switch (s.system) {
        case GnssSystem::Sbas:
            return s.prn - 87;  // PRN 120-158 as 33-64
        case GnssSystem::Glonass:
            return s.prn + 64;  // slot 1-24 as 65-96
        case GnssSystem::Qzss:
            return is411(n) ? s.prn : s.prn + 192;  // 193-202 in the GPS ranges
        default:
            return s.prn;
    }
}

// Without a system ID a GSA tells its satellites apart by number alone, so
// Galileo and BeiDou take the extended ranges there.
int gsaNumber(const SatelliteView& s, const NmeaFormat& n) {
    if (!is411(n) && s.system == GnssSystem::Galileo) return s.prn + 300;
    if (!is411(n) && s.system == GnssSystem::Beidou) return s.prn + 400;
    return gsvNumber(s, n);
}

std::string talkerOf(const SystemRow& row, const NmeaFormat& n) {
    // Receivers of the NMEA 2.3 era name BeiDou BD; GB came with 4.10.
    if (row.system == GnssSystem::Beidou && n.version == NmeaVersion::V2_3) return "BD";
    return row.talker;
}

bool tracked(const EpochFix& f, const SystemRow& row, const NmeaFormat& n) {
    if (f.sbas && row.system == GnssSystem::Gps) return true;
    return std::any_of(f.systems.begin(), f.systems.end(),
                       [&](GnssSystem s) { return reportedAs(s, n) == row.system; });
}

// The row's satellites in view, by their GSV number.
std::vector<SatelliteView> satellitesOf(const EpochFix& f, const SystemRow& row, const NmeaFormat& n) {
    std::vector<SatelliteView> out;
    for (const auto& s : f.satellites)
        if (reportedAs(s.system, n) == row.system) out.push_back(s);
    std::sort(out.begin(), out.end(),
              [&](const SatelliteView& a, const SatelliteView& b) { return gsvNumber(a, n) < gsvNumber(b, n); });
    return out;
}

std::string dops(const EpochFix& f) {
    if (!hasFix(f)) return ",,,";
    const double h = hdop(f);
    return formatted(",%.1f,%.1f,%.1f", h * 1.6, h, h * 1.3);
}

// $GNGSA,A,3,05,07,13,,,,,,,,,,1.6,1.0,1.3,1*hh (the system ID from 4.11 on)
std::string gsaSentence(const EpochFix& f, const NmeaFormat& n, const SystemRow& row, const std::vector<int>& used,
                        size_t from) {
    std::string s = formatted("$GNGSA,A,%d", f.mode);
    for (size_t slot = from; slot < from + kGsaSlots; ++slot)
        s += slot < used.size() ? formatted(",%02d", used[slot]) : std::string(",");
    s += dops(f);
    if (is411(n)) s += formatted(",%d", row.systemId);
    return withChecksum(s);
}

struct Block {
    int number, elevation, azimuth, snr;
};

struct SignalGroup {
    int signalId;
    std::vector<Block> blocks;
};

// A dual-frequency satellite is listed once per signal, in 4.11 only.
std::vector<SignalGroup> signalGroups(const std::vector<SatelliteView>& sats, const SystemRow& row,
                                      const NmeaFormat& n) {
    std::vector<SignalGroup> groups{{row.firstSignal, {}}};
    for (const auto& s : sats) groups[0].blocks.push_back({gsvNumber(s, n), s.elevation, s.azimuth, s.snr});
    if (!is411(n) || row.secondSignal == 0) return groups;
    SignalGroup second{row.secondSignal, {}};
    for (const auto& s : sats)
        if (s.secondSnr > 0) second.blocks.push_back({gsvNumber(s, n), s.elevation, s.azimuth, s.secondSnr});
    if (!second.blocks.empty()) groups.push_back(second);
    return groups;
}

int messagesFor(const SignalGroup& g) {
    return std::max(1, static_cast<int>(g.blocks.size() + kBlocksPerGsv - 1) / kBlocksPerGsv);
}

struct GsvHead {
    std::string talker;
    int total, first, inView;
    bool signalIds;
};

// $GAGSV,2,1,06,02,45,120,40,08,30,200,35,13,60,010,44,24,12,330,29,7*hh
void appendGroup(const GsvHead& h, const SignalGroup& g, std::vector<std::string>& out) {
    const int count = messagesFor(g);
    for (int m = 0; m < count; ++m) {
        std::string s = formatted("$%sGSV,%d,%d,%02d", h.talker.c_str(), h.total, h.first + m, h.inView);
        const size_t end = std::min(g.blocks.size(), static_cast<size_t>(m + 1) * kBlocksPerGsv);
        for (size_t k = static_cast<size_t>(m) * kBlocksPerGsv; k < end; ++k) {
            const Block& b = g.blocks[k];
            s += formatted(",%02d,%02d,%03d,", b.number, b.elevation, b.azimuth);
            if (b.snr > 0) s += formatted("%02d", b.snr);
        }
        if (h.signalIds) s += formatted(",%X", g.signalId);
        out.push_back(withChecksum(s));
    }
}

// Per signal, each signal's messages run 1..N and count that signal's
// satellites; continuous, one 1..N runs across the talker's signals and
// the in-view field counts its satellites, each once.
void appendTalker(const EpochFix& f, const NmeaFormat& n, const SystemRow& row, std::vector<std::string>& out) {
    const std::vector<SatelliteView> sats = satellitesOf(f, row, n);
    const std::vector<SignalGroup> groups = signalGroups(sats, row, n);
    const bool continuous = n.gsvNumbering == GsvNumbering::Continuous;
    int total = 0;
    for (const auto& g : groups) total += messagesFor(g);
    GsvHead head{talkerOf(row, n), total, 1, static_cast<int>(sats.size()), n.version != NmeaVersion::V2_3};
    for (const auto& g : groups) {
        if (!continuous) {
            head.total = messagesFor(g);
            head.inView = static_cast<int>(g.blocks.size());
        }
        appendGroup(head, g, out);
        head.first = continuous ? head.first + messagesFor(g) : 1;
    }
}

// GNS's mode indicator has one letter per system: GPS, GLONASS, Galileo,
// BeiDou, and from 4.11 on QZSS and NavIC.
std::string gnsModes(const EpochFix& f, const NmeaFormat& n) {
    std::string modes;
    for (const SystemRow& row : kSystems) {
        if (!is411(n) && modes.size() == 4) break;
        const bool contributes = std::any_of(f.satellites.begin(), f.satellites.end(), [&](const SatelliteView& s) {
            return s.used && reportedAs(s.system, n) == row.system;
        });
        const bool differential = row.system == GnssSystem::Gps && f.station != 0;
        modes += !hasFix(f) || !contributes ? 'N' : differential ? 'D' : 'A';
    }
    return modes;
}

}  // namespace

PositionStyle combinedStyle(const NmeaFormat& n) {
    PositionStyle p;
    p.talker = "GN";
    p.minuteDecimals = n.version == NmeaVersion::V2_3 ? 4 : 5;
    p.maxUsedShown = kGgaMaxUsed;
    p.navStatus = n.version != NmeaVersion::V2_3;
    return p;
}

// $GNGNS,123519.00,4807.03812,N,01131.00000,E,AAAANN,24,0.7,50.0,16.0,,,S*hh
std::string composeGns(const EpochFix& f, const NmeaFormat& n) {
    std::string s = "$GNGNS," + hhmmss(f.utc) + ",";
    if (!hasFix(f)) return withChecksum(s + ",,,," + gnsModes(f, n) + ",00,99.9,,,,,V");
    const bool differential = f.station != 0;
    s += latLon(f, combinedStyle(n).minuteDecimals) + "," + gnsModes(f, n);
    s += formatted(",%02d,%.1f,%.1f,", usedCount(f), hdop(f), f.altitude) + kGeoidSeparation;
    s += differential ? formatted(",1.0,%04d", f.station) : std::string(",,");
    return withChecksum(s + ",S");
}

// One per system, a second one for a system with more than twelve used.
std::vector<std::string> composeSystemGsa(const EpochFix& f, const NmeaFormat& n) {
    std::vector<std::string> out;
    for (const SystemRow& row : kSystems) {
        if (!tracked(f, row, n)) continue;
        std::vector<int> used;
        for (const auto& s : satellitesOf(f, row, n))
            if (hasFix(f) && s.used) used.push_back(gsaNumber(s, n));
        std::sort(used.begin(), used.end());
        size_t from = 0;
        do {
            out.push_back(gsaSentence(f, n, row, used, from));
            from += kGsaSlots;
        } while (from < used.size());
    }
    return out;
}

std::vector<std::string> composeTalkerGsv(const EpochFix& f, const NmeaFormat& n) {
    std::vector<std::string> out;
    for (const SystemRow& row : kSystems)
        if (tracked(f, row, n)) appendTalker(f, n, row, out);
    return out;
}

}  // namespace sim
