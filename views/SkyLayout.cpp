#include "SkyLayout.h"

#include <QHash>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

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
std::array<Box, kPlacesPerRing> ringOf(const LabelRequest& r, int radius, int k) {
    const int w = r.width, h = r.height, x = r.mark.x, y = r.mark.y;
    const int d = radius + kLabelGap + k * h;
    const int dd = radius * 7 / 10 + kLabelGap + k * h;
    return {Box{x + d, y - h / 2, w, h}, Box{x - d - w, y - h / 2, w, h}, Box{x - w / 2, y - d - h, w, h},
            Box{x - w / 2, y + d, w, h}, Box{x + dd, y - dd - h, w, h},   Box{x - dd - w, y - dd - h, w, h},
            Box{x + dd, y + dd, w, h},   Box{x - dd - w, y + dd, w, h}};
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

// Boxes in the order of their left edges, as four rows of edges: those that
// can reach into a box lie from a place found by halving (none is wider
// than the widest) up to the first that starts right of it.
class BoxesByLeft {
public:
    explicit BoxesByLeft(std::size_t n) {
        for (auto* row : {&left_, &top_, &right_, &bottom_, &index_, &weight_}) {
            row->reserve(n + kPadding);
            row->assign(kPadding, 0);
        }
    }
    // A box of `weight` per pixel it shares with a place.
    void add(const Box& b, int index, int weight) {
        const auto at = std::upper_bound(left_.begin(), left_.begin() + size_, b.left) - left_.begin();
        const auto put = [at](std::vector<int>& row, int v) { row.insert(row.begin() + at, v); };
        put(left_, b.left);
        put(top_, b.top);
        put(right_, b.right());
        put(bottom_, b.bottom());
        put(index_, index);
        put(weight_, weight);
        ++size_;
        widest_ = std::max(widest_, b.width);
    }
    // Entries [first, last) of those that may share pixels with `reach`.
    std::pair<std::ptrdiff_t, std::ptrdiff_t> band(const Box& reach) const {
        const auto begin = left_.begin(), end = left_.begin() + size_;
        return {std::lower_bound(begin, end, reach.left - widest_ + 1) - begin,
                std::lower_bound(begin, end, reach.right()) - begin};
    }
    const int* left() const { return left_.data(); }
    const int* top() const { return top_.data(); }
    const int* right() const { return right_.data(); }
    const int* bottom() const { return bottom_.data(); }
    const int* index() const { return index_.data(); }
    const int* weight() const { return weight_.data(); }

private:
    // Rows are read up to eight entries at a time: they end in seven
    // entries more than they hold, never taken.
    static constexpr std::size_t kPadding = 7;
    std::vector<int> left_, top_, right_, bottom_, index_, weight_;
    std::ptrdiff_t size_ = 0;
    int widest_ = 0;
};

// A ring's places as rows of edges, and the pixels labels and markers
// share with each.
struct Ring {
    alignas(16) std::array<int, kPlacesPerRing> left, top, right, bottom;
    Box reach;
};
using Areas = std::array<int, kPlacesPerRing>;

// The pixels the boxes of `boxes` that share pixels with the ring's reach
// (but the one of `skip`) share with each place, each by its box's weight,
// added to `area`.
void addOverlaps(const Ring& ring, const BoxesByLeft& boxes, int skip, Areas& area) {
    const auto [first, last] = boxes.band(ring.reach);
    for (std::ptrdiff_t e = first; e < last; ++e) {
        const int l = boxes.left()[e], t = boxes.top()[e], r = boxes.right()[e], b = boxes.bottom()[e];
        if (r <= ring.reach.left || t >= ring.reach.bottom() || b <= ring.reach.top || boxes.index()[e] == skip)
            continue;
        for (std::size_t c = 0; c < kPlacesPerRing; ++c) {
            const int w = std::min(ring.right[c], r) - std::max(ring.left[c], l);
            const int h = std::min(ring.bottom[c], b) - std::max(ring.top[c], t);
            area[c] += w > 0 && h > 0 ? w * h * boxes.weight()[e] : 0;
        }
    }
}
#if defined(__x86_64__)
// The same, four boxes tested and four places priced at a time (every
// x86-64 processor of the last fifteen years has these instructions; the
// loop above serves the others).
struct FourPlaces {
    __m128i left, top, right, bottom;
};
__attribute__((target("sse4.1"))) inline __m128i sharedWithFour(const FourPlaces& p, __m128i left, __m128i top,
                                                                __m128i right, __m128i bottom) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i w = _mm_max_epi32(_mm_sub_epi32(_mm_min_epi32(p.right, right), _mm_max_epi32(p.left, left)), zero);
    const __m128i h = _mm_max_epi32(_mm_sub_epi32(_mm_min_epi32(p.bottom, bottom), _mm_max_epi32(p.top, top)), zero);
    return _mm_mullo_epi32(w, h);
}
__attribute__((target("sse4.1"))) void addOverlapsFour(const Ring& ring, const BoxesByLeft& boxes, int skip,
                                                       Areas& area) {
    const auto [first, last] = boxes.band(ring.reach);
    if (first >= last) return;
    const auto row = [](const int* r, std::ptrdiff_t at) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(r + at));
    };
    FourPlaces four[2];
    for (std::size_t half = 0; half < 2; ++half) {
        const auto c = static_cast<std::ptrdiff_t>(4 * half);
        four[half] = {row(ring.left.data(), c), row(ring.top.data(), c), row(ring.right.data(), c),
                      row(ring.bottom.data(), c)};
    }
    const __m128i reachLeft = _mm_set1_epi32(ring.reach.left), reachTop = _mm_set1_epi32(ring.reach.top);
    const __m128i reachBottom = _mm_set1_epi32(ring.reach.bottom()), skipped = _mm_set1_epi32(skip);
    __m128i sumFirst = _mm_setzero_si128(), sumSecond = _mm_setzero_si128();
    for (std::ptrdiff_t e = first; e < last; e += 4) {
        // Right of the reach's left edge, above its bottom, below its top.
        const __m128i inside =
            _mm_andnot_si128(_mm_cmpeq_epi32(row(boxes.index(), e), skipped),
                             _mm_and_si128(_mm_cmpgt_epi32(row(boxes.right(), e), reachLeft),
                                           _mm_and_si128(_mm_cmplt_epi32(row(boxes.top(), e), reachBottom),
                                                         _mm_cmpgt_epi32(row(boxes.bottom(), e), reachTop))));
        unsigned near = static_cast<unsigned>(_mm_movemask_ps(_mm_castsi128_ps(inside)));
        if (last - e < 4) near &= (1u << (last - e)) - 1;
        for (; near != 0; near &= near - 1) {
            const std::ptrdiff_t k = e + __builtin_ctz(near);
            const __m128i l = _mm_set1_epi32(boxes.left()[k]), t = _mm_set1_epi32(boxes.top()[k]);
            const __m128i r = _mm_set1_epi32(boxes.right()[k]), b = _mm_set1_epi32(boxes.bottom()[k]);
            const __m128i weight = _mm_set1_epi32(boxes.weight()[k]);
            sumFirst = _mm_add_epi32(sumFirst, _mm_mullo_epi32(sharedWithFour(four[0], l, t, r, b), weight));
            sumSecond = _mm_add_epi32(sumSecond, _mm_mullo_epi32(sharedWithFour(four[1], l, t, r, b), weight));
        }
    }
    auto* out = reinterpret_cast<__m128i*>(area.data());
    _mm_storeu_si128(out, _mm_add_epi32(_mm_loadu_si128(out), sumFirst));
    _mm_storeu_si128(out + 1, _mm_add_epi32(_mm_loadu_si128(out + 1), sumSecond));
}
__attribute__((target("avx2"))) inline __m256i eightAt(const int* row, std::ptrdiff_t at) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + at));
}
// The same, eight boxes tested and all eight places priced at once.
__attribute__((target("avx2"))) void addOverlapsEight(const Ring& ring, const BoxesByLeft& boxes, int skip,
                                                      Areas& area) {
    const auto [first, last] = boxes.band(ring.reach);
    if (first >= last) return;
    const __m256i left = eightAt(ring.left.data(), 0), top = eightAt(ring.top.data(), 0);
    const __m256i right = eightAt(ring.right.data(), 0), bottom = eightAt(ring.bottom.data(), 0);
    const __m256i reachLeft = _mm256_set1_epi32(ring.reach.left), reachTop = _mm256_set1_epi32(ring.reach.top);
    const __m256i reachBottom = _mm256_set1_epi32(ring.reach.bottom()), skipped = _mm256_set1_epi32(skip);
    const __m256i zero = _mm256_setzero_si256();
    __m256i sum = zero;
    for (std::ptrdiff_t e = first; e < last; e += 8) {
        // Right of the reach's left edge, above its bottom, below its top.
        const __m256i inside = _mm256_andnot_si256(
            _mm256_cmpeq_epi32(eightAt(boxes.index(), e), skipped),
            _mm256_and_si256(_mm256_cmpgt_epi32(eightAt(boxes.right(), e), reachLeft),
                             _mm256_and_si256(_mm256_cmpgt_epi32(reachBottom, eightAt(boxes.top(), e)),
                                              _mm256_cmpgt_epi32(eightAt(boxes.bottom(), e), reachTop))));
        unsigned near = static_cast<unsigned>(_mm256_movemask_ps(_mm256_castsi256_ps(inside)));
        if (last - e < 8) near &= (1u << (last - e)) - 1;
        for (; near != 0; near &= near - 1) {
            const std::ptrdiff_t k = e + __builtin_ctz(near);
            const __m256i w =
                _mm256_max_epi32(_mm256_sub_epi32(_mm256_min_epi32(right, _mm256_set1_epi32(boxes.right()[k])),
                                                  _mm256_max_epi32(left, _mm256_set1_epi32(boxes.left()[k]))),
                                 zero);
            const __m256i h =
                _mm256_max_epi32(_mm256_sub_epi32(_mm256_min_epi32(bottom, _mm256_set1_epi32(boxes.bottom()[k])),
                                                  _mm256_max_epi32(top, _mm256_set1_epi32(boxes.top()[k]))),
                                 zero);
            sum = _mm256_add_epi32(sum,
                                   _mm256_mullo_epi32(_mm256_mullo_epi32(w, h), _mm256_set1_epi32(boxes.weight()[k])));
        }
    }
    auto* out = reinterpret_cast<__m256i*>(area.data());
    _mm256_storeu_si256(out, _mm256_add_epi32(_mm256_loadu_si256(out), sum));
}
#endif

