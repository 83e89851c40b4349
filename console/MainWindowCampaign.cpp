// The TTFF campaign window's road into the main window: its restarts go out
// as the restart buttons send them, and every received byte reaches it.
#include <QAction>

#include "MainWindow.h"

namespace console {
namespace {

constexpr char kCampaignActionText[] = "TTFF campaign";

}  // namespace

void MainWindow::connectCampaign() {
    campaignAction_ = new QAction(QString::fromLatin1(kCampaignActionText), this);
    campaignAction_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_T));
    campaignAction_->setShortcutContext(Qt::WindowShortcut);
    connect(campaignAction_, &QAction::triggered, this, &MainWindow::showCampaignWindow);
    addAction(campaignAction_);
}

void MainWindow::showCampaignWindow() {
    if (openSource_ != Source::port) return;
    if (!campaignWindow_) campaignWindow_ = new CampaignWindow(*this, this, campaign::steadyMilliseconds, stored_.get());
    campaignWindow_->setPortOpen(true);
    campaignWindow_->show();
    campaignWindow_->raise();
    campaignWindow_->activateWindow();
}

// The main window shows each run as a press of the restart button would:
// status line, version "unknown", the TTFF count from 00:00:00.
bool MainWindow::sendCampaignRestart(const campaign::RestartCommand& command) {
    if (openSource_ != Source::port || port_.hungUp()) return false;
    restart(command.statusText.c_str(), command.sentence.c_str());
    return true;
}

void MainWindow::setRestartButtonsEnabled(bool enabled) {
    restartsLocked_ = !enabled;
    refreshCommandButtons();
}

}  // namespace console
