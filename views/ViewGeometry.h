#pragma once

#include <cstdint>

namespace nmea {
struct ReceiverStatus;
struct SatelliteRecord;
}  // namespace nmea

namespace views {

// The desktop tool and the handheld share the drawing scheme; where the
// handheld differs, the difference is keyed on this.
enum class Variant { Desktop, Handheld };

struct Point {
    int x = 0;
    int y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

// Azimuth/elevation in degrees to a pixel: north up, east right, zenith at the
// centre, horizon on the circle of radius r. The factors are the ones the tool
// has always used (3.14159 / 180 and 1 / 90); results truncate toward zero.
Point skyPoint(double azimuth, double elevation, double r, int cx, int cy);

struct SkyFrame {
    double radius = 0;  // held as floating, computed by integer division
    int cx = 0;
    int cy = 0;
};
SkyFrame skyFrame(Variant variant, int width, int height);

// Radius of elevation ring i (1..5 for 75, 60, 45, 30, 15 degrees).
int ringRadius(double r, int i);

// How many in-view entries a view draws: the receiver's count, but never more
// than the list holds (a GSV may announce more than a list keeps) nor below 0.
int drawnCount(Variant variant, const nmea::ReceiverStatus& status);
int inViewListSize(Variant variant);

struct BarLayout {
    int count = 0;       // columns
    int cellWidth = 0;   // w
    int fontWidth = 0;   // label font width
    int fontHeight = 0;  // label font height
    int baseline = 0;    // b: bottom of the cells, top of the PRN row
    double step = 0;     // s: distance between cell starts
    // Below one pixel per cell there is nothing legible to draw.
    bool drawsCells() const { return count > 0 && cellWidth >= 1; }
};
BarLayout barLayout(Variant variant, int width, int height, int count);
int cellLeft(const BarLayout& layout, int k);

// Top row of a bar of `snr` against the scale `highest`, clamped to the
// column (rows 2 .. baseline - 2): a value above the scale fills the column,
// 0 or less fills nothing.
int barTop(int highest, int snr, int baseline);

// Whether an SNR may raise the bars' scale. The handheld ignores values of 70
// and more, which its receivers report for satellites they do not really track.
bool raisesScale(Variant variant, int snr);

// New scale after seeing the drawn satellites; never lower than `highest`.
int raisedScale(Variant variant, const nmea::ReceiverStatus& status, int highest);

// The use of a satellite that picks its colour in both views.
enum class SatelliteUse { GpsUsed3D, GpsUsed, GpsIdle, SbasUsed, SbasActive, SbasIdle };
SatelliteUse satelliteUse(const nmea::ReceiverStatus& status, std::int32_t prn);

// The record a view draws: an empty entry or an unknown PRN reads as all zero.
const nmea::SatelliteRecord& drawnRecord(const nmea::ReceiverStatus& status, std::int32_t prn);

// Whether the sky plot leaves a satellite out: nothing known about it.
bool hiddenInSky(const nmea::SatelliteRecord& record);

}  // namespace views
