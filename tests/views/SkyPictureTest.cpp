// Whole pictures of the views for receiver streams: a $GP receiver's must
// stay exactly what the tools have always drawn (the references were drawn
// before the views learnt other constellations); a five-system receiver's
// stay what they were when the views drew every mark and label themselves.
#include <ReceivePath.h>
#include <SatelliteColour.h>
#include <SignalBars.h>
#include <SkyLayout.h>
#include <SkyPlot.h>
#include <gtest/gtest.h>

#include <QDir>
#include <QString>
#include <initializer_list>
#include <string>

#include "SceneFixture.h"
#include "SkyStreams.h"

namespace views {
namespace {

struct NoSink : nmea::ReceiveSink {
    void echo(std::string_view) override {}
};

// The stream as a receiver sends it, CR LF line ends included.
struct Received {
    Received(const char* stream, const nmea::ReceiveProfile& profile) : path(sink, profile) {
        std::string bytes(stream);
        std::string wire;
        for (char c : bytes) {
            if (c == '\n') wire += '\r';
            wire += c;
        }
        path.feed(wire + "\r\n");
    }
    NoSink sink;
    nmea::ReceivePath path;
};

// Compares with the reference PNG; on a difference the picture drawn is left
// beside the build for a look.
void expectReference(const QImage& drawn, const char* name) {
    const QString file = QStringLiteral(VIEWS_REFERENCE_DIR "/%1.png").arg(QString::fromLatin1(name));
    const QImage reference(file);
    const QImage got = drawn.convertToFormat(QImage::Format_RGB32);
    const bool same = !reference.isNull() && got == reference.convertToFormat(QImage::Format_RGB32);
    if (!same) got.save(QDir::temp().filePath(QStringLiteral("%1-drawn.png").arg(QString::fromLatin1(name))));
    EXPECT_TRUE(same) << name << " differs from its reference (drawn picture left in " << QDir::tempPath().toStdString()
                      << ")";
}

// A view of a stream's status as one of the windows draws it.
struct Shot {
    Variant variant;
    bool sky;  // the sky plot, or else the bars
    QSize size;
    const char* reference;
};

void expectShots(const char* stream, std::initializer_list<Shot> shots) {
    for (const Shot& shot : shots) {
        const ViewLook look{shot.variant, QColor(240, 240, 240), 1.0};
        Received r(stream, shot.variant == Variant::Desktop ? nmea::kDesktopProfile : nmea::kHandheldProfile);
        int highest = kInitialHighestSnr;
        expectReference(shot.sky ? drawSkyPlot(r.path.status(), shot.size, look)
                                 : drawSignalBars(r.path.status(), shot.size, look, highest),
                        shot.reference);
    }
}

TEST(SkyPictureTest, GpReceiverPicturesAreTheClassicOnes) {
    expectShots(test::kGpSbasEpoch, {{Variant::Desktop, true, QSize(180, 188), "desktop-gp-sky"},
                                     {Variant::Desktop, false, QSize(180, 79), "desktop-gp-bars"},
                                     {Variant::Handheld, true, QSize(143, 160), "handheld-gp-sky"},
                                     {Variant::Handheld, false, QSize(236, 54), "handheld-gp-bars"}});
}

TEST(SkyPictureTest, FiveSystemPicturesStayAsTheyWere) {
    expectShots(test::kFiveSystemEpoch, {{Variant::Desktop, true, QSize(180, 188), "desktop-five-sky"},
                                         {Variant::Desktop, true, QSize(520, 540), "desktop-five-sky-large"},
                                         {Variant::Desktop, false, QSize(500, 300), "desktop-five-bars"},
                                         {Variant::Handheld, true, QSize(143, 160), "handheld-five-sky"},
                                         {Variant::Handheld, false, QSize(236, 54), "handheld-five-bars"}});
}

TEST(SkyPictureTest, OnlyAReceiverHeardThroughAnotherTalkerDrawsEverySystem) {
    struct Case {
        const char* name;
        const char* stream;
        bool everySystem;
    };
    const Case cases[] = {
        {"$GP with SBAS", test::kGpSbasEpoch, false},
        {"five systems", test::kFiveSystemEpoch, true},
        {"nothing heard", "", false},
        {"a combined GN listing of GPS", "$GNGSV,1,1,01,07,45,120,38*58", true},
    };
    for (const Case& c : cases) {
        Received r(c.stream, nmea::kDesktopProfile);
        EXPECT_EQ(drawsEverySystem(r.path.status().sky), c.everySystem) << c.name;
    }
}

bool hasColour(const QImage& img, QColor c) {
    return test::countPixels(img, img.rect(), test::exactly(c)) > 0;
}

TEST(SkyPictureTest, FiveSystemPicturesShowEveryConstellationsHue) {
    const ViewLook desktop{Variant::Desktop, QColor(240, 240, 240), 1.0};
    Received r(test::kFiveSystemEpoch, nmea::kDesktopProfile);
    const nmea::ReceiverStatus& s = r.path.status();
    ASSERT_EQ(s.sky.satellites().size(), 35u);
    const QImage sky = drawSkyPlot(s, QSize(180, 188), desktop);
    int highest = kInitialHighestSnr;
    const QImage bars = drawSignalBars(s, QSize(500, 300), desktop, highest);
    for (const nmea::Satellite& sat : s.sky.satellites()) {
        const SatelliteUse use = skyUse(sat, s.fix3D);
        const std::string id = identityLabel(sat.id);
        EXPECT_TRUE(hasColour(sky, satelliteColour(MarkStyle::DesktopMarker, use, sat.id.system))) << id;
        EXPECT_TRUE(hasColour(bars, satelliteColour(MarkStyle::DesktopBar, use, sat.id.system))) << id;
    }
}

TEST(SkyPictureTest, BarsOfFiveSystemsScrollWhenNarrowAndWrapWhenLarge) {
    const ViewLook desktop{Variant::Desktop, QColor(240, 240, 240), 1.0};
    Received r(test::kFiveSystemEpoch, nmea::kDesktopProfile);
    int highest = kInitialHighestSnr;
    BarsScroll narrow;
    const QImage first = drawSignalBars(r.path.status(), QSize(180, 79), desktop, highest, &narrow);
    EXPECT_GT(narrow.contentWidth, 180);
    BarsScroll end{narrow.contentWidth, 0};
    EXPECT_NE(drawSignalBars(r.path.status(), QSize(180, 79), desktop, highest, &end), first);
    EXPECT_EQ(end.offset, narrow.contentWidth - 178);  // clamped to the last screenful
    BarsScroll large;
    drawSignalBars(r.path.status(), QSize(900, 400), desktop, highest, &large);
    EXPECT_EQ(large.contentWidth, 0);
}

}  // namespace
}  // namespace views
