#include "SetupPanel.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QStylePainter>

#include <utility>

#include "NetworkSource.h"
#include "PortOpener.h"
#include "ScanDialog.h"
#include "StatusRenderer.h"
#include "TrafficView.h"
#include "WinRect.h"

namespace viewer {
namespace {

const char kOpenCaption[] = "Open GPS";
const char kCloseCaption[] = "Close GPS";
const char kOpenedText[] = "GPS Open...";
const char kClosedText[] = "GPS Close..";
const char kDoneText[] = "           ...Done";
const char kOpenFailedText[] = "Can not open COMPORT.";
const char kTitle[] = "Skyscope";
const char* const kBaudRates[] = {"1200", "2400", "4800", "9600", "14400", "19200", "38400", "57600", "115200"};
constexpr int kComPorts = 10;
constexpr int kDefaultEntry = 2;  // the third entry when nothing is selected
constexpr int kTrafficLimit = 100;
constexpr int kScrollBack = 5;

const QRect kPortLabel = edges(5, 10, 75, 30);
const QRect kBaudLabel = edges(5, 35, 75, 55);
// Drop-down rectangles include the opened list; the closed box is 20 px high.
const QRect kPortBox = edges(80, 10, 180, 30);
const QRect kBaudBox = edges(80, 35, 180, 55);
const QRect kScanButton = edges(30, 60, 120, 80);
const QRect kOpenButton = edges(130, 60, 220, 80);
const QRect kPowerSaveBox = edges(20, 90, 200, 110);
const QRect kAugmentationBox = edges(20, 115, 200, 135);
const QRect kHotButton = edges(30, 140, 120, 160);
const QRect kColdButton = edges(130, 140, 220, 160);
const QRect kWarmButton = edges(30, 165, 120, 185);
const QRect kTrafficList = edges(10, 190, 230, 290);
constexpr int kRuleY = 85;

// Device paths share their beginning (/dev/serial/by-id/usb-...) and differ
// at the end: the closed box shows the end of a long name, the opened list is
// wide enough for the whole of each, and the tooltip names the port in full.
class PortBox : public QComboBox {
public:
    using QComboBox::QComboBox;

protected:
    void paintEvent(QPaintEvent*) override {
        QStylePainter p(this);
        QStyleOptionComboBox option;
        initStyleOption(&option);
        p.drawComplexControl(QStyle::CC_ComboBox, option);
        const QRect text = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
        option.currentText = fontMetrics().elidedText(option.currentText, Qt::ElideLeft, text.width());
        p.drawControl(QStyle::CE_ComboBoxLabel, option);
    }
};

void fitPortList(QComboBox* ports) {
    int widest = 0;
    for (int i = 0; i < ports->count(); ++i) {
        ports->setItemData(i, ports->itemText(i), Qt::ToolTipRole);
        widest = std::max(widest, ports->fontMetrics().horizontalAdvance(ports->itemText(i)));
    }
    ports->view()->setMinimumWidth(widest + ports->view()->verticalScrollBar()->sizeHint().width() + 16);
    ports->setToolTip(ports->currentText());
}

QPushButton* button(const char* caption, const QRect& rect, QWidget* parent) {
    auto* b = new QPushButton(caption, parent);
    b->setGeometry(rect);
    return b;
}

QString displayLine(std::string_view line) {
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
    return QString::fromLatin1(line.data(), static_cast<qsizetype>(line.size()));
}

}  // namespace

SetupPanel::SetupPanel(ReceiverDevice& device, const ViewerOptions& options, QWidget* parent)
    : QWidget(parent), device_(device), options_(options), writer_([this] {
          QMetaObject::invokeMethod(
              this, [this] { traffic_->addLine(kDoneText); }, Qt::QueuedConnection);
      }) {
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Button);
    buildControls();
    reconnectTimer_.setSingleShot(true);
    connect(&reconnectTimer_, &QTimer::timeout, this, &SetupPanel::onReconnectTimer);
    device_.setLinkEndedHandler([this] {
        QMetaObject::invokeMethod(
            this, [this] { onLinkEnded(); }, Qt::QueuedConnection);
    });
    refreshEnabled();
}

