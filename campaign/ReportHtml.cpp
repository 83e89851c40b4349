// The report as one HTML page with inline SVG plots.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "Export.h"
#include "Report.h"

namespace campaign {
namespace {

// Plot geometry in SVG user units.
constexpr int kCdfWidth = 640, kCdfHeight = 320;
constexpr int kHistWidth = 320, kHistHeight = 200;
constexpr int kMarginLeft = 48, kMarginRight = 16, kMarginTop = 12, kMarginBottom = 36;
constexpr int kHistogramBins = 24;
constexpr size_t kCdfPoints = 400;  // a line needs no more to look smooth
constexpr int kMostTicks = 8;
constexpr const char* kPalette[] = {"#1f77b4", "#d62728", "#2ca02c", "#9467bd", "#ff7f0e", "#17becf", "#8c564b"};

constexpr char kStyle[] =
    "body{font-family:sans-serif;margin:24px;color:#222}"
    "table{border-collapse:collapse;margin:8px 0 16px}"
    "th,td{border:1px solid #bbb;padding:3px 8px;text-align:right}"
    "th:first-child,td:first-child,td:nth-child(2){text-align:left}"
    ".slower{color:#b00020;font-weight:bold}.faster{color:#006400;font-weight:bold}"
    "svg{background:#fff;border:1px solid #ddd;margin:4px}"
    "svg text{font-size:11px;fill:#333}"
    ".plots{display:flex;flex-wrap:wrap}";

// Text from receivers and the command line goes into the page as text only.
std::string html(std::string_view text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '&':
                out += "&amp;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

std::string number(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", v);
    return text;
}

const char* colourOf(size_t firmwareIndex) {
    return kPalette[firmwareIndex % std::size(kPalette)];
}

// A round step (1, 2 or 5 times a power of ten) giving at most kMostTicks ticks.
double tickStep(double span) {
    if (span <= 0) return 1;
    const double raw = span / kMostTicks;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (double step : {1.0, 2.0, 5.0, 10.0})
        if (step * power >= raw) return step * power;
    return 10 * power;
}

struct Frame {
    int width, height;
    double xMax, yMax;  // data at the right and top edges
    double x(double v) const { return kMarginLeft + v / xMax * (width - kMarginLeft - kMarginRight); }
    double y(double v) const { return height - kMarginBottom - v / yMax * (height - kMarginTop - kMarginBottom); }
};

std::string line(double x1, double y1, double x2, double y2, const char* colour) {
    return "<line x1=\"" + number(x1) + "\" y1=\"" + number(y1) + "\" x2=\"" + number(x2) + "\" y2=\"" + number(y2) +
           "\" stroke=\"" + colour + "\"/>";
}

std::string label(double x, double y, const std::string& text, const char* anchor) {
    return "<text x=\"" + number(x) + "\" y=\"" + number(y) + "\" text-anchor=\"" + anchor + "\">" + html(text) +
           "</text>";
}

// Axes with ticks: x in seconds, y as given.
std::string axes(const Frame& f, double yStep, const std::string& xTitle, bool yPercent) {
    std::string out = line(kMarginLeft, f.y(0), f.width - kMarginRight, f.y(0), "#333") +
                      line(kMarginLeft, f.y(0), kMarginLeft, kMarginTop, "#333");
    const double xStep = tickStep(f.xMax);
    for (double v = 0; v <= f.xMax + 1e-9; v += xStep) {
        out += line(f.x(v), f.y(0), f.x(v), f.y(0) + 4, "#333");
        out += label(f.x(v), f.y(0) + 16, number(v), "middle");
    }
    for (double v = 0; v <= f.yMax + 1e-9; v += yStep) {
        out += line(kMarginLeft - 4, f.y(v), kMarginLeft, f.y(v), "#333");
        const std::string text = yPercent ? std::to_string(std::lround(v * 100)) + "%" : std::to_string(std::lround(v));
        out += label(kMarginLeft - 6, f.y(v) + 4, text, "end");
    }
    return out + label((kMarginLeft + f.width - kMarginRight) / 2.0, f.height - 4, xTitle, "middle");
}

double longestSeconds(const TtffReport& report, const std::string& mode) {
    double longest = 0;
    for (const FirmwareModeSummary& s : report.summaries)
        if (s.mode == mode && s.ttff.count) longest = std::max(longest, s.ttff.maxMs / 1000.0);
    return longest;
}

// The share of fixed runs that had their fix by each time, one line per firmware.
std::string cdfPlot(const TtffReport& report, const std::string& mode) {
    const double longest = longestSeconds(report, mode);
    if (longest <= 0) return {};
    const Frame f{kCdfWidth, kCdfHeight, std::ceil(longest / tickStep(longest)) * tickStep(longest), 1.0};
    std::string out = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(f.width) + "\" height=\"" +
                      std::to_string(f.height) + "\" role=\"img\"><title>" + html(mode) +
                      " start: cumulative share of fixes</title>" + axes(f, 0.25, "time to first fix (s)", true);
    int lines = 0;
    for (const std::string& firmware : report.firmware)
        if (const FirmwareModeSummary* s = report.find(firmware, mode); s && !s->times.empty()) ++lines;
    int legend = 0;
    for (size_t i = 0; i < report.firmware.size(); ++i) {
        const FirmwareModeSummary* s = report.find(report.firmware[i], mode);
        if (!s || s->times.empty()) continue;
        const size_t n = s->times.size();
        const size_t points = std::min(n, kCdfPoints);
        std::string path = number(f.x(0)) + "," + number(f.y(0));
        for (size_t p = 0; p < points; ++p) {
            const size_t at = points == n ? p : p * (n - 1) / (points - 1);
            const double x = f.x(static_cast<double>(s->times[at]) / 1000.0);
            path += " " + number(x) + "," + number(f.y(static_cast<double>(at) / n)) + " " + number(x) + "," +
                    number(f.y(static_cast<double>(at + 1) / n));
        }
        out += "<polyline fill=\"none\" stroke-width=\"2\" stroke=\"" + std::string(colourOf(i)) + "\" points=\"" +
               path + "\"/>";
        // Lower right: the lines rise to the top right, the bottom right stays clear.
        const double ly = f.y(0) - 12.0 - 16.0 * (lines - 1 - legend++);
        out += line(f.width - 170, ly - 4, f.width - 150, ly - 4, colourOf(i));
        out += label(f.width - 146, ly, s->firmware + " (" + std::to_string(s->fixes) + ")", "start");
    }
    return out + "</svg>";
}

std::string histogramPlot(const FirmwareModeSummary& s, size_t firmwareIndex) {
    const Histogram h = histogramOf(s.times, kHistogramBins);
    if (h.binMs == 0) return {};
    const double end = static_cast<double>(h.firstMs + h.binMs * static_cast<std::int64_t>(h.counts.size())) / 1000.0;
    const double yStep = tickStep(h.highest);
    const Frame f{kHistWidth, kHistHeight, end, std::max(1.0, std::ceil(h.highest / yStep) * yStep)};
    std::string out = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(f.width) + "\" height=\"" +
                      std::to_string(f.height) + "\" role=\"img\"><title>" + html(s.firmware + ", " + s.mode) +
                      "</title>" + axes(f, std::max(1.0, yStep), "ttff (s), " + s.firmware + ", " + s.mode, false);
    for (size_t b = 0; b < h.counts.size(); ++b) {
        if (h.counts[b] == 0) continue;
        const double left = f.x(static_cast<double>(h.firstMs + h.binMs * static_cast<std::int64_t>(b)) / 1000.0);
        const double right = f.x(static_cast<double>(h.firstMs + h.binMs * static_cast<std::int64_t>(b + 1)) / 1000.0);
        out += "<rect x=\"" + number(left) + "\" y=\"" + number(f.y(h.counts[b])) + "\" width=\"" +
               number(std::max(1.0, right - left - 1)) + "\" height=\"" + number(f.y(0) - f.y(h.counts[b])) +
               "\" fill=\"" + colourOf(firmwareIndex) + "\"/>";
    }
    return out + "</svg>";
}

std::string summaryTable(const TtffReport& report) {
    std::string out =
        "<table><tr><th>firmware</th><th>mode</th><th>runs</th><th>fixes</th><th>fix rate</th>"
        "<th>median (s)</th><th>p95 (s)</th><th>max (s)</th></tr>";
    for (const FirmwareModeSummary& s : report.summaries) {
        char rate[16];
        std::snprintf(rate, sizeof rate, "%.1f %%", s.fixRatePercent());
        out += "<tr><td>" + html(s.firmware) + "</td><td>" + html(s.mode) + "</td><td>" + std::to_string(s.runs) +
               "</td><td>" + std::to_string(s.fixes) + "</td><td>" + rate + "</td>";
        for (double ms : {s.ttff.medianMs, s.ttff.p95Ms, s.ttff.maxMs})
            out += "<td>" + (s.ttff.count ? formatSeconds(ms) : std::string("-")) + "</td>";
        out += "</tr>";
    }
    return out + "</table>";
}

std::string comparisonList(const TtffReport& report) {
    if (report.comparisons.empty()) return "<p>Fewer than two firmware versions to compare.</p>";
    std::string out = "<ul>";
    for (const FirmwareComparison& c : report.comparisons) {
        out += "<li>" + html(c.mode) + ": <b>" + html(c.candidate) + "</b> against <b>" + html(c.baseline) + "</b>: ";
        if (!c.enoughRuns) {
            out += "too few fixed runs to compare</li>";
            continue;
        }
        const std::string cls = c.significant ? c.verdict() : "same";
        out += "median " + signedSeconds(c.differenceMs) + " s (95 % CI " + signedSeconds(c.lowMs) + " to " +
               signedSeconds(c.highMs) + " s): <span class=\"" + cls + "\">" +
               (c.significant ? std::string("significantly ") + c.verdict() : c.verdict()) + "</span></li>";
    }
    return out + "</ul>";
}

}  // namespace

std::string reportHtml(const TtffReport& report) {
    std::string out =
        "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\"><title>TTFF history</title>"
        "<style>" +
        std::string(kStyle) + "</style></head><body>\n<h1>TTFF history</h1>\n<p>" + std::to_string(report.runs) +
        " runs" + (report.since.empty() ? "" : " since " + html(report.since)) +
        "; times from the restart command.</p>\n" + summaryTable(report) + "\n<h2>Firmware comparison</h2>\n" +
        comparisonList(report);
    for (const std::string& mode : report.modes) {
        out += "\n<h2>" + html(mode) + " start</h2>\n" + cdfPlot(report, mode) + "\n<div class=\"plots\">";
        for (size_t i = 0; i < report.firmware.size(); ++i)
            if (const FirmwareModeSummary* s = report.find(report.firmware[i], mode)) out += histogramPlot(*s, i);
        out += "</div>";
    }
    return out + "\n</body></html>\n";
}

}  // namespace campaign
