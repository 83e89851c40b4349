#include "CampaignWindow.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>
#include <array>

#include "Export.h"

namespace console {
namespace {

constexpr char kTitle[] = "TTFF campaign";
constexpr std::array<const char*, 5> kModeItems = {"Hot", "Warm", "Cold", "Factory", "Option bits"};
constexpr std::array<campaign::StartMode::Kind, 5> kModeKinds = {
    campaign::StartMode::Kind::hot, campaign::StartMode::Kind::warm, campaign::StartMode::Kind::cold,
    campaign::StartMode::Kind::factory, campaign::StartMode::Kind::flags};
constexpr int kColdIndex = 2;
constexpr std::array<const char*, 2> kCriterionItems = {"2D or 3D", "3D only"};
constexpr std::array<const char*, 8> kColumns = {"Run", "Mode", "Result",  "TTFF (s)", "From version (s)",
                                                 "Fix", "Used", "Best SNR"};
constexpr int kMaxRuns = 10000;
constexpr int kMaxSeconds = 3600;
constexpr int kMaxHold = 100;
constexpr int kMaxFlags = 255;
constexpr int kDefaultRuns = 20;
constexpr int kDefaultTimeout = 120;
constexpr int kDefaultPause = 5;

constexpr QSize kHistogramSize(420, 200);
constexpr int kMaxBins = 20;
constexpr int kPlotLeft = 34;
constexpr int kPlotRight = 10;
constexpr int kPlotTop = 22;
constexpr int kPlotBottom = 34;
constexpr int kBarGap = 2;
constexpr int kLabelEvery = 10;  // pixels a bin label needs at least, as a fraction of the width

QString qs(const std::string& s) {
    return QString::fromStdString(s);
}

QString seconds(std::int64_t ms) {
    return ms == campaign::kNoTime ? QString() : qs(campaign::formatSeconds(ms));
}

// --- Histogram geometry and colours -----------------------------------

QRect plotArea(QSize size) {
    return QRect(kPlotLeft, kPlotTop, size.width() - kPlotLeft - kPlotRight, size.height() - kPlotTop - kPlotBottom);
}

QRect barRect(int bin, int bins, int count, int highest, const QRect& area) {
    const int left = area.left() + area.width() * bin / bins;
    const int right = area.left() + area.width() * (bin + 1) / bins;
    const int height = highest > 0 ? area.height() * count / highest : 0;
    return QRect(left + kBarGap / 2, area.bottom() + 1 - height, std::max(1, right - left - kBarGap), height);
}

enum class Ink { background, axis, bar, text };

QColor colourOf(Ink ink) {
    switch (ink) {
        case Ink::background:
            return QColor(255, 255, 255);
        case Ink::axis:
            return QColor(96, 96, 96);
        case Ink::bar:
            return QColor(40, 110, 200);
        case Ink::text:
            break;
    }
    return QColor(0, 0, 0);
}

QString edgeLabel(const campaign::Histogram& h, int bin) {
    return qs(campaign::formatSeconds(h.firstMs + h.binMs * bin)).remove(QRegularExpression(QStringLiteral("\\.?0+$")));
}

void drawAxes(QPainter& p, const campaign::Histogram& h, const QRect& area) {
    p.setPen(colourOf(Ink::axis));
    p.drawLine(area.bottomLeft(), area.bottomRight());
    p.drawLine(area.bottomLeft(), area.topLeft());
    p.setPen(colourOf(Ink::text));
    const QFontMetrics fm(p.font());
    p.drawText(QRect(0, area.top() - fm.height() / 2, kPlotLeft - 4, fm.height()), Qt::AlignRight | Qt::AlignVCenter,
               QString::number(h.highest));
    p.drawText(QRect(0, area.bottom() - fm.height() / 2, kPlotLeft - 4, fm.height()), Qt::AlignRight | Qt::AlignVCenter,
               QStringLiteral("0"));
    const int bins = static_cast<int>(h.counts.size());
    const int labelWidth = fm.horizontalAdvance(edgeLabel(h, bins)) + kLabelEvery;
    const int step = std::max(1, labelWidth * bins / std::max(1, area.width()) + 1);
    for (int edge = 0; edge <= bins; edge += step) {
        const int x = area.left() + area.width() * edge / bins;
        p.drawLine(x, area.bottom() + 1, x, area.bottom() + 4);
        p.drawText(QRect(x - labelWidth / 2, area.bottom() + 5, labelWidth, fm.height()), Qt::AlignHCenter,
                   edgeLabel(h, edge));
    }
    p.drawText(QRect(area.left(), area.bottom() + 5 + fm.height(), area.width(), fm.height()), Qt::AlignHCenter,
               QStringLiteral("time to first fix (s)"));
}

// --- Table ----------------------------------------------------------------

QStringList rowTexts(const campaign::RunRecord& r) {
    return {QString::number(r.number),
            qs(campaign::modeLabel(r.mode)),
            QString::fromLatin1(campaign::outcomeLabel(r.outcome)),
            seconds(r.fromCommandMs),
            seconds(r.fromVersionMs),
            QString::fromLatin1(campaign::fixKindLabel(r.fix)),
            r.outcome == campaign::Outcome::fixed ? QString::number(r.satellitesUsed) : QString(),
            r.outcome == campaign::Outcome::fixed ? QString::number(r.bestSnr) : QString()};
}

QString statisticsCell(const campaign::TimeStatistics& t, double value) {
    return t.count ? qs(campaign::formatSeconds(value)) : QStringLiteral("-");
}

QString statisticsRow(const char* name, const campaign::TimeStatistics& t) {
    QString row = QStringLiteral("<tr><td>%1</td>").arg(QString::fromLatin1(name));
    for (double v : {t.minMs, t.medianMs, t.meanMs, t.p95Ms, t.maxMs, t.stddevMs})
        row += QStringLiteral("<td align=right>&nbsp;&nbsp;%1</td>").arg(statisticsCell(t, v));
    return row + QStringLiteral("</tr>");
}

QString endText(campaign::EndReason reason, int runs) {
    switch (reason) {
        case campaign::EndReason::completed:
            return QStringLiteral("Finished: %1 runs").arg(runs);
        case campaign::EndReason::stopped:
            return QStringLiteral("Stopped after %1 runs").arg(runs);
        case campaign::EndReason::deviceLost:
            return QStringLiteral("The device went away after %1 runs").arg(runs);
        case campaign::EndReason::none:
            break;
    }
    return {};
}

}  // namespace

QImage drawHistogram(const campaign::Histogram& h, QSize size) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(colourOf(Ink::background));
    QPainter p(&image);
    const QRect area = plotArea(size);
    if (h.counts.empty()) {
        p.setPen(colourOf(Ink::text));
        p.drawText(image.rect(), Qt::AlignCenter, QStringLiteral("No fixes yet"));
        return image;
    }
    const int bins = static_cast<int>(h.counts.size());
    for (int i = 0; i < bins; ++i)
        p.fillRect(barRect(i, bins, h.counts[static_cast<size_t>(i)], h.highest, area), colourOf(Ink::bar));
    drawAxes(p, h, area);
    return image;
}

