#include "AnalysisWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSaveFile>
#include <QSettings>
#include <QSplitter>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <numeric>

#include "SatelliteColour.h"
#include "StatisticsExport.h"
#include "TrackWriter.h"

namespace console {
namespace {

constexpr char kTitle[] = "Analysis";
constexpr int kRefreshMs = 1000;
constexpr int kChartColumns = 600;
constexpr int kSpans[] = {1, 5, 15, 60};  // minutes
constexpr int kDefaultSpanIndex = 1;
constexpr int kWindowWidth = 1100;
constexpr int kWindowHeight = 720;
constexpr int kSignalsSplit[] = {640, 460};   // chart, table
constexpr int kAccuracySplit[] = {720, 380};  // map, figures
constexpr int kRowPadding = 6;
constexpr int kTableColumns = 7;
constexpr const char* kTableHeaders[kTableColumns] = {"Satellite", "System", "Min", "Mean", "Max", "Tracked", "Used"};
constexpr char kSettingsOrganization[] = "vantel";
constexpr char kSettingsApplication[] = "vantel";
constexpr char kKeyUse[] = "analysis/reference/use";
constexpr char kKeyLat[] = "analysis/reference/latitude";
constexpr char kKeyLon[] = "analysis/reference/longitude";
constexpr char kKeyAlt[] = "analysis/reference/altitude";
constexpr double kLowestAltitude = -1000.0;
constexpr double kHighestAltitude = 100000.0;

struct ExportKind {
    const char* button;
    const char* filter;
    const char* suffix;
};
constexpr ExportKind kExports[] = {
    {"Export GPX...", "GPX track (*.gpx)", ".gpx"},
    {"Export KML...", "KML track (*.kml)", ".kml"},
    {"Statistics CSV...", "CSV (*.csv)", ".csv"},
    {"Statistics JSON...", "JSON (*.json)", ".json"},
};

QString duration(double seconds) {
    const auto s = static_cast<long long>(seconds + 0.5);
    return QString::asprintf("%lld:%02lld:%02lld", s / 3600, s / 60 % 60, s % 60);
}

// Two decimals, and no "-0.00" for a figure a hair below zero.
QString twoDecimals(double v) {
    const QString text = QString::number(v, 'f', 2);
    return text == QStringLiteral("-0.00") ? text.mid(1) : text;
}

std::optional<double> number(const QString& text, double low, double high) {
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (!ok || v < low || v > high) return std::nullopt;
    return v;
}

QSettings settings() {
    return QSettings(QString::fromLatin1(kSettingsOrganization), QString::fromLatin1(kSettingsApplication));
}

}  // namespace

AnalysisWindow::AnalysisWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    setWindowTitle(QString::fromLatin1(kTitle));
    resize(kWindowWidth, kWindowHeight);
    tabs_ = new QTabWidget(this);
    tabs_->addTab(buildSignalsTab(), QStringLiteral("Signals"));
    tabs_->addTab(buildAccuracyTab(), QStringLiteral("Accuracy"));
    timelineChart_ = new TimelineChart(this);
    tabs_->addTab(timelineChart_, QStringLiteral("Timeline"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(buildToolbar());
    layout->addWidget(tabs_, 1);
    connect(tabs_, &QTabWidget::currentChanged, this, [this] {
        stale_ = true;
        refresh();
    });
    refreshTimer_.setInterval(kRefreshMs);
    connect(&refreshTimer_, &QTimer::timeout, this, &AnalysisWindow::refresh);
    loadReference();
}

QWidget* AnalysisWindow::buildToolbar() {
    auto* bar = new QWidget(this);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(new QLabel(QStringLiteral("Span:"), bar));
    span_ = new QComboBox(bar);
    for (int minutes : kSpans) span_->addItem(QStringLiteral("%1 min").arg(minutes), minutes);
    span_->setCurrentIndex(kDefaultSpanIndex);
    spanMinutes_ = kSpans[kDefaultSpanIndex];
    connect(span_, &QComboBox::currentIndexChanged, this,
            [this](int i) { setSpanMinutes(span_->itemData(i).toInt()); });
    row->addWidget(span_);
    auto* resetButton = new QPushButton(QStringLiteral("Reset"), bar);
    connect(resetButton, &QPushButton::clicked, this, &AnalysisWindow::reset);
    row->addWidget(resetButton);
    row->addStretch(1);
    for (std::size_t i = 0; i < std::size(kExports); ++i) {
        auto* b = new QPushButton(QString::fromLatin1(kExports[i].button), bar);
        connect(b, &QPushButton::clicked, this, [this, i] { askExport(static_cast<Export>(i)); });
        row->addWidget(b);
    }
    return bar;
}

QWidget* AnalysisWindow::buildSignalsTab() {
    auto* split = new QSplitter(Qt::Horizontal, this);
    signalChart_ = new SignalChart(split);
    table_ = new QTableWidget(0, kTableColumns, split);
    QStringList headers;
    for (const char* h : kTableHeaders) headers << QString::fromLatin1(h);
    table_->setHorizontalHeaderLabels(headers);
    table_->setToolTip(QStringLiteral("C/N0 in dB-Hz; times tracked and used in the fix (h:mm:ss)"));
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->verticalHeader()->hide();
    connect(table_, &QTableWidget::itemSelectionChanged, this, [this] {
        const auto rows = table_->selectionModel()->selectedRows();
        signalChart_->highlight(rows.isEmpty() ? -1 : table_->item(rows.first().row(), 0)->data(Qt::UserRole).toInt());
    });
    table_->verticalHeader()->setDefaultSectionSize(table_->fontMetrics().height() + kRowPadding);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);
    split->setSizes({kSignalsSplit[0], kSignalsSplit[1]});
    return split;
}

QWidget* AnalysisWindow::buildAccuracyTab() {
    auto* split = new QSplitter(Qt::Horizontal, this);
    accuracyChart_ = new AccuracyChart(split);
    auto* side = new QWidget(split);
    auto* form = new QFormLayout(side);
    useReference_ = new QCheckBox(QStringLiteral("Measure from this reference (else the session mean)"), side);
    refLat_ = new QLineEdit(side);
    refLon_ = new QLineEdit(side);
    refAlt_ = new QLineEdit(side);
    refLat_->setPlaceholderText(QStringLiteral("degrees, south negative"));
    refLon_->setPlaceholderText(QStringLiteral("degrees, west negative"));
    refAlt_->setPlaceholderText(QStringLiteral("metres above sea level"));
    form->addRow(useReference_);
    form->addRow(QStringLiteral("Latitude"), refLat_);
    form->addRow(QStringLiteral("Longitude"), refLon_);
    form->addRow(QStringLiteral("Altitude"), refAlt_);
    referenceNote_ = new QLabel(side);
    referenceNote_->setWordWrap(true);
    form->addRow(referenceNote_);
    figures_ = new QLabel(side);
    figures_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    form->addRow(figures_);
    for (QLineEdit* e : {refLat_, refLon_, refAlt_})
        connect(e, &QLineEdit::editingFinished, this, &AnalysisWindow::readReference);
    connect(useReference_, &QCheckBox::toggled, this, &AnalysisWindow::readReference);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 1);
    split->setSizes({kAccuracySplit[0], kAccuracySplit[1]});
    return split;
}