using AddOverlaps = void (*)(const Ring&, const BoxesByLeft&, int, Areas&);
// The ways to sum the overlaps this processor has, the plainest first.
std::vector<AddOverlaps> addOverlapsHere() {
    std::vector<AddOverlaps> ways{&addOverlaps};
#if defined(__x86_64__)
    if (__builtin_cpu_supports("sse4.1")) ways.push_back(&addOverlapsFour);
    if (__builtin_cpu_supports("avx2")) ways.push_back(&addOverlapsEight);
#endif
    return ways;
}
std::atomic<AddOverlaps> chosenAddOverlaps = addOverlapsHere().back();

// Each request in turn, in the first place of least cost.
std::vector<LabelSpot> placeAll(std::span<const LabelRequest> requests, int markRadius, const Box& bounds) {
    const int count = static_cast<int>(std::min<std::size_t>(requests.size(), std::numeric_limits<int>::max() / 2));
    // Markers and the labels placed so far, in one set of rows: each costs
    // its weight per pixel it shares with a place. A label's index is past
    // every marker's, so only a request's own marker is skipped.
    BoxesByLeft boxes(2 * requests.size());
    for (int i = 0; i < count; ++i)
        boxes.add(markBox(requests[static_cast<std::size_t>(i)].mark, markRadius), i, kMarkerOverlapCost);
    std::vector<LabelSpot> placed;
    placed.reserve(requests.size());
    // Costs are summed in 32 bits: every label's and marker's pixels at
    // once, by their weights, must fit there, or each place is priced in 64
    // bits below.
    std::int64_t allPixels = std::int64_t{kMarkerOverlapCost} * (2 * markRadius + 1) * (2 * markRadius + 1) * count;
    for (const LabelRequest& r : requests)
        allPixels += std::int64_t{kLabelOverlapCost} * std::max(r.width, 0) * std::max(r.height, 0);
    const bool summed = allPixels < std::numeric_limits<int>::max() / 2;
    const AddOverlaps fastest = chosenAddOverlaps.load(std::memory_order_relaxed);
    for (int i = 0; i < count; ++i) {
        const LabelRequest& request = requests[static_cast<std::size_t>(i)];
        std::int64_t bestCost = std::numeric_limits<std::int64_t>::max();
        Box best;
        int bestRing = 0;
        // A ring's places are priced together: only labels and markers
        // that reach into one of them cost anything there, each found once
        // for all eight. The first place of least cost wins, as it would
        // priced one by one, and a free place ends the search.
        for (int k = 0; k <= kFurthestRing && bestCost > 0; ++k) {
            const std::array<Box, kPlacesPerRing> here = ringOf(request, markRadius, k);
            Ring ring;
            ring.reach = reachOf(here);
            // A ring within the bounds has every place within them.
            const bool within = request.width >= 0 && request.height >= 0 && ring.reach.left >= bounds.left &&
                                ring.reach.top >= bounds.top && ring.reach.right() <= bounds.right() &&
                                ring.reach.bottom() <= bounds.bottom();
            std::array<std::int64_t, kPlacesPerRing> cost;
            for (std::size_t c = 0; c < kPlacesPerRing; ++c) {
                cost[c] = within ? 0 : std::int64_t{kOutsideCost} * outsideArea(here[c], bounds);
                ring.left[c] = here[c].left;
                ring.top[c] = here[c].top;
                ring.right[c] = here[c].right();
                ring.bottom[c] = here[c].bottom();
            }
            if (summed) {
                Areas shared{};
                fastest(ring, boxes, i, shared);
                for (std::size_t c = 0; c < kPlacesPerRing; ++c) cost[c] += shared[c];
            } else {
                for (std::size_t c = 0; c < kPlacesPerRing; ++c)
                    for (int m = 0; m < count; ++m) {
                        const Box& mark = markBox(requests[static_cast<std::size_t>(m)].mark, markRadius);
                        if (m < static_cast<int>(placed.size()))
                            cost[c] += std::int64_t{kLabelOverlapCost} *
                                       overlapArea(here[c], placed[static_cast<std::size_t>(m)].box);
                        if (m != i) cost[c] += std::int64_t{kMarkerOverlapCost} * overlapArea(here[c], mark);
                    }
            }
            for (std::size_t c = 0; c < kPlacesPerRing && bestCost > 0; ++c) {
                if (cost[c] < bestCost) {
                    bestCost = cost[c];
                    best = here[c];
                    bestRing = k;
                }
            }
        }
        // The first ring touches the marker; the others stand apart from it.
        placed.push_back({best, bestRing > 0});
        boxes.add(best, count + i, kLabelOverlapCost);
    }
    return placed;
}

}  // namespace

