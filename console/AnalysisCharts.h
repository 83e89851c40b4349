#pragma once

#include <QChartView>
#include <QLabel>
#include <QWidget>
#include <array>
#include <vector>

#include "History.h"
#include "Series.h"

class QLineSeries;
class QScatterSeries;
class QValueAxis;

namespace console {

// C/N0 of every satellite over the chosen span: a line per satellite in its
// constellation's hue, the legend one entry per constellation.
class SignalChart : public QChartView {
public:
    explicit SignalChart(QWidget* parent = nullptr);
    void showHistory(const analysis::History& h, const analysis::Window& w);
    // `satellite`: an index of History::satellites(), or -1 for none.
    void highlight(int satellite);
    int lineCount() const { return static_cast<int>(lines_.size()); }

private:
    QLineSeries* lineFor(std::size_t index, const analysis::SatelliteSummary& s);
    void styleLine(std::size_t index);

    QChart* chart_;
    QValueAxis* x_;
    QValueAxis* y_;
    std::vector<QLineSeries*> lines_;
    std::vector<nmea::SatelliteId> ids_;
    std::array<QLineSeries*, nmea::kSystemCount> legend_{};
    int highlighted_ = -1;
};

// The fixes as east/north offsets from the reference, with the CEP50 and
// CEP95 circles.
class AccuracyChart : public QChartView {
public:
    explicit AccuracyChart(QWidget* parent = nullptr);
    void showMap(const analysis::AccuracyMap& map);
    int pointsDrawn() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void applyRange();

    double extent_ = 1.0;
    QChart* chart_;
    QValueAxis* x_;
    QValueAxis* y_;
    QScatterSeries* fixes_;
    QLineSeries* cep50_;
    QLineSeries* cep95_;
};

// Fix kind, HDOP and PDOP with the restarts marked; below it the
// satellites used (solid) and in view (dashed) per constellation.
class TimelineChart : public QWidget {
public:
    explicit TimelineChart(QWidget* parent = nullptr);
    void showHistory(const analysis::History& h, const analysis::Window& w);
    QString restartsText() const { return restarts_->text(); }

private:
    QChart* dopChart_;
    QChart* countChart_;
    QValueAxis* dopX_;
    QValueAxis* dopY_;
    QValueAxis* fixY_;
    QValueAxis* countX_;
    QValueAxis* countY_;
    QLineSeries* fix_;
    QLineSeries* hdop_;
    QLineSeries* pdop_;
    QLineSeries* restartMarks_;
    std::array<QLineSeries*, nmea::kSystemCount> used_{};
    std::array<QLineSeries*, nmea::kSystemCount> inView_{};
    QLabel* restarts_;
};

}  // namespace console
