#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QRegion>
#include <optional>
#include <vector>

#include "FixRecord.h"
#include "SkyLayout.h"
#include "StatusReadouts.h"

namespace viewer {

// A font of `points` at the screen's vertical resolution (height = points x
// dpi / 72), normal weight or semi-bold, in the system's default face.
QFont viewerFont(int points, bool bold = false);

// The fixed 242 x 244 picture behind the status read-outs: globe with horizon
// and 45-degree rings, cross and compass letters, field labels and the guide
// lines of the signal bars. Drawn once, by code, at start-up.
QImage drawBackgroundPicture();

// Draws the whole status panel into `surface`: white, the background, and,
// when `record` is given, the read-outs, sky plot and signal bars.
void renderStatus(QImage& surface, const QImage& background, const FixRecord* record, const ClockFace& now);

// A satellite in the sky as drawn: for a GPS-only receiver a disc around its
// number, beside other constellations a small marker with its identity on a
// pill, joined to it by a leader when the pill had to be set apart.
struct SkyItem {
    QPoint at;
    QRect disc;   // GPS only
    QRect label;  // the number's box, or the pill
    bool leader = false;
    QPoint leaderEnd;
    QColor fill;
    QColor textColour;
    QString text;
    bool operator==(const SkyItem&) const = default;
};

// The status panel kept from one fix to the next. Each second the clock and
// a few signal bars move while the sky stays: the picture is brought up to
// date by drawing again only the read-outs, bars and satellites that
// changed, over kept layers (the background with the bars' labels, and that
// with the sky), and says which part changed.
// The picture is always the one renderStatus() draws whole.
class StatusPicture {
public:
    // The part of the picture that changed (all of it at the first call or
    // a new size); empty when nothing did.
    QRegion update(QSize size, QImage::Format format, const QImage& background, const FixRecord* record,
                   const ClockFace& now);
    const QImage& image() const { return picture_; }

private:
    struct Shown {
        StatusReadouts readouts;
        views::BarsPlan plan;
        std::vector<SkyItem> sky;
    };
    void drawAll(const QImage& background, StatusReadouts s, QSize size, QImage::Format format);
    QRegion redrawSky(std::vector<SkyItem> items);
    QRegion drawChanges(StatusReadouts s, QRegion changed);

    QImage picture_;
    // Kept while a fix is shown: the background with the bars' labels, and
    // that with the satellites in the sky.
    QImage base_;
    QImage sky_;
    qint64 background_ = 0;
    std::optional<Shown> shown_;
};

}  // namespace viewer
