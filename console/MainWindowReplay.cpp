// The replay of a recorded file: opening and refusing it, its ticks, and the
// replay bar's controls (pause, step, seek, jump to a time), the epoch
// index's progress, drag and drop and the recent files.
#include <QAction>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QShortcut>
#include <QSlider>
#include <QUrl>

#include "MainWindow.h"
#include "RecentFiles.h"
#include "ReplayBar.h"
#include "ReplaySpeed.h"

namespace console {
namespace {

constexpr char kReplayError[] = "Replay NMEA File ERR!";
constexpr char kNotAFile[] = "Not a regular file: a pipe, terminal or device is not replayed.";
constexpr char kNoLineEndAtStart[] = "No line end in its first %1 bytes: not an NMEA recording.";
constexpr char kNoLineEndLater[] =
    "No line end in the %1 bytes from byte %2 on: not an NMEA recording. The "
    "replay stopped there.";
constexpr char kNotATime[] = "Not a UTC time: \"%1\" (hh:mm:ss)";
constexpr char kTimeNotFound[] = "UTC %1 is not in the recording";
constexpr char kLookingForTime[] = "Looking for UTC %1 in the recording...";

constexpr int kIndexPollMs = 100;
// A receiver sends its satellites (GSV) only every few seconds: this many
// epochs before a jump's target, replayed silently, fill the sky again.
constexpr std::size_t kWarmUpEpochs = 30;
// "As fast as it paints": epochs are replayed for this long, then the window
// paints once and the next batch follows.
constexpr int kBatchMs = 15;
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
// What a seek's silent epochs may show: read-outs and views, but nothing
// that starts or ends a measurement.
constexpr nmea::Changes kShownChanges = ~(nmea::changed::ttffStopped | nmea::changed::ttffRestart);

}  // namespace

void MainWindow::connectReplayBar() {
    replayBar_ = new ReplayBar(this);
    replayBar_->hide();
    connect(replayBar_->pauseButton, &QPushButton::clicked, this, [this] { pauseReplay(!replayPaused_); });
    connect(replayBar_->backButton, &QPushButton::clicked, this, [this] { stepReplay(-1); });
    connect(replayBar_->forwardButton, &QPushButton::clicked, this, [this] { stepReplay(+1); });
    QSlider* slider = replayBar_->slider;
    // Dragged, the slider shows where it is; let go (or clicked beside the
    // handle), it goes there.
    connect(slider, &QSlider::valueChanged, this, [this, slider](int value) {
        if (!slider->isSliderDown()) seekReplay(static_cast<std::size_t>(value));
    });
    connect(slider, &QSlider::sliderMoved, this, [this](int value) {
        const auto epoch = static_cast<std::size_t>(value);
        const std::string utc = views::timeOfDayText(replayIndex_.timeOf(epoch));
        replayBar_->showPosition(epoch, replayIndex_.epochs(), replayIndex_.finished(), QString::fromStdString(utc));
    });
    connect(slider, &QSlider::sliderReleased, this,
            [this, slider] { seekReplay(static_cast<std::size_t>(slider->value())); });
    connect(replayBar_->utcEdit, &QLineEdit::returnPressed, this,
            [this] { jumpReplayTo(replayBar_->utcEdit->text()); });

    const auto key = [this](Qt::Key k, auto action) {
        auto* shortcut = new QShortcut(QKeySequence(k), this);
        shortcut->setContext(Qt::WindowShortcut);
        shortcut->setEnabled(false);
        connect(shortcut, &QShortcut::activated, this, action);
        return shortcut;
    };
    pauseKey_ = key(Qt::Key_Space, [this] { pauseReplay(!replayPaused_); });
    backKey_ = key(Qt::Key_Left, [this] { stepReplay(-1); });
    forwardKey_ = key(Qt::Key_Right, [this] { stepReplay(+1); });

    indexTimer_.setInterval(kIndexPollMs);
    connect(&indexTimer_, &QTimer::timeout, this, &MainWindow::onIndexTick);
    setAcceptDrops(true);
}

// --- Open and close ------------------------------------------------------------

void MainWindow::openReplay() {
    showStatus(QStringLiteral("Replay NMEA File"));
    const views::ReplayReader::Opened opened = replay_.open(replayPath_.toStdString());
    if (opened != views::ReplayReader::Opened::ok) {
        refuseReplay(opened);
        return;
    }
    openSource_ = Source::replay;
    sourceOpen_ = true;
    replayIndex_.start(replayPath_.toStdString());
    replay_.useCheckpoints(replayIndex_.checkpoints());
    indexTimer_.start();
    rememberReplayFile(*stored_, replayPath_);
    showReplayBar(true);
    replayPaused_ = false;
    replayTimer_.start(replayPeriodMs_);
    showStatus(QStringLiteral("Replay NMEA File"));
    if (replayStart_) {
        // Nothing is played before the start epoch is found.
        pauseReplay(true);
        pendingJump_ = replayStart_;
        resolvePendingJump();
    }
    showReplayPosition();
}

void MainWindow::closeReplay() {
    replayTimer_.stop();
    indexTimer_.stop();
    replay_.close();
    replayIndex_.clear();
    pendingJump_.reset();
    sourceOpen_ = false;
    openSource_ = Source::none;
    showReplayBar(false);
    showStatus(QStringLiteral("NMEA File Closed"));
}

// The status text says that the replay failed; the box (and stderr, for a
// file named on the command line) says why.
void MainWindow::refuseReplay(views::ReplayReader::Opened refusal) {
    switch (refusal) {
        case views::ReplayReader::Opened::ok:
            return;
        case views::ReplayReader::Opened::cannotOpen:
            reportReplayRefused(systemError(replay_.error()));
            return;
        case views::ReplayReader::Opened::notAFile:
            reportReplayRefused(QString::fromLatin1(kNotAFile));
            return;
        case views::ReplayReader::Opened::noLineEnds:
            reportReplayRefused(QString::fromLatin1(kNoLineEndAtStart).arg(views::ReplayReader::kLongestRun));
            return;
    }
}

void MainWindow::reportReplayRefused(const QString& why) {
    showStatus(QString::fromLatin1(kReplayError));
    c_.statusLine->setToolTip(why);
    prompts_->reportReplayRefused(this, replayPath_, why);
}

void MainWindow::onFileButton() {
    const QString path = prompts_->replayFileToOpen(this);
    if (!path.isEmpty()) selectReplayFile(path);
    // Choosing a recording ends a running log, so a replay is never logged
    // into the file that is being replayed.
    if (log_.isOpen()) toggleLog();
}

void MainWindow::replayFile(const QString& path) {
    selectReplayFile(path);
    if (log_.isOpen()) toggleLog();
    if (!sourceOpen_) openClose();
}

// The bar takes a strip under the window's own controls: the window grows
// by it while a replay runs, so nothing of the window moves or shrinks.
void MainWindow::showReplayBar(bool shown) {
    pauseKey_->setEnabled(shown);
    backKey_->setEnabled(shown);
    forwardKey_->setEnabled(shown);
    if (shown == !replayBar_->isHidden()) return;
    const QSize before = size();
    const int strip = ReplayBar::barHeight() * (shown ? 1 : -1);
    replayBar_->setVisible(shown);
    setMinimumSize(mainWindowSize() + QSize(0, replayBarHeight()));
    resize(before + QSize(0, strip));
}

int MainWindow::replayBarHeight() const {
    return replayBar_ && !replayBar_->isHidden() ? ReplayBar::barHeight() : 0;
}

// --- Ticks -----------------------------------------------------------------------

// Timer 4: one epoch of the recording per tick, or as many as fit between
// two paints.
void MainWindow::onReplayTick() {
    // A new speed takes effect from this tick on.
    if (!replayPaused_) replayTimer_.start(replayPeriodMs_);
    if (replayPeriodMs_ == views::kAsFastAsItPaints)
        playAsFastAsItPaints();
    else
        playReplayTick();
}

void MainWindow::playReplayTick() {
    afterReplayTick(replay_.tick(*this));
}

void MainWindow::playAsFastAsItPaints() {
    QElapsedTimer batch;
    batch.start();
    views::ReplayReader::Tick result = views::ReplayReader::Tick::Running;
    while (result == views::ReplayReader::Tick::Running && batch.elapsed() < kBatchMs) result = replay_.tick(*this);
    afterReplayTick(result);
}

// The traffic box shows what the ticks kept in one edit.
void MainWindow::afterReplayTick(views::ReplayReader::Tick result) {
    traffic_->show();
    flushLog();
    if (result == views::ReplayReader::Tick::Running) {
        showReplayPosition();
        return;
    }
    if (openSource_ != Source::replay) return;
    openClose();
    if (result == views::ReplayReader::Tick::NoLineEnds)
        reportReplayRefused(
            QString::fromLatin1(kNoLineEndLater).arg(views::ReplayReader::kLongestRun).arg(replay_.runAt()));
}

// During a replay one recorded epoch counts as one second.
void MainWindow::epochPassed() {
    if (replaySilent_) return;
    nmea::ReceiverStatus& status = receive_.status();
    if (!status.ttffRunning) return;
    ++status.ttffSeconds;
    showTtff();
}

void MainWindow::parseLine(std::string_view line) {
    const nmea::Changes changes = receive_.parse(line);
    // The warm-up before a seek's target only rebuilds the read-outs: the
    // Analysis history has those epochs already, or was meant to skip them.
    if (replaySilent_) {
        silentChanges_ |= changes & kShownChanges;
        return;
    }
    feedAnalysis();
    apply(changes);
}

// The log gets the file's bytes as they are; the traffic box shows them
// without the byte-order mark an editor may have put in front.
void MainWindow::echoBlock(std::string_view block) {
    if (replaySilent_) return;
    keepInLog(block);
    if (block.starts_with(kByteOrderMark)) block.remove_prefix(kByteOrderMark.size());
    keepTraffic(block);
}

// --- Pause, step, seek ---------------------------------------------------------

void MainWindow::pauseReplay(bool paused) {
    if (openSource_ != Source::replay) return;
    replayPaused_ = paused;
    if (paused)
        replayTimer_.stop();
    else
        replayTimer_.start(replayPeriodMs_);
    replayBar_->showPaused(paused);
}

void MainWindow::stepReplay(int direction) {
    if (openSource_ != Source::replay) return;
    pauseReplay(true);
    if (direction > 0)
        playReplayTick();
    else if (replay_.epoch() > 1)
        seekReplay(replay_.epoch() - 1);
}

void MainWindow::seekReplay(std::size_t epoch) {
    if (openSource_ != Source::replay || epoch < 1 || epoch > replayIndex_.epochs()) return;
    const std::uint64_t target = replayIndex_.startOf(epoch);
    const std::size_t from = epoch > kWarmUpEpochs ? epoch - kWarmUpEpochs : 0;
    nmea::ReceiverStatus& status = receive_.status();
    const bool ttffRunning = status.ttffRunning;
    const std::uint32_t ttffSeconds = status.ttffSeconds;
    receive_.reset();
    receive_.status().clearSatellitePicture();
    highestSnrSeen_ = views::kInitialHighestSnr;
    showStartReadOuts();

    replaySilent_ = true;
    silentChanges_ = 0;
    bool ready = replay_.seek(from == 0 ? 0 : replayIndex_.startOf(from), from);
    while (ready && replay_.isOpen() && replay_.offset() < target) replay_.tick(*this);
    replaySilent_ = false;
    receive_.status().ttffRunning = ttffRunning;
    receive_.status().ttffSeconds = ttffSeconds;
    apply(silentChanges_ | nmea::changed::redrawWindow);
    ready = ready && replay_.isOpen() && replay_.seek(target, epoch);
    // The file shrank or went away since it was indexed.
    if (!ready) {
        if (openSource_ == Source::replay) openClose();
        return;
    }
    playReplayTick();
}

bool MainWindow::jumpReplayTo(const QString& utc) {
    const std::uint32_t time = views::typedTimeOfDay(utc.toStdString());
    if (time == views::ReplayIndex::kNoTime) {
        showStatus(QString::fromLatin1(kNotATime).arg(utc));
        return false;
    }
    pendingJump_ = time;
    resolvePendingJump();
    return true;
}

// The jump waited for: done when the index has the time, given up when the
// index is complete without it. A start epoch that is not found lets the
// replay play from its beginning.
void MainWindow::resolvePendingJump() {
    if (!pendingJump_ || openSource_ != Source::replay) return;
    const QString shown = QString::fromStdString(views::timeOfDayText(*pendingJump_));
    const std::size_t epoch = replayIndex_.firstEpochAt(*pendingJump_);
    const bool starting = replayStart_.has_value();
    if (epoch == 0 && !replayIndex_.finished()) {
        showStatus(QString::fromLatin1(kLookingForTime).arg(shown));
        return;
    }
    pendingJump_.reset();
    replayStart_.reset();
    if (epoch == 0) {
        showStatus(QString::fromLatin1(kTimeNotFound).arg(shown));
    } else {
        showStatus(QStringLiteral("Replay NMEA File"));
        seekReplay(epoch);
    }
    if (starting) pauseReplay(false);
}

bool MainWindow::setReplaySpeed(const QString& item) {
    const int index = c_.speedSelector->findText(item, Qt::MatchFixedString);
    if (index < 0) return false;
    c_.speedSelector->setCurrentIndex(index);
    return true;
}

bool MainWindow::setReplayStart(const QString& utc) {
    const std::uint32_t time = views::typedTimeOfDay(utc.toStdString());
    if (time == views::ReplayIndex::kNoTime) return false;
    replayStart_ = time;
    return true;
}

// --- Position and index -----------------------------------------------------------

void MainWindow::showReplayPosition() {
    if (openSource_ != Source::replay || replayBar_->slider->isSliderDown()) return;
    const std::size_t epoch = replay_.epoch();
    const std::string utc = views::timeOfDayText(replayIndex_.timeOf(epoch));
    replayBar_->showPosition(epoch, replayIndex_.epochs(), replayIndex_.finished(), QString::fromStdString(utc));
}

void MainWindow::onIndexTick() {
    const std::uint64_t total = replayIndex_.bytesTotal();
    const bool finished = replayIndex_.finished();
    replayBar_->showIndexProgress(finished || total == 0 ? 100
                                                         : static_cast<int>(replayIndex_.bytesRead() * 100 / total));
    showReplayPosition();
    resolvePendingJump();
    if (finished) indexTimer_.stop();
}

// --- Drag and drop -----------------------------------------------------------------

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
    const QList<QUrl> urls = event->mimeData()->urls();
    if (!urls.isEmpty() && urls.first().isLocalFile()) event->acceptProposedAction();
}

// A recording dropped on the window is replayed, as one chosen with "File".
void MainWindow::dropEvent(QDropEvent* event) {
    const QList<QUrl> urls = event->mimeData()->urls();
    if (urls.isEmpty() || !urls.first().isLocalFile()) return;
    event->acceptProposedAction();
    replayFile(urls.first().toLocalFile());
}

}  // namespace console
