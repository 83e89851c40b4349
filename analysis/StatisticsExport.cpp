#include "StatisticsExport.h"

#include <charconv>
#include <string_view>

namespace analysis {
namespace {

constexpr int kDecimals = 3;
constexpr int kDegreeDecimals = 9;

std::string number(double v, int decimals = kDecimals) {
    char buf[64];
    char* end = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals).ptr;
    while (end > buf && end[-1] == '0') --end;
    if (end > buf && end[-1] == '.') --end;
    return std::string(buf, end);
}

double share(std::size_t part, std::size_t whole) {
    return whole ? static_cast<double>(part) / static_cast<double>(whole) : 0.0;
}

struct Row {
    std::string_view name;
    std::string value;
};

// One list of figures for both files, so they never disagree.
std::vector<Row> figures(const AccuracyMap& m) {
    const Accuracy& a = m.accuracy;
    return {
        {"reference", m.referenceIsMean ? "mean" : "user"},
        {"reference_lat", number(m.reference.latitude, kDegreeDecimals)},
        {"reference_lon", number(m.reference.longitude, kDegreeDecimals)},
        {"reference_alt", number(m.reference.height)},
        {"fixes", std::to_string(a.fixes)},
        {"share_2d", number(share(a.fixes2D, a.fixes), 4)},
        {"share_3d", number(share(a.fixes3D, a.fixes), 4)},
        {"cep50_m", number(a.cep50)},
        {"cep95_m", number(a.cep95)},
        {"drms2_m", number(a.drms2)},
        {"vertical_fixes", std::to_string(a.heights)},
        {"vertical_mean_m", number(a.verticalMean)},
        {"vertical95_m", number(a.vertical95)},
    };
}

std::vector<std::string> satelliteFields(const SatelliteSummary& s) {
    return {nmea::idText(s.id),       std::string(nmea::systemName(s.id.system)),
            std::to_string(s.minSnr), number(s.meanSnr(), 1),
            std::to_string(s.maxSnr), number(s.trackedSeconds, 1),
            number(s.usedSeconds, 1)};
}

constexpr std::string_view kSatelliteKeys[] = {"id", "system", "min_cn0", "mean_cn0", "max_cn0", "tracked_s", "used_s"};

}  // namespace

std::string statisticsCsv(const AccuracyMap& map, std::span<const SatelliteSummary> satellites) {
    std::string out = "statistic,value\n";
    for (const Row& r : figures(map)) out.append(r.name).append(",").append(r.value).append("\n");
    out += '\n';
    for (std::string_view k : kSatelliteKeys) out.append(k).append(k == kSatelliteKeys[6] ? "\n" : ",");
    for (const SatelliteSummary& s : satellites) {
        const std::vector<std::string> f = satelliteFields(s);
        for (std::size_t i = 0; i < f.size(); ++i) out.append(f[i]).append(i + 1 < f.size() ? "," : "\n");
    }
    return out;
}

std::string statisticsJson(const AccuracyMap& map, std::span<const SatelliteSummary> satellites) {
    std::string out = "{";
    for (const Row& r : figures(map)) {
        const bool text = r.name == "reference";
        out.append("\"")
            .append(r.name)
            .append("\":")
            .append(text ? "\"" : "")
            .append(r.value)
            .append(text ? "\"," : ",");
    }
    out += "\"satellites\":[";
    for (std::size_t n = 0; n < satellites.size(); ++n) {
        const std::vector<std::string> f = satelliteFields(satellites[n]);
        out += n ? ",{" : "{";
        for (std::size_t i = 0; i < f.size(); ++i) {
            const bool text = i < 2;
            out.append(i ? ",\"" : "\"").append(kSatelliteKeys[i]).append("\":");
            out.append(text ? "\"" : "").append(f[i]).append(text ? "\"" : "");
        }
        out += '}';
    }
    out += "]}\n";
    return out;
}

}  // namespace analysis
