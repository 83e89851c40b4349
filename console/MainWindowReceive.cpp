// The receive road: port notification -> read -> the receive path (line
// assembly, parser, model) -> echo, read-outs and views.
#include <QCoreApplication>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>

#include "DrainWaiting.h"
#include "Format.h"
#include "MainWindow.h"
#include "SignalBars.h"
#include "SkyPlot.h"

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
    return views::deliverPortEvent(e, notifyMessage_, notify) || QWidget::event(e);
}

int MainWindow::onSerialNotification(std::uint32_t first, std::uintptr_t) {
    const std::uint32_t events = first & 0xFFFF;
    if (events == 0) {
        receive_.flush();
        flushTimer_.stop();
        log_.flush();
        return 0;
    }
    if (events & serial::kEventRxChar) readWaiting();
    // A line error alone (framing, parity) is not reported; but after a
    // hang-up the device is gone and only closing the port makes it usable.
    if ((events & serial::kEventError) && openSource_ == Source::port && port_.hungUp()) openClose();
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
    log_.flush();
    if (more) QCoreApplication::postEvent(this, new views::PortEvent(notifyMessage_, serial::kEventRxChar, 0));
}

// Timer 1: the flush goes through the notification queue, behind any data
// notification already waiting, so a line that has arrived is not cut.
void MainWindow::onFlushTimer() {
    QCoreApplication::postEvent(this, new views::PortEvent(notifyMessage_, 0, 0));
}

void MainWindow::echo(std::string_view text) {
    recordReceived(text);
}

// Received text goes to the traffic box and, while logging, to the log;
// what the tool sends never reaches the log.
void MainWindow::recordReceived(std::string_view text) {
    showTraffic(text);
    log_.write(text);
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
        if (changes & row.bit) (c_.*row.label)->setText(text(r.*row.readOut));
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
// A redraw request composes nothing yet: the picture is composed once at the
// next paint, however many requests came before it. Only the bars' scale
// follows every request, so a strong satellite is never missed.

void MainWindow::redrawBars() {
    highestSnrSeen_ = views::raisedScale(views::Variant::Desktop, receive_.status(), highestSnrSeen_);
    barsStale_ = true;
    update(c_.barsArea);
}

void MainWindow::redrawSky() {
    skyStale_ = true;
    update(c_.skyArea);
}

void MainWindow::composeViews() {
    views::ViewLook look;
    look.variant = views::Variant::Desktop;
    look.face = palette().color(QPalette::Window);
    look.devicePixelRatio = devicePixelRatioF();
    if (barsStale_) barsImage_ = views::drawSignalBars(receive_.status(), c_.barsArea.size(), look, highestSnrSeen_);
    if (skyStale_) skyImage_ = views::drawSkyPlot(receive_.status(), c_.skyArea.size(), look);
    barsStale_ = skyStale_ = false;
}

const QImage& MainWindow::skyPicture() {
    composeViews();
    return skyImage_;
}

const QImage& MainWindow::barsPicture() {
    composeViews();
    return barsImage_;
}

void MainWindow::paintEvent(QPaintEvent* e) {
    composeViews();
    QPainter p(this);
    if (e->rect().intersects(c_.skyArea)) p.drawImage(c_.skyArea.topLeft(), skyImage_);
    if (e->rect().intersects(c_.barsArea)) p.drawImage(c_.barsArea.topLeft(), barsImage_);
}

}  // namespace console
