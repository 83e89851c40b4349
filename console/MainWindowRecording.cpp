// The NMEA log, the stopwatch and the replay of a recorded file.
#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include "MainWindow.h"
#include "ReplaySpeed.h"

namespace console {

void MainWindow::connectRecording() {
    connect(c_.logButton, &QPushButton::clicked, this, &MainWindow::toggleLog);
    connect(c_.timerButton, &QPushButton::clicked, this, &MainWindow::toggleStopwatch);
    connect(c_.speedSelector, &QComboBox::currentIndexChanged, this,
            [this](int index) { replayPeriodMs_ = views::replayPeriodMs(index); });
}

// --- Log -------------------------------------------------------------------

void MainWindow::toggleLog() {
    if (log_.isOpen()) {
        log_.close();
        c_.logButton->setText(QStringLiteral("Start Log"));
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
    c_.logButton->setText(QStringLiteral("Stop Log"));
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
    log_.flush();
    if (result == views::ReplayReader::Tick::EndOfFile && openSource_ == Source::replay) openClose();
}

// During a replay one recorded epoch counts as one second.
void MainWindow::epochPassed() {
    nmea::ReceiverStatus& status = receive_.status();
    if (!status.ttffRunning) return;
    ++status.ttffSeconds;
    showTtff();
}

void MainWindow::parseLine(std::string_view line) {
    const nmea::Changes changes = receive_.parse(line);
    feedAnalysis();
    apply(changes);
}

void MainWindow::echoBlock(std::string_view block) {
    recordReceived(block);
}

}  // namespace console
