// The NMEA log and the stopwatch.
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

}  // namespace

QString systemError(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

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

}  // namespace console
