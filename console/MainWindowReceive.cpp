// The receive road: port notification -> read -> line assembly -> echo and
// parser -> read-outs and views.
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

}  // namespace

bool MainWindow::event(QEvent* e) {
    if (e->type() == SerialNotificationEvent::eventType()) {
        auto* n = static_cast<SerialNotificationEvent*>(e);
        if (n->message == notifyMessage_) onSerialNotification(n->first, n->second);
        return true;
    }
    return QWidget::event(e);
}

int MainWindow::onSerialNotification(std::uint32_t first, std::uintptr_t) {
    const std::uint32_t events = first & 0xFFFF;
    if (events == 0) {
        assembler_.flush(*this);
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
        assembler_.feed(chunk, *this);
        if (campaignWindow_) campaignWindow_->receive(chunk);
    });
    log_.flush();
    if (more) QCoreApplication::postEvent(this, new SerialNotificationEvent(notifyMessage_, serial::kEventRxChar, 0));
}

// Timer 1: the flush goes through the notification queue, behind any data
// notification already waiting, so a line that has arrived is not cut.
void MainWindow::onFlushTimer() {
    QCoreApplication::postEvent(this, new SerialNotificationEvent(notifyMessage_, 0, 0));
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

void MainWindow::sentence(std::string_view text) {
    parse(text);
}

void MainWindow::armFlushTimer() {
    flushTimer_.start();
}

void MainWindow::stopFlushTimer() {
    flushTimer_.stop();
}

void MainWindow::parse(std::string_view sentence) {
    parser_.parseSentence(sentence);
    const nmea::Changes changes = parser_.lastChanges();
    if (changes == 0) return;
    showReadOuts(changes);
    if (changes & nmea::changed::ttffStopped) ttffTimer_.stop();
    if (changes & nmea::changed::ttffRestart) startTtff();
    if (changes & (nmea::changed::redrawBars | nmea::changed::redrawWindow)) redrawBars();
    if (changes & (nmea::changed::redrawSky | nmea::changed::redrawWindow)) redrawSky();
}

void MainWindow::showReadOuts(nmea::Changes changes) {
    using namespace nmea::changed;
    const nmea::ReadOuts& r = readOuts_;
    if (changes & statusLine) showStatus(text(r.statusLine));
    if (changes & version) c_.version->setText(text(r.version));
    if (changes & fix) c_.fix->setText(text(r.fix));
    if (changes & used) c_.usedCount->setText(text(r.used));
    if (changes & inView) c_.inViewCount->setText(text(r.inView));
    if (changes & dop) {
        c_.pdop->setText(text(r.pdop));
        c_.hdop->setText(text(r.hdop));
        c_.vdop->setText(text(r.vdop));
    }
    if (changes & position) {
        c_.latHemisphere->setText(text(r.latitudeDegrees));
        c_.latMinutes->setText(text(r.latitudeMinutes));
        c_.lonHemisphere->setText(text(r.longitudeDegrees));
        c_.lonMinutes->setText(text(r.longitudeMinutes));
    }
    if (changes & altitude) c_.altitude->setText(text(r.altitude));
    if (changes & speed) c_.speed->setText(text(r.speed));
    if (changes & course) c_.course->setText(text(r.course));
    if (changes & utcTime) c_.utcTime->setText(text(r.utcTime));
    if (changes & date) c_.date->setText(text(r.date));
}

// Timer 2: one second of a running time-to-first-fix measurement.
void MainWindow::onTtffTick() {
    ++status_.ttffSeconds;
    showTtff();
}

void MainWindow::showTtff() {
    c_.ttffField->setText(QString::fromStdString(nmea::formatElapsed(status_.ttffSeconds)));
}

// --- Views -----------------------------------------------------------------
// A redraw request composes nothing yet: the picture is composed once at the
// next paint, however many requests came before it. Only the bars' scale
// follows every request, so a strong satellite is never missed.

void MainWindow::redrawBars() {
    highestSnrSeen_ = views::raisedScale(views::Variant::Desktop, status_, highestSnrSeen_);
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
    if (barsStale_) barsImage_ = views::drawSignalBars(status_, c_.barsArea.size(), look, highestSnrSeen_);
    if (skyStale_) skyImage_ = views::drawSkyPlot(status_, c_.skyArea.size(), look);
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
