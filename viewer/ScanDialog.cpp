#include "ScanDialog.h"

#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <algorithm>

#include "StatusRenderer.h"

namespace viewer {
namespace {

const char kTitle[] = "GPS Scanning";
const char kFinished[] = "Scanning finished";
const char kCompleted[] = "Scan completed.";
constexpr int kComPorts = 10;

// This dialog's layout is in units of its own, larger dialog font (1.85 px
// across, 2 px down), which is what makes its pixel-sized list fit.
constexpr int dx(int units) {
    return units * 37 / 20;
}
constexpr int dy(int units) {
    return units * 2;
}
const QSize kDialogSize(dx(134), dy(145));
const QRect kOkButton(dx(99), dy(122), dx(30), dy(11));
const QRect kList(10, 15, 230, 205);
const QRect kHeader(10, 220, 230, 20);

// A scan line or the header with a long device name: the name loses its
// middle, so that the result at the end ("Found GPS!") always shows; the
// item's tooltip keeps the whole line.
QString fitted(const QString& pattern, const QString& name, const QFontMetrics& metrics, int width) {
    const QString whole = pattern.arg(name);
    if (metrics.horizontalAdvance(whole) <= width) return whole;
    const int room = width - metrics.horizontalAdvance(QString(pattern).replace("%1", ""));
    return pattern.arg(metrics.elidedText(name, Qt::ElideMiddle, std::max(0, room)));
}

}  // namespace

ScanDialog::ScanDialog(std::vector<std::string> portNames, int baudRate, const ViewerOptions& options, QWidget* parent)
    : QDialog(parent),
      names_(std::move(portNames)),
      baudRate_(baudRate),
      timings_(options.scan),
      link_(options.resolve) {
    setWindowTitle(kTitle);
    setFixedSize(kDialogSize);
    list_ = new QListWidget(this);
    list_->setGeometry(kList);
    list_->setSelectionMode(QAbstractItemView::NoSelection);
    list_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    ok_ = new QPushButton("OK", this);
    ok_->setGeometry(kOkButton);
    ok_->setDefault(true);
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);

    link_.setBaudRate(baudRate_);
    // Runs on the link's reader thread after each GPRMC; only the first of a
    // port is handed over, however fast the port talks.
    link_.setStatusUpdate([this](const FixRecord&) {
        if (detected_.exchange(true)) return;
        QMetaObject::invokeMethod(
            this, [this] { onDetected(); }, Qt::QueuedConnection);
    });
    // A coarse timer may fire 5 % early or late: a receiver answering 4.8 s
    // after the open would be reported as none.
    for (QTimer* t : {&pauseTimer_, &waitTimer_}) {
        t->setSingleShot(true);
        t->setTimerType(Qt::PreciseTimer);
    }
    connect(&pauseTimer_, &QTimer::timeout, this, &ScanDialog::step);
    connect(&waitTimer_, &QTimer::timeout, this, &ScanDialog::waitElapsed);
    connect(this, &QDialog::finished, this, [this] { stopScan(); });
    pauseTimer_.start(timings_.pause);
}

ScanDialog::~ScanDialog() {
    stopScan();
}

QString ScanDialog::displayName(int index) const {
    if (index < kComPorts) return QString("COM%1").arg(index + 1);
    return QString::fromStdString(names_[static_cast<std::size_t>(index)]);
}

QString ScanDialog::headerText() const {
    if (index_ < 0) return kFinished;
    return QString("Baudrate %1 Scanning %2...").arg(baudRate_).arg(displayName(index_));
}

void ScanDialog::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setFont(viewerFont(9));
    const QString header = index_ < 0 ? headerText()
                                      : fitted(QString("Baudrate %1 Scanning %2...").arg(baudRate_).arg("%1"),
                                               displayName(index_), p.fontMetrics(), kHeader.width());
    p.drawText(kHeader, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, header);
}

void ScanDialog::step() {
    if (index_ + 1 >= static_cast<int>(names_.size())) {
        index_ = -1;
        update();
        list_->addItem(kCompleted);
        return;
    }
    ++index_;
    // The reader of the previous port has been joined: a late sentence from it
    // cannot mark this one.
    detected_ = false;
    link_.setPortName(names_[static_cast<std::size_t>(index_)]);
    update();
    if (!link_.open()) {
        addResult("(Open failed)");
        pauseTimer_.start(timings_.pause);
        return;
    }
    waiting_ = true;
    waitEnd_ = timings_.now() + timings_.wait;
    waitTimer_.start(timings_.wait);
}

void ScanDialog::onDetected() {
    if (waiting_ && detected_) finishWait(true);
}

void ScanDialog::waitElapsed() {
    if (!waiting_) return;
    // A detection still queued behind this timer arrived within the wait.
    if (detected_) {
        finishWait(true);
        return;
    }
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(waitEnd_ - timings_.now());
    if (left.count() > 0) {
        waitTimer_.start(left);
        return;
    }
    finishWait(false);
}

void ScanDialog::finishWait(bool found) {
    if (!waiting_) return;
    waiting_ = false;
    waitTimer_.stop();
    if (found && found_ < 0) found_ = index_;
    addResult(found ? "Found GPS!" : "(None)");
    link_.close();
    pauseTimer_.start(timings_.pause);
}

void ScanDialog::addResult(const QString& result) {
    const QString pattern = QString("Scan %1...") + result;
    // The viewport has its size once the dialog shows; before, the list's own
    // width less its frame stands in for it.
    const int room = list_->isVisible() ? list_->viewport()->width() : list_->width() - 2 * list_->frameWidth();
    const int width = room - 2 * list_->style()->pixelMetric(QStyle::PM_FocusFrameHMargin) - 4;
    auto* item = new QListWidgetItem(fitted(pattern, displayName(index_), list_->fontMetrics(), width));
    item->setToolTip(pattern.arg(displayName(index_)));
    list_->addItem(item);
}

void ScanDialog::stopScan() {
    pauseTimer_.stop();
    waitTimer_.stop();
    waiting_ = false;
    link_.close();
}

void ScanDialog::reject() {
    found_ = -1;
    QDialog::reject();
}

}  // namespace viewer
