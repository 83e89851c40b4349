#include "AnalysisCharts.h"

#include <QLineSeries>
#include <QList>
#include <QPointF>
#include <QScatterSeries>
#include <QVBoxLayout>
#include <QValueAxis>
#include <QtCharts/QLegendMarker>
#include <algorithm>
#include <cmath>
#include <numbers>

#include "SatelliteColour.h"
#include "Satellites.h"

namespace console {
namespace {

constexpr double kSecondsPerMinute = 60.0;
constexpr double kTopSnr = 60.0;
constexpr int kCirclePoints = 73;
constexpr int kMostFixesDrawn = 5000;  // a scatter of more shows no more, and costs more
constexpr int kFaded = 70;
constexpr qreal kLineWidth = 1.2;
constexpr qreal kHighlightWidth = 3.0;
constexpr double kMapMargin = 1.1;
constexpr double kSmallestMapMetres = 1.0;
constexpr int kTicksPerSide = 3;  // about, on the map's axes
constexpr char kMinutesTitle[] = "minutes before the latest epoch";

QList<QPointF> minutesPoints(const std::vector<analysis::SeriesPoint>& points, const analysis::Window& w) {
    QList<QPointF> out;
    out.reserve(static_cast<qsizetype>(points.size()));
    for (const analysis::SeriesPoint& p : points) out.append({(p.time - w.to) / kSecondsPerMinute, p.value});
    return out;
}

QValueAxis* axis(QChart* chart, Qt::Alignment side, const QString& title) {
    auto* a = new QValueAxis(chart);
    a->setTitleText(title);
    chart->addAxis(a, side);
    return a;
}

void attach(QChart* chart, QAbstractSeries* series, QValueAxis* x, QValueAxis* y) {
    chart->addSeries(series);
    series->attachAxis(x);
    series->attachAxis(y);
}

void hideMarker(QChart* chart, QAbstractSeries* series) {
    for (QLegendMarker* m : chart->legend()->markers(series)) m->setVisible(false);
}

// 1, 2 or 5 times a power of ten, the first at least `rough`.
double roundStep(double rough) {
    const double power = std::pow(10.0, std::floor(std::log10(rough)));
    for (double m : {1.0, 2.0, 5.0})
        if (m * power >= rough) return m * power;
    return 10 * power;
}

// Ticks at round values counted from zero, whatever the range.
void roundTicks(QValueAxis* a, double step) {
    a->setTickType(QValueAxis::TicksDynamic);
    a->setTickAnchor(0);
    a->setTickInterval(step);
    a->setLabelFormat(QStringLiteral("%.4g"));
}

void setSpan(QValueAxis* x, const analysis::Window& w) {
    const double minutes = (w.to - w.from) / kSecondsPerMinute;
    x->setRange(-minutes, 0);
    roundTicks(x, roundStep(minutes / 6));
}

QChart* newChart(const QString& title) {
    auto* chart = new QChart();
    chart->setTitle(title);
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->legend()->setAlignment(Qt::AlignBottom);
    return chart;
}

QList<QPointF> circle(double radius) {
    QList<QPointF> out;
    for (int i = 0; i < kCirclePoints; ++i) {
        const double a = 2 * std::numbers::pi * i / (kCirclePoints - 1);
        out.append({radius * std::cos(a), radius * std::sin(a)});
    }
    return out;
}

QString metres(double v) {
    return QString::number(v, 'f', 2) + QStringLiteral(" m");
}

}  // namespace

// --- Signal history ---------------------------------------------------------

SignalChart::SignalChart(QWidget* parent) : QChartView(parent), chart_(newChart(QStringLiteral("C/N0 (dB-Hz)"))) {
    setChart(chart_);
    x_ = axis(chart_, Qt::AlignBottom, QString::fromLatin1(kMinutesTitle));
    y_ = axis(chart_, Qt::AlignLeft, QStringLiteral("dB-Hz"));
    y_->setRange(0, kTopSnr);
    for (int k = 0; k < nmea::kSystemCount; ++k) {
        const auto system = static_cast<nmea::GnssSystem>(k);
        legend_[k] = new QLineSeries(chart_);
        legend_[k]->setName(QString::fromLatin1(nmea::systemName(system).data(),
                                                static_cast<qsizetype>(nmea::systemName(system).size())));
        legend_[k]->setColor(views::systemColour(system));
        attach(chart_, legend_[k], x_, y_);
        hideMarker(chart_, legend_[k]);
    }
}

QLineSeries* SignalChart::lineFor(std::size_t index, const analysis::SatelliteSummary& s) {
    while (lines_.size() <= index) {
        auto* line = new QLineSeries(chart_);
        lines_.push_back(line);
        ids_.push_back(s.id);
        line->setName(QString::fromStdString(nmea::idText(s.id)));
        attach(chart_, line, x_, y_);
        hideMarker(chart_, line);
        // The constellation's entry in the legend appears with its first satellite.
        for (QLegendMarker* m : chart_->legend()->markers(legend_[nmea::indexOf(s.id.system)])) m->setVisible(true);
        styleLine(lines_.size() - 1);
    }
    return lines_[index];
}

void SignalChart::styleLine(std::size_t index) {
    QColor colour = views::systemColour(ids_[index].system);
    const bool picked = highlighted_ == static_cast<int>(index);
    if (highlighted_ >= 0 && !picked) colour.setAlpha(kFaded);
    QPen pen(colour);
    pen.setWidthF(picked ? kHighlightWidth : kLineWidth);
    lines_[index]->setPen(pen);
    if (picked) lines_[index]->setVisible(true);
}

void SignalChart::showHistory(const analysis::History& h, const analysis::Window& w) {
    if (h.satellites().size() < lines_.size()) {  // a reset
        for (QLineSeries* line : lines_) {
            chart_->removeSeries(line);
            delete line;
        }
        lines_.clear();
        ids_.clear();
        highlighted_ = -1;
    }
    const auto series = analysis::signalSeries(h, w);
    for (std::size_t i = 0; i < series.size(); ++i) lineFor(i, h.satellites()[i])->replace(minutesPoints(series[i], w));
    setSpan(x_, w);
}

void SignalChart::highlight(int satellite) {
    highlighted_ = satellite;
    for (std::size_t i = 0; i < lines_.size(); ++i) styleLine(i);
}

// --- Accuracy map -------------------------------------------------------------

AccuracyChart::AccuracyChart(QWidget* parent)
    : QChartView(parent), chart_(newChart(QStringLiteral("Fixes around the reference"))) {
    setChart(chart_);
    setRenderHint(QPainter::Antialiasing);
    x_ = axis(chart_, Qt::AlignBottom, QStringLiteral("east (m)"));
    y_ = axis(chart_, Qt::AlignLeft, QStringLiteral("north (m)"));
    fixes_ = new QScatterSeries(chart_);
    fixes_->setName(QStringLiteral("Fixes"));
    fixes_->setMarkerSize(4);
    fixes_->setBorderColor(Qt::transparent);
    fixes_->setColor(QColor(40, 90, 200, 120));
    cep50_ = new QLineSeries(chart_);
    cep95_ = new QLineSeries(chart_);
    cep50_->setPen(QPen(QColor(0, 150, 0), 2));
    cep95_->setPen(QPen(QColor(220, 110, 0), 2));
    for (QAbstractSeries* s : {static_cast<QAbstractSeries*>(fixes_), static_cast<QAbstractSeries*>(cep50_),
                               static_cast<QAbstractSeries*>(cep95_)})
        attach(chart_, s, x_, y_);
}

void AccuracyChart::showMap(const analysis::AccuracyMap& map) {
    const std::size_t n = map.offsets.size();
    const std::size_t stride = std::max<std::size_t>(1, (n + kMostFixesDrawn - 1) / kMostFixesDrawn);
    QList<QPointF> points;
    points.reserve(static_cast<qsizetype>(n / stride + 1));
    double extent = kSmallestMapMetres;
    for (std::size_t i = 0; i < n; ++i) {
        const analysis::Enu& e = map.offsets[i].enu;
        extent = std::max({extent, std::fabs(e.east), std::fabs(e.north)});
        if (i % stride == 0) points.append({e.east, e.north});
    }
    fixes_->replace(points);
    const analysis::Accuracy& a = map.accuracy;
    cep50_->replace(circle(a.cep50));
    cep95_->replace(circle(a.cep95));
    cep50_->setName(QStringLiteral("CEP50 ") + metres(a.cep50));
    cep95_->setName(QStringLiteral("CEP95 ") + metres(a.cep95));
    extent_ = extent * kMapMargin;
    applyRange();
}

// One scale on both axes, so a circle stays a circle in any shape of view.
void AccuracyChart::applyRange() {
    const QRectF area = chart_->plotArea();
    const double ratio = area.height() > 0 && area.width() > 0 ? area.width() / area.height() : 1.0;
    x_->setRange(-extent_ * std::max(ratio, 1.0), extent_ * std::max(ratio, 1.0));
    y_->setRange(-extent_ / std::min(ratio, 1.0), extent_ / std::min(ratio, 1.0));
    const double step = roundStep(extent_ / kTicksPerSide);
    roundTicks(x_, step);
    roundTicks(y_, step);
}

void AccuracyChart::resizeEvent(QResizeEvent* event) {
    QChartView::resizeEvent(event);
    applyRange();
}

int AccuracyChart::pointsDrawn() const {
    return static_cast<int>(fixes_->count());
}

// --- Timeline -------------------------------------------------------------------

TimelineChart::TimelineChart(QWidget* parent)
    : QWidget(parent),
      dopChart_(newChart(QStringLiteral("Fix and dilution of precision"))),
      countChart_(newChart(QStringLiteral("Satellites used (solid) and in view (dashed)"))) {
    dopX_ = axis(dopChart_, Qt::AlignBottom, QString::fromLatin1(kMinutesTitle));
    dopY_ = axis(dopChart_, Qt::AlignLeft, QStringLiteral("DOP"));
    fixY_ = axis(dopChart_, Qt::AlignRight, QStringLiteral("fix: 0 none, 2 2D, 3 3D"));
    fixY_->setRange(0, 4);
    fixY_->setTickCount(5);
    countX_ = axis(countChart_, Qt::AlignBottom, QString::fromLatin1(kMinutesTitle));
    countY_ = axis(countChart_, Qt::AlignLeft, QStringLiteral("satellites"));
    const auto line = [](QChart* chart, const QString& name, const QColor& colour, Qt::PenStyle style) {
        auto* s = new QLineSeries(chart);
        s->setName(name);
        s->setPen(QPen(colour, 1.5, style));
        return s;
    };
    hdop_ = line(dopChart_, QStringLiteral("HDOP"), QColor(30, 100, 200), Qt::SolidLine);
    pdop_ = line(dopChart_, QStringLiteral("PDOP"), QColor(120, 60, 170), Qt::SolidLine);
    fix_ = line(dopChart_, QStringLiteral("Fix"), QColor(60, 60, 60), Qt::SolidLine);
    restartMarks_ = line(dopChart_, QStringLiteral("Restart"), QColor(220, 30, 30), Qt::SolidLine);
    attach(dopChart_, hdop_, dopX_, dopY_);
    attach(dopChart_, pdop_, dopX_, dopY_);
    attach(dopChart_, fix_, dopX_, fixY_);
    attach(dopChart_, restartMarks_, dopX_, fixY_);
    for (int k = 0; k < nmea::kSystemCount; ++k) {
        const auto system = static_cast<nmea::GnssSystem>(k);
        const QString name = QString::fromLatin1(nmea::systemName(system).data(),
                                                 static_cast<qsizetype>(nmea::systemName(system).size()));
        used_[k] = line(countChart_, name, views::systemColour(system), Qt::SolidLine);
        inView_[k] = line(countChart_, name, views::systemColour(system), Qt::DashLine);
        attach(countChart_, used_[k], countX_, countY_);
        attach(countChart_, inView_[k], countX_, countY_);
        hideMarker(countChart_, inView_[k]);
    }
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    for (QChart* chart : {dopChart_, countChart_}) {
        auto* view = new QChartView(chart, this);
        layout->addWidget(view, 1);
    }
    restarts_ = new QLabel(this);
    restarts_->setWordWrap(true);
    layout->addWidget(restarts_);
}

// Each restart is a spike from 0 to the top of the fix axis; the spikes of
// one series are joined along the axis line itself.
void TimelineChart::showHistory(const analysis::History& h, const analysis::Window& w) {
    const analysis::TimelineSeries t = analysis::timelineSeries(h, w);
    fix_->replace(minutesPoints(t.fix, w));
    hdop_->replace(minutesPoints(t.hdop, w));
    pdop_->replace(minutesPoints(t.pdop, w));
    double topDop = 2.0, topCount = 4.0;
    for (const auto& p : t.hdop) topDop = std::max(topDop, p.value);
    for (const auto& p : t.pdop) topDop = std::max(topDop, p.value);
    dopY_->setRange(0, std::ceil(topDop * 1.1));
    for (int k = 0; k < nmea::kSystemCount; ++k) {
        used_[k]->replace(minutesPoints(t.used[k], w));
        inView_[k]->replace(minutesPoints(t.inView[k], w));
        for (const auto& p : t.inView[k]) topCount = std::max(topCount, p.value);
        for (QLegendMarker* m : countChart_->legend()->markers(used_[k])) m->setVisible(!t.inView[k].empty());
    }
    countY_->setRange(0, std::ceil(topCount * 1.1));
    QList<QPointF> spikes;
    QStringList texts;
    for (const analysis::RestartMark& r : h.restarts()) {
        const QString ttff =
            r.ttffSeconds ? QStringLiteral("TTFF %1 s").arg(*r.ttffSeconds) : QStringLiteral("no fix yet");
        texts << QStringLiteral("%1 min ago: %2").arg((w.to - r.time) / kSecondsPerMinute, 0, 'f', 1).arg(ttff);
        if (r.time < w.from) continue;
        const double x = (r.time - w.to) / kSecondsPerMinute;
        spikes << QPointF(x, 0) << QPointF(x, 4) << QPointF(x, 0);
    }
    restartMarks_->replace(spikes);
    restarts_->setText(texts.isEmpty() ? QStringLiteral("Restarts: none")
                                       : QStringLiteral("Restarts: ") + texts.join(QStringLiteral("; ")));
    setSpan(dopX_, w);
    setSpan(countX_, w);
}

}  // namespace console
