#include "CampaignWindow.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <array>
#include <tuple>

#include "CampaignLimits.h"
#include "HistoryDatabase.h"
#include "ProgramSettings.h"
#include "ReportProgram.h"
#include "Statistics.h"
#include "TtffHistogram.h"

namespace console {
namespace {

using Kind = campaign::StartMode::Kind;
using Column = CampaignWindow::Column;

constexpr char kTitle[] = "TTFF campaign";
constexpr char kModeKey[] = "campaign/mode";
constexpr char kFlagsKey[] = "campaign/flags";
constexpr char kRunsKey[] = "campaign/runs";
constexpr char kTimeoutKey[] = "campaign/timeout";
constexpr char kPauseKey[] = "campaign/pause";
constexpr char kHoldKey[] = "campaign/hold";
constexpr char kCriterionKey[] = "campaign/criterion";
constexpr char kExportFolderKey[] = "folders/export";

struct ModeItem {
    Kind kind;
    const char* caption;
};
constexpr std::array<ModeItem, 5> kModeItems{{
    {Kind::hot, "Hot"},
    {Kind::warm, "Warm"},
    {Kind::cold, "Cold"},
    {Kind::factory, "Factory"},
    {Kind::flags, "Option bits"},
}};

struct CriterionItem {
    campaign::Criterion criterion;
    const char* caption;
};
constexpr std::array<CriterionItem, 2> kCriterionItems{{
    {campaign::Criterion::anyFix, "2D or 3D"},
    {campaign::Criterion::fix3d, "3D only"},
}};

constexpr std::array<const char*, campaign::kRunFieldCount> kColumns = {
    "Run", "Mode", "Result", "TTFF (s)", "From version (s)", "Fix", "Used", "Best SNR"};
constexpr std::array<const char*, std::tuple_size_v<campaign::SummaryFigures>> kFigureHeads = {
    "Min", "Median", "Mean", "P95", "Max", "Std dev"};

struct ExportItem {
    campaign::ExportFormat format;
    const char* dialogTitle;
    const char* fileName;
    const char* filter;
};
constexpr std::array<ExportItem, 2> kExportItems{{
    {campaign::ExportFormat::csv, "Export CSV", "ttff.csv", "CSV files (*.csv);;All files (*)"},
    {campaign::ExportFormat::json, "Export JSON", "ttff.json", "JSON files (*.json);;All files (*)"},
}};

constexpr char kHistoryDialogTitle[] = "Save to history";
constexpr char kOpenHistoryTitle[] = "Open history";
constexpr char kHistoryFile[] = "ttff-history.db";
constexpr char kHistoryFilter[] = "History databases (*.db *.sqlite);;All files (*)";
constexpr char kNoHistory[] = "No history chosen: save a campaign to one, or open one.";

constexpr QSize kHistogramSize(420, 200);
// No deadline lies further ahead than the longest time-out or pause.
constexpr std::int64_t kLongestWaitMs = std::max(campaign::kTimeoutRange.hi, campaign::kPauseRange.hi) * 1000LL;

QString qs(const std::string& s) {
    return QString::fromStdString(s);
}

template <typename Item, std::size_t N, typename Key>
int indexOf(const std::array<Item, N>& items, Key Item::*key, Key value) {
    for (std::size_t i = 0; i < N; ++i)
        if (items[i].*key == value) return static_cast<int>(i);
    return 0;
}

std::size_t selected(const QComboBox* box) {
    return static_cast<std::size_t>(std::max(0, box->currentIndex()));
}

QString columnCaption(Column column) {
    return QString::fromLatin1(kColumns[static_cast<std::size_t>(column)]);
}

// Numbers line up on the right; words keep the table's default alignment.
bool rightAligned(Column column) {
    return column != Column::mode && column != Column::outcome && column != Column::fix;
}

const ExportItem& exportItemOf(campaign::ExportFormat format) {
    return kExportItems[static_cast<std::size_t>(indexOf(kExportItems, &ExportItem::format, format))];
}

QString statisticsRow(const QString& name, const campaign::TimeStatistics& t) {
    QString row = QStringLiteral("<tr><td>%1</td>").arg(name);
    for (const std::string& figure : campaign::summaryFigures(t, "-"))
        row += QStringLiteral("<td align=right>&nbsp;&nbsp;%1</td>").arg(qs(figure));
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

CampaignWindow::CampaignWindow(CampaignHost& host, QWidget* parent, campaign::Clock clock,
                               views::ProgramSettings* settings)
    : QWidget(parent, Qt::Window), host_(host), clock_(std::move(clock)), settings_(settings) {
    setWindowTitle(QString::fromLatin1(kTitle));
    tickTimer_.setSingleShot(true);
    connect(&tickTimer_, &QTimer::timeout, this, &CampaignWindow::onTick);
    buildControls();
    restoreChoices();
    redrawHistogram();
    showStatistics();
    refreshControls();
}

// The host may be half destroyed by now: end without telling it.
CampaignWindow::~CampaignWindow() = default;

void CampaignWindow::buildControls() {
    const campaign::CampaignSettings defaults;
    auto spin = [this](campaign::SettingRange range, int value, const char* name) {
        auto* s = new QSpinBox(this);
        s->setRange(range.lo, range.hi);
        s->setValue(value);
        s->setObjectName(QString::fromLatin1(name));
        return s;
    };
    mode_ = new QComboBox(this);
    mode_->setObjectName(QStringLiteral("mode"));
    for (const ModeItem& item : kModeItems) mode_->addItem(QString::fromLatin1(item.caption));
    mode_->setCurrentIndex(indexOf(kModeItems, &ModeItem::kind, defaults.mode.kind));
    flags_ = spin(campaign::kFlagsRange, defaults.mode.flags, "flags");
    runs_ = spin(campaign::kRunsRange, defaults.runs, "runs");
    timeout_ = spin(campaign::kTimeoutRange, defaults.timeoutSeconds, "timeout");
    pause_ = spin(campaign::kPauseRange, defaults.pauseSeconds, "pause");
    hold_ = spin(campaign::kHoldRange, defaults.hold, "hold");
    criterion_ = new QComboBox(this);
    criterion_->setObjectName(QStringLiteral("criterion"));
    for (const CriterionItem& item : kCriterionItems) criterion_->addItem(QString::fromLatin1(item.caption));
    criterion_->setCurrentIndex(indexOf(kCriterionItems, &CriterionItem::criterion, defaults.criterion));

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
    saveHistory_ = new QPushButton(QStringLiteral("Save to history..."), this);
    saveHistory_->setObjectName(QStringLiteral("saveHistory"));
    auto* exportRow = new QHBoxLayout;
    exportRow->addWidget(exportCsv_);
    exportRow->addWidget(exportJson_);
    exportRow->addWidget(saveHistory_);
    exportRow->addStretch(1);
    auto* statsColumn = new QVBoxLayout;
    statsColumn->addWidget(counts_);
    statsColumn->addWidget(statistics_);
    statsColumn->addStretch(1);
    statsColumn->addLayout(exportRow);
    auto* lower = new QHBoxLayout;
    lower->addLayout(statsColumn, 1);
    lower->addWidget(histogram_);

    auto* campaignPage = new QWidget(this);
    auto* layout = new QVBoxLayout(campaignPage);
    layout->addLayout(form);
    layout->addLayout(controlRow);
    layout->addWidget(table_, 1);
    layout->addLayout(lower);
    auto* tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("tabs"));
    tabs->addTab(campaignPage, QStringLiteral("Campaign"));
    tabs->addTab(buildHistoryPage(), QStringLiteral("History"));
    auto* top = new QVBoxLayout(this);
    top->setContentsMargins(4, 4, 4, 4);
    top->addWidget(tabs);
    // Lay the pages out now: a tab page has no size until then, and neither
    // have its buttons.
    campaignPage->resize(campaignPage->sizeHint());
    layout->setGeometry(campaignPage->rect());

    connect(start_, &QPushButton::clicked, this, &CampaignWindow::startCampaign);
    connect(stop_, &QPushButton::clicked, this, &CampaignWindow::stopCampaign);
    connect(exportCsv_, &QPushButton::clicked, this, [this] { chooseAndExport(campaign::ExportFormat::csv); });
    connect(exportJson_, &QPushButton::clicked, this, [this] { chooseAndExport(campaign::ExportFormat::json); });
    connect(saveHistory_, &QPushButton::clicked, this, &CampaignWindow::chooseAndSave);
    connect(mode_, &QComboBox::currentIndexChanged, this, &CampaignWindow::refreshControls);
}

QWidget* CampaignWindow::buildHistoryPage() {
    auto* page = new QWidget(this);
    historySource_ = new QLabel(QString::fromLatin1(kNoHistory), page);
    historySource_->setObjectName(QStringLiteral("historySource"));
    historySource_->setTextFormat(Qt::PlainText);
    auto* open = new QPushButton(QStringLiteral("Open history..."), page);
    open->setObjectName(QStringLiteral("openHistory"));
    history_ = new QPlainTextEdit(page);
    history_->setObjectName(QStringLiteral("history"));
    history_->setReadOnly(true);
    history_->setLineWrapMode(QPlainTextEdit::NoWrap);
    history_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    auto* sourceRow = new QHBoxLayout;
    sourceRow->addWidget(historySource_, 1);
    sourceRow->addWidget(open);
    auto* layout = new QVBoxLayout(page);
    layout->addLayout(sourceRow);
    layout->addWidget(history_, 1);
    connect(open, &QPushButton::clicked, this, &CampaignWindow::chooseHistory);
    return page;
}

std::vector<std::pair<const char*, QSpinBox*>> CampaignWindow::storedSpins() const {
    return {{kFlagsKey, flags_}, {kRunsKey, runs_}, {kTimeoutKey, timeout_}, {kPauseKey, pause_}, {kHoldKey, hold_}};
}

// A choice stored by hand out of range, or a caption no longer offered, is
// left at its start value.
void CampaignWindow::restoreChoices() {
    if (!settings_) return;
    for (const auto& [key, spin] : storedSpins())
        if (const auto v = settings_->number(key, spin->minimum(), spin->maximum())) spin->setValue(*v);
    for (const auto& [key, box] : {std::pair{kModeKey, mode_}, std::pair{kCriterionKey, criterion_}}) {
        const auto caption = settings_->text(key);
        if (const int index = caption ? box->findText(*caption) : -1; index >= 0) box->setCurrentIndex(index);
    }
}

void CampaignWindow::storeChoices() {
    if (!settings_) return;
    for (const auto& [key, spin] : storedSpins()) settings_->setValue(key, spin->value());
    settings_->setValue(kModeKey, mode_->currentText());
    settings_->setValue(kCriterionKey, criterion_->currentText());
}

campaign::CampaignSettings CampaignWindow::settingsFromControls() const {
    campaign::CampaignSettings s;
    s.mode.kind = kModeItems[selected(mode_)].kind;
    s.mode.flags = s.mode.kind == campaign::StartMode::Kind::flags ? flags_->value() : 0;
    s.runs = runs_->value();
    s.timeoutSeconds = timeout_->value();
    s.pauseSeconds = pause_->value();
    s.criterion = kCriterionItems[selected(criterion_)].criterion;
    s.hold = hold_->value();
    return s;
}

void CampaignWindow::refreshControls() {
    const bool busy = running();
    for (QWidget* w : std::initializer_list<QWidget*>{mode_, runs_, timeout_, pause_, criterion_, hold_})
        w->setEnabled(!busy);
    flags_->setEnabled(!busy && kModeItems[selected(mode_)].kind == Kind::flags);
    start_->setEnabled(!busy && portOpen_);
    stop_->setEnabled(busy);
    const bool haveRuns = campaign_ && !campaign_->runs().empty();
    exportCsv_->setEnabled(haveRuns);
    exportJson_->setEnabled(haveRuns);
    saveHistory_->setEnabled(haveRuns && !busy && !saved_);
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
    saved_ = false;
    storeChoices();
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
    tickTimer_.start(static_cast<int>(std::clamp<std::int64_t>(deadline - clock_(), 0, kLongestWaitMs)));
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
    const auto fields = campaign::runFields(run);
    for (std::size_t c = 0; c < fields.size(); ++c) {
        auto* item = new QTableWidgetItem(qs(fields[c]));
        if (rightAligned(static_cast<Column>(c))) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        table_->setItem(row, static_cast<int>(c), item);
    }
    table_->scrollToBottom();
}

void CampaignWindow::showStatistics() {
    const campaign::CampaignStatistics s = campaign::statisticsOf(runsSoFar());
    counts_->setText(QStringLiteral("Runs %1   Fixes %2   Time-outs %3   Device lost %4")
                         .arg(s.runs)
                         .arg(s.fixes)
                         .arg(s.timeouts)
                         .arg(s.deviceLost));
    QString html = QStringLiteral("<table><tr><th></th>");
    for (const char* head : kFigureHeads)
        html += QStringLiteral("<th align=right>&nbsp;&nbsp;%1</th>").arg(QString::fromLatin1(head));
    html += QStringLiteral("</tr>") + statisticsRow(columnCaption(Column::ttff), s.fromCommand) +
            statisticsRow(columnCaption(Column::ttffFromVersion), s.fromVersion) + QStringLiteral("</table>");
    statistics_->setText(html);
}

void CampaignWindow::redrawHistogram() {
    histogramImage_ = views::drawTtffHistogram(runsSoFar(), kHistogramSize);
    histogram_->setPixmap(QPixmap::fromImage(histogramImage_));
}

const std::vector<campaign::RunRecord>& CampaignWindow::runsSoFar() const {
    static const std::vector<campaign::RunRecord> none;
    return campaign_ ? campaign_->runs() : none;
}

void CampaignWindow::chooseAndExport(campaign::ExportFormat format) {
    const ExportItem& item = exportItemOf(format);
    QString suggested = QString::fromLatin1(item.fileName);
    if (settings_)
        if (const auto folder = settings_->text(kExportFolderKey); folder && QFileInfo(*folder).isDir())
            suggested = QDir(*folder).filePath(suggested);
    const QString path = QFileDialog::getSaveFileName(this, QString::fromLatin1(item.dialogTitle), suggested,
                                                      QString::fromLatin1(item.filter));
    if (path.isEmpty()) return;
    if (settings_) settings_->setValue(kExportFolderKey, QFileInfo(path).absolutePath());
    exportRuns(format, path);
}

bool CampaignWindow::exportRuns(campaign::ExportFormat format, const QString& path) {
    if (!campaign_) return false;
    std::string error;
    const std::string text = campaign::exportText(format, campaign_->settings(), campaign_->runs());
    if (campaign::writeTextFile(path.toStdString(), text, error)) return true;
    QMessageBox::warning(this, QString::fromLatin1(kTitle), QStringLiteral("Export failed: %1").arg(qs(error)));
    return false;
}

// Closing the window ends its campaign: nothing should restart the receiver unseen.
void CampaignWindow::closeEvent(QCloseEvent* event) {
    stopCampaign();
    QWidget::closeEvent(event);
}

void CampaignWindow::chooseAndSave() {
    // The database is appended to, never replaced: no overwrite question.
    const QString path =
        QFileDialog::getSaveFileName(this, QString::fromLatin1(kHistoryDialogTitle),
                                     historyPath_.isEmpty() ? QString::fromLatin1(kHistoryFile) : historyPath_,
                                     QString::fromLatin1(kHistoryFilter), nullptr, QFileDialog::DontConfirmOverwrite);
    if (!path.isEmpty()) saveToHistory(path);
}

void CampaignWindow::chooseHistory() {
    const QString path = QFileDialog::getOpenFileName(this, QString::fromLatin1(kOpenHistoryTitle), historyPath_,
                                                      QString::fromLatin1(kHistoryFilter));
    if (!path.isEmpty()) showHistory(path);
}

bool CampaignWindow::saveToHistory(const QString& path) {
    if (!campaign_ || campaign_->runs().empty() || running()) return false;
    std::string error;
    auto db = campaign::HistoryDatabase::open(path.toStdString(), error);
    const std::string port = host_.campaignPortName();
    const bool saved =
        db && db->saveCampaign({campaign::utcNow(), campaign::hostName(), campaign::optionsText(campaign_->settings())},
                               {port, port, campaign_->receiverVersion()}, campaign_->runs());
    if (!saved) {
        QMessageBox::warning(this, QString::fromLatin1(kTitle),
                             QStringLiteral("Saving to history failed: %1").arg(qs(db ? db->error() : error)));
        return false;
    }
    saved_ = true;
    refreshControls();
    showHistory(path);
    return true;
}

// The same summary and comparison as vantel-ttff report, for this receiver's runs.
void CampaignWindow::showHistory(const QString& path) {
    historyPath_ = path;
    const std::string port = host_.campaignPortName();
    campaign::TtffReport report;
    std::string error;
    if (!campaign::loadReport(path.toStdString(), {{}, port}, {}, report, error)) {
        historySource_->setText(QStringLiteral("%1: %2").arg(path, qs(error)));
        history_->clear();
        return;
    }
    historySource_->setText(QStringLiteral("%1, receiver on %2").arg(path, qs(port)));
    history_->setPlainText(qs(campaign::reportText(report)));
}

QString CampaignWindow::historyText() const {
    return history_->toPlainText();
}

}  // namespace console
