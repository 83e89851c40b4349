#include "HandheldWindow.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSerialPortInfo>
#include <string>
#include <utility>

#include "Compose.h"
#include "Format.h"
#include "MessageRegistry.h"
#include "NmeaMessageDialog.h"
#include "OpenFailure.h"
#include "ProgramSettings.h"
#include "Restart.h"
#include "SignalBars.h"
#include "TrafficBoxView.h"

namespace handheld {
namespace {

const QString kDevFolder = QStringLiteral("/dev/");
constexpr char kCaption[] = "VantelCe V0.10";
constexpr int kComPorts = 16;
constexpr int kStartPortIndex = 7;  // "COM8"
constexpr std::uint32_t kQueueSize = 2048;
constexpr std::uint32_t kBaud = 9600;
constexpr int kTtffPeriodMs = 1000;
constexpr char kOpenCaption[] = "Open";
constexpr char kCloseCaption[] = "Close";
constexpr char kOpenErrorSuffix[] = " port open error!";
constexpr char kReopenError[] = "COM port open error!";
constexpr char kPortKey[] = "port/name";

void showMessageBox(QWidget* parent, const QString& text) {
    QMessageBox::warning(parent, QString::fromLatin1(kCaption), text);
}

// "COMn" or "COMn:" with n in 1..16: the index of that entry, else -1.
int comIndex(const QString& name) {
    QString n = name.trimmed();
    if (n.endsWith(u':')) n.chop(1);
    if (!n.startsWith(QStringLiteral("COM"), Qt::CaseInsensitive)) return -1;
    bool ok = false;
    const int number = n.mid(3).toInt(&ok);
    return ok && number >= 1 && number <= kComPorts ? number - 1 : -1;
}

}  // namespace

HandheldWindow::HandheldWindow(QWidget* parent)
    : QWidget(parent), messageBox_(showMessageBox), highestSnrSeen_(views::kInitialHighestSnr) {
    setWindowTitle(caption());
    c_ = buildHandheldControls(this);
    attachTrafficBox();
    notifyMessage_ = serial::registerMessage(serial::kDefaultComMessageName);
    ttffTimer_.setInterval(kTtffPeriodMs);
    reconnectTimer_.setSingleShot(true);
    connect(&reconnectTimer_, &QTimer::timeout, this, &HandheldWindow::onReconnectTimer);
    fillPortList();
    connectControls();
    // The last port that opened; a --port given to the program wins.
    if (const auto port = stored_.text(kPortKey)) selectPort(*port);
    views::restoreWindowPosition(*this, stored_);
}

HandheldWindow::~HandheldWindow() {
    // The listener posts to this window: join it before the window goes.
    opener_.cancel();
    port_.close();
    // Here rather than at a close: a window ended by a signal keeps its place too.
    views::storeWindowPosition(*this, stored_);
}

QString HandheldWindow::caption() {
    return QString::fromLatin1(kCaption);
}

// "COM1".."COM16" (opened as "COM%d:"), then the serial devices the system
// reports, opened by path, then the network sources opened before. A name
// typed into the box is added and selected on Enter.
void HandheldWindow::fillPortList() {
    QComboBox* list = c_.portList;
    for (int n = 1; n <= kComPorts; ++n) list->addItem(QStringLiteral("COM%1").arg(n), QStringLiteral("COM%1:").arg(n));
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) addDevice(info.systemLocation());
    for (const QString& source : views::rememberedSources()) addDevice(source);
    list->setEditable(true);
    list->setInsertPolicy(QComboBox::NoInsert);
    connect(list->lineEdit(), &QLineEdit::returnPressed, this, [this] {
        const QString typed = c_.portList->currentText().trimmed();
        if (!typed.isEmpty()) selectPort(typed);
    });
    // The closed box is narrow: a long name shows from its start (scheme, host).
    connect(list, &QComboBox::currentIndexChanged, this, [list] { list->lineEdit()->setCursorPosition(0); });
    list->setCurrentIndex(kStartPortIndex);
    // Device paths are longer than the closed list is wide.
    list->view()->setMinimumWidth(list->view()->sizeHintForColumn(0) + 8);
}

void HandheldWindow::connectControls() {
    auto on = [this](QPushButton* b, auto action) { connect(b, &QPushButton::clicked, this, action); };
    on(c_.openButton, [this] { openClose(); });
    // The desktop tool's restart sentences: one table for both tools.
    auto restartButton = [&](QPushButton* b, commands::StartMode::Kind kind) {
        on(b, [this, kind] { restart(commands::composeRestart(commands::StartMode{kind})); });
    };
    restartButton(c_.hotButton, commands::StartMode::Kind::hot);
    restartButton(c_.warmButton, commands::StartMode::Kind::warm);
    restartButton(c_.coldButton, commands::StartMode::Kind::cold);
    restartButton(c_.defaultButton, commands::StartMode::Kind::factory);
    on(c_.nmeaButton, [this] { runMessageDialog(); });
    connect(c_.portList, &QComboBox::currentIndexChanged, this, [this] { onPortChanged(); });
    connect(&ttffTimer_, &QTimer::timeout, this, &HandheldWindow::onTtffTick);
}

void HandheldWindow::selectPort(const QString& name) {
    int index = comIndex(name);
    if (index < 0) index = c_.portList->findData(name);
    if (index < 0) index = addDevice(name);
    c_.portList->setCurrentIndex(index);
}

// The closed list is narrow: it shows "ttyUSB0" for "/dev/ttyUSB0".
int HandheldWindow::addDevice(const QString& path) {
    QString shown = path;
    if (shown.startsWith(kDevFolder)) shown.remove(0, kDevFolder.size());
    c_.portList->addItem(shown, path);
    return c_.portList->count() - 1;
}