SetupPanel::~SetupPanel() {
    writer_.stop();
    device_.setLinkEndedHandler({});
    device_.setEchoSink({});
}

void SetupPanel::buildControls() {
    ports_ = new PortBox(this);
    ports_->setGeometry(kPortBox);
    for (int n = 1; n <= kComPorts; ++n) ports_->addItem(QString("COM%1:").arg(n));
    if (options_.extraPorts) {
        for (const std::string& p : options_.extraPorts()) ports_->addItem(QString::fromStdString(p));
    }
    // Network sources opened before; any other name or source can be typed.
    for (const QString& source : views::rememberedSources())
        if (ports_->findText(source) < 0) ports_->addItem(source);
    ports_->setEditable(true);
    ports_->setInsertPolicy(QComboBox::NoInsert);
    ports_->setCurrentIndex(0);
    fitPortList(ports_);
    connect(ports_, &QComboBox::currentTextChanged, ports_, &QWidget::setToolTip);

    bauds_ = new QComboBox(this);
    bauds_->setGeometry(kBaudBox);
    for (const char* rate : kBaudRates) bauds_->addItem(rate);
    bauds_->setCurrentIndex(kDefaultEntry);

    scan_ = button("Scan...", kScanButton, this);
    open_ = button(kOpenCaption, kOpenButton, this);
    powerSave_ = new QCheckBox("Power Save", this);
    powerSave_->setGeometry(kPowerSaveBox);
    augmentation_ = new QCheckBox("WAAS/EGNOS", this);
    augmentation_->setGeometry(kAugmentationBox);
    hot_ = button("Hot Start", kHotButton, this);
    cold_ = button("Cold Start", kColdButton, this);
    warm_ = button("Warm Start", kWarmButton, this);
    traffic_ = new TrafficView(this);
    traffic_->setGeometry(kTrafficList);
    traffic_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    traffic_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    traffic_->setFont(viewerFont(8));

    connect(open_, &QPushButton::clicked, this, &SetupPanel::toggleOpen);
    connect(scan_, &QPushButton::clicked, this, &SetupPanel::scan);
    connect(hot_, &QPushButton::clicked, this, [this] { sendCommand(Command::HotStart); });
    connect(cold_, &QPushButton::clicked, this, [this] { sendCommand(Command::ColdStart); });
    connect(warm_, &QPushButton::clicked, this, [this] { sendCommand(Command::WarmStart); });
    connect(powerSave_, &QCheckBox::clicked, this,
            [this](bool ticked) { sendCommand(ticked ? Command::PowerSaveOn : Command::PowerSaveOff); });
    connect(augmentation_, &QCheckBox::clicked, this,
            [this](bool ticked) { sendCommand(ticked ? Command::AugmentationOn : Command::AugmentationOff); });
}

void SetupPanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setPen(palette().color(QPalette::ButtonText));
    p.drawText(kPortLabel, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, "Com Port:");
    p.drawText(kBaudLabel, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, "Baudrate:");
    p.setPen(QColor(128, 128, 128));
    p.drawLine(5, kRuleY, width() - 6, kRuleY);
}

void SetupPanel::refreshEnabled() {
    const bool open = device_.isOpen();
    // A read-only network source (udp, gpsd) takes no commands.
    const bool commands = open && device_.link() && !device_.link()->readOnly();
    for (QWidget* w : {static_cast<QWidget*>(powerSave_), static_cast<QWidget*>(augmentation_),
                       static_cast<QWidget*>(hot_), static_cast<QWidget*>(cold_), static_cast<QWidget*>(warm_)}) {
        w->setEnabled(commands);
    }
    scan_->setEnabled(!open);
    open_->setEnabled(true);
}

// Lines the reader gathered and "...Done" still queued from the writer go in first.
void SetupPanel::appendTraffic(const QString& text) {
    device_.deliverReceived();
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    traffic_->addLine(text);
}

// Scrolled once per batch: only the last position is ever drawn.
void SetupPanel::echoLines(const std::vector<std::string>& lines) {
    if (lines.empty()) return;
    int before = 0;
    for (const std::string& line : lines) {
        before = traffic_->count();
        traffic_->addLine(displayLine(line), kTrafficLimit);
    }
    traffic_->scrollToRow(std::max(before - kScrollBack, 0));
}

