#include "MainWindow.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <cstdio>
#include <cstring>
#include <utility>

#include "DesktopLook.h"
#include "MessageRegistry.h"
#include "OpenFailure.h"
#include "PortSettingsDialog.h"
#include "RecentFiles.h"
#include "ReplayBar.h"
#include "ReplaySpeed.h"
#include "SignalBars.h"
#include "TrafficBoxView.h"
#include "WindowSizeMemory.h"

namespace console {
namespace {

constexpr const char* kProductName = "Vantel";
constexpr const char* kVersion = VANTEL_VERSION;
// A line without its line end (a receiver at the wrong rate) keeps only its
// newest 4 KB on screen; the log still gets every byte.
constexpr views::TrafficBoxLimits kTrafficLimits{.maxLines = 200, .trimLines = 20, .maxOpenLineChars = 4096};
constexpr std::uint32_t kQueueSize = 2048;
constexpr int kFlushPeriodMs = 200;
constexpr int kOneSecondMs = 1000;
constexpr const char* kSettingsName = "vantel";
constexpr char kPortKey[] = "port/name";
constexpr char kBaudKey[] = "port/baud";
constexpr int kHighestBaud = 4000000;

}  // namespace

MainWindow::MainWindow(QWidget* parent)
    : QWidget(parent),
      stored_(std::make_unique<views::ProgramSettings>(QString::fromLatin1(kSettingsName))),
      prompts_(std::make_unique<DialogPrompts>(stored_.get())),
      replayPeriodMs_(views::replayPeriodMs(views::kDefaultReplaySpeed)),
      highestSnrSeen_(views::kInitialHighestSnr) {
    setWindowTitle(caption());
    setWindowIcon(vantelIcon());
    setMinimumSize(mainWindowSize());

    aboutAction_ = new QAction(QStringLiteral("About VTL Lite(&A)..."), this);
    aboutAction_->setShortcut(QKeySequence(Qt::Key_F1));
    aboutAction_->setShortcutContext(Qt::WindowShortcut);
    connect(aboutAction_, &QAction::triggered, this, &MainWindow::showAbout);
    addAction(aboutAction_);

    notifyMessage_ = serial::registerMessage(serial::kDefaultComMessageName);
    flushTimer_.setInterval(kFlushPeriodMs);
    connect(&flushTimer_, &QTimer::timeout, this, &MainWindow::onFlushTimer);
    // Seconds are counted by ticks: coarse timers may run up to 5 % late.
    ttffTimer_.setTimerType(Qt::PreciseTimer);
    ttffTimer_.setInterval(kOneSecondMs);
    connect(&ttffTimer_, &QTimer::timeout, this, &MainWindow::onTtffTick);
    stopwatchTimer_.setTimerType(Qt::PreciseTimer);
    stopwatchTimer_.setInterval(kOneSecondMs);
    connect(&stopwatchTimer_, &QTimer::timeout, this, &MainWindow::onStopwatchTick);
    replayTimer_.setTimerType(Qt::PreciseTimer);
    connect(&replayTimer_, &QTimer::timeout, this, &MainWindow::onReplayTick);
    reconnectTimer_.setSingleShot(true);
    connect(&reconnectTimer_, &QTimer::timeout, this, &MainWindow::onReconnectTimer);

    c_ = buildMainWindowControls(this);
    fillOwnBackground();
    traffic_.emplace(*c_.trafficBox, kTrafficLimits);
    connectButtons();
    connectCommands();
    connectRecording();
    connectCampaign();
    connectAnalysis();
    connectBarsScroll();
    connectReplayBar();
    rememberStartReadOuts();
    restoreWindowSize(*this, *stored_);
    views::restoreWindowPosition(*this, *stored_);
    restorePortChoice();

    refreshSourceControls();
    refreshCommandButtons();
    receive_.status().clearSatellitePicture();
}

// The port closes before the members its listener posts to are gone; text
// still waiting for its line end or its flush goes to the log, not lost.
MainWindow::~MainWindow() {
    opener_.cancel();
    port_.close();
    receive_.flush();
    // Too late for a message box: a terminal still hears of a lost tail.
    if (log_.isOpen() && !log_.close()) std::fprintf(stderr, "%s: %s\n", qPrintable(logPath_), qPrintable(logLoss()));
}

QString MainWindow::caption() {
    return QString::fromLatin1(kProductName) + u' ' + QString::fromLatin1(kVersion);
}

void MainWindow::connectButtons() {
    connect(c_.openButton, &QPushButton::clicked, this, &MainWindow::openClose);
    connect(c_.comButton, &QPushButton::clicked, this, &MainWindow::onComButton);
    connect(c_.fileButton, &QPushButton::clicked, this, &MainWindow::onFileButton);
    connect(c_.closeButton, &QPushButton::clicked, this, &QWidget::close);
}

// --- Sources ---------------------------------------------------------------

void MainWindow::openClose() {
    reconnectTimer_.stop();
    reconnecting_ = false;
    if (opener_.connecting()) {
        opener_.cancel();
        showStatus(QStringLiteral("%1 closed!\r\n").arg(portName_));
    } else if (sourceOpen_) {
        if (openSource_ == Source::port) closePort();
        if (openSource_ == Source::replay) closeReplay();
    } else if (selectedSource_ == Source::port) {
        openPort();
    } else {
        openReplay();
    }
    refreshSourceControls();
    refreshCommandButtons();
}

// A network source connects in the background: the window stays usable and
// CLOSE ends the attempt.
void MainWindow::openPort() {
    if (!opener_.open(portName_.toStdString(), 0, kQueueSize, [this](std::int32_t rc) { portOpened(rc); }))
        showStatus(QStringLiteral("%1 connecting...\r\n").arg(portName_));
}

void MainWindow::portOpened(std::int32_t rc) {
    const bool retry = std::exchange(reconnecting_, false);
    if (rc != serial::kOk) {
        showStatus(QStringLiteral("%1 open ERR!").arg(portName_));
        // The reason (busy, no permission, no such device, no answer) and what to do.
        const std::string& problem = port_.networkProblem();
        const QString why = !problem.empty()
                                ? QStringLiteral("%1: %2").arg(portName_, QString::fromStdString(problem))
                                : QString::fromStdString(serial::openFailureText(portName_.toStdString(), rc));
        c_.statusLine->setToolTip(why);
        // Between attempts to reconnect a lost source the window stays quiet.
        if (retry)
            scheduleReconnect();
        else
            prompts_->reportPortOpenFailure(this, why);
        refreshSourceControls();
        return;
    }
    reconnectAttempt_ = 0;
    port_.setup(portBaud_, 8, 0, 0);
    port_.purge();
    sourceOpen_ = true;
    showStatus(QStringLiteral("%1 open OK!\r\n").arg(portName_));
    c_.statusLine->setToolTip(QString());
    if (port_.isNetwork()) views::rememberSource(portName_);
    // The lock cannot keep out a program that had the port open before.
    if (const auto others = serial::otherOpeners(port_.nativeHandle()); !others.empty() && !port_.isNetwork())
        c_.statusLine->setToolTip(QStringLiteral("Also open in %1, which may take its data")
                                      .arg(QString::fromStdString(serial::openersText(others))));
    openSource_ = Source::port;
    storePortChoice();
    if (campaignWindow_) campaignWindow_->setPortOpen(!port_.readOnly());
    refreshSourceControls();
    refreshCommandButtons();
}

// The last port that opened, at its rate; the command line's choice, applied
// after this, wins.
void MainWindow::restorePortChoice() {
    if (const auto name = stored_->text(kPortKey)) portName_ = *name;
    if (const auto baud = stored_->number(kBaudKey, 1, kHighestBaud)) portBaud_ = static_cast<unsigned>(*baud);
}

void MainWindow::storePortChoice() {
    stored_->setValue(kPortKey, portName_);
    stored_->setValue(kBaudKey, portBaud_);
}

void MainWindow::closePort() {
    flushTimer_.stop();
    // Text still waiting for its line end is shown now rather than after
    // the next open.
    receive_.flush();
    traffic_->show();
    flushLog();
    sourceOpen_ = false;
    port_.close();
    // A campaign in progress ends here with its runs kept (a device loss
    // comes this way too).
    if (campaignWindow_) campaignWindow_->setPortOpen(false);
    showStatus(QStringLiteral("%1 closed!\r\n").arg(portName_));
    openSource_ = Source::none;
}

// The device went away or the connection dropped: closed like CLOSE, with
// everything that arrived shown and logged; a network source may be tried
// again after a pause.
void MainWindow::onPortLost() {
    const bool network = port_.isNetwork();
    openClose();
    if (network && views::reconnectEnabled()) scheduleReconnect();
}

void MainWindow::scheduleReconnect() {
    reconnectTimer_.start(views::PortOpener::reconnectDelayMs(reconnectAttempt_++));
}

void MainWindow::onReconnectTimer() {
    if (sourceOpen_ || opener_.connecting() || selectedSource_ != Source::port) return;
    reconnecting_ = true;
    openPort();
    refreshSourceControls();
}

void MainWindow::onComButton() {
    PortSettingsDialog dialog(PortSettings{portName_, portBaud_, views::reconnectEnabled()}, this);
    if (dialog.exec() != QDialog::Accepted) return;
    PortSettings chosen = dialog.settings();
    views::setReconnectEnabled(chosen.reconnect);
    applyPortSettings(chosen.name, chosen.baud);
}

// A source that is open closes first; the chosen port then opens at once.
void MainWindow::applyPortSettings(const QString& name, unsigned baud) {
    reconnectTimer_.stop();
    bool reopen = openSource_ != Source::none || opener_.connecting();
    if (reopen) openClose();
    selectedSource_ = Source::port;
    portName_ = name;
    portBaud_ = baud;
    if (reopen) openClose();
    refreshSourceControls();
}

void MainWindow::selectPort(const QString& name, unsigned baud) {
    applyPortSettings(name, baud);
}

void MainWindow::selectReplayFile(const QString& path) {
    bool reopen = openSource_ != Source::none;
    if (reopen) openClose();
    selectedSource_ = Source::replay;
    replayPath_ = path;
    if (reopen) openClose();
    refreshSourceControls();
}

void MainWindow::refreshSourceControls() {
    bool filePicked = selectedSource_ == Source::replay;
    c_.portLabel->setVisible(!filePicked);
    c_.fileLabel->setVisible(filePicked);
    c_.speedSelector->setVisible(filePicked);
    c_.speedSelector->setEnabled(filePicked);
    if (!filePicked) c_.portLabel->setText(QStringLiteral("%1 %2").arg(portName_).arg(portBaud_));
    c_.fileLabel->setToolTip(replayPath_);
    c_.openButton->setText(sourceOpen_ || opener_.connecting() ? QStringLiteral("CLOSE") : QStringLiteral("OPEN"));
    c_.portLabel->setEnabled(sourceOpen_);
    c_.fileLabel->setEnabled(sourceOpen_);
    analysisAction_->setEnabled(sourceOpen_);
}

void MainWindow::refreshCommandButtons() {
    // A read-only network source (udp, gpsd) takes no commands.
    bool portOpen = openSource_ == Source::port && !port_.readOnly();
    for (QPushButton* b : {c_.versionButton, c_.settingsButton, c_.setBaudButton, c_.pktv101Button, c_.pktv104Button,
                           c_.datumButton, c_.pktv107Button, c_.setNmeaButton, c_.pktv110Button, c_.lowPowerButton,
                           c_.pktv113Button, c_.enterIspButton, c_.noiseButton}) {
        b->setEnabled(portOpen);
    }
    // A restart pressed during a campaign would spoil the run it lands in;
    // the restart-options dialog restarts the receiver too.
    for (QPushButton* b : {c_.factoryButton, c_.hotButton, c_.warmButton, c_.coldButton, c_.pktv111Button})
        b->setEnabled(portOpen && !restartsLocked_);
    campaignAction_->setEnabled(portOpen);
    // The no-action button stays disabled; the ISP exit must always be possible.
    c_.pktv300Button->setEnabled(false);
    c_.exitIspButton->setEnabled(true);
}

// --- Traffic box and status line ---------------------------------------------

void MainWindow::appendToTrafficBox(const std::string& text) {
    showTraffic(text);
}

// Kept among the box's lines; the box shows them at the next showTraffic or
// at the end of the read slice or replay tick.
void MainWindow::keepTraffic(std::string_view text) {
    traffic_->add(text);
}

void MainWindow::showTraffic(std::string_view text) {
    keepTraffic(text);
    traffic_->show();
}

void MainWindow::showStatus(const QString& text) {
    c_.statusLine->setText(text);
    c_.statusLine->setToolTip(QString());
}

bool MainWindow::timerActive(TimerId id) const {
    switch (id) {
        case TimerId::flush:
            return flushTimer_.isActive();
        case TimerId::ttff:
            return ttffTimer_.isActive();
        case TimerId::stopwatch:
            return stopwatchTimer_.isActive();
        case TimerId::replay:
            return replayTimer_.isActive();
    }
    return false;
}

// Size (without the replay's strip) and place are kept for the next run;
// the window closes either way.
void MainWindow::closeEvent(QCloseEvent* event) {
    storeWindowSize(size() - QSize(0, replayBarHeight()), *stored_);
    views::storeWindowPosition(*this, *stored_);
    QWidget::closeEvent(event);
}

// --- Context menu and About -----------------------------------------------------------------

void MainWindow::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    menu.addAction(campaignAction_);
    menu.addAction(analysisAction_);
    QMenu* recent = menu.addMenu(QStringLiteral("Recent files"));
    const QStringList files = recentReplayFiles(*stored_);
    recent->setEnabled(!files.isEmpty());
    for (const QString& path : files) recent->addAction(path, this, [this, path] { replayFile(path); });
    menu.addAction(aboutAction_);
    menu.exec(event->globalPos());
}

void MainWindow::showAbout() {
    QMessageBox box(this);
    box.setWindowTitle(QStringLiteral("About VTL Lite"));
    box.setIconPixmap(vantelIcon().pixmap(64, 64));
    box.setText(QStringLiteral("%1 Version %2").arg(QString::fromLatin1(kProductName), QString::fromLatin1(kVersion)));
    box.setInformativeText(QStringLiteral("Control and test tool for NMEA 0183 GPS receiver modules."));
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
}

}  // namespace console
