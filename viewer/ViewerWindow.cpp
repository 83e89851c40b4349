#include "ViewerWindow.h"

#include <QComboBox>
#include <QMenuBar>
#include <QShortcut>

#include "AboutBox.h"
#include "AppIcon.h"
#include "SetupPanel.h"
#include "StatusPanel.h"
#include "StatusRenderer.h"

namespace viewer {
namespace {

const char kTitle[] = "Skyscope";
const QSize kWindowSize(500, 360);
constexpr int kSetupLeft = 1, kSetupRight = 241;
constexpr int kStatusLeft = 245, kStatusTop = 15, kStatusRight = 485;
constexpr char kPortKey[] = "port/name";
constexpr char kBaudKey[] = "port/baud";

}  // namespace

ViewerWindow::ViewerWindow(ViewerOptions options, QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                              Qt::WindowCloseButtonHint),
      options_(std::move(options)),
      device_(options_.resolve),
      background_(drawBackgroundPicture()) {
    setWindowTitle(kTitle);
    setWindowIcon(appIcon());
    // One posted call stands for all the reader gathered until it runs, so a
    // flood never queues more than one. Posted by name: the queued call is
    // then built and read inside Qt, under its lock, and carries nothing of
    // ours from the reader thread.
    device_.setHandOver([this] { QMetaObject::invokeMethod(this, "deliverReceived", Qt::QueuedConnection); });
    buildMenu();
    setFixedSize(kWindowSize);

    auto* client = new QWidget(this);
    setCentralWidget(client);
    const int height = kWindowSize.height() - menuBar()->sizeHint().height();
    setup_ = new SetupPanel(device_, options_, client);
    setup_->setGeometry(kSetupLeft, 0, kSetupRight - kSetupLeft, height);
    status_ = new StatusPanel(device_, background_, client);
    status_->setGeometry(kStatusLeft, kStatusTop, kStatusRight - kStatusLeft, height - kStatusTop);

    // Posted, as the panel's open and close sequences expect.
    connect(setup_, &SetupPanel::receiverAttached, status_, &StatusPanel::attach, Qt::QueuedConnection);
    connect(setup_, &SetupPanel::receiverDetached, status_, &StatusPanel::detach, Qt::QueuedConnection);
    status_->attach();
    restoreChoices();
    // A port is kept once it opened, at the rate it opened with.
    connect(setup_, &SetupPanel::receiverAttached, this, [this] {
        stored_.setValue(kPortKey, setup_->portList()->currentText());
        stored_.setValue(kBaudKey, setup_->baudList()->currentText());
    });
}

// The last port and rate that opened, when the lists still offer them; a
// --port given to the program is selected after this and wins.
void ViewerWindow::restoreChoices() {
    if (const auto port = stored_.text(kPortKey)) selectPort(port->toStdString());
    if (const auto baud = stored_.text(kBaudKey))
        if (const int index = setup_->baudList()->findText(*baud); index >= 0) setup_->baudList()->setCurrentIndex(index);
    views::restoreWindowPosition(*this, stored_);
}

// The device is closed while both panels still exist (its reader is joined
// before anything it hands lines or fixes to goes away); the panels, which
// refer to the device, go before it does.
ViewerWindow::~ViewerWindow() {
    // Here rather than at a close: a window ended by a signal keeps its place too.
    views::storeWindowPosition(*this, stored_);
    device_.close();
    device_.setHandOver({});
    delete setup_;
    delete status_;
}

void ViewerWindow::buildMenu() {
    QMenu* file = menuBar()->addMenu("&File");
    file->addAction("E&xit", this, &QWidget::close);
    QMenu* help = menuBar()->addMenu("&Help");
    help->addAction("&About ...", this, &ViewerWindow::showAbout);
    for (QKeySequence keys : {QKeySequence(Qt::ALT | Qt::Key_Question), QKeySequence(Qt::ALT | Qt::Key_Slash)}) {
        auto* shortcut = new QShortcut(keys, this);
        connect(shortcut, &QShortcut::activated, this, &ViewerWindow::showAbout);
    }
}

void ViewerWindow::showAbout() {
    AboutBox about(this);
    about.exec();
}

void ViewerWindow::selectPort(const std::string& name) {
    const int index = setup_->portList()->findText(QString::fromStdString(name));
    if (index >= 0) setup_->portList()->setCurrentIndex(index);
}

void ViewerWindow::bringToFront() {
    if (isMinimized()) showNormal();
    show();
    raise();
    activateWindow();
}

}  // namespace viewer
