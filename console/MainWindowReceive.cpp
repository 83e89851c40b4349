// The receive road: port notification -> read -> the receive path (line
// assembly, parser, model) -> echo, read-outs and views.
#include <QCoreApplication>
#include <QFontInfo>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include "DrainWaiting.h"
#include "Format.h"
#include "MainWindow.h"
#include "ReadOutLabel.h"
#include "ReplayBar.h"
#include "SignalBars.h"
#include "SkyPlot.h"
#include "TrafficBoxView.h"
#include "ViewPaint.h"

namespace console {
namespace {

constexpr std::size_t kReadChunk = 100;
// 64 KB, more than a tty's input buffer holds: a real line always ends a
// slice with a short read; only a flood faster than the window is sliced.
constexpr int kChunksPerSlice = 640;

QString text(const std::string& s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// Which label shows which read-out, by the change bit that refreshes it.
struct LabelRow {
    nmea::Changes bit;
    QLabel* MainWindowControls::*label;
    std::string nmea::ReadOuts::*readOut;
};
constexpr LabelRow kLabelRows[] = {
    {nmea::changed::version, &MainWindowControls::version, &nmea::ReadOuts::version},
    {nmea::changed::fix, &MainWindowControls::fix, &nmea::ReadOuts::fix},
    {nmea::changed::used, &MainWindowControls::usedCount, &nmea::ReadOuts::used},
    {nmea::changed::inView, &MainWindowControls::inViewCount, &nmea::ReadOuts::inView},
    {nmea::changed::dop, &MainWindowControls::pdop, &nmea::ReadOuts::pdop},
    {nmea::changed::dop, &MainWindowControls::hdop, &nmea::ReadOuts::hdop},
    {nmea::changed::dop, &MainWindowControls::vdop, &nmea::ReadOuts::vdop},
    {nmea::changed::position, &MainWindowControls::latHemisphere, &nmea::ReadOuts::latitudeDegrees},
    {nmea::changed::position, &MainWindowControls::latMinutes, &nmea::ReadOuts::latitudeMinutes},
    {nmea::changed::position, &MainWindowControls::lonHemisphere, &nmea::ReadOuts::longitudeDegrees},
    {nmea::changed::position, &MainWindowControls::lonMinutes, &nmea::ReadOuts::longitudeMinutes},
    {nmea::changed::altitude, &MainWindowControls::altitude, &nmea::ReadOuts::altitude},
    {nmea::changed::speed, &MainWindowControls::speed, &nmea::ReadOuts::speed},
    {nmea::changed::course, &MainWindowControls::course, &nmea::ReadOuts::course},
    {nmea::changed::utcTime, &MainWindowControls::utcTime, &nmea::ReadOuts::utcTime},
    {nmea::changed::date, &MainWindowControls::date, &nmea::ReadOuts::date},
};

}  // namespace

bool MainWindow::event(QEvent* e) {
    const auto notify = [this](std::uint32_t first, std::uintptr_t second) { onSerialNotification(first, second); };
    if (e->type() == QEvent::PaletteChange || e->type() == QEvent::StyleChange) fillOwnBackground();
    return views::deliverPortEvent(e, notifyMessage_, notify) || QWidget::event(e);
}

// The views' pictures cover their areas: in a window of one opaque colour
// the paint fills only the rest of what it repaints, rather than have the
// whole of it filled first.
void MainWindow::fillOwnBackground() {
    views::paint::paintOwnBackground(*this, QPalette::Window);
}

int MainWindow::onSerialNotification(std::uint32_t first, std::uintptr_t) {
    const std::uint32_t events = first & 0xFFFF;
    if (events == 0) {
        receive_.flush();
        traffic_->show();
        flushTimer_.stop();
        flushLog();
        return 0;
    }
    if (events & serial::kEventRxChar) readWaiting();
    // A line error alone (framing, parity) is not reported; but after a
    // hang-up the device is gone and only closing the port makes it usable.
    if ((events & serial::kEventError) && openSource_ == Source::port && port_.hungUp()) onPortLost();
    return 0;
}

// Reads what is waiting in 100-byte chunks until one comes back short. A
// stream faster than the window can take is read in slices: the rest is
// asked for again through the queue, so paints and clicks get their turn.
void MainWindow::readWaiting() {
    const bool more = serial::drainWaiting(port_, kReadChunk, kChunksPerSlice, [this](std::string_view chunk) {
        receive_.feed(chunk);
        if (campaignWindow_) campaignWindow_->receive(chunk);
    });
    // The box shows the slice's lines in one edit, however many came.
    traffic_->showSoon();
    flushLog();
    if (more) QCoreApplication::postEvent(this, new views::PortEvent(notifyMessage_, serial::kEventRxChar, 0));
}

// Timer 1: the flush goes through the notification queue, behind any data
// notification already waiting, so a line that has arrived is not cut.
void MainWindow::onFlushTimer() {
    QCoreApplication::postEvent(this, new views::PortEvent(notifyMessage_, 0, 0));
}

// Received text goes to the traffic box and, while logging, to the log;
// what the tool sends never reaches the log.
void MainWindow::echo(std::string_view text) {
    keepTraffic(text);
    keepInLog(text);
}

void MainWindow::parsed(std::string_view, nmea::Changes changes) {
    feedAnalysis();
    apply(changes);
}

void MainWindow::armFlushTimer() {
    flushTimer_.start();
}

void MainWindow::stopFlushTimer() {
    flushTimer_.stop();
}

void MainWindow::apply(nmea::Changes changes) {
    if (changes == 0) return;
    showReadOuts(changes);
    if (changes & nmea::changed::ttffStopped) ttffTimer_.stop();
    if (changes & nmea::changed::ttffRestart) startTtff();
    if (changes & (nmea::changed::redrawBars | nmea::changed::redrawWindow)) redrawBars();
    if (changes & (nmea::changed::redrawSky | nmea::changed::redrawWindow)) redrawSky();
}

void MainWindow::showReadOuts(nmea::Changes changes) {
    const nmea::ReadOuts& r = receive_.readOuts();
    if (changes & nmea::changed::statusLine) showStatus(text(r.statusLine));
    for (const LabelRow& row : kLabelRows)
        if (changes & row.bit) views::showReadOut(*(c_.*row.label), std::string_view(r.*row.readOut));
}

// The read-outs' texts before anything was received, which a jump in a
// replay starts from again.
void MainWindow::rememberStartReadOuts() {
    startReadOuts_.clear();
    for (const LabelRow& row : kLabelRows) startReadOuts_.push_back((c_.*row.label)->text());
}

void MainWindow::showStartReadOuts() {
    for (std::size_t i = 0; i < startReadOuts_.size(); ++i) (c_.*kLabelRows[i].label)->setText(startReadOuts_[i]);
}

// Timer 2: one second of a running time-to-first-fix measurement.
void MainWindow::onTtffTick() {
    ++receive_.status().ttffSeconds;
    showTtff();
}

void MainWindow::showTtff() {
    c_.ttffField->setText(QString::fromStdString(nmea::formatElapsed(receive_.status().ttffSeconds)));
}

// --- Views -----------------------------------------------------------------
// A redraw request draws nothing yet: the views are drawn once at the next
// paint, however many requests came before it. Only the bars' scale
// follows every request, so a strong satellite is never missed. The bars
// ask for their picture only: their scroll bar, a child within their area,
// would be painted again with all of it.

void MainWindow::redrawBars() {
    highestSnrSeen_ = views::raisedScale(views::Variant::Desktop, receiverStatus(), highestSnrSeen_);
    barsStale_ = true;
    update(barsPictureArea(c_));
}

// A receiver's satellites move by a degree in a minute or more: most
// epochs bring the sky the window shows already, which is not painted again.
// An epoch asks for the sky at the end of each constellation's listing:
// the sky is looked at once, after the sentences read so far, and before
// the paint they ask for (which comes after the events queued).
void MainWindow::redrawSky() {
    skyStale_ = true;
    if (skyCheckQueued_) return;
    skyCheckQueued_ = true;
    QMetaObject::invokeMethod(
        this, [this] { checkSky(); }, Qt::QueuedConnection);
}

void MainWindow::checkSky() {
    skyCheckQueued_ = false;
    // Kept for the paint, which shows it while nothing was received since.
    skyLooked_ = {views::skyScene(receiverStatus(), c_.skyArea.size(), viewLook()), receive_.statusVersion()};
    if (skyShown_ && *skyShown_ == skyLooked_->scene) return;
    update(c_.skyArea);
}

// Pictures are composed at the screen's pixel ratio; on a move to a screen
// of another ratio they are composed anew.
views::ViewLook MainWindow::viewLook() const {
    views::ViewLook look;
    look.variant = views::Variant::Desktop;
    look.face = palette().color(QPalette::Window);
    look.devicePixelRatio = devicePixelRatioF();
    look.readablePixels = QFontInfo(c_.trafficBox->font()).pixelSize();
    return look;
}

void MainWindow::composeViews() {
    const views::ViewLook look = viewLook();
    if (skyImage_.devicePixelRatio() != look.devicePixelRatio) skyStale_ = barsStale_ = true;
    if (barsStale_) composeBars(look);
    if (skyStale_) skyImage_ = views::drawSkyPlot(receiverStatus(), c_.skyArea.size(), look);
    barsStale_ = skyStale_ = false;
}

// The scroll bar shows while the bars are wider than their area; showing or
// hiding it changes the bars' height, so they are drawn once more then.
void MainWindow::composeBars(const views::ViewLook& look) {
    for (int pass = 0; pass < 2; ++pass) {
        barsImage_ =
            views::drawSignalBars(receiverStatus(), barsPictureArea(c_).size(), look, highestSnrSeen_, &barsScroll_);
        if (!followBarsScroll()) return;
    }
}

namespace {

// The state a painter on a fresh picture starts with: the views painted
// onto the window come out as their pictures.
void startAsOnAPicture(QPainter& p) {
    p.setPen(QPen());
    p.setBrush(QBrush());
    p.setFont(QFont());
}

}  // namespace

void MainWindow::paintBars(QPainter& p, const views::ViewLook& look) {
    for (int pass = 0; pass < 2; ++pass) {
        const QRect area = barsPictureArea(c_);
        p.save();
        p.setClipRect(area);
        p.translate(area.topLeft());
        startAsOnAPicture(p);
        views::paintSignalBars(p, receiverStatus(), area.size(), look, highestSnrSeen_, &barsScroll_);
        p.restore();
        if (!followBarsScroll()) return;
    }
}

// The scroll bar takes the range and place the bars just learnt; true when
// it was shown or hidden, which changes the bars' height.
bool MainWindow::followBarsScroll() {
    const bool scrolls = barsScroll_.contentWidth > 0;
    if (scrolls) {
        const QSignalBlocker quiet(c_.barsScroll);
        const int shown = barsPictureArea(c_).width() - 2;
        c_.barsScroll->setRange(0, barsScroll_.contentWidth - shown);
        c_.barsScroll->setPageStep(shown);
        c_.barsScroll->setSingleStep(shown / 8 + 1);
        c_.barsScroll->setValue(barsScroll_.offset);
    }
    if (scrolls == !c_.barsScroll->isHidden()) return false;
    c_.barsScroll->setHidden(!scrolls);
    update(c_.barsArea);
    return true;
}

void MainWindow::connectBarsScroll() {
    connect(c_.barsScroll, &QScrollBar::valueChanged, this, [this](int value) {
        barsScroll_.offset = value;
        barsStale_ = true;
        update(barsPictureArea(c_));
    });
}

// The wheel over the bars scrolls them, when they are wider than their area.
void MainWindow::wheelEvent(QWheelEvent* e) {
    if (!c_.barsScroll->isHidden() && c_.barsArea.contains(e->position().toPoint())) {
        QCoreApplication::sendEvent(c_.barsScroll, e);
        return;
    }
    QWidget::wheelEvent(e);
}

void MainWindow::resizeEvent(QResizeEvent* e) {
    const int strip = replayBarHeight();
    placeControls(c_, windowPlaces(size() - QSize(0, strip)));
    if (strip > 0) replayBar_->setGeometry(0, height() - strip, width(), strip);
    skyStale_ = barsStale_ = true;
    QWidget::resizeEvent(e);
}

const QImage& MainWindow::skyPicture() {
    composeViews();
    return skyImage_;
}

const QImage& MainWindow::barsPicture() {
    composeViews();
    return barsImage_;
}

// The bars at every epoch and the sky when its scene changed are painted
// straight onto the window, the same pixels as their pictures, without
// composing and copying one.
void MainWindow::paintEvent(QPaintEvent* e) {
    // The read-outs' backgrounds come in a paint of their own, whose
    // bounding box spans the window: the views are drawn only where the
    // region itself reaches them.
    const QRegion& dirty = e->region();
    const bool bars = dirty.intersects(c_.barsArea);
    const bool sky = dirty.intersects(c_.skyArea);
    const bool fills = testAttribute(Qt::WA_OpaquePaintEvent);
    if (!bars && !sky && !fills) return;
    QPainter p(this);
    if (fills) {
        QRegion rest = dirty;
        if (bars) rest -= barsPictureArea(c_);
        if (sky) rest -= c_.skyArea;
        views::paint::fillBackground(p, *this, QPalette::Window, rest);
    }
    if (!bars && !sky) return;
    const views::ViewLook look = viewLook();
    if (bars) paintBars(p, look);
    if (!sky) return;
    p.setClipRect(c_.skyArea);
    p.translate(c_.skyArea.topLeft());
    startAsOnAPicture(p);
    const bool looked = skyLooked_ && skyLooked_->version == receive_.statusVersion() &&
                        skyLooked_->scene.size == c_.skyArea.size() && skyLooked_->scene.look == look;
    views::SkyScene scene =
        looked ? std::move(skyLooked_->scene) : views::skyScene(receiverStatus(), c_.skyArea.size(), look);
    skyLooked_.reset();
    views::paintSkyScene(p, scene);
    // A paint of part of the sky leaves the rest as it was.
    if ((QRegion(c_.skyArea) - dirty).isEmpty())
        skyShown_ = std::move(scene);
    else if (skyShown_ && !(*skyShown_ == scene))
        skyShown_.reset();
}

}  // namespace console