CampaignWindow::CampaignWindow(CampaignHost& host, QWidget* parent, campaign::Clock clock)
    : QWidget(parent, Qt::Window), host_(host), clock_(std::move(clock)) {
    setWindowTitle(QString::fromLatin1(kTitle));
    tickTimer_.setSingleShot(true);
    connect(&tickTimer_, &QTimer::timeout, this, &CampaignWindow::onTick);
    buildControls();
    redrawHistogram();
    showStatistics();
    refreshControls();
}

// The host may be half destroyed by now: end without telling it.
CampaignWindow::~CampaignWindow() = default;

void CampaignWindow::buildControls() {
    auto spin = [this](int lo, int hi, int value, const char* name) {
        auto* s = new QSpinBox(this);
        s->setRange(lo, hi);
        s->setValue(value);
        s->setObjectName(QString::fromLatin1(name));
        return s;
    };
    mode_ = new QComboBox(this);
    mode_->setObjectName(QStringLiteral("mode"));
    for (const char* item : kModeItems) mode_->addItem(QString::fromLatin1(item));
    mode_->setCurrentIndex(kColdIndex);
    flags_ = spin(0, kMaxFlags, 0, "flags");
    runs_ = spin(1, kMaxRuns, kDefaultRuns, "runs");
    timeout_ = spin(1, kMaxSeconds, kDefaultTimeout, "timeout");
    pause_ = spin(0, kMaxSeconds, kDefaultPause, "pause");
    hold_ = spin(1, kMaxHold, 1, "hold");
    criterion_ = new QComboBox(this);
    criterion_->setObjectName(QStringLiteral("criterion"));
    for (const char* item : kCriterionItems) criterion_->addItem(QString::fromLatin1(item));

    auto* form = new QGridLayout;
    auto label = [this](const char* text) { return new QLabel(QString::fromLatin1(text), this); };
    form->addWidget(label("Mode"), 0, 0);
    form->addWidget(mode_, 0, 1);
    form->addWidget(label("Bits"), 0, 2);
    form->addWidget(flags_, 0, 3);
    form->addWidget(label("Criterion"), 0, 4);
    form->addWidget(criterion_, 0, 5);
    form->addWidget(label("Held for (epochs)"), 0, 6);
    form->addWidget(hold_, 0, 7);
    form->addWidget(label("Runs"), 1, 0);
    form->addWidget(runs_, 1, 1);
    form->addWidget(label("Time-out (s)"), 1, 2);
    form->addWidget(timeout_, 1, 3);
    form->addWidget(label("Pause (s)"), 1, 4);
    form->addWidget(pause_, 1, 5);

    start_ = new QPushButton(QStringLiteral("Start"), this);
    start_->setObjectName(QStringLiteral("start"));
    stop_ = new QPushButton(QStringLiteral("Stop"), this);
    stop_->setObjectName(QStringLiteral("stop"));
    progress_ = new QProgressBar(this);
    progress_->setObjectName(QStringLiteral("progress"));
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("status"));
    auto* controlRow = new QHBoxLayout;
    controlRow->addWidget(start_);
    controlRow->addWidget(stop_);
    controlRow->addWidget(progress_, 1);
    controlRow->addWidget(status_, 1);

    table_ = new QTableWidget(0, static_cast<int>(kColumns.size()), this);
    table_->setObjectName(QStringLiteral("runs table"));
    QStringList headers;
    for (const char* c : kColumns) headers << QString::fromLatin1(c);
    table_->setHorizontalHeaderLabels(headers);
    table_->verticalHeader()->hide();
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    table_->verticalHeader()->setDefaultSectionSize(table_->fontMetrics().height() + 6);

    counts_ = new QLabel(this);
    counts_->setObjectName(QStringLiteral("counts"));
    statistics_ = new QLabel(this);
    statistics_->setObjectName(QStringLiteral("statistics"));
    statistics_->setTextFormat(Qt::RichText);
    histogram_ = new QLabel(this);
    histogram_->setFixedSize(kHistogramSize);
    exportCsv_ = new QPushButton(QStringLiteral("Export CSV..."), this);
    exportCsv_->setObjectName(QStringLiteral("exportCsv"));
    exportJson_ = new QPushButton(QStringLiteral("Export JSON..."), this);
    exportJson_->setObjectName(QStringLiteral("exportJson"));
    auto* exportRow = new QHBoxLayout;
    exportRow->addWidget(exportCsv_);
    exportRow->addWidget(exportJson_);
    exportRow->addStretch(1);
    auto* statsColumn = new QVBoxLayout;
    statsColumn->addWidget(counts_);
    statsColumn->addWidget(statistics_);
    statsColumn->addStretch(1);
    statsColumn->addLayout(exportRow);
    auto* lower = new QHBoxLayout;
    lower->addLayout(statsColumn, 1);
    lower->addWidget(histogram_);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(controlRow);
    layout->addWidget(table_, 1);
    layout->addLayout(lower);

    connect(start_, &QPushButton::clicked, this, &CampaignWindow::startCampaign);
    connect(stop_, &QPushButton::clicked, this, &CampaignWindow::stopCampaign);
    connect(exportCsv_, &QPushButton::clicked, this, [this] { chooseAndExport(false); });
    connect(exportJson_, &QPushButton::clicked, this, [this] { chooseAndExport(true); });
    connect(mode_, &QComboBox::currentIndexChanged, this, &CampaignWindow::refreshControls);
}

