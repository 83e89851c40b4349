#include "MainWindow.h"

#include <QAction>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QTextCursor>

#include "DesktopLook.h"
#include "PortSettingsDialog.h"

namespace console {
namespace {

constexpr const char* kProductName = "Vantel";
constexpr const char* kVersion = VANTEL_VERSION;
constexpr int kTrafficMaxLines = 200;
constexpr int kTrafficTrimLines = 20;

}  // namespace

MainWindow::MainWindow(QWidget* parent) : QWidget(parent) {
    setWindowTitle(caption());
    setWindowIcon(vantelIcon());
    setFixedSize(mainWindowSize());

    aboutAction_ = new QAction(QStringLiteral("About VTL Lite(&A)..."), this);
    aboutAction_->setShortcut(QKeySequence(Qt::Key_F1));
    aboutAction_->setShortcutContext(Qt::WindowShortcut);
    connect(aboutAction_, &QAction::triggered, this, &MainWindow::showAbout);
    addAction(aboutAction_);

    c_ = buildMainWindowControls(this);
    connectButtons();

    refreshSourceControls();
    refreshCommandButtons();
}

MainWindow::~MainWindow() {
    closePort();
}

QString MainWindow::caption() {
    return QString::fromLatin1(kProductName) + u' ' + QString::fromLatin1(kVersion);
}

void MainWindow::connectButtons() {
    connect(c_.openButton, &QPushButton::clicked, this, &MainWindow::openClose);
    connect(c_.comButton, &QPushButton::clicked, this, &MainWindow::onComButton);
    connect(c_.closeButton, &QPushButton::clicked, this, &QWidget::close);
}

// --- Sources ---------------------------------------------------------------

void MainWindow::openClose() {
    if (sourceOpen_) {
        if (openSource_ == Source::port) closePort();
    } else if (selectedSource_ == Source::port) {
        openPort();
    }
    refreshSourceControls();
    refreshCommandButtons();
}

bool MainWindow::openPort() {
    showStatus(QStringLiteral("%1 open ERR!").arg(portName_));
    return false;
}

void MainWindow::closePort() {
    if (openSource_ != Source::port) return;
    sourceOpen_ = false;
    openSource_ = Source::none;
    showStatus(QStringLiteral("%1 closed!\r\n").arg(portName_));
}

void MainWindow::onComButton() {
    PortSettingsDialog dialog(PortSettings{portName_, portBaud_}, this);
    if (dialog.exec() != QDialog::Accepted) return;
    PortSettings chosen = dialog.settings();
    applyPortSettings(chosen.name, chosen.baud);
}

// A source that is open closes first; the chosen port then opens at once.
void MainWindow::applyPortSettings(const QString& name, unsigned baud) {
    bool reopen = openSource_ != Source::none;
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

void MainWindow::refreshSourceControls() {
    bool filePicked = selectedSource_ == Source::replay;
    c_.portLabel->setVisible(!filePicked);
    c_.fileLabel->setVisible(filePicked);
    c_.speedSelector->setVisible(filePicked);
    c_.speedSelector->setEnabled(filePicked);
    if (!filePicked) c_.portLabel->setText(QStringLiteral("%1 %2").arg(portName_).arg(portBaud_));
    c_.openButton->setText(sourceOpen_ ? QStringLiteral("CLOSE") : QStringLiteral("OPEN"));
    c_.portLabel->setEnabled(sourceOpen_);
    c_.fileLabel->setEnabled(sourceOpen_);
}

void MainWindow::refreshCommandButtons() {
    bool portOpen = openSource_ == Source::port;
    for (QPushButton* b :
         {c_.factoryButton, c_.hotButton, c_.warmButton, c_.coldButton, c_.versionButton, c_.settingsButton,
          c_.setBaudButton, c_.pktv101Button, c_.pktv104Button, c_.datumButton, c_.pktv107Button, c_.setNmeaButton,
          c_.pktv110Button, c_.pktv111Button, c_.lowPowerButton, c_.pktv113Button, c_.enterIspButton, c_.noiseButton}) {
        b->setEnabled(portOpen);
    }
    // The no-action button stays disabled; the ISP exit must always be possible.
    c_.pktv300Button->setEnabled(false);
    c_.exitIspButton->setEnabled(true);
}

// --- Traffic box -----------------------------------------------------------

void MainWindow::appendToTrafficBox(std::string_view text) {
    QPlainTextEdit* box = c_.trafficBox;
    if (box->blockCount() > kTrafficMaxLines) {
        QTextCursor cut(box->document());
        cut.movePosition(QTextCursor::Start);
        cut.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor, kTrafficTrimLines);
        cut.removeSelectedText();
    }
    QTextCursor end(box->document());
    end.movePosition(QTextCursor::End);
    end.insertText(QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())));
    box->setTextCursor(end);
    box->ensureCursorVisible();
}

void MainWindow::showStatus(const QString& text) {
    c_.statusLine->setText(text);
}

// --- About -----------------------------------------------------------------

void MainWindow::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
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
