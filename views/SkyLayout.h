#pragma once

#include <QString>

// Geometry of the views for receivers of several constellations: which
// satellites are drawn and in what order, where marker labels go so that
// none covers another, where the legend fits beside the sky disc, and how
// the signal bars are grouped, wrapped or scrolled. Plain C++, no Qt.

#include <algorithm>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <SkyModel.h>

#include "ViewGeometry.h"

namespace views {

// A receiver heard only through the $GP talker (GPS, and the SBAS and QZSS
// satellites a $GPGSV lists beside it) is drawn as the tools always have:
// its in-view list, plain numbers, the classic shades. Anything heard from
// another talker draws every satellite of the sky model with its identity.
bool drawsEverySystem(const nmea::SkyModel& sky);

// The systems with a satellite in the sky, in the tools' order.
std::vector<nmea::GnssSystem> systemsInSky(const nmea::SkyModel& sky);

// The sky's satellites in drawing order: by system, then by number.
std::vector<nmea::Satellite> sortedSatellites(const nmea::SkyModel& sky);

// Use of a sky satellite for its shade: in the fix, or only tracked.
SatelliteUse skyUse(const nmea::Satellite& satellite, bool fix3D);

// "G05", "R12", "S133": the label of a marker or a bar.
std::string identityLabel(const nmea::SatelliteId& id);
// The same as a QString, kept per satellite: the views show the same few
// dozen at every epoch.
QString identityText(const nmea::SatelliteId& id);

struct Box {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    int right() const { return left + width; }
    int bottom() const { return top + height; }
    friend bool operator==(const Box&, const Box&) = default;
};
// Inline: label placement tries it some ten thousand times an epoch in a
// sky of 40 satellites.
inline int overlapArea(const Box& a, const Box& b) {
    const int w = std::min(a.right(), b.right()) - std::max(a.left, b.left);
    const int h = std::min(a.bottom(), b.bottom()) - std::max(a.top, b.top);
    return w > 0 && h > 0 ? w * h : 0;
}

// A marker's label of `width` x `height` pixels, to be set beside the
// marker at `mark`.
struct LabelRequest {
    Point mark;
    int width = 0;
    int height = 0;
    friend bool operator==(const LabelRequest&, const LabelRequest&) = default;
};
struct LabelSpot {
    Box box;
    bool leader = false;  // set apart from its marker: draw a line to it
};
// Beside each marker (radius `markRadius`) in the first free place of a few
// around it, then further out with a leader line: no label covers another
// label or another marker while any such place within `bounds` is left.
// Requests are served in order, so the caller puts the crowded ones first.
// The same requests as the last call's are answered with its placement.
std::vector<LabelSpot> placeLabels(std::span<const LabelRequest> requests, int markRadius, const Box& bounds);
// For tests: the ways of pricing places this processor has (plain
// arithmetic first, then wider vector instructions), and placing by one of
// them from now on (the widest is the default).
int placementInstructionSets();
void placeWithInstructionSet(int set);

// The legend's entries (`widths` x `lineHeight`) set in rows from the top
// corners of the sky area inward, each entry clear of the disc; nothing
// when they do not all fit.
std::optional<std::vector<Box>> legendBoxes(std::span<const int> widths, int lineHeight, const SkyFrame& frame,
                                            int areaWidth, int areaHeight);

struct BarsMetrics {
    int columnWidth = 0;   // narrowest column that holds a label
    int groupGap = 0;      // between two constellations
    int minRowHeight = 0;  // label row plus a bar tall enough to read
    int groupLead = 0;     // a caption cell before each constellation's columns
    // Columns whose label is wider than the narrowest (by column; none: all
    // are `columnWidth`).
    std::span<const int> widerColumns;
};
struct BarSlot {
    int left = 0;  // in the bars' content, which may be wider than the area
    int row = 0;
    int width = 0;
    friend bool operator==(const BarSlot&, const BarSlot&) = default;
};
// A constellation's caption cell: where its columns begin, and again at the
// start of each row its columns wrap onto.
struct GroupLead {
    BarSlot slot;
    std::size_t firstColumn = 0;
    friend bool operator==(const GroupLead&, const GroupLead&) = default;
};
struct BarsPlan {
    std::vector<BarSlot> columns;
    std::vector<GroupLead> leads;  // only with a group lead
    int columnWidth = 0;
    int rows = 0;
    int rowHeight = 0;
    int contentWidth = 0;
    bool scrolls(int areaWidth) const { return contentWidth > areaWidth; }
    friend bool operator==(const BarsPlan&, const BarsPlan&) = default;
};
// Columns in `systems` order, a gap where the constellation changes, wrapped
// into as many rows as the height gives room for; what still does not fit
// makes the content wider than the area, to be scrolled, rather than the
// labels smaller. A single row of few columns widens them (up to twice).
// With a group lead each constellation's columns follow a caption cell.
BarsPlan planBars(std::span<const nmea::GnssSystem> systems, int width, int height, const BarsMetrics& metrics);

// The columns the handheld's narrow bars show: the `room` strongest, in
// their drawing order; the rest is counted apart.
struct StrongestPick {
    std::vector<nmea::Satellite> shown;
    int rest = 0;
};
StrongestPick strongest(std::span<const nmea::Satellite> sorted, int room);

}  // namespace views