// The timer runs only while the window is shown: hidden, it only collects.
void AnalysisWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    refreshTimer_.start();
    refresh();
}

void AnalysisWindow::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    refreshTimer_.stop();
}

void AnalysisWindow::sentence(const nmea::ReceivePath& path) {
    const std::size_t before = history_.epochs().size();
    history_.sentence(path);
    if (history_.epochs().size() != before) stale_ = true;
}

analysis::Window AnalysisWindow::window() const {
    return analysis::windowOf(history_, spanMinutes_ * 60.0, kChartColumns);
}

void AnalysisWindow::refresh() {
    if (!stale_ || !isVisible()) return;
    stale_ = false;
    switch (static_cast<Tab>(tabs_->currentIndex())) {
        case Tab::signalHistory:
            refreshSignals(window());
            break;
        case Tab::accuracy:
            refreshAccuracy();
            break;
        case Tab::timeline:
            timelineChart_->showHistory(history_, window());
            break;
    }
}

void AnalysisWindow::refreshSignals(const analysis::Window& w) {
    signalChart_->showHistory(history_, w);
    refreshTable();
}

// Rows by constellation, then number; each row remembers its satellite, so
// the pick survives the refresh. Cells are rewritten only where the text
// changed, and the columns fitted only when rows came: a view fitting its
// columns to every change measures each cell again for each one.
void AnalysisWindow::refreshTable() {
    const auto sats = history_.satellites();
    std::vector<int> order(sats.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](int a, int b) {
        return std::pair(nmea::indexOf(sats[a].id.system), sats[a].id.svid) <
               std::pair(nmea::indexOf(sats[b].id.system), sats[b].id.svid);
    });
    const auto rows = table_->selectionModel()->selectedRows();
    const int picked = rows.isEmpty() ? -1 : table_->item(rows.first().row(), 0)->data(Qt::UserRole).toInt();
    const QSignalBlocker quiet(table_);
    const int oldRows = table_->rowCount();
    table_->setRowCount(static_cast<int>(order.size()));
    for (int r = 0; r < static_cast<int>(order.size()); ++r) {
        const analysis::SatelliteSummary& s = sats[order[r]];
        const std::string_view system = nmea::systemName(s.id.system);
        const QString cells[kTableColumns] = {QString::fromStdString(nmea::idText(s.id)),
                                              QString::fromLatin1(system.data(), static_cast<qsizetype>(system.size())),
                                              s.snrCount ? QString::number(s.minSnr) : QString(),
                                              s.snrCount ? QString::number(s.meanSnr(), 'f', 1) : QString(),
                                              s.snrCount ? QString::number(s.maxSnr) : QString(),
                                              duration(s.trackedSeconds),
                                              duration(s.usedSeconds)};
        for (int c = 0; c < kTableColumns; ++c) {
            QTableWidgetItem* item = table_->item(r, c);
            if (!item) {
                item = new QTableWidgetItem;
                table_->setItem(r, c, item);
            }
            if (item->text() != cells[c]) item->setText(cells[c]);
        }
        QTableWidgetItem* first = table_->item(r, 0);
        if (first->data(Qt::UserRole) != order[r]) {
            first->setData(Qt::UserRole, order[r]);
            first->setForeground(views::systemColour(s.id.system));
        }
        if (order[r] == picked) table_->selectRow(r);
    }
    if (table_->rowCount() > oldRows) table_->resizeColumnsToContents();
}