campaign::CampaignSettings CampaignWindow::settingsFromControls() const {
    campaign::CampaignSettings s;
    s.mode.kind = kModeKinds[static_cast<size_t>(std::max(0, mode_->currentIndex()))];
    s.mode.flags = s.mode.kind == campaign::StartMode::Kind::flags ? flags_->value() : 0;
    s.runs = runs_->value();
    s.timeoutSeconds = timeout_->value();
    s.pauseSeconds = pause_->value();
    s.criterion = criterion_->currentIndex() == 1 ? campaign::Criterion::fix3d : campaign::Criterion::anyFix;
    s.hold = hold_->value();
    return s;
}

void CampaignWindow::refreshControls() {
    const bool busy = running();
    for (QWidget* w : std::initializer_list<QWidget*>{mode_, runs_, timeout_, pause_, criterion_, hold_})
        w->setEnabled(!busy);
    flags_->setEnabled(!busy && kModeKinds[static_cast<size_t>(std::max(0, mode_->currentIndex()))] ==
                                    campaign::StartMode::Kind::flags);
    start_->setEnabled(!busy && portOpen_);
    stop_->setEnabled(busy);
    const bool haveRuns = campaign_ && !campaign_->runs().empty();
    exportCsv_->setEnabled(haveRuns);
    exportJson_->setEnabled(haveRuns);
}

