// The status panel of a GPS-only receiver, read from its sentences and drawn
// whole, against checksums of the pictures it has always drawn: the panel may
// learn new tricks for other constellations, but a $GP receiver's picture
// stays the one its users know, pixel for pixel.
#include <gtest/gtest.h>

#include <QFontInfo>
#include <QImage>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "FixParser.h"
#include "StatusRenderer.h"
#include "ViewerTestText.h"

using namespace viewer;
using namespace viewer::test;

namespace {

// FNV-1a over the pixels: the same figure on every Qt version.
std::uint64_t pixelSum(const QImage& image) {
    std::uint64_t h = 14695981039346656037ull;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y) & 0xFFFFFF;
            for (int b = 0; b < 3; ++b) {
                h ^= (p >> (8 * b)) & 0xFF;
                h *= 1099511628211ull;
            }
        }
    return h;
}

struct PanelPicture {
    const char* name;
    std::vector<const char*> lines;
    std::uint64_t sum;
};

const char* const kRmc = "GPRMC,083007.000,A,2501.8000,N,12133.6000,E,10.00,84.0,010524,,,A";
const char* const kGga = "GPGGA,083007.000,2501.8000,N,12133.6000,E,1,08,0.9,545.9,M,17.0,M,,";

const PanelPicture kPictures[] = {
    {"3D fix, 14 in view of which the first 12 are drawn, SNR 0 and 44 among them",
     {kRmc, kGga, "GPGSA,A,3,01,05,13,15,18,21,24,29,,,,,1.6,0.9,1.3",
      "GPGSV,4,1,14,01,40,083,46,05,17,308,41,12,07,344,39,13,22,228,45",
      "GPGSV,4,2,14,15,60,150,44,18,75,030,48,21,33,270,38,24,10,120,00",
      "GPGSV,4,3,14,25,50,200,,29,25,330,42,31,05,060,20,32,85,250,43", "GPGSV,4,4,14,33,30,240,38,46,20,100,36"},
     0xc604d10aa692e050ull},
    {"2D fix, four satellites, SBAS among them",
     {kRmc, kGga, "GPGSA,A,2,05,13,33,,,,,,,,,,2.5,1.3,2.1",
      "GPGSV,1,1,04,05,62,301,40,13,40,051,35,33,30,240,38,20,05,010,"},
     0x38fd610ad0d6f08aull},
    {"valid fix with nothing in view", {kRmc, kGga, "GPGSA,A,3,,,,,,,,,,,,,9.9,9.9,9.9"}, 0x691690c6a871859ull},
    {"no fix yet, satellites searched for",
     {"GPRMC,083007.000,V,,,,,,,010524,,,N", "GPGGA,083007.000,,,,,0,00,,,M,,M,,", "GPGSA,A,1,,,,,,,,,,,,,,,",
      "GPGSV,1,1,03,07,,,,11,45,120,,22,10,300,"},
     0x527b2c8c9ab4dcadull},
};

// Left out of the comparison: the read-outs that ran past the panel's edge
// before they were fitted to it (the longitude at the grid's own 121 E and
// "Acquiring: No Fix"), and the band under the old picture, where the grid
// read-out now stands.
QImage comparedPart(QImage surface) {
    for (const QRect& r : {QRect(160, 70, 80, 15), QRect(150, 132, 90, 16), QRect(0, 244, 240, 76)})
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) surface.setPixel(x, y, qRgb(255, 255, 255));
    return surface;
}

}  // namespace

TEST(PanelPicture, GpsOnlyStreamDrawsTheSamePicture) {
    // The checksums are of the pictures drawn in the project's face; another
    // face draws other (equally right) glyphs.
    if (QFontInfo(viewerFont(10)).family() != "DejaVu Sans") GTEST_SKIP() << "not the DejaVu Sans face";
    ZoneGuard zone("UTC0");
    const QImage background = drawBackgroundPicture();
    for (const PanelPicture& p : kPictures) {
        FixParser parser;
        FixRecord record;
        for (const char* line : p.lines) parser.parse(sentence(line), record);
        QImage surface(240, 320, QImage::Format_RGB32);
        renderStatus(surface, background, &record, ClockFace{});
        std::printf("%s: 0x%llxull\n", p.name, static_cast<unsigned long long>(pixelSum(comparedPart(surface))));
        surface.save(QString("/tmp/panel-%1.png").arg(&p - kPictures));
        EXPECT_EQ(pixelSum(comparedPart(surface)), p.sum) << p.name;
    }
}
