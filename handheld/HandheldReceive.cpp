// The receive road of the handheld: port notification -> read -> the
// receive path (CR ends a line, no checksum test) -> traffic box, read-outs
// and views.
#include <QCoreApplication>
#include <QFontInfo>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>

#include "DrainWaiting.h"
#include "HandheldWindow.h"
#include "SignalBars.h"
#include "SkyPlot.h"
#include "TrafficBoxView.h"

namespace handheld {
namespace {

constexpr std::size_t kReadChunk = 100;
// 64 KB, more than a tty's input buffer holds: a real line always ends a
// slice with a short read.
constexpr int kChunksPerSlice = 640;
// The pocket device's edit box is kept short: past 30 lines the oldest 20
// go. A receiver whose lines end in LF alone never completes a line here (CR
// does); only the newest text of such an endless line is kept.
constexpr views::TrafficBoxLimits kTrafficLimits{
    .maxLines = 30, .trimLines = 20, .counting = views::LineCount::completeLines, .maxOpenLineChars = 4096};

QString text(const std::string& s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// Which label shows which read-out, by the change bit that refreshes it.
struct LabelRow {
    nmea::Changes bit;
    QLabel* HandheldControls::*label;
    std::string nmea::ReadOuts::*readOut;
};
constexpr LabelRow kLabelRows[] = {
    {nmea::changed::version, &HandheldControls::version, &nmea::ReadOuts::version},
    {nmea::changed::fix, &HandheldControls::fix, &nmea::ReadOuts::fix},
    {nmea::changed::used, &HandheldControls::used, &nmea::ReadOuts::used},
    {nmea::changed::inView, &HandheldControls::inView, &nmea::ReadOuts::inView},
    {nmea::changed::dop, &HandheldControls::hdop, &nmea::ReadOuts::hdop},
    {nmea::changed::dop, &HandheldControls::pdop, &nmea::ReadOuts::pdop},
    {nmea::changed::dop, &HandheldControls::vdop, &nmea::ReadOuts::vdop},
    {nmea::changed::position, &HandheldControls::latitude, &nmea::ReadOuts::latitude},
    {nmea::changed::position, &HandheldControls::longitude, &nmea::ReadOuts::longitude},
    {nmea::changed::altitude, &HandheldControls::altitude, &nmea::ReadOuts::altitude},
    {nmea::changed::speed, &HandheldControls::speed, &nmea::ReadOuts::speed},
    {nmea::changed::course, &HandheldControls::course, &nmea::ReadOuts::course},
    {nmea::changed::utcTime, &HandheldControls::utcTime, &nmea::ReadOuts::utcTime},
};

}  // namespace

bool HandheldWindow::event(QEvent* e) {
    const auto notify = [this](std::uint32_t first, std::uintptr_t second) { onSerialNotification(first, second); };
    return views::deliverPortEvent(e, notifyMessage_, notify) || QWidget::event(e);
}

int HandheldWindow::onSerialNotification(std::uint32_t first, std::uintptr_t) {
    // A notification posted just before a close arrives after it.
    if (!portOpen_) return 0;
    const std::uint32_t events = first & 0xFFFF;
    if (events & serial::kEventRxChar) readWaiting();
    // Line errors alone are not shown; after a hang-up the device is gone
    // and only closing the port makes it usable again.
    if ((events & serial::kEventError) && port_.hungUp()) onPortLost();
    return 0;
}

// Reads what is waiting in 100-byte chunks until one comes back short. A
// stream faster than the window (a pseudo-terminal has no line rate) is read
// in slices: the rest is asked for again through the queue, so paints and
// taps get their turn.
void HandheldWindow::readWaiting() {
    const bool more = serial::drainWaiting(port_, kReadChunk, kChunksPerSlice,
                                           [this](std::string_view chunk) { receive_.feed(chunk); });
    traffic_->showSoon();
    if (more) QCoreApplication::postEvent(this, new views::PortEvent(notifyMessage_, serial::kEventRxChar, 0));
}

void HandheldWindow::attachTrafficBox() {
    traffic_.emplace(*c_.trafficBox, kTrafficLimits);
}

// Received bytes become characters one to one, as the device's own
// byte-to-UTF-16 conversion does; shown at the end of the read slice.
void HandheldWindow::echo(std::string_view bytes) {
    traffic_->add(bytes);
}

void HandheldWindow::parsed(std::string_view, nmea::Changes changes) {
    if (changes == 0) return;
    showReadOuts(changes);
    if (changes & nmea::changed::ttffStopped) ttffTimer_.stop();
    if (changes & nmea::changed::ttffRestart) startTtff();
    if (changes & (nmea::changed::redrawSky | nmea::changed::redrawBars)) redrawViews();
}

void HandheldWindow::showReadOuts(nmea::Changes changes) {
    const nmea::ReadOuts& r = receive_.readOuts();
    for (const LabelRow& row : kLabelRows)
        if (changes & row.bit) (c_.*row.label)->setText(text(r.*row.readOut));
}

// A complete GSV group: the pictures are composed once at the next paint,
// however many groups came before it. The bars' scale follows every group,
// so a strong satellite between two paints still raises it.
void HandheldWindow::redrawViews() {
    highestSnrSeen_ = views::raisedScale(views::Variant::Handheld, receive_.status(), highestSnrSeen_);
    viewsStale_ = true;
    update(c_.skyArea);
    update(c_.barsArea);
}

void HandheldWindow::composeViews() {
    if (!viewsStale_) return;
    views::ViewLook look;
    look.variant = views::Variant::Handheld;
    look.face = palette().color(QPalette::Window);
    look.devicePixelRatio = devicePixelRatioF();
    look.readablePixels = QFontInfo(c_.trafficBox->font()).pixelSize();
    skyImage_ = views::drawSkyPlot(receive_.status(), c_.skyArea.size(), look);
    barsImage_ = views::drawSignalBars(receive_.status(), c_.barsArea.size(), look, highestSnrSeen_);
    viewsStale_ = false;
}

const QImage& HandheldWindow::skyPicture() {
    composeViews();
    return skyImage_;
}

const QImage& HandheldWindow::barsPicture() {
    composeViews();
    return barsImage_;
}

// The sky grid first, then the bars.
void HandheldWindow::paintEvent(QPaintEvent* e) {
    composeViews();
    QPainter p(this);
    if (e->rect().intersects(c_.skyArea)) p.drawImage(c_.skyArea.topLeft(), skyImage_);
    if (e->rect().intersects(c_.barsArea)) p.drawImage(c_.barsArea.topLeft(), barsImage_);
}

}  // namespace handheld
