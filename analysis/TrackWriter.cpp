#include "TrackWriter.h"

#include <charconv>
#include <cmath>
#include <string_view>

#include "Format.h"
#include "UtcTime.h"

namespace analysis {
namespace {

constexpr std::string_view kXmlDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
constexpr std::string_view kGpxOpen =
    "<gpx version=\"1.1\" creator=\"vantel\" xmlns=\"http://www.topografix.com/GPX/1/1\">\n"
    "<trk><name>vantel track</name><trkseg>\n";
constexpr std::string_view kGpxClose = "</trkseg></trk>\n</gpx>\n";
constexpr std::string_view kKmlOpen =
    "<kml xmlns=\"http://www.opengis.net/kml/2.2\">\n<Document><name>vantel track</name>\n";
constexpr std::string_view kKmlClose = "</Document>\n</kml>\n";
constexpr int kMetreDecimals = 3;

void appendNumber(std::string& out, double value) {
    char buf[64];
    char* end = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, kMetreDecimals).ptr;
    while (end[-1] == '0') --end;
    if (end[-1] == '.') --end;
    out.append(buf, end);
}

// A receiver's corrupted field may read as a value no file should carry.
bool usable(const std::optional<double>& v) {
    return v && std::isfinite(*v) && std::fabs(*v) < 1e9;
}

std::string_view gpxFix(FixKind k) {
    return k == FixKind::fix2D ? "2d" : "3d";
}

std::string_view fixName(FixKind k) {
    return k == FixKind::fix2D ? "2D" : "3D";
}

void element(std::string& out, std::string_view name, std::string_view value) {
    out.append("<").append(name).append(">").append(value).append("</").append(name).append(">");
}

// lon,lat[,alt] as KML writes a coordinate.
void appendCoordinate(std::string& out, const TrackPoint& p) {
    nmea::appendDegrees(out, p.longitude);
    out += ',';
    nmea::appendDegrees(out, p.latitude);
    if (usable(p.altitude)) {
        out += ',';
        appendNumber(out, *p.altitude);
    }
}

void kmlData(std::string& out, std::string_view name, std::string_view value) {
    out.append("<Data name=\"").append(name).append("\"><value>").append(value).append("</value></Data>");
}

void kmlPlacemark(const TrackPoint& p, std::string& out) {
    out += "<Placemark>";
    if (p.dated) {
        out += "<TimeStamp>";
        element(out, "when", isoTime(p.utcMs));
        out += "</TimeStamp>";
    }
    out += "<ExtendedData>";
    kmlData(out, "fix", fixName(p.fix));
    kmlData(out, "satellites", std::to_string(p.satellites));
    if (usable(p.hdop)) {
        std::string hdop;
        appendNumber(hdop, *p.hdop);
        kmlData(out, "hdop", hdop);
    }
    out += "</ExtendedData><Point><coordinates>";
    appendCoordinate(out, p);
    out += "</coordinates></Point></Placemark>\n";
}

}  // namespace

void GpxWriter::begin(std::string& out) {
    out += kXmlDeclaration;
    out += kGpxOpen;
}

void GpxWriter::point(const TrackPoint& p, std::string& out) {
    out += "<trkpt lat=\"";
    nmea::appendDegrees(out, p.latitude);
    out += "\" lon=\"";
    nmea::appendDegrees(out, p.longitude);
    out += "\">";
    if (usable(p.altitude)) {
        out += "<ele>";
        appendNumber(out, *p.altitude);
        out += "</ele>";
    }
    if (p.dated) element(out, "time", isoTime(p.utcMs));
    element(out, "fix", gpxFix(p.fix));
    element(out, "sat", std::to_string(p.satellites));
    if (usable(p.hdop)) {
        out += "<hdop>";
        appendNumber(out, *p.hdop);
        out += "</hdop>";
    }
    out += "</trkpt>\n";
}

void GpxWriter::end(std::string& out) {
    out += kGpxClose;
}

void writeGpx(std::span<const TrackPoint> points, std::string& out) {
    GpxWriter::begin(out);
    for (const TrackPoint& p : points) GpxWriter::point(p, out);
    GpxWriter::end(out);
}

void writeKml(std::span<const TrackPoint> points, std::string& out) {
    out += kXmlDeclaration;
    out += kKmlOpen;
    out += "<Placemark><name>Track</name><LineString><altitudeMode>absolute</altitudeMode><coordinates>\n";
    for (const TrackPoint& p : points) {
        appendCoordinate(out, p);
        out += '\n';
    }
    out += "</coordinates></LineString></Placemark>\n<Folder><name>Fixes</name>\n";
    for (const TrackPoint& p : points) kmlPlacemark(p, out);
    out += "</Folder>\n";
    out += kKmlClose;
}

}  // namespace analysis