int placementInstructionSets() {
    return static_cast<int>(addOverlapsHere().size());
}

void placeWithInstructionSet(int set) {
    const std::vector<AddOverlaps> ways = addOverlapsHere();
    chosenAddOverlaps = ways[static_cast<std::size_t>(std::clamp(set, 0, static_cast<int>(ways.size()) - 1))];
    placeLabels({}, -2, Box{});  // forgets the kept placement
}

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

namespace {
BarsPlan planAll(std::span<const nmea::GnssSystem> systems, int width, int height, const BarsMetrics& m);
}  // namespace

// The bars ask at every epoch for the plan of the satellites they showed
// the epoch before.
BarsPlan planBars(std::span<const nmea::GnssSystem> systems, int width, int height, const BarsMetrics& m) {
    struct Last {
        std::vector<nmea::GnssSystem> systems;
        int width = -1, height = -1;
        int columnWidth = 0, groupGap = 0, minRowHeight = 0, groupLead = 0;
        std::vector<int> widerColumns;
        BarsPlan plan;
    };
    static thread_local Last last;
    if (width == last.width && height == last.height && m.columnWidth == last.columnWidth &&
        m.groupGap == last.groupGap && m.minRowHeight == last.minRowHeight && m.groupLead == last.groupLead &&
        std::ranges::equal(systems, last.systems) && std::ranges::equal(m.widerColumns, last.widerColumns))
        return last.plan;
    BarsPlan plan = planAll(systems, width, height, m);
    last = {{systems.begin(), systems.end()},
            width,
            height,
            m.columnWidth,
            m.groupGap,
            m.minRowHeight,
            m.groupLead,
            {m.widerColumns.begin(), m.widerColumns.end()},
            plan};
    return plan;
}

QString identityText(const nmea::SatelliteId& id) {
    static thread_local QHash<quint32, QString> kept;
    const quint32 key = static_cast<quint32>(nmea::indexOf(id.system)) << 16 | (id.svid & 0xffff);
    auto it = kept.constFind(key);
    if (it == kept.constEnd()) {
        if (kept.size() >= 4096) kept.clear();
        it = kept.insert(key, QString::fromStdString(identityLabel(id)));
    }
    return *it;
}

namespace {
BarsPlan planAll(std::span<const nmea::GnssSystem> systems, int width, int height, const BarsMetrics& m) {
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
}  // namespace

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
