#include <SkyLayout.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace views {
namespace {

using nmea::GnssSystem;

bool inside(const Box& b, const Box& bounds) {
    return b.left >= bounds.left && b.top >= bounds.top && b.right() <= bounds.right() && b.bottom() <= bounds.bottom();
}

TEST(PlaceLabels, ALoneMarkerIsLabelledRightBesideIt) {
    const std::vector<LabelRequest> one{{{100, 100}, 20, 10}};
    const auto spots = placeLabels(one, 5, Box{0, 0, 200, 200});
    ASSERT_EQ(spots.size(), 1u);
    EXPECT_EQ(spots[0].box, (Box{106, 95, 20, 10}));
    EXPECT_FALSE(spots[0].leader);
}

TEST(PlaceLabels, ACrowdedZenithGetsLabelsThatNeitherOverlapNorLeaveTheArea) {
    // Ten markers within a few pixels of the centre of a 180 x 188 plot.
    std::vector<LabelRequest> crowd;
    for (int k = 0; k < 10; ++k) crowd.push_back({{90 + (k % 4) * 3, 95 + (k / 4) * 4}, 22, 13});
    const Box bounds{2, 2, 176, 184};
    const auto spots = placeLabels(crowd, 5, bounds);
    ASSERT_EQ(spots.size(), crowd.size());
    int leaders = 0;
    for (std::size_t i = 0; i < spots.size(); ++i) {
        EXPECT_TRUE(inside(spots[i].box, bounds)) << i;
        for (std::size_t j = i + 1; j < spots.size(); ++j)
            EXPECT_EQ(overlapArea(spots[i].box, spots[j].box), 0) << i << " and " << j;
        leaders += spots[i].leader ? 1 : 0;
    }
    EXPECT_GT(leaders, 0);  // not all fit next to their markers
}

TEST(PlaceLabels, ALabelAtTheEdgeTurnsInward) {
    const std::vector<LabelRequest> edge{{{195, 100}, 20, 10}};
    const auto spots = placeLabels(edge, 5, Box{0, 0, 200, 200});
    EXPECT_LE(spots[0].box.right(), 200);
    EXPECT_LT(spots[0].box.left, 195);
}

// The plain rule, every place priced in full: a label's places are right,
// left, above and below its marker, then the four diagonals, in rings one
// label height apart; each costs 1000 a pixel outside the area or over a
// label placed before, 100 a pixel over another marker; the first of least
// cost wins.
std::vector<LabelSpot> placedByThePlainRule(const std::vector<LabelRequest>& requests, int radius, const Box& bounds) {
    const auto markOf = [&](Point p) { return Box{p.x - radius, p.y - radius, 2 * radius + 1, 2 * radius + 1}; };
    std::vector<LabelSpot> placed;
    for (std::size_t i = 0; i < requests.size(); ++i) {
        const auto [mark, w, h] = requests[i];
        const int x = mark.x, y = mark.y;
        std::vector<Box> places;
        for (int k = 0; k <= 4; ++k) {
            const int d = radius + 1 + k * h, dd = radius * 7 / 10 + 1 + k * h;
            for (const Box& b :
                 {Box{x + d, y - h / 2, w, h}, Box{x - d - w, y - h / 2, w, h}, Box{x - w / 2, y - d - h, w, h},
                  Box{x - w / 2, y + d, w, h}, Box{x + dd, y - dd - h, w, h}, Box{x - dd - w, y - dd - h, w, h},
                  Box{x + dd, y + dd, w, h}, Box{x - dd - w, y + dd, w, h}})
                places.push_back(b);
        }
        std::int64_t bestCost = -1;
        std::size_t best = 0;
        for (std::size_t c = 0; c < places.size(); ++c) {
            std::int64_t cost = 1000 * std::int64_t{w * h - overlapArea(places[c], bounds)};
            for (const LabelSpot& l : placed) cost += 1000 * std::int64_t{overlapArea(places[c], l.box)};
            for (std::size_t m = 0; m < requests.size(); ++m)
                if (m != i) cost += 100 * std::int64_t{overlapArea(places[c], markOf(requests[m].mark))};
            if (bestCost < 0 || cost < bestCost) {
                bestCost = cost;
                best = c;
            }
        }
        placed.push_back({places[best], best >= 8});
    }
    return placed;
}

// With each width of the processor's vector instructions and without them,
// and with labels so large that their areas are summed in 64 bits.
class PlaceLabelsBy : public testing::TestWithParam<int> {
protected:
    void SetUp() override {
        if (GetParam() >= views::placementInstructionSets()) GTEST_SKIP() << "not on this processor";
        views::placeWithInstructionSet(GetParam());
    }
    void TearDown() override { views::placeWithInstructionSet(views::placementInstructionSets() - 1); }
};
std::string instructionSetName(const testing::TestParamInfo<int>& info) {
    constexpr const char* kNames[] = {"plain", "fourWide", "eightWide"};
    return kNames[info.param];
}
INSTANTIATE_TEST_SUITE_P(Instructions, PlaceLabelsBy, testing::Values(0, 1, 2), instructionSetName);

TEST_P(PlaceLabelsBy, PlacesAsThePlainRuleDoesInSkiesFromSparseToPackedWithLabelsOfAnySizeAndAfterAnyOther) {
    std::mt19937 random(20261226);
    const auto uniform = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    for (int sky = 0; sky < 400; ++sky) {
        const Box bounds{2, 2, uniform(40, 400), uniform(40, 400)};
        const int radius = uniform(2, 8);
        std::vector<LabelRequest> requests(static_cast<std::size_t>(uniform(0, 60)));
        // Some skies crowd at the zenith, some spill past the area's edge.
        const int spread = uniform(4, 220);
        for (LabelRequest& r : requests)
            r = {{bounds.width / 2 + uniform(-spread, spread), bounds.height / 2 + uniform(-spread, spread)},
                 uniform(0, 40),
                 uniform(0, 18)};
        const auto expect = [&](const std::vector<LabelRequest>& asked, int r, const Box& in, const char* what) {
            const auto spots = placeLabels(asked, r, in);
            const auto expected = placedByThePlainRule(asked, r, in);
            ASSERT_EQ(spots.size(), expected.size()) << "sky " << sky << what;
            for (std::size_t i = 0; i < spots.size(); ++i) {
                ASSERT_EQ(spots[i].box, expected[i].box) << "sky " << sky << what << ", label " << i;
                ASSERT_EQ(spots[i].leader, expected[i].leader) << "sky " << sky << what << ", label " << i;
            }
        };
        expect(requests, radius, bounds, "");
        // The placement kept from the last call serves the same sky only.
        expect(requests, radius, bounds, " again");
        if (requests.empty()) continue;
        std::vector<LabelRequest> nudged = requests;
        LabelRequest& one = nudged[static_cast<std::size_t>(uniform(0, static_cast<int>(requests.size()) - 1))];
        switch (sky % 4) {
            case 0:
                ++one.mark.x;
                break;
            case 1:
                --one.mark.y;
                break;
            case 2:
                ++one.width;
                break;
            default:
                ++one.height;
                break;
        }
        expect(nudged, radius, bounds, " nudged");
        expect(nudged, radius + 1, bounds, " with larger markers");
        expect(nudged, radius + 1, Box{bounds.left, bounds.top, bounds.width - 1, bounds.height},
               " in a narrower area");
        if (sky % 40 == 0) {
            std::vector<LabelRequest> huge = requests;
            for (LabelRequest& r : huge) r = {{r.mark.x * 100, r.mark.y * 100}, r.width * 1000, r.height * 1000};
            expect(huge, radius * 100, Box{0, 0, bounds.width * 100, bounds.height * 100}, " of huge labels");
        }
    }
}

TEST(PlanBars, ColumnsGroupWrapAndScrollByTheRoomTheyHave) {
    const BarsMetrics m{24, 8, 50, 0, {}};
    const std::vector<GnssSystem> eight(8, GnssSystem::gps);
    std::vector<GnssSystem> many(20, GnssSystem::gps);
    many.insert(many.end(), 15, GnssSystem::glonass);

    // Few columns in one row widen, up to twice their width.
    const BarsPlan few = planBars(eight, 500, 100, m);
    EXPECT_EQ(few.rows, 1);
    EXPECT_EQ(few.columnWidth, 48);
    EXPECT_FALSE(few.scrolls(500));

    // 35 columns and a group gap: 848 px wrap into two rows of a 200 px area.
    const BarsPlan wrapped = planBars(many, 500, 200, m);
    EXPECT_EQ(wrapped.columnWidth, 24);
    EXPECT_EQ(wrapped.rows, 2);
    EXPECT_EQ(wrapped.rowHeight, 100);
    EXPECT_FALSE(wrapped.scrolls(500));

    // Too low for a second row: one row, wider than the area, to be scrolled.
    const BarsPlan scrolled = planBars(many, 180, 79, m);
    EXPECT_EQ(scrolled.rows, 1);
    EXPECT_EQ(scrolled.columnWidth, 24);
    EXPECT_EQ(scrolled.contentWidth, 35 * 24 + 8);
    EXPECT_TRUE(scrolled.scrolls(180));
    EXPECT_EQ(scrolled.columns[20].left, 20 * 24 + 8);  // GLONASS starts after the gap

    // Two rows allowed but not enough: rows of the same width, scrolled.
    const BarsPlan both = planBars(many, 180, 100, m);
    EXPECT_EQ(both.rows, 2);
    EXPECT_TRUE(both.scrolls(180));
    EXPECT_LT(both.contentWidth, scrolled.contentWidth);
}

// The plan kept from the last call serves the same request only: each
// input changed alone gets its own plan, as it does after any other.
TEST(PlanBars, TheKeptPlanServesTheSameRequestOnly) {
    const std::vector<GnssSystem> systems{GnssSystem::gps, GnssSystem::gps, GnssSystem::glonass, GnssSystem::galileo};
    const std::vector<GnssSystem> other{GnssSystem::gps, GnssSystem::glonass, GnssSystem::glonass, GnssSystem::galileo};
    const std::vector<int> wider{0, 40};
    const std::vector<int> widerStill{0, 44};
    struct Ask {
        const std::vector<GnssSystem>* systems;
        int width, height;
        BarsMetrics m;
    };
    const Ask base{&systems, 90, 120, {24, 8, 50, 10, wider}};
    std::vector<Ask> asks(8, base);
    asks[1].systems = &other;
    asks[2].width = 200;
    asks[3].height = 60;
    asks[4].m.columnWidth = 25;
    asks[5].m.groupGap = 9;
    asks[6].m.minRowHeight = 70;
    asks[7].m.groupLead = 11;
    Ask widened = base;
    widened.m.widerColumns = widerStill;
    asks.push_back(widened);
    const auto plan = [](const Ask& a) { return planBars(*a.systems, a.width, a.height, a.m); };
    const Ask unrelated{&other, 300, 300, {10, 2, 20, 0, {}}};
    for (std::size_t i = 1; i < asks.size(); ++i) {
        plan(unrelated);
        const BarsPlan fresh = plan(asks[i]);
        plan(base);
        EXPECT_EQ(plan(asks[i]), fresh) << "input " << i;
        EXPECT_FALSE(plan(asks[i]) == plan(base)) << "input " << i << " changes the plan";
    }
}

TEST(PlanBars, ARowNeverStartsWithAGroupGap) {
    std::vector<GnssSystem> systems(10, GnssSystem::gps);
    systems.insert(systems.end(), 10, GnssSystem::galileo);
    const BarsPlan plan = planBars(systems, 240, 400, {24, 8, 50, 0, {}});
    for (std::size_t k = 0; k < plan.columns.size(); ++k) {
        if (k == 0 || plan.columns[k].row != plan.columns[k - 1].row) {
            EXPECT_EQ(plan.columns[k].left, 0) << k;
        }
    }
    EXPECT_EQ(plan.columns[10].row, 1);
}

TEST(PlanBars, ACaptionLeadsEachConstellationAndEachRowItWrapsOnto) {
    std::vector<GnssSystem> systems(6, GnssSystem::gps);
    systems.insert(systems.end(), 8, GnssSystem::galileo);
    const BarsPlan plan = planBars(systems, 100, 100, {10, 5, 50, 10, {}});
    ASSERT_EQ(plan.rows, 2);
    ASSERT_EQ(plan.leads.size(), 3u);
    EXPECT_EQ(plan.leads[0].slot.left, 0);
    EXPECT_EQ(plan.leads[0].firstColumn, 0u);
    EXPECT_EQ(plan.columns[0].left, 10);
    // Galileo opens after the gap and its caption; its eighth column wraps
    // and the next row opens with the caption again.
    EXPECT_EQ(plan.leads[1].slot.left, 75);
    EXPECT_EQ(plan.leads[1].firstColumn, 6u);
    EXPECT_EQ(plan.columns[6].left, 85);
    EXPECT_EQ(plan.leads[2].slot.row, 1);
    EXPECT_EQ(plan.leads[2].slot.left, 0);
    EXPECT_EQ(plan.leads[2].firstColumn, 7u);
    EXPECT_EQ(plan.columns[7].left, 10);
    EXPECT_EQ(plan.columns[13].left, 70);
    EXPECT_FALSE(plan.scrolls(100));
}

TEST(PlanBars, AWiderLabelWidensItsColumnOnly) {
    const std::vector<GnssSystem> systems{GnssSystem::gps, GnssSystem::gps, GnssSystem::sbas, GnssSystem::sbas};
    const std::vector<int> wider{0, 0, 15, 0};
    BarsMetrics m{10, 5, 50, 0, {}};
    m.widerColumns = wider;
    const BarsPlan plan = planBars(systems, 38, 100, m);
    ASSERT_EQ(plan.columns.size(), 4u);
    EXPECT_EQ(plan.columns[1].width, 10);
    EXPECT_EQ(plan.columns[2].width, 15);
    EXPECT_EQ(plan.columns[3].width, 10);
    // GPS fills 20 of the first row's 38; the gap and the wide column (5 + 15) do not fit beside it.
    EXPECT_EQ(plan.columns[2].row, 1);
    EXPECT_EQ(plan.columns[3].left, 15);
}

TEST(LegendBoxes, EntriesStayClearOfTheDiscOrAreRefused) {
    const SkyFrame frame{88, 90, 95};
    const std::vector<int> letters(6, 14);
    const auto boxes = legendBoxes(letters, 13, frame, 180, 188);
    ASSERT_TRUE(boxes.has_value());
    for (const Box& b : *boxes) {
        const double nx = std::clamp(90, b.left, b.right()), ny = std::clamp(95, b.top, b.bottom());
        EXPECT_GT(std::hypot(nx - 90, ny - 95), 88);
        EXPECT_GE(b.left, 0);
        EXPECT_LE(b.right(), 180);
    }
    const std::vector<int> names{40, 45, 70, 60, 60, 50};
    EXPECT_FALSE(legendBoxes(names, 13, frame, 180, 188).has_value());
}

TEST(Strongest, KeepsTheStrongestInDrawingOrderAndCountsTheRest) {
    std::vector<nmea::Satellite> sats(5);
    const int snr[] = {30, 45, 10, 45, 40};
    for (int k = 0; k < 5; ++k) {
        sats[static_cast<std::size_t>(k)].id = {GnssSystem::gps, k + 1};
        sats[static_cast<std::size_t>(k)].snr = snr[k];
    }
    const StrongestPick three = strongest(sats, 3);
    ASSERT_EQ(three.shown.size(), 3u);
    EXPECT_EQ(three.shown[0].id.svid, 2);
    EXPECT_EQ(three.shown[1].id.svid, 4);
    EXPECT_EQ(three.shown[2].id.svid, 5);
    EXPECT_EQ(three.rest, 2);
    EXPECT_EQ(strongest(sats, 9).shown.size(), 5u);
    EXPECT_EQ(strongest(sats, 9).rest, 0);
    EXPECT_EQ(strongest(sats, -1).rest, 5);
}

}  // namespace
}  // namespace views
