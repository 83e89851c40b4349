#include <gtest/gtest.h>

#include "DatumTable.h"
#include "EllipsoidTable.h"

using namespace commands;

namespace {

TEST(DatumTable, HoldsCodes0To218ThenTheUserDatum) {
    const auto table = datumTable();
    ASSERT_EQ(table.size(), 220u);
    for (int row = 0; row <= 218; ++row) EXPECT_EQ(table[static_cast<size_t>(row)].code, row);
    EXPECT_EQ(table[219].code, 500);
    for (const auto& d : table) {
        EXPECT_FALSE(d.name.empty()) << d.code;
        EXPECT_LT(static_cast<size_t>(d.ellipsoid), ellipsoidTable().size()) << d.code;
    }
}

struct TellingRow {
    int row, code;
    const char* name;
    int ellipsoid, dx, dy, dz;
};

TEST(DatumTable, TellingRowsAreExact) {
    const TellingRow rows[] = {
        {0, 0, "Adindan Burkina Faso", 6, -118, -14, 218},
        {7, 7, "Adindan Cameroon", 6, -134, -2, 210},
        {96, 96, "Korean Geodetic System South Korea", 15, 0, 0, 0},
        {99, 99, "Legion Ghana", 6, -130, 29, 364},
        {110, 110, "MPoralokoGabon", 6, -74, -130, 42},
        {215, 215, "WGS 1972 Global Definition", 24, 0, 0, 0},
        {216, 216, "WGS 1984 Global Definition", 25, 0, 0, 0},
        {218, 218, "Zanderij Suriname", 18, -265, 120, -358},
        {219, 500, "User Defined Datum", 26, 0, 0, 0},
    };
    for (const auto& r : rows) {
        const auto& d = datumTable()[static_cast<size_t>(r.row)];
        EXPECT_EQ(d.code, r.code);
        EXPECT_EQ(d.name, r.name);
        EXPECT_EQ(d.ellipsoid, r.ellipsoid) << r.name;
        EXPECT_EQ(d.dx, r.dx) << r.name;
        EXPECT_EQ(d.dy, r.dy) << r.name;
        EXPECT_EQ(d.dz, r.dz) << r.name;
    }
    // Rows 100..109 are known by their shifts alone.
    const int shifts[10][3] = {{-90, 40, 88}, {-133, -77, -51}, {-133, -79, -72}, {41, -220, -134}, {639, 405, 60},
                               {31, 146, 47}, {912, -58, 122},  {-81, -84, 115},  {-92, -93, 122},  {174, 359, 365}};
    for (int i = 0; i < 10; ++i) {
        const auto& d = datumTable()[static_cast<size_t>(100 + i)];
        EXPECT_EQ(d.dx, shifts[i][0]) << d.code;
        EXPECT_EQ(d.dy, shifts[i][1]) << d.code;
        EXPECT_EQ(d.dz, shifts[i][2]) << d.code;
    }
}

TEST(DatumTable, ListTexts) {
    EXPECT_EQ(datumListText(datumTable()[0]), "  0 Adindan Burkina Faso Clarke 1880");
    EXPECT_EQ(datumListText(datumTable()[7]), "  7 Adindan Cameroon Clarke 1880");
    EXPECT_EQ(datumListText(datumTable()[219]), "500 User Defined Datum ");
}

TEST(EllipsoidTable, TwentySevenEntriesEndingWithTheNamelessWgs84) {
    const auto table = ellipsoidTable();
    ASSERT_EQ(table.size(), 27u);
    EXPECT_EQ(table[0].name, "Airy");
    EXPECT_EQ(table[0].iflat, 9324965);
    EXPECT_EQ(table[0].majora, 7563396);
    EXPECT_EQ(table[25].name, "WGS 84");
    EXPECT_EQ(table[25].iflat, 8257224);
    EXPECT_EQ(table[25].majora, 8137000);
    EXPECT_EQ(table[26].name, "");
    EXPECT_EQ(table[26].iflat, 8257224);
    EXPECT_EQ(table[26].majora, 8137000);
}

}  // namespace
