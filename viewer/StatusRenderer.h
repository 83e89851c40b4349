#pragma once

#include <QFont>
#include <QImage>
#include <QRegion>
#include <optional>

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

// The status panel kept from one fix to the next. Each second the clock and
// a few signal bars move while the sky stays: the picture is brought up to
// date by drawing again only the read-outs and bars that changed, over a
// kept layer of the background with the sky, and says which part changed.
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
    };
    bool sameSky(const StatusReadouts& s) const;
    void drawAll(const QImage& background, StatusReadouts s, QSize size, QImage::Format format);
    QRegion drawChanges(StatusReadouts s);

    QImage picture_;
    // The background with everything of the satellites but their signal
    // bars; kept while a fix is shown.
    QImage sky_;
    qint64 background_ = 0;
    std::optional<Shown> shown_;
};

}  // namespace viewer
