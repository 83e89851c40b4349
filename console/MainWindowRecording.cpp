// The NMEA log, the stopwatch and the replay of a recorded file.
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <cstring>

#include "MainWindow.h"
#include "ReplaySpeed.h"

namespace console {
namespace {

constexpr char kLogStoppedStatus[] = "Log stopped: %1";
constexpr char kLogLoss[] =
    "Log write failed: %1.\nThe log was stopped. It holds only the first %2 of the %3 bytes received while "
    "logging; the rest is missing.";
constexpr char kReplayError[] = "Replay NMEA File ERR!";
constexpr char kNotAFile[] = "Not a regular file: a pipe, terminal or device is not replayed.";
constexpr char kNoLineEndAtStart[] = "No line end in its first %1 bytes: not an NMEA recording.";
constexpr char kNoLineEndLater[] =
    "No line end in the %1 bytes from byte %2 on: not an NMEA recording. The "
    "replay stopped there.";

QString systemError(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

}  // namespace

void MainWindow::connectRecording() {
    connect(c_.logButton, &QPushButton::clicked, this, &MainWindow::toggleLog);
    connect(c_.timerButton, &QPushButton::clicked, this, &MainWindow::toggleStopwatch);
    connect(c_.speedSelector, &QComboBox::currentIndexChanged, this,
            [this](int index) { replayPeriodMs_ = views::replayPeriodMs(index); });
}

// --- Log -------------------------------------------------------------------

void MainWindow::toggleLog() {
    if (log_.isOpen()) {
        stopLog();
        return;
    }
    const QString path = prompts_->logFileToSave(this);
    if (path.isEmpty()) return;
    const std::string file = path.toStdString();
    if (views::NmeaLog::exists(file) && !prompts_->confirmOverwrite(this, path)) return;
    if (!log_.open(file)) {
        prompts_->reportLogOpenFailure(this, path);
        return;
    }
    logPath_ = path;
    c_.logButton->setText(QStringLiteral("Stop Log"));
}

// Closes the log. One that lost bytes (a full disk) is reported at once in
// the status line; the box waits until the handler that found the loss
// (perhaps in the middle of a read) has returned.
void MainWindow::stopLog() {
    const bool whole = log_.close();
    c_.logButton->setText(QStringLiteral("Start Log"));
    if (whole) return;
    showStatus(QString::fromLatin1(kLogStoppedStatus).arg(systemError(log_.error())));
    QMetaObject::invokeMethod(
        this, [this, path = logPath_, why = logLoss()] { prompts_->reportLogStopped(this, path, why); },
        Qt::QueuedConnection);
}

void MainWindow::keepInLog(std::string_view text) {
    if (log_.isOpen() && !log_.write(text)) stopLog();
}

void MainWindow::flushLog() {
    if (log_.isOpen() && !log_.flush()) stopLog();
}

QString MainWindow::logLoss() const {
    return QString::fromLatin1(kLogLoss).arg(systemError(log_.error())).arg(log_.bytesKept()).arg(log_.bytesGiven());
}

// --- Stopwatch ---------------------------------------------------------------

void MainWindow::toggleStopwatch() {
    if (stopwatch_.toggle()) {
        stopwatchTimer_.start();
        c_.timerButton->setText(QStringLiteral("Stop"));
    } else {
        stopwatchTimer_.stop();
        c_.timerButton->setText(QStringLiteral("Timer"));
    }
    c_.stopwatchField->setText(QString::fromStdString(stopwatch_.text()));
}

// Timer 3.
void MainWindow::onStopwatchTick() {
    stopwatch_.tick();
    c_.stopwatchField->setText(QString::fromStdString(stopwatch_.text()));
}

// --- Replay ------------------------------------------------------------------

void MainWindow::openReplay() {
    showStatus(QStringLiteral("Replay NMEA File"));
    const views::ReplayReader::Opened opened = replay_.open(replayPath_.toStdString());
    if (opened != views::ReplayReader::Opened::ok) {
        refuseReplay(opened);
        return;
    }
    openSource_ = Source::replay;
    sourceOpen_ = true;
    replayTimer_.start(replayPeriodMs_);
    showStatus(QStringLiteral("Replay NMEA File"));
}

void MainWindow::closeReplay() {
    replayTimer_.stop();
    replay_.close();
    sourceOpen_ = false;
    openSource_ = Source::none;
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

// Timer 4: one epoch of the recording per tick.
void MainWindow::onReplayTick() {
    // A new speed takes effect from this tick on.
    replayTimer_.start(replayPeriodMs_);
    const views::ReplayReader::Tick result = replay_.tick(*this);
    traffic_->show();
    flushLog();
    if (result == views::ReplayReader::Tick::Running || openSource_ != Source::replay) return;
    openClose();
    if (result == views::ReplayReader::Tick::NoLineEnds)
        reportReplayRefused(
            QString::fromLatin1(kNoLineEndLater).arg(views::ReplayReader::kLongestRun).arg(replay_.runAt()));
}

// During a replay one recorded epoch counts as one second.
void MainWindow::epochPassed() {
    nmea::ReceiverStatus& status = receive_.status();
    if (!status.ttffRunning) return;
    ++status.ttffSeconds;
    showTtff();
}

void MainWindow::parseLine(std::string_view line) {
    apply(receive_.parse(line));
}

void MainWindow::echoBlock(std::string_view block) {
    echo(block);
}

}  // namespace console
