#include "SkyLayout.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>

namespace views {

namespace {

constexpr int kGpsTalker = nmea::indexOf(nmea::GnssSystem::gps);
constexpr int kLabelGap = 1;      // between a marker's edge and its label
constexpr int kFurthestRing = 4;  // label places this many label heights out
constexpr int kLabelOverlapCost = 1000;
constexpr int kMarkerOverlapCost = 100;
constexpr int kOutsideCost = 1000;
constexpr int kLegendMargin = 3;   // from the area's frame
constexpr int kLegendSpacing = 3;  // between two entries of a row

bool before(const nmea::Satellite& a, const nmea::Satellite& b) {
    if (a.id.system != b.id.system) return nmea::indexOf(a.id.system) < nmea::indexOf(b.id.system);
    return a.id.svid < b.id.svid;
}

int outsideArea(const Box& b, const Box& bounds) {
    return b.width * b.height - overlapArea(b, bounds);
}

Box markBox(Point p, int radius) {
    return {p.x - radius, p.y - radius, 2 * radius + 1, 2 * radius + 1};
}

// Label places around a marker, nearest first: right, left, above, below,
// then the diagonals; ring k is k label heights further out.
constexpr std::size_t kPlacesPerRing = 8;
constexpr std::size_t kPlaces = kPlacesPerRing * (kFurthestRing + 1);
std::array<Box, kPlaces> candidates(const LabelRequest& r, int radius) {
    std::array<Box, kPlaces> out;
    const int w = r.width, h = r.height, x = r.mark.x, y = r.mark.y;
    const int diagonal = radius * 7 / 10 + kLabelGap;
    for (int k = 0; k <= kFurthestRing; ++k) {
        const int d = radius + kLabelGap + k * h;
        const int dd = diagonal + k * h;
        Box* ring = &out[static_cast<std::size_t>(k) * kPlacesPerRing];
        ring[0] = {x + d, y - h / 2, w, h};
        ring[1] = {x - d - w, y - h / 2, w, h};
        ring[2] = {x - w / 2, y - d - h, w, h};
        ring[3] = {x - w / 2, y + d, w, h};
        ring[4] = {x + dd, y - dd - h, w, h};
        ring[5] = {x - dd - w, y - dd - h, w, h};
        ring[6] = {x + dd, y + dd, w, h};
        ring[7] = {x - dd - w, y + dd, w, h};
    }
    return out;
}

// The smallest box that holds all of `boxes`.
Box reachOf(std::span<const Box> boxes) {
    int left = boxes[0].left, top = boxes[0].top, right = boxes[0].right(), bottom = boxes[0].bottom();
    for (const Box& b : boxes) {
        left = std::min(left, b.left);
        top = std::min(top, b.top);
        right = std::max(right, b.right());
        bottom = std::max(bottom, b.bottom());
    }
    return {left, top, right - left, bottom - top};
}

// A box clear of the disc: its point nearest the centre lies outside it.
bool clearOfDisc(const Box& b, const SkyFrame& f) {
    const double nx = std::clamp<double>(f.cx, b.left, b.right());
    const double ny = std::clamp<double>(f.cy, b.top, b.bottom());
    return std::hypot(nx - f.cx, ny - f.cy) > f.radius + 1;
}

// One corner's rows of entries from `next` on; a row takes entries while
// they stay clear of the disc. Returns the index of the first entry left.
std::size_t fillCorner(std::span<const int> widths, std::size_t next, int lineHeight, const SkyFrame& f, int areaWidth,
                       bool right, std::vector<Box>& out) {
    for (int top = kLegendMargin; next < widths.size(); top += lineHeight) {
        int x = right ? areaWidth - kLegendMargin : kLegendMargin;
        std::size_t inRow = 0;
        while (next < widths.size()) {
            const int w = widths[next];
            const Box b{right ? x - w : x, top, w, lineHeight};
            if (!clearOfDisc(b, f) || b.left < kLegendMargin || b.right() > areaWidth - kLegendMargin) break;
            out.push_back(b);
            x = right ? b.left - kLegendSpacing : b.right() + kLegendSpacing;
            ++next;
            ++inRow;
        }
        if (inRow == 0) return next;
    }
    return next;
}

struct Flow {
    std::vector<BarSlot> columns;
    std::vector<GroupLead> leads;
    int rows = 0;
    int width = 0;
};

int columnAt(const BarsMetrics& m, std::size_t k, int column) {
    return k < m.widerColumns.size() ? std::max(column, m.widerColumns[k]) : column;
}

// Columns and caption cells set in rows of `rowWidth`; with `rowsOnly`
// only the rows are counted (the row search tries many widths).
Flow flow(std::span<const nmea::GnssSystem> systems, int rowWidth, int column, const BarsMetrics& m,
          bool rowsOnly = false) {
    Flow f;
    f.rows = systems.empty() ? 0 : 1;
    int x = 0;
    for (std::size_t k = 0; k < systems.size(); ++k) {
        const bool newGroup = k > 0 && systems[k] != systems[k - 1];
        int left = x + (newGroup && x > 0 ? m.groupGap : 0);
        int lead = k == 0 || newGroup ? m.groupLead : 0;
        const int w = columnAt(m, k, column);
        if (x > 0 && left + lead + w > rowWidth) {
            ++f.rows;
            left = 0;
            lead = m.groupLead;
        }
        if (lead > 0) {
            if (!rowsOnly) f.leads.push_back({{left, f.rows - 1}, k});
            left += lead;
        }
        if (!rowsOnly) f.columns.push_back({left, f.rows - 1, w});
        x = left + w;
        f.width = std::max(f.width, x);
    }
    return f;
}

}  // namespace

bool drawsEverySystem(const nmea::SkyModel& sky) {
    for (const nmea::Satellite& s : sky.satellites())
        for (std::size_t i = 0; i < s.levelCount; ++i)
            if (s.levels[i].talkerKey != kGpsTalker) return true;
    return false;
}

std::vector<nmea::GnssSystem> systemsInSky(const nmea::SkyModel& sky) {
    std::array<bool, nmea::kSystemCount> present{};
    for (const nmea::Satellite& s : sky.satellites())
        present[static_cast<std::size_t>(nmea::indexOf(s.id.system))] = true;
    std::vector<nmea::GnssSystem> out;
    for (int i = 0; i < nmea::kSystemCount; ++i)
        if (present[static_cast<std::size_t>(i)]) out.push_back(static_cast<nmea::GnssSystem>(i));
    return out;
}

std::vector<nmea::Satellite> sortedSatellites(const nmea::SkyModel& sky) {
    const auto all = sky.satellites();
    std::vector<nmea::Satellite> out(all.begin(), all.end());
    std::sort(out.begin(), out.end(), before);
    return out;
}

SatelliteUse skyUse(const nmea::Satellite& satellite, bool fix3D) {
    if (!satellite.used) return SatelliteUse::GpsIdle;
    return fix3D ? SatelliteUse::GpsUsed3D : SatelliteUse::GpsUsed;
}

std::string identityLabel(const nmea::SatelliteId& id) {
    return nmea::idText(id);
}

namespace {

// Boxes in the order of their left edges: those that can reach into a box
// lie between two places found by halving, whatever its size, since none
// is wider than the widest.
class BoxesByLeft {
public:
    struct Entry {
        Box box;
        std::size_t index = 0;
    };
    explicit BoxesByLeft(std::size_t n) { entries_.reserve(n); }
    void add(const Box& b, std::size_t index) {
        const auto at = std::upper_bound(entries_.begin(), entries_.end(), b.left,
                                         [](int left, const Entry& e) { return left < e.box.left; });
        entries_.insert(at, {b, index});
        widest_ = std::max(widest_, b.width);
    }
    // The boxes that share pixels with `reach`, but the one of `skip`.
    void reaching(const Box& reach, std::vector<Box>& into, std::size_t skip = SIZE_MAX) const {
        into.clear();
        const auto first = std::lower_bound(entries_.begin(), entries_.end(), reach.left - widest_ + 1,
                                            [](const Entry& e, int left) { return e.box.left < left; });
        for (auto e = first; e != entries_.end() && e->box.left < reach.right(); ++e)
            if (e->index != skip && overlapArea(reach, e->box) > 0) into.push_back(e->box);
    }

private:
    std::vector<Entry> entries_;
    int widest_ = 0;
};

// Each request in turn, in the first place of least cost.
std::vector<LabelSpot> placeAll(std::span<const LabelRequest> requests, int markRadius, const Box& bounds) {
    BoxesByLeft marks(requests.size());
    for (std::size_t i = 0; i < requests.size(); ++i) marks.add(markBox(requests[i].mark, markRadius), i);
    BoxesByLeft labels(requests.size());
    std::vector<LabelSpot> placed;
    placed.reserve(requests.size());
    // Only labels and markers that reach into one of a ring's places can
    // cost anything there: the others are left out before the ring's places
    // are tried, in their order. Costs only add up, so the sums (and the
    // choice) stay the same. Most labels find a free place in the first
    // ring or two.
    std::vector<Box> nearLabels, nearMarks;
    nearLabels.reserve(requests.size());
    nearMarks.reserve(requests.size());
    for (std::size_t i = 0; i < requests.size(); ++i) {
        const std::array<Box, kPlaces> places = candidates(requests[i], markRadius);
        std::int64_t bestCost = std::numeric_limits<std::int64_t>::max();
        std::size_t best = 0;
        for (std::size_t c = 0; c < places.size() && bestCost > 0; ++c) {
            if (c % kPlacesPerRing == 0) {
                const Box reach = reachOf(std::span(places).subspan(c, kPlacesPerRing));
                labels.reaching(reach, nearLabels);
                marks.reaching(reach, nearMarks, i);
            }
            // A place is given up once it cannot beat the best.
            std::int64_t cost = std::int64_t{kOutsideCost} * outsideArea(places[c], bounds);
            for (std::size_t l = 0; l < nearLabels.size() && cost < bestCost; ++l)
                cost += std::int64_t{kLabelOverlapCost} * overlapArea(places[c], nearLabels[l]);
            for (std::size_t m = 0; m < nearMarks.size() && cost < bestCost; ++m)
                cost += std::int64_t{kMarkerOverlapCost} * overlapArea(places[c], nearMarks[m]);
            if (cost < bestCost) {
                bestCost = cost;
                best = c;
            }
        }
        // The first ring touches the marker; the others stand apart from it.
        placed.push_back({places[best], best >= kPlacesPerRing});
        labels.add(places[best], i);
    }
    return placed;
}

}  // namespace

std::vector<LabelSpot> placeLabels(std::span<const LabelRequest> requests, int markRadius, const Box& bounds) {
    // A receiver's satellites move by a degree in a minute or more, so most
    // epochs ask for the very placement of the epoch before.
    struct Last {
        std::vector<LabelRequest> requests;
        int markRadius = -1;
        Box bounds;
        std::vector<LabelSpot> spots;
    };
    static thread_local Last last;
    if (markRadius == last.markRadius && bounds == last.bounds && std::ranges::equal(requests, last.requests))
        return last.spots;
    std::vector<LabelSpot> placed = placeAll(requests, markRadius, bounds);
    last = {{requests.begin(), requests.end()}, markRadius, bounds, placed};
    return placed;
}

std::optional<std::vector<Box>> legendBoxes(std::span<const int> widths, int lineHeight, const SkyFrame& frame,
                                            int areaWidth, int areaHeight) {
    std::vector<Box> out;
    std::size_t next = fillCorner(widths, 0, lineHeight, frame, areaWidth, false, out);
    next = fillCorner(widths, next, lineHeight, frame, areaWidth, true, out);
    if (next < widths.size()) return std::nullopt;
    for (const Box& b : out)
        if (b.bottom() > areaHeight - kLegendMargin) return std::nullopt;
    return out;
}

BarsPlan planBars(std::span<const nmea::GnssSystem> systems, int width, int height, const BarsMetrics& m) {
    BarsPlan plan;
    const int n = static_cast<int>(systems.size());
    if (n == 0 || m.columnWidth <= 0) return plan;
    int groups = 1;
    for (std::size_t k = 1; k < systems.size(); ++k) groups += systems[k] != systems[k - 1] ? 1 : 0;
    const int rowsAllowed = std::max(1, m.minRowHeight > 0 ? height / m.minRowHeight : 1);

    int column = m.columnWidth;
    int fixed = (groups - 1) * m.groupGap + groups * m.groupLead;
    for (std::size_t k = 0; k < systems.size(); ++k) fixed += columnAt(m, k, column) - column;
    if (n * column + fixed <= width) column = std::min(2 * m.columnWidth, (width - fixed) / n);

    // Widen the rows a column at a time until they number no more than the
    // height allows; the widest is one row of everything.
    int rowWidth = std::max(width, column);
    while (flow(systems, rowWidth, column, m, true).rows > rowsAllowed) rowWidth += column;
    Flow f = flow(systems, rowWidth, column, m);
    plan.columns = std::move(f.columns);
    plan.leads = std::move(f.leads);
    plan.columnWidth = column;
    plan.rows = f.rows;
    plan.rowHeight = height / f.rows;
    plan.contentWidth = f.width;
    return plan;
}

StrongestPick strongest(std::span<const nmea::Satellite> sorted, int room) {
    StrongestPick pick;
    const int n = static_cast<int>(sorted.size());
    if (room >= n) {
        pick.shown.assign(sorted.begin(), sorted.end());
        return pick;
    }
    room = std::max(room, 0);
    std::vector<std::size_t> order(sorted.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    // Ties keep the drawing order, so the same scene always shows the same bars.
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return sorted[a].snr > sorted[b].snr; });
    order.resize(static_cast<std::size_t>(room));
    std::sort(order.begin(), order.end());
    for (std::size_t i : order) pick.shown.push_back(sorted[i]);
    pick.rest = n - room;
    return pick;
}

}  // namespace views