int SetupPanel::selectedBaud() const {
    const int index = bauds_->currentIndex() >= 0 ? bauds_->currentIndex() : kDefaultEntry;
    return bauds_->itemText(index).toInt();
}

void SetupPanel::toggleOpen() {
    reconnectTimer_.stop();
    reconnecting_ = false;
    if (device_.isOpen()) {
        closeDevice();
    } else {
        openDevice();
    }
    refreshEnabled();
}

void SetupPanel::closeDevice() {
    // The writer works on the port: it ends before the port is released.
    writer_.stop();
    device_.close();
    open_->setText(kOpenCaption);
    appendTraffic(kClosedText);
    emit receiverDetached();
}

// The name in the box: a list entry or what was typed there.
std::string SetupPanel::selectedPort() const {
    const QString typed = ports_->currentText().trimmed();
    if (!typed.isEmpty()) return typed.toStdString();
    const int index = ports_->currentIndex() >= 0 ? ports_->currentIndex() : 0;
    return ports_->itemText(index).toStdString();
}

void SetupPanel::openDevice() {
    const std::string port = selectedPort();
    if (device_.open(port, selectedBaud()) == 1) {
        if (serial::isNetworkSourceName(port)) {
            const QString name = QString::fromStdString(port);
            views::rememberSource(name);
            if (ports_->findText(name) < 0) ports_->addItem(name);
        }
        device_.setEchoSink([this](const std::vector<std::string>& lines) { echoLines(lines); });
        open_->setText(kCloseCaption);
        appendTraffic(kOpenedText);
        emit receiverAttached();
        return;
    }
    QMessageBox box(QMessageBox::Information, kTitle, kOpenFailedText, QMessageBox::Ok, this);
    box.setInformativeText(QString::fromStdString(device_.openFailure()));
    box.exec();
    emit receiverDetached();
}

// The receiver went away (unplugged, simulator ended): close as the button would.
// A network source that could not be connected ends the same way, and says
// why. One that was connected and dropped (or a reconnect attempt that
// failed) may be tried again after a pause.
void SetupPanel::onLinkEnded() {
    if (!device_.isOpen()) return;
    const ReceiverLink* link = device_.link();
    const std::string problem = link ? link->connectProblem() : std::string();
    const bool network = link && link->isNetwork();
    closeDevice();
    refreshEnabled();
    const bool retry = std::exchange(reconnecting_, false);
    if (problem.empty()) reconnectAttempt_ = 0;
    if (network && views::reconnectEnabled() && (problem.empty() || retry)) {
        reconnectTimer_.start(views::PortOpener::reconnectDelayMs(reconnectAttempt_++));
        return;
    }
    if (!problem.empty())
        QMessageBox::information(this, kTitle, QString(kOpenFailedText) + u'\n' + QString::fromStdString(problem));
}

void SetupPanel::onReconnectTimer() {
    if (device_.isOpen()) return;
    reconnecting_ = true;
    openDevice();
    refreshEnabled();
}

void SetupPanel::sendCommand(Command command) {
    if (!device_.isOpen() || writer_.busy()) return;
    const CommandSpec spec = commandSpec(command);
    appendTraffic(QString::fromLatin1(spec.text.data(), static_cast<qsizetype>(spec.text.size())));
    ReceiverLink* link = device_.link();
    if (!link || link->portHandle() < 0) return;
    writer_.start(link->portHandle(), frameCommand(spec.text, spec.lineEndBefore));
}

void SetupPanel::scan() {
    if (device_.isOpen()) return;
    std::vector<std::string> names;
    for (int i = 0; i < ports_->count(); ++i) names.push_back(ports_->itemText(i).toStdString());
    int result = -1;
    {
        ScanDialog dialog(names, selectedBaud(), options_, this);
        dialog.exec();
        result = dialog.foundIndex();
    }
    if (result >= 0 && result < ports_->count()) ports_->setCurrentIndex(result);
}

}  // namespace viewer
