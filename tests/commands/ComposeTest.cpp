#include <gtest/gtest.h>

#include <functional>
#include <ostream>

#include "Compose.h"
#include "MessageRates.h"

using namespace commands;

namespace {

struct Case {
    const char* name;
    std::function<std::string()> compose;
    const char* expected;
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name << " -> " << c.expected;
}

std::string compose(const SerialSettings& v) {
    return composeSerialSettings(v);
}
std::string compose(const NavigationSettings& v) {
    return composeNavigation(v);
}
std::string compose(const ResetOptionSettings& v) {
    return composeResetOptions(v);
}
std::string compose(const EcefAidingSettings& v) {
    return composeEcefAiding(v);
}
std::string compose(const PositionAidingSettings& v) {
    return composePositionAiding(v);
}
std::string compose(const LowPowerSettings& v) {
    return composeLowPower(v);
}
std::string compose(const CorrectionSettings& v) {
    return composeCorrection(v);
}
std::string compose(const DataMessageSettings& v) {
    return composeDataMessage(v);
}
std::string compose(const DatumCommand& v) {
    return composeDatum(v);
}

template <typename T, typename F>
std::function<std::string()> with(T values, F change) {
    return [values, change]() mutable {
        change(values);
        return compose(values);
    };
}

template <typename T>
std::function<std::string()> start() {
    return with(T{}, [](T&) {});
}

// Expectations are the literal bytes, checksums worked out by hand once.
const Case kCases[] = {
    {"serial start values", start<SerialSettings>(), "$PKTVL100,0,9600,0*47"},
    {"serial 57600", with(SerialSettings{}, [](auto& v) { v.baud = 6; }), "$PKTVL100,0,57600,0*7C"},
    {"serial binary protocol", with(SerialSettings{}, [](auto& v) { v.protocol = 1; }), "$PKTVL100,1,9600,0*46"},
    {"serial parity never sent", with(SerialSettings{}, [](auto& v) { v.parity = 2; }), "$PKTVL100,0,9600,0*47"},

    {"datum start row", with(DatumCommand{}, [](auto&) {}), "$PKTVL106,1,216*66"},
    {"datum row 0", with(DatumCommand{}, [](auto& v) { v.code = 0; }), "$PKTVL106,0,0*62"},
    {"predefined datum ignores a stale mode 1", with(DatumCommand{}, [](auto& v) { v.code = 7, v.correctionMode = 1; }),
     "$PKTVL106,0,7*65"},
    {"WGS 72 is not WGS 84", with(DatumCommand{}, [](auto& v) { v.code = 215; }), "$PKTVL106,0,215*64"},
    {"WGS 84 sends mode 1 whatever the list showed",
     with(DatumCommand{}, [](auto& v) { v.correctionMode = 0, v.dx = "9"; }), "$PKTVL106,1,216*66"},
    {"user datum",
     with(DatumCommand{},
          [](auto& v) { v.code = 500, v.dx = "1", v.dy = "2", v.dz = "3", v.iflat = "8257224", v.majora = "8137000"; }),
     "$PKTVL106,0,500,1,2,3,8257224,8137000*7A"},
    {"user datum with mode 1",
     with(DatumCommand{},
          [](auto& v) {
              v.code = 500, v.correctionMode = 1, v.dx = "1", v.dy = "2", v.dz = "3", v.iflat = "8257224",
              v.majora = "8137000";
          }),
     "$PKTVL106,1,500,1,2,3,8257224,8137000*7B"},
    {"user datum with empty boxes", with(DatumCommand{}, [](auto& v) { v.code = 500; }), "$PKTVL106,0,500,,,,,*4B"},

    {"navigation start values", start<NavigationSettings>(), "$PKTVL110,0,0,1,20,2,40,3,0,4,10000,5,0,6,0,7,0*62"},
    {"navigation empty Max DOP", with(NavigationSettings{}, [](auto& v) { v.maxDop = ""; }),
     "$PKTVL110,0,0,1,20,2,,3,0,4,10000,5,0,6,0,7,0*66"},
    {"navigation empty Elevation", with(NavigationSettings{}, [](auto& v) { v.elevation = ""; }),
     "$PKTVL110,0,,1,20,2,40,3,0,4,10000,5,0,6,0,7,0*52"},
    {"navigation forced 2D and forced static",
     with(NavigationSettings{}, [](auto& v) { v.altitudeMode = 2, v.navigation = 1; }),
     "$PKTVL110,0,0,1,20,2,40,3,0,4,10000,5,2,6,0,7,1*61"},

    {"restart start values", start<ResetOptionSettings>(), "$PKTVL111,FACTORY*1C"},
    {"restart COLD", with(ResetOptionSettings{}, [](auto& v) { v.startMode = 3; }), "$PKTVL111,COLD*4C"},
    {"restart flags almanac and ephemeris",
     with(ResetOptionSettings{}, [](auto& v) { v.binaryFormat = true, v.flags = 0x02 | 0x04; }), "$PKTVL111,6*7E"},
    {"restart flags none", with(ResetOptionSettings{}, [](auto& v) { v.binaryFormat = true, v.startMode = 3; }),
     "$PKTVL111,0*78"},
    {"restart flags all", with(ResetOptionSettings{}, [](auto& v) { v.binaryFormat = true, v.flags = 0xFF; }),
     "$PKTVL111,255*7A"},
    {"restart word form ignores flags", with(ResetOptionSettings{}, [](auto& v) { v.flags = 0xFF, v.startMode = 3; }),
     "$PKTVL111,COLD*4C"},

    {"ECEF start values", start<EcefAidingSettings>(), "$PKTVL101,0,0,0,0,0,0,12,1,*7B"},
    {"ECEF Factory Reset sends 8", with(EcefAidingSettings{}, [](auto& v) { v.reset = 4; }),
     "$PKTVL101,0,0,0,0,0,0,12,8,*72"},
    {"ECEF Cold Start sends 4", with(EcefAidingSettings{}, [](auto& v) { v.reset = 3; }),
     "$PKTVL101,0,0,0,0,0,0,12,4,*7E"},
    {"ECEF channel 16", with(EcefAidingSettings{}, [](auto& v) { v.channel = 8; }), "$PKTVL101,0,0,0,0,0,0,16,1,*7F"},
    {"ECEF comma star and dollar sent as typed", with(EcefAidingSettings{}, [](auto& v) { v.x = "1,*$"; }),
     "$PKTVL101,1,*$,0,0,0,0,0,12,1,*58"},
    {"ECEF pasted line break dropped", with(EcefAidingSettings{}, [](auto& v) { v.x = "12\r\n34"; }),
     "$PKTVL101,1234,0,0,0,0,0,12,1,*4F"},

    {"position start values", start<PositionAidingSettings>(), "$PKTVL104,25,00.0000,N,121,00.0000,E,0,0,0,0,12,*5D"},
    {"position channel 16", with(PositionAidingSettings{}, [](auto& v) { v.channel = 8; }),
     "$PKTVL104,25,00.0000,N,121,00.0000,E,0,0,0,0,16,*59"},
    {"position latitude without comma, S and W",
     with(PositionAidingSettings{}, [](auto& v) { v.latitude = "25.5", v.northSouth = 1, v.eastWest = 1; }),
     "$PKTVL104,25.5,S,121,00.0000,W,0,0,0,0,12,*4B"},

    {"low power start values", start<LowPowerSettings>(), "$PKTVL112,0,0*67"},
    {"low power LDCM1 off period 3", with(LowPowerSettings{}, [](auto& v) { v.operatingMode = 1, v.offPeriod = 3; }),
     "$PKTVL112,1,3*65"},
    {"full active sends off period 0", with(LowPowerSettings{}, [](auto& v) { v.offPeriod = 9; }), "$PKTVL112,0,0*67"},

    {"correction start values", start<CorrectionSettings>(), "$PKTVL113,0,0*66"},
    {"correction FIX enabled", with(CorrectionSettings{}, [](auto& v) { v.fix = 1; }), "$PKTVL113,1,0*67"},

    {"data message start values", start<DataMessageSettings>(), "$PKTVL107,300,0*60"},
    {"data message ALL now and on change", with(DataMessageSettings{}, [](auto& v) { v.message = 5, v.mode = 3; }),
     "$PKTVL107,ALL,3*11"},
    {"data message 304 on change", with(DataMessageSettings{}, [](auto& v) { v.message = 4, v.mode = 2; }),
     "$PKTVL107,304,2*66"},

    {"noise query", [] { return composeNoiseQuery(); }, "$PKTVL603*60"},

    {"message list start values", [] { return composeMessageList(MessageRates{}); }, "$PKTVL108,GGA,GSA,GSV,RMC*66"},
    {"message rates start values", [] { return composeMessageRates(MessageRates{}); },
     "$PKTVL103,GGA,1,GSA,1,GSV,1,RMC,1*6D"},
    {"message list empty",
     [] {
         return composeMessageList(MessageRates{{}, {}});
     },
     "$PKTVL108*6C"},
    {"message rates empty",
     [] {
         return composeMessageRates(MessageRates{{}, {}});
     },
     "$PKTVL103*67"},
    {"message rates follow click order",
     [] {
         return composeMessageRates(MessageRates{{4, 0}, {10, 1, 1, 1, 1, 1, 1}});
     },
     "$PKTVL103,RMC,1,GGA,10*4A"},
};

class ComposeTable : public ::testing::TestWithParam<Case> {};

TEST_P(ComposeTable, GivesTheLiteralSentence) {
    const Case& c = GetParam();
    EXPECT_EQ(c.compose(), c.expected) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Sentences, ComposeTable, ::testing::ValuesIn(kCases), [](const auto& info) {
    std::string name;
    for (const char* p = info.param.name; *p; ++p) name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return name;
});

TEST(Preview, EndsInTheVisibleLineEnd) {
    EXPECT_EQ(previewLine("$PKTVL603*60"), "$PKTVL603*60<CR><LF>");
}

TEST(MessageSelection, FollowsClickOrderIgnoresDuplicatesAndStopsAtSeven) {
    MessageRates rates{{}, {}};
    EXPECT_TRUE(selectMessage(rates, 4));
    EXPECT_TRUE(selectMessage(rates, 0));
    EXPECT_FALSE(selectMessage(rates, 4));
    for (int m : {6, 1, 5, 3, 2}) EXPECT_TRUE(selectMessage(rates, m));
    EXPECT_EQ(rates.selection, (std::vector<int>{4, 0, 6, 1, 5, 3, 2}));
    EXPECT_FALSE(selectMessage(rates, 0));
    EXPECT_FALSE(selectMessage(rates, 7));
    EXPECT_EQ(rates.selection.size(), 7u);
}

TEST(MessageSelection, SummaryStyleDiffersBetweenTools) {
    MessageRates rates;
    setRate(rates, 3, 5, kDesktopRateStyle);
    EXPECT_EQ(rateSummary(rates, kDesktopRateStyle), "GGA-1 GSA-1 GSV-5 RMC-1 ");
    EXPECT_EQ(rateSummary(rates, kHandheldRateStyle), "GGA1 GSA1 GSV5 RMC1 ");
}

TEST(MessageSelection, RatesAreHeldToTheToolsRange) {
    MessageRates rates;
    setRate(rates, 0, 10, kDesktopRateStyle);
    setRate(rates, 2, 10, kHandheldRateStyle);
    setRate(rates, 3, 0, kDesktopRateStyle);
    EXPECT_EQ(rateSummary(rates, kDesktopRateStyle), "GGA-10 GSA-8 GSV-1 RMC-1 ");
    resetRates(rates);
    EXPECT_EQ(rates.rates, (std::array<int, 7>{1, 1, 1, 1, 1, 1, 1}));
}

}  // namespace