void CampaignWindow::setPortOpen(bool open) {
    portOpen_ = open;
    if (!open && running()) {
        campaign_->deviceLost();
        schedule();
    }
    refreshControls();
}

void CampaignWindow::startCampaign() {
    if (running() || !portOpen_) return;
    table_->setRowCount(0);
    const campaign::CampaignSettings settings = settingsFromControls();
    campaign::RestartLink& link = *this;
    campaign::CampaignObserver* observer = this;
    campaign_ = std::make_unique<campaign::Campaign>(settings, link, clock_, observer);
    progress_->setRange(0, settings.runs);
    progress_->setValue(0);
    showStatistics();
    redrawHistogram();
    host_.setRestartButtonsEnabled(false);
    campaign_->start();
    schedule();
    refreshControls();
}

void CampaignWindow::stopCampaign() {
    if (!running()) return;
    campaign_->stop();
    schedule();
}

void CampaignWindow::receive(std::string_view bytes) {
    if (!running()) return;
    campaign_->feed(bytes);
    schedule();
}

void CampaignWindow::onTick() {
    if (!running()) return;
    campaign_->tick();
    schedule();
}

void CampaignWindow::schedule() {
    const std::int64_t deadline = campaign_ ? campaign_->nextDeadline() : campaign::kNoTime;
    if (deadline == campaign::kNoTime) {
        tickTimer_.stop();
        return;
    }
    tickTimer_.start(static_cast<int>(std::clamp<std::int64_t>(deadline - clock_(), 0, kMaxSeconds * 1000)));
}

bool CampaignWindow::sendRestart(const campaign::RestartCommand& command) {
    return portOpen_ && host_.sendCampaignRestart(command);
}

