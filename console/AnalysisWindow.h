#pragma once

#include <QString>
#include <QTimer>
#include <QWidget>
#include <optional>

#include "AnalysisCharts.h"
#include "History.h"
#include "ReceivePath.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;

namespace console {

// The "Analysis" window: the receiver's history as the main window's
// receive object parses it, live or replayed: signal history and its table,
// the accuracy map with its figures and reference, the timeline, and the
// exports. It keeps collecting while hidden; it draws only while shown.
class AnalysisWindow : public QWidget {
    Q_OBJECT
public:
    enum class Export { gpx, kml, csv, json };
    enum class Tab { signalHistory = 0, accuracy = 1, timeline = 2 };

    explicit AnalysisWindow(QWidget* parent = nullptr);

    // After each sentence the main window's receive path parsed.
    void sentence(const nmea::ReceivePath& path);
    // The refresh timer's handler: redraws the shown tab if anything came.
    void refresh();
    void reset();

    // Writes the file; false with `error` set when it cannot.
    bool exportTo(Export kind, const QString& path, QString& error) const;
    // The reference typed in; none while the session mean is used or the
    // fields are not a position.
    std::optional<analysis::Geodetic> reference() const { return reference_; }
    void setReference(const QString& lat, const QString& lon, const QString& alt, bool use);
    void showTab(Tab tab);
    void setSpanMinutes(int minutes);
    // A row of the satellite table, as the user picks it.
    void pickSatelliteRow(int row);

    const analysis::History& history() const { return history_; }
    const SignalChart& signalChart() const { return *signalChart_; }
    const AccuracyChart& accuracyChart() const { return *accuracyChart_; }
    const TimelineChart& timelineChart() const { return *timelineChart_; }
    const QTableWidget& satelliteTable() const { return *table_; }
    QString figuresText() const;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QWidget* buildSignalsTab();
    QWidget* buildAccuracyTab();
    QWidget* buildToolbar();
    void refreshSignals(const analysis::Window& w);
    void refreshTable();
    void refreshAccuracy();
    void readReference();
    void loadReference();
    void askExport(Export kind);
    analysis::Window window() const;

    analysis::History history_;
    std::optional<analysis::Geodetic> reference_;
    bool stale_ = true;
    int spanMinutes_ = 5;

    QTabWidget* tabs_ = nullptr;
    QComboBox* span_ = nullptr;
    SignalChart* signalChart_ = nullptr;
    QTableWidget* table_ = nullptr;
    AccuracyChart* accuracyChart_ = nullptr;
    QLabel* figures_ = nullptr;
    QCheckBox* useReference_ = nullptr;
    QLineEdit* refLat_ = nullptr;
    QLineEdit* refLon_ = nullptr;
    QLineEdit* refAlt_ = nullptr;
    QLabel* referenceNote_ = nullptr;
    TimelineChart* timelineChart_ = nullptr;
    QTimer refreshTimer_;
};

}  // namespace console