// A name typed and not yet entered is opened as typed.
QString HandheldWindow::portName() const {
    const QString typed = c_.portList->currentText().trimmed();
    const int index = c_.portList->currentIndex();
    if (index >= 0 && (typed.isEmpty() || typed == c_.portList->itemText(index)))
        return c_.portList->currentData().toString();
    return typed;
}

void HandheldWindow::openClose() {
    reconnectTimer_.stop();
    reconnecting_ = false;
    if (portOpen_ || opener_.connecting()) {
        closePort();
        return;
    }
    openPort(portName() + QString::fromLatin1(kOpenErrorSuffix));
}

// While open, a new choice closes the port and opens the new one; while
// closed it waits for the next "Open".
void HandheldWindow::onPortChanged() {
    reconnectTimer_.stop();
    reconnecting_ = false;
    if (!portOpen_ && !opener_.connecting()) return;
    opener_.cancel();
    port_.close();
    portOpen_ = false;
    enablePortCommands(false);
    stopTtff();
    openPort(QString::fromLatin1(kReopenError));
}

// A network source connects in the background; "Close" ends the attempt.
void HandheldWindow::openPort(const QString& failureText) {
    c_.openButton->setText(QString::fromLatin1(kCloseCaption));
    opener_.open(portName().toStdString(), notifyMessage_, kQueueSize,
                 [this, failureText](std::int32_t rc) { portOpened(rc, failureText); });
}

void HandheldWindow::portOpened(std::int32_t rc, const QString& failureText) {
    const bool retry = std::exchange(reconnecting_, false);
    if (rc != serial::kOk) {
        c_.openButton->setText(QString::fromLatin1(kOpenCaption));
        // An attempt to reconnect fails quietly and waits longer.
        if (retry) {
            reconnectTimer_.start(views::PortOpener::reconnectDelayMs(reconnectAttempt_++));
            return;
        }
        showPortOpenError(failureText, rc);
        return;
    }
    port_.setup(kBaud, 8, 0, 0);
    port_.purge();
    portOpen_ = true;
    reconnectAttempt_ = 0;
    stored_.setValue(kPortKey, portName());
    if (port_.isNetwork()) views::rememberSource(portName());
    // A read-only network source (udp, gpsd) takes no commands.
    enablePortCommands(!port_.readOnly());
}

// The device went away or the connection dropped: closed as "Close" would;
// a network source may be tried again after a pause.
void HandheldWindow::onPortLost() {
    const bool network = port_.isNetwork();
    closePort();
    if (network && views::reconnectEnabled())
        reconnectTimer_.start(views::PortOpener::reconnectDelayMs(reconnectAttempt_++));
}

void HandheldWindow::onReconnectTimer() {
    if (portOpen_ || opener_.connecting()) return;
    reconnecting_ = true;
    openPort(QString());
}

void HandheldWindow::closePort() {
    reconnectTimer_.stop();
    reconnecting_ = false;
    opener_.cancel();
    port_.close();
    portOpen_ = false;
    stopTtff();
    c_.openButton->setText(QString::fromLatin1(kOpenCaption));
    enablePortCommands(false);
}

void HandheldWindow::enablePortCommands(bool enabled) {
    for (QPushButton* b : c_.portCommands()) b->setEnabled(enabled);
}

// The box keeps its own words on the first line; the second says why.
// A network source says what went wrong itself; a device gets the reason
// in words that say what to do.
void HandheldWindow::showPortOpenError(const QString& text, std::int32_t error) {
    const std::string& problem = port_.networkProblem();
    const std::string why = problem.empty() ? serial::openFailureText(portName().toStdString(), error) : problem;
    messageBox_(this, text + u'\n' + QString::fromStdString(why));
}

void HandheldWindow::restart(const std::string& sentence) {
    sendSentence(QString::fromLatin1(sentence));
    startTtff();
}

void HandheldWindow::startTtff() {
    c_.ttff->setText(QStringLiteral("00:00:00"));
    ttffTimer_.start();
    receive_.status().startTtffMeasurement();
}

// A closed port ends the measurement where it stood: no receiver is heard
// any more, so no fix could stop it. The field keeps the time reached.
void HandheldWindow::stopTtff() {
    ttffTimer_.stop();
    receive_.status().ttffRunning = false;
}

void HandheldWindow::onTtffTick() {
    // A tick already queued when the measurement ended counts nothing.
    if (!receive_.status().ttffRunning) return;
    ++receive_.status().ttffSeconds;
    showTtff();
}

void HandheldWindow::showTtff() {
    c_.ttff->setText(QString::fromStdString(nmea::formatElapsed(receive_.status().ttffSeconds)));
}

bool HandheldWindow::timerActive(TimerId id) const {
    return id == TimerId::ttff && ttffTimer_.isActive();
}

void HandheldWindow::sendSentence(const QString& sentence) {
    std::string bytes;
    bytes.reserve(static_cast<size_t>(sentence.size()));
    for (QChar ch : sentence) bytes.push_back(static_cast<char>(ch.unicode() & 0xFF));
    const std::string framed = commands::framedForSending(bytes);
    port_.write(framed.data(), framed.size());
}

void HandheldWindow::runMessageDialog() {
    NmeaMessageDialog dialog(rates_, this);
    if (dialog.exec() != QDialog::Accepted) return;
    sendSentence(dialog.messageList());
    sendSentence(dialog.messageRates());
    rates_ = dialog.rates();
}

}  // namespace handheld
