#include "TtffHistogram.h"

#include <QFontMetrics>
#include <QPainter>
#include <QRegularExpression>
#include <algorithm>
#include <cstddef>

#include "Export.h"

namespace views {

namespace {

constexpr int kPlotLeft = 34;
constexpr int kPlotRight = 10;
constexpr int kPlotTop = 22;
constexpr int kPlotBottom = 34;
constexpr int kBarGap = 2;
constexpr int kLabelPadding = 10;  // kept free between two edge labels
constexpr int kCountGap = 4;       // between a count and the vertical axis
constexpr int kTickLength = 4;
constexpr char kNoFixes[] = "No fixes yet";
constexpr char kAxisTitle[] = "time to first fix (s)";

QRect plotArea(QSize size) {
    return QRect(kPlotLeft, kPlotTop, size.width() - kPlotLeft - kPlotRight, size.height() - kPlotTop - kPlotBottom);
}

int edgeX(int edge, int bins, const QRect& area) {
    return area.left() + area.width() * edge / bins;
}

QRect barRect(int bin, int bins, int count, int highest, const QRect& area) {
    const int left = edgeX(bin, bins, area);
    const int right = edgeX(bin + 1, bins, area);
    const int height = highest > 0 ? area.height() * count / highest : 0;
    return QRect(left + kBarGap / 2, area.bottom() + 1 - height, std::max(1, right - left - kBarGap), height);
}

// Seconds without trailing zeros: "2.5", "3".
QString edgeLabel(const campaign::Histogram& h, int edge) {
    return QString::fromStdString(campaign::formatSeconds(h.firstMs + h.binMs * edge))
        .remove(QRegularExpression(QStringLiteral("\\.?0+$")));
}

// Every step-th edge is labelled, so that labels as wide as the last one never touch.
int labelStep(int labelWidth, int bins, const QRect& area) {
    return std::max(1, labelWidth * bins / std::max(1, area.width()) + 1);
}

void drawBars(QPainter& p, const campaign::Histogram& h, const QRect& area) {
    const int bins = static_cast<int>(h.counts.size());
    for (int i = 0; i < bins; ++i)
        p.fillRect(barRect(i, bins, h.counts[static_cast<size_t>(i)], h.highest, area),
                   histogramColour(HistogramInk::bar));
}

void drawAxisLines(QPainter& p, const QRect& area) {
    p.setPen(histogramColour(HistogramInk::axis));
    p.drawLine(area.bottomLeft(), area.bottomRight());
    p.drawLine(area.bottomLeft(), area.topLeft());
}

void drawCountScale(QPainter& p, const campaign::Histogram& h, const QRect& area, const QFontMetrics& fm) {
    const auto countAt = [&](int y, const QString& text) {
        p.drawText(QRect(0, y - fm.height() / 2, kPlotLeft - kCountGap, fm.height()), Qt::AlignRight | Qt::AlignVCenter,
                   text);
    };
    countAt(area.top(), QString::number(h.highest));
    countAt(area.bottom(), QStringLiteral("0"));
}

void drawEdgeLabels(QPainter& p, const campaign::Histogram& h, const QRect& area, const QFontMetrics& fm) {
    const int bins = static_cast<int>(h.counts.size());
    const int labelWidth = fm.horizontalAdvance(edgeLabel(h, bins)) + kLabelPadding;
    const int step = labelStep(labelWidth, bins, area);
    const int top = area.bottom() + 1 + kTickLength;
    for (int edge = 0; edge <= bins; edge += step) {
        const int x = edgeX(edge, bins, area);
        p.drawLine(x, area.bottom() + 1, x, area.bottom() + kTickLength);
        p.drawText(QRect(x - labelWidth / 2, top, labelWidth, fm.height()), Qt::AlignHCenter, edgeLabel(h, edge));
    }
    p.drawText(QRect(area.left(), top + fm.height(), area.width(), fm.height()), Qt::AlignHCenter,
               QString::fromLatin1(kAxisTitle));
}

}  // namespace

QColor histogramColour(HistogramInk ink) {
    switch (ink) {
        case HistogramInk::background:
            return QColor(255, 255, 255);
        case HistogramInk::axis:
            return QColor(96, 96, 96);
        case HistogramInk::bar:
            return QColor(40, 110, 200);
        case HistogramInk::text:
            break;
    }
    return QColor(0, 0, 0);
}

QImage drawTtffHistogram(const campaign::Histogram& h, QSize size) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(histogramColour(HistogramInk::background));
    QPainter p(&image);
    if (h.counts.empty()) {
        p.setPen(histogramColour(HistogramInk::text));
        p.drawText(image.rect(), Qt::AlignCenter, QString::fromLatin1(kNoFixes));
        return image;
    }
    const QRect area = plotArea(size);
    drawBars(p, h, area);
    drawAxisLines(p, area);
    p.setPen(histogramColour(HistogramInk::text));
    const QFontMetrics fm(p.font());
    drawCountScale(p, h, area, fm);
    drawEdgeLabels(p, h, area, fm);
    return image;
}

QImage drawTtffHistogram(const std::vector<campaign::RunRecord>& runs, QSize size) {
    return drawTtffHistogram(campaign::histogramOf(campaign::fixTimes(runs), kTtffHistogramBins), size);
}

}  // namespace views
