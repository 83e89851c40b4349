#pragma once

// Drawing pieces shared by the sky plot and the signal bars.

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPalette>
#include <QRect>
#include <QRegion>
#include <QSize>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "ViewLook.h"

class QPainter;
class QWidget;

class QPainter;

namespace views::paint {

// A rectangle given the way the receiver tools' layout numbers give it:
// left, top and an exclusive right and bottom; empty when they cross.
QRect ltrb(int left, int top, int right, int bottom);

// Picture of the area, in logical pixels, for the screen's pixel ratio.
QImage picture(QSize size, const ViewLook& look);

// A picture of `size` that starts as the background `draw` paints (frame,
// fills, grid: what does not change from one epoch to the next). The
// background is drawn once per kind, size, look and `shape` (what else the
// background depends on, such as the columns and their satellites) and
// copied afterwards.
enum class Background { SkyDesktop, SkyHandheld, Bars, BarColumns, SkyColumns };
QImage fromBackground(Background kind, QSize size, const ViewLook& look, const std::function<void(QPainter&)>& draw,
                      const std::vector<int>& shape = {});
// The kept background itself, for a painter that draws it and paints over
// it elsewhere; valid until the next call of either function.
const QImage& keptBackground(Background kind, QSize size, const ViewLook& look,
                             const std::function<void(QPainter&)>& draw, const std::vector<int>& shape = {});

// A 2-pixel etched groove just inside `r` (given as ltrb).
void etchedFrame(QPainter& p, int left, int top, int right, int bottom);

enum class Face { Sans, Serif };
// A font whose pixel height and average character width approximate the
// cell size the layout asks for.
QFont sizedFont(Face face, int height, int width);

// A label's advance in `font`, as QFontMetrics(font) measures it, kept
// with the label's shape: a sky of 40 satellites measures its identities
// for the places of their labels and the width of the bars at every epoch.
int labelWidth(const QFont& font, const QString& text);

enum class VAnchor { Top, Bottom, Centre };
// Text centred horizontally on x, its top, bottom or middle at y; drawn on
// an opaque `background` when one is given, transparently otherwise.
// Crisp text (sizedFont's) in an opaque colour is copied from its pixels
// kept per text and colour where the painter moves by whole pixels: the
// very pixels drawing it would set.
void label(QPainter& p, const QString& text, int x, int y, VAnchor anchor, QColor colour,
           std::optional<QColor> background = std::nullopt);

// A filled disc of `radius` around `centre`, the pixels drawEllipse fills
// without smoothing and without a pen; copied from a disc kept per colour
// and radius where the painter moves by whole pixels. The painter's pen
// and brush may change.
void disc(QPainter& p, QPoint centre, int radius, QColor colour);

// A widget whose background (of `role`) is one opaque colour, drawn by no
// style sheet, may paint it itself in its paint (Qt::WA_OpaquePaintEvent)
// and spare the background pass with a painter of its own: set so here.
void paintOwnBackground(QWidget& widget, QPalette::ColorRole role);
// That background over `region`, for such a widget's paint.
void fillBackground(QPainter& p, const QWidget& widget, QPalette::ColorRole role, const QRegion& region);

// Lines a pixel wide in `colour`, the pixels drawLines sets with a pen of
// width 1 and without smoothing; written straight into the image while
// DirectPixels lives, each line that lies within one rectangle of the
// clip. The painter's pen may change.
void lines(QPainter& p, std::span<const QLine> lines, QColor colour);

// The image a painter of the raster engine draws on (RGB32 or premultiplied
// ARGB, a widget's backing store above all) where it moves by whole pixels
// and blends plainly (source over, opaque), and the device pixels from its
// logical ones; nothing otherwise.
struct RasterTarget {
    const QImage* image = nullptr;
    QPoint shift;
};
std::optional<RasterTarget> rasterTarget(const QPainter& p);

// The device pixels a painter on `device` may set: the image within the
// clip the system gave it and its own rectangle clip; nothing for a clip of
// another shape, which the engine fills its own way.
std::optional<std::vector<QRect>> deviceClip(const QPainter& p, const QImage& device);

struct Direct;
// While it lives, the labels and discs drawn with `p` that are copied from
// kept pixels are written straight into the pixels of the image the
// painter draws on (a widget's backing store above all), where it is one
// of the raster engine, without a drawing call each: the same pixels, as
// long as the painter is not moved or clipped otherwise in the meantime.
class DirectPixels {
public:
    explicit DirectPixels(QPainter& p);
    ~DirectPixels();
    DirectPixels(const DirectPixels&) = delete;
    DirectPixels& operator=(const DirectPixels&) = delete;

private:
    std::unique_ptr<Direct> direct_;
};

}  // namespace views::paint