void CampaignWindow::runStarted(int number) {
    status_->setText(QStringLiteral("Run %1 of %2: waiting for the fix").arg(number).arg(campaign_->settings().runs));
}

void CampaignWindow::runFinished(const campaign::RunRecord& run) {
    appendRow(run);
    progress_->setValue(run.number);
    showStatistics();
    redrawHistogram();
    if (campaign_->phase() == campaign::Campaign::Phase::pausing && campaign_->settings().pauseSeconds > 0)
        status_->setText(QStringLiteral("Run %1 done: pause").arg(run.number));
    refreshControls();
}

void CampaignWindow::campaignEnded(campaign::EndReason reason) {
    status_->setText(endText(reason, static_cast<int>(campaign_->runs().size())));
    host_.setRestartButtonsEnabled(true);
    refreshControls();
}

void CampaignWindow::appendRow(const campaign::RunRecord& run) {
    const int row = table_->rowCount();
    table_->insertRow(row);
    const QStringList texts = rowTexts(run);
    for (int c = 0; c < texts.size(); ++c) {
        auto* item = new QTableWidgetItem(texts[c]);
        if (c != 1 && c != 2 && c != 5) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        table_->setItem(row, c, item);
    }
    table_->scrollToBottom();
}

void CampaignWindow::showStatistics() {
    const campaign::CampaignStatistics s =
        campaign::statisticsOf(campaign_ ? campaign_->runs() : std::vector<campaign::RunRecord>{});
    counts_->setText(QStringLiteral("Runs %1   Fixes %2   Time-outs %3   Device lost %4")
                         .arg(s.runs)
                         .arg(s.fixes)
                         .arg(s.timeouts)
                         .arg(s.deviceLost));
    QString html = QStringLiteral("<table><tr><th></th>");
    for (const char* h : {"Min", "Median", "Mean", "P95", "Max", "Std dev"})
        html += QStringLiteral("<th align=right>&nbsp;&nbsp;%1</th>").arg(QString::fromLatin1(h));
    html += QStringLiteral("</tr>") + statisticsRow("TTFF (s)", s.fromCommand) +
            statisticsRow("From version (s)", s.fromVersion) + QStringLiteral("</table>");
    statistics_->setText(html);
}

void CampaignWindow::redrawHistogram() {
    const auto times = campaign_ ? campaign::fixTimes(campaign_->runs()) : std::vector<std::int64_t>{};
    histogramImage_ = drawHistogram(campaign::histogramOf(times, kMaxBins), kHistogramSize);
    histogram_->setPixmap(QPixmap::fromImage(histogramImage_));
}

void CampaignWindow::chooseAndExport(bool json) {
    const QString path =
        json ? QFileDialog::getSaveFileName(this, QStringLiteral("Export JSON"), QStringLiteral("ttff.json"),
                                            QStringLiteral("JSON files (*.json);;All files (*)"))
             : QFileDialog::getSaveFileName(this, QStringLiteral("Export CSV"), QStringLiteral("ttff.csv"),
                                            QStringLiteral("CSV files (*.csv);;All files (*)"));
    if (path.isEmpty()) return;
    json ? exportJson(path) : exportCsv(path);
}

bool CampaignWindow::exportCsv(const QString& path) {
    return campaign_ && exportText(path, campaign::toCsv(campaign_->runs()));
}

bool CampaignWindow::exportJson(const QString& path) {
    return campaign_ && exportText(path, campaign::toJson(campaign_->settings(), campaign_->runs()));
}

bool CampaignWindow::exportText(const QString& path, const std::string& text) {
    std::string error;
    if (campaign::writeTextFile(path.toStdString(), text, error)) return true;
    QMessageBox::warning(this, QString::fromLatin1(kTitle), QStringLiteral("Export failed: %1").arg(qs(error)));
    return false;
}

// Closing the window ends its campaign: nothing should restart the receiver unseen.
void CampaignWindow::closeEvent(QCloseEvent* event) {
    stopCampaign();
    QWidget::closeEvent(event);
}

}  // namespace console