QString AnalysisWindow::figuresText() const {
    return figures_->text();
}

void AnalysisWindow::refreshAccuracy() {
    const analysis::AccuracyMap map = history_.accuracyMap(reference_);
    accuracyChart_->showMap(map);
    const analysis::Accuracy& a = map.accuracy;
    const auto share = [&](std::size_t part) { return a.fixes ? 100.0 * part / a.fixes : 0.0; };
    figures_->setText(
        QStringLiteral("Reference: %1\n%2, %3, %4 m\n\nFixes: %5 (2D %6 %, 3D %7 %)\nCEP50: %8 m\nCEP95: %9 m\n"
                       "2DRMS: %10 m\nVertical mean: %11 m\nVertical 95 %: %12 m")
            .arg(map.referenceIsMean ? QStringLiteral("session mean") : QStringLiteral("typed"))
            .arg(map.reference.latitude, 0, 'f', 7)
            .arg(map.reference.longitude, 0, 'f', 7)
            .arg(map.reference.height, 0, 'f', 1)
            .arg(a.fixes)
            .arg(share(a.fixes2D), 0, 'f', 1)
            .arg(share(a.fixes3D), 0, 'f', 1)
            .arg(twoDecimals(a.cep50))
            .arg(twoDecimals(a.cep95))
            .arg(twoDecimals(a.drms2))
            .arg(twoDecimals(a.verticalMean))
            .arg(twoDecimals(a.vertical95)));
}

