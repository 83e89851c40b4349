// The Analysis window's road into the main window: it reads what the one
// receive object parsed, live or replayed.
#include <QAction>

#include "AnalysisWindow.h"
#include "MainWindow.h"

namespace console {
namespace {

constexpr char kAnalysisActionText[] = "Analysis";

}  // namespace

void MainWindow::connectAnalysis() {
    analysisAction_ = new QAction(QString::fromLatin1(kAnalysisActionText), this);
    analysisAction_->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_A));
    analysisAction_->setShortcutContext(Qt::WindowShortcut);
    connect(analysisAction_, &QAction::triggered, this, &MainWindow::showAnalysisWindow);
    addAction(analysisAction_);
}

// Opens while a port is open or a replay runs; made once, it keeps the
// history (and keeps collecting) when closed, until its Reset.
void MainWindow::showAnalysisWindow() {
    if (!sourceOpen_) return;
    if (!analysisWindow_) analysisWindow_ = new AnalysisWindow(this);
    analysisWindow_->show();
    analysisWindow_->raise();
    analysisWindow_->activateWindow();
}

void MainWindow::feedAnalysis() {
    if (analysisWindow_) analysisWindow_->sentence(receive_);
}

}  // namespace console
