#include "Export.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

namespace campaign {
namespace {

constexpr char kCsvHeader[] = "run,mode,outcome,ttff_s,ttff_from_version_s,fix,satellites_used,best_snr";
constexpr char kCsvLineEnd[] = "\r\n";

std::string optionalSeconds(std::int64_t ms, const char* none) {
    return ms == kNoTime ? none : formatSeconds(ms);
}

// Satellites and signal levels exist only for a run that reached its fix.
std::string fixCount(const RunRecord& r, int value, const char* none) {
    return r.outcome == Outcome::fixed ? std::to_string(value) : none;
}

std::string jsonStatistics(const TimeStatistics& t) {
    auto value = [&](double ms) { return t.count ? formatSeconds(ms) : std::string("null"); };
    return "{\"count\": " + std::to_string(t.count) + ", \"min_s\": " + value(t.minMs) +
           ", \"median_s\": " + value(t.medianMs) + ", \"mean_s\": " + value(t.meanMs) +
           ", \"p95_s\": " + value(t.p95Ms) + ", \"max_s\": " + value(t.maxMs) +
           ", \"stddev_s\": " + value(t.stddevMs) + "}";
}

std::string jsonRun(const RunRecord& r) {
    return "{\"run\": " + std::to_string(r.number) + ", \"mode\": " + jsonString(modeLabel(r.mode)) +
           ", \"outcome\": " + jsonString(outcomeLabel(r.outcome)) +
           ", \"ttff_s\": " + optionalSeconds(r.fromCommandMs, "null") +
           ", \"ttff_from_version_s\": " + optionalSeconds(r.fromVersionMs, "null") +
           ", \"fix\": " + (r.fix == FixKind::none ? std::string("null") : jsonString(fixKindLabel(r.fix))) +
           ", \"satellites_used\": " + fixCount(r, r.satellitesUsed, "null") +
           ", \"best_snr\": " + fixCount(r, r.bestSnr, "null") + "}";
}

}  // namespace

std::string formatSeconds(std::int64_t ms) {
    const std::int64_t magnitude = ms < 0 ? -ms : ms;
    char fraction[8];
    std::snprintf(fraction, sizeof fraction, "%03d", static_cast<int>(magnitude % 1000));
    return (ms < 0 ? "-" : "") + std::to_string(magnitude / 1000) + "." + fraction;
}

std::string formatSeconds(double ms) {
    return formatSeconds(static_cast<std::int64_t>(std::llround(ms)));
}

std::string csvField(std::string_view text) {
    if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
    std::string out = "\"";
    for (char c : text) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

std::string jsonString(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", u);
            out += escaped;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

SummaryFigures summaryFigures(const TimeStatistics& t, const char* none) {
    SummaryFigures figures;
    size_t i = 0;
    for (double ms : {t.minMs, t.medianMs, t.meanMs, t.p95Ms, t.maxMs, t.stddevMs})
        figures[i++] = t.count ? formatSeconds(ms) : none;
    return figures;
}

std::array<std::string, kRunFieldCount> runFields(const RunRecord& r) {
    return {std::to_string(r.number),
            modeLabel(r.mode),
            outcomeLabel(r.outcome),
            optionalSeconds(r.fromCommandMs, ""),
            optionalSeconds(r.fromVersionMs, ""),
            fixKindLabel(r.fix),
            fixCount(r, r.satellitesUsed, ""),
            fixCount(r, r.bestSnr, "")};
}

namespace {

void appendCsvRows(std::string& out, const std::vector<RunRecord>& runs, const std::string& prefix) {
    for (const RunRecord& r : runs) {
        out += prefix;
        const auto fields = runFields(r);
        for (size_t i = 0; i < fields.size(); ++i) out += (i ? "," : "") + csvField(fields[i]);
        out += kCsvLineEnd;
    }
}

}  // namespace

std::string toCsv(const std::vector<RunRecord>& runs) {
    std::string out = std::string(kCsvHeader) + kCsvLineEnd;
    appendCsvRows(out, runs, "");
    return out;
}

std::string toRackCsv(const std::vector<ReceiverRuns>& receivers) {
    std::string out = std::string("receiver,") + kCsvHeader + kCsvLineEnd;
    for (const ReceiverRuns& r : receivers) appendCsvRows(out, *r.runs, csvField(r.label) + ",");
    return out;
}

std::string toRackJson(const std::vector<ReceiverRuns>& receivers) {
    std::string out = "{\"receivers\": [";
    std::vector<RunRecord> pooled;
    for (size_t i = 0; i < receivers.size(); ++i) {
        const ReceiverRuns& r = receivers[i];
        out += std::string(i ? "," : "") + "\n{\"label\": " + jsonString(r.label) +
               ", \"port\": " + jsonString(r.port) + ", \"firmware\": " + jsonString(r.firmware) +
               ", \"campaign\": " + toJson(*r.settings, *r.runs) + "}";
        pooled.insert(pooled.end(), r.runs->begin(), r.runs->end());
    }
    const CampaignStatistics stats = statisticsOf(pooled);
    return out + "],\n\"statistics\": {\"runs\": " + std::to_string(stats.runs) +
           ", \"fixes\": " + std::to_string(stats.fixes) + ", \"timeouts\": " + std::to_string(stats.timeouts) +
           ", \"device_lost\": " + std::to_string(stats.deviceLost) +
           ", \"from_command\": " + jsonStatistics(stats.fromCommand) +
           ", \"from_version\": " + jsonStatistics(stats.fromVersion) + "}}\n";
}

std::string toJson(const CampaignSettings& settings, const std::vector<RunRecord>& runs) {
    const CampaignStatistics stats = statisticsOf(runs);
    std::string out = "{\n  \"mode\": " + jsonString(modeLabel(settings.mode)) +
                      ",\n  \"runs_planned\": " + std::to_string(settings.runs) +
                      ",\n  \"timeout_s\": " + std::to_string(settings.timeoutSeconds) +
                      ",\n  \"pause_s\": " + std::to_string(settings.pauseSeconds) +
                      ",\n  \"criterion\": " + jsonString(criterionLabel(settings.criterion)) +
                      ",\n  \"hold\": " + std::to_string(settings.hold) + ",\n  \"runs\": [";
    for (size_t i = 0; i < runs.size(); ++i) out += (i ? ",\n    " : "\n    ") + jsonRun(runs[i]);
    out += runs.empty() ? "],\n" : "\n  ],\n";
    out += "  \"statistics\": {\"runs\": " + std::to_string(stats.runs) +
           ", \"fixes\": " + std::to_string(stats.fixes) + ", \"timeouts\": " + std::to_string(stats.timeouts) +
           ", \"device_lost\": " + std::to_string(stats.deviceLost) +
           ",\n    \"from_command\": " + jsonStatistics(stats.fromCommand) +
           ",\n    \"from_version\": " + jsonStatistics(stats.fromVersion) + "}\n}\n";
    return out;
}

std::string exportText(ExportFormat format, const CampaignSettings& settings, const std::vector<RunRecord>& runs) {
    return format == ExportFormat::json ? toJson(settings, runs) : toCsv(runs);
}

namespace {

struct Closer {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, Closer>;

}  // namespace

bool writeTextFile(const std::string& path, std::string_view text, std::string& error) {
    File file(std::fopen(path.c_str(), "wb"));
    if (!file) {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    const bool written = std::fwrite(text.data(), 1, text.size(), file.get()) == text.size();
    // Close here, so a full disk reported only at the flush is not missed.
    const bool closed = std::fclose(file.release()) == 0;
    if (!written || !closed) {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

bool readTextFile(const std::string& path, std::string& text, std::string& error) {
    File file(std::fopen(path.c_str(), "rb"));
    if (!file) {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    text.clear();
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file.get())) > 0;) text.append(buffer, n);
    if (std::ferror(file.get())) {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

}  // namespace campaign