void AnalysisWindow::reset() {
    history_.reset();
    signalChart_->highlight(-1);
    stale_ = true;
    refresh();
}

void AnalysisWindow::setSpanMinutes(int minutes) {
    spanMinutes_ = minutes;
    const int index = span_->findData(minutes);
    if (index >= 0 && index != span_->currentIndex()) span_->setCurrentIndex(index);
    stale_ = true;
    refresh();
}

void AnalysisWindow::showTab(Tab tab) {
    tabs_->setCurrentIndex(static_cast<int>(tab));
}

void AnalysisWindow::pickSatelliteRow(int row) {
    table_->selectRow(row);
}

void AnalysisWindow::setReference(const QString& lat, const QString& lon, const QString& alt, bool use) {
    refLat_->setText(lat);
    refLon_->setText(lon);
    refAlt_->setText(alt);
    const QSignalBlocker quiet(useReference_);
    useReference_->setChecked(use);
    readReference();
}

// A typed reference is used and remembered only when all three fields read
// as a position; otherwise the map stays on the session mean and says why.
void AnalysisWindow::readReference() {
    const auto lat = number(refLat_->text(), -90, 90);
    const auto lon = number(refLon_->text(), -180, 180);
    const auto alt = number(refAlt_->text(), kLowestAltitude, kHighestAltitude);
    const bool complete = lat && lon && alt;
    reference_ =
        useReference_->isChecked() && complete ? std::optional(analysis::Geodetic{*lat, *lon, *alt}) : std::nullopt;
    referenceNote_->setText(useReference_->isChecked() && !complete
                                ? QStringLiteral("Not a position: latitude -90 to 90, longitude -180 to 180, "
                                                 "altitude -1000 to 100000 m. Measuring from the session mean.")
                                : QString());
    QSettings s = settings();
    s.setValue(QString::fromLatin1(kKeyUse), useReference_->isChecked());
    if (complete) {
        s.setValue(QString::fromLatin1(kKeyLat), *lat);
        s.setValue(QString::fromLatin1(kKeyLon), *lon);
        s.setValue(QString::fromLatin1(kKeyAlt), *alt);
    }
    stale_ = true;
    refresh();
}

void AnalysisWindow::loadReference() {
    const QSettings s = settings();
    if (!s.contains(QString::fromLatin1(kKeyLat))) return;
    setReference(s.value(QString::fromLatin1(kKeyLat)).toString(), s.value(QString::fromLatin1(kKeyLon)).toString(),
                 s.value(QString::fromLatin1(kKeyAlt)).toString(), s.value(QString::fromLatin1(kKeyUse)).toBool());
}

bool AnalysisWindow::exportTo(Export kind, const QString& path, QString& error) const {
    std::string text;
    switch (kind) {
        case Export::gpx:
            analysis::writeGpx(history_.track(), text);
            break;
        case Export::kml:
            analysis::writeKml(history_.track(), text);
            break;
        case Export::csv:
            text = analysis::statisticsCsv(history_.accuracyMap(reference_), history_.satellites());
            break;
        case Export::json:
            text = analysis::statisticsJson(history_.accuracyMap(reference_), history_.satellites());
            break;
    }
    // Written beside and renamed over: a failed export never leaves half a
    // file where a good one was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text.data(), static_cast<qint64>(text.size())) < 0 ||
        !file.commit()) {
        error = file.errorString();
        return false;
    }
    return true;
}

void AnalysisWindow::askExport(Export kind) {
    const ExportKind& k = kExports[static_cast<int>(kind)];
    QString path = QFileDialog::getSaveFileName(this, QString::fromLatin1(k.button).remove(QStringLiteral("...")),
                                                QStringLiteral("vantel") + QString::fromLatin1(k.suffix),
                                                QString::fromLatin1(k.filter));
    if (path.isEmpty()) return;
    QString error;
    if (!exportTo(kind, path, error))
        QMessageBox::warning(this, QString::fromLatin1(kTitle), QStringLiteral("Cannot write %1: %2").arg(path, error));
}

}  // namespace console
