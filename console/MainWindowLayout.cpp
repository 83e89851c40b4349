#include "MainWindowLayout.h"

#include <QComboBox>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <algorithm>

#include "DialogUnits.h"
#include "ReadOutLabel.h"
#include "ReplaySpeed.h"
#include "SteadySlider.h"
#include "TrafficBoxView.h"

namespace console {
namespace {

// Geometry in dialog units: the views on the left, everything else in a
// right-hand column that starts at kRight.
constexpr int kWindowWidth = 350;
constexpr int kWindowHeight = 171;
constexpr int kRight = 124;
constexpr int kButtonColumn = 302;
constexpr int kButtonHeight = 12;
constexpr int kRowHeight = 10;

constexpr int kRowSource = 2;
constexpr int kRowLat = 18;
constexpr int kRowLon = 30;
constexpr int kRowVersion = 42;
constexpr int kRowDop = 54;
constexpr int kRowSats = 66;
constexpr int kRowTimers = 78;
constexpr int kTrafficTop = 93;
constexpr int kTrafficHeight = 49;
constexpr int kRowRestarts = 145;
constexpr int kRowStatus = 159;

constexpr QRect kSkyUnits(1, 1, 120, 116);
constexpr QRect kBarsUnits(1, 117, 120, 49);

constexpr char kFastestTip[] = "As fast as it paints";

// A read-out whose text may be longer than its place (a device path): shown
// shortened in the middle, the full text in its tool tip.
class ElidingLabel : public QLabel {
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        drawFrame(&p);
        const QRect area = contentsRect().adjusted(indent(), 0, 0, 0);
        const QString shown = fontMetrics().elidedText(text(), Qt::ElideMiddle, area.width());
        p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
        p.drawText(area, static_cast<int>(alignment()), shown);
        setToolTip(shown == text() ? QString() : text());
    }
};

QPushButton* button(QWidget* parent, const char* name, const char* caption, int ux, int uy, int uw) {
    auto* b = new QPushButton(QString::fromLatin1(caption), parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setGeometry(dlu::rect(ux, uy, uw, kButtonHeight));
    b->setAutoDefault(false);
    return b;
}

template <typename Label = QLabel>
Label* text(QWidget* parent, const char* name, const char* caption, int ux, int uy, int uw) {
    auto* l = new Label(QString::fromLatin1(caption), parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setGeometry(dlu::rect(ux, uy, uw, kRowHeight));
    l->setTextFormat(Qt::PlainText);
    return l;
}

QLabel* caption(QWidget* parent, const char* caption, int ux, int uy, int uw) {
    return text(parent, "", caption, ux, uy, uw);
}

// A read-out field: sunken so the values stand apart from their captions.
template <typename Label = views::ReadOutLabel>
Label* field(QWidget* parent, const char* name, const char* start, int ux, int uy, int uw) {
    Label* l = text<Label>(parent, name, start, ux, uy, uw);
    l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    l->setIndent(2);
    return l;
}

QPushButton* hiddenButton(QWidget* parent, const char* name, const char* caption) {
    QPushButton* b = button(parent, name, caption, 0, 0, 40);
    b->hide();
    return b;
}

void buildSourceRow(QWidget* w, MainWindowControls& c) {
    c.openButton = button(w, "openButton", "OPEN", kRight, kRowSource, 36);
    c.portLabel = field<ElidingLabel>(w, "portLabel", "", 163, kRowSource + 1, 58);
    c.fileLabel = field(w, "fileLabel", "File", 163, kRowSource + 1, 18);
    c.speedSelector = new QComboBox(w);
    c.speedSelector->setObjectName(QStringLiteral("speedSelector"));
    c.speedSelector->setGeometry(dlu::rect(183, kRowSource, 38, kButtonHeight));
    for (const views::ReplaySpeed& speed : views::kReplaySpeeds) {
        c.speedSelector->addItem(QString::fromLatin1(speed.item.data(), static_cast<qsizetype>(speed.item.size())));
        if (speed.periodMs == views::kAsFastAsItPaints)
            c.speedSelector->setItemData(c.speedSelector->count() - 1, QString::fromLatin1(kFastestTip),
                                         Qt::ToolTipRole);
    }
    c.speedSelector->setCurrentIndex(views::kDefaultReplaySpeed);
    c.fileButton = button(w, "fileButton", "File", 225, kRowSource, 30);
    c.comButton = button(w, "comButton", "COM", 258, kRowSource, 30);
}

void buildPositionRows(QWidget* w, MainWindowControls& c) {
    caption(w, "LAT:", kRight, kRowLat, 17);
    c.latHemisphere = field(w, "latHemisphere", "N000 00'00.00\"", 144, kRowLat, 23);
    caption(w, "\xb0", 167, kRowLat - 2, 4);
    c.latMinutes = field(w, "latMinutes", "00'00.00\"", 172, kRowLat, 40);
    caption(w, "LON:", kRight, kRowLon, 17);
    c.lonHemisphere = field(w, "lonHemisphere", "E000 00'00.00\"", 144, kRowLon, 23);
    caption(w, "\xb0", 167, kRowLon - 2, 4);
    c.lonMinutes = field(w, "lonMinutes", "00'00.00\"", 172, kRowLon, 40);

    caption(w, "ALT:", 218, kRowLat, 28);
    c.altitude = field(w, "altitude", "0m", 247, kRowLat, 50);
    c.speed = field(w, "speed", "0 Km/h", 247, kRowLon, 50);
    caption(w, "Course:", 218, kRowVersion, 28);
    c.course = field(w, "course", "0 ", 247, kRowVersion, 50);
}

void buildStatusRows(QWidget* w, MainWindowControls& c) {
    caption(w, "Ver:", kRight, kRowVersion, 17);
    c.version = field(w, "version", "unknown", 142, kRowVersion, 70);

    caption(w, "P:", kRight, kRowDop, 8);
    c.pdop = field(w, "pdop", "0.00", 133, kRowDop, 22);
    caption(w, "H:", 159, kRowDop, 8);
    c.hdop = field(w, "hdop", "0.00", 168, kRowDop, 22);
    caption(w, "V:", 194, kRowDop, 8);
    c.vdop = field(w, "vdop", "0.00", 203, kRowDop, 22);
    c.date = field(w, "date", "  Date", 247, kRowDop, 50);

    caption(w, "Use:", kRight, kRowSats, 17);
    c.usedCount = field(w, "usedCount", "0", 142, kRowSats, 16);
    caption(w, "View:", 162, kRowSats, 20);
    c.inViewCount = field(w, "inViewCount", "0", 183, kRowSats, 16);
    caption(w, "Fix:", 203, kRowSats, 14);
    c.fix = field(w, "fix", "NA", 218, kRowSats, 24);
    c.utcTime = field(w, "utcTime", "00:00:00", 247, kRowSats, 50);

    c.ttffButton = button(w, "ttffButton", "TTFF", kRight, kRowTimers, 32);
    c.ttffField = field(w, "ttffField", "00:00:00", 159, kRowTimers + 1, 40);
    c.timerButton = button(w, "timerButton", "Timer", 206, kRowTimers, 32);
    c.stopwatchField = field(w, "stopwatchField", "00:00:00", 241, kRowTimers + 1, 40);
}

void buildCommandButtons(QWidget* w, MainWindowControls& c) {
    c.logButton = button(w, "logButton", "Start Log", kButtonColumn, kRowSource, 46);
    c.setBaudButton = button(w, "setBaudButton", "Set Baud", kButtonColumn, kRowSource + 14, 46);
    c.setNmeaButton = button(w, "setNmeaButton", "Set NMEA", kButtonColumn, kRowSource + 28, 46);
    c.datumButton = button(w, "datumButton", "Datum", kButtonColumn, kRowSource + 42, 46);
    c.lowPowerButton = button(w, "lowPowerButton", "Low Power", kButtonColumn, kRowSource + 56, 46);

    c.factoryButton = button(w, "factoryButton", "Factory", kRight, kRowRestarts, 40);
    c.hotButton = button(w, "hotButton", "Hot", kRight + 43, kRowRestarts, 40);
    c.warmButton = button(w, "warmButton", "Warm", kRight + 86, kRowRestarts, 40);
    c.coldButton = button(w, "coldButton", "Cold", kRight + 129, kRowRestarts, 40);
    c.noiseButton = button(w, "noiseButton", "NOISE", kButtonColumn, kRowRestarts, 46);

    c.pktv101Button = hiddenButton(w, "pktv101Button", "PKTV101");
    c.pktv104Button = hiddenButton(w, "pktv104Button", "PKTV104");
    c.pktv107Button = hiddenButton(w, "pktv107Button", "PKTV107");
    c.pktv110Button = hiddenButton(w, "pktv110Button", "PKTV110");
    c.pktv111Button = hiddenButton(w, "pktv111Button", "PKTV111");
    c.pktv113Button = hiddenButton(w, "pktv113Button", "PKTV113");
    c.pktv300Button = hiddenButton(w, "pktv300Button", "PKTV300");
    c.enterIspButton = hiddenButton(w, "enterIspButton", "Enter ISP");
    c.exitIspButton = hiddenButton(w, "exitIspButton", "Exit ISP");
    c.versionButton = hiddenButton(w, "versionButton", "Version?");
    c.settingsButton = hiddenButton(w, "settingsButton", "Settings?");
    c.closeButton = hiddenButton(w, "closeButton", "Close");
}

void buildTrafficAndStatus(QWidget* w, MainWindowControls& c) {
    c.trafficBox = new views::TrafficBoxView(w);
    c.trafficBox->setObjectName(QStringLiteral("trafficBox"));
    c.trafficBox->setGeometry(dlu::rect(kRight, kTrafficTop, kWindowWidth - kRight - 2, kTrafficHeight));
    c.trafficBox->setVerticalScrollBar(new views::SteadyScrollBar(Qt::Vertical));
    c.trafficBox->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    // Open and close messages carry CR LF; top alignment keeps their text on
    // the visible first line.
    c.statusLine = text(w, "statusLine", "", kRight, kRowStatus, kWindowWidth - kRight - 2);
    c.statusLine->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    c.statusLine->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    c.statusLine->setIndent(2);

    c.barsScroll = new QScrollBar(Qt::Horizontal, w);
    c.barsScroll->setObjectName(QStringLiteral("barsScroll"));
    c.barsScroll->hide();
}

QRect unitsRect(const QRect& units) {
    return dlu::rect(units.x(), units.y(), units.width(), units.height());
}

void recordStartPlaces(QWidget* w, MainWindowControls& c) {
    for (QWidget* child : w->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        c.startPlaces.emplace_back(child, child->geometry());
}

}  // namespace

QSize mainWindowSize() {
    return QSize(dlu::x(kWindowWidth), dlu::y(kWindowHeight));
}

MainWindowControls buildMainWindowControls(QWidget* window) {
    MainWindowControls c;
    c.skyArea = unitsRect(kSkyUnits);
    c.barsArea = unitsRect(kBarsUnits);
    buildSourceRow(window, c);
    buildPositionRows(window, c);
    buildStatusRows(window, c);
    buildCommandButtons(window, c);
    buildTrafficAndStatus(window, c);
    recordStartPlaces(window, c);
    return c;
}

WindowPlaces windowPlaces(QSize size) {
    const QSize start = mainWindowSize();
    const QRect sky = unitsRect(kSkyUnits);
    const QRect bars = unitsRect(kBarsUnits);
    const int width = std::max(size.width(), start.width());
    const int height = std::max(size.height(), start.height());
    // The views widen as far as the window grows in its tighter direction,
    // so that the sky stays about as round as it starts.
    const double scale =
        std::min(static_cast<double>(width) / start.width(), static_cast<double>(height) / start.height());
    WindowPlaces p;
    p.shiftRight = static_cast<int>((scale - 1) * sky.width());
    p.widen = width - start.width() - p.shiftRight;
    p.deepen = height - start.height();
    const int viewsHeight = sky.height() + bars.height();
    const int skyDeeper = p.deepen * sky.height() / viewsHeight;
    p.skyArea = QRect(sky.x(), sky.y(), sky.width() + p.shiftRight, sky.height() + skyDeeper);
    p.barsArea =
        QRect(bars.x(), bars.y() + skyDeeper, bars.width() + p.shiftRight, bars.height() + p.deepen - skyDeeper);
    return p;
}

void placeControls(MainWindowControls& c, const WindowPlaces& places) {
    c.skyArea = places.skyArea;
    c.barsArea = places.barsArea;
    const QRect traffic = unitsRect(QRect(kRight, kTrafficTop, kWindowWidth - kRight - 2, kTrafficHeight));
    for (const auto& [widget, start] : c.startPlaces) {
        QRect r = start.translated(places.shiftRight, 0);
        if (widget == c.trafficBox) {
            r.adjust(0, 0, places.widen, places.deepen);
        } else if (start.top() >= traffic.bottom()) {
            r.translate(0, places.deepen);
            if (widget == c.statusLine) r.adjust(0, 0, places.widen, 0);
        }
        if (widget != c.barsScroll) widget->setGeometry(r);
    }
    const int strip = c.barsScroll->sizeHint().height();
    const QRect bars = places.barsArea;
    c.barsScroll->setGeometry(bars.left() + 2, bars.bottom() - strip - 1, bars.width() - 4, strip);
}

QRect barsPictureArea(const MainWindowControls& c) {
    if (c.barsScroll->isHidden()) return c.barsArea;
    return c.barsArea.adjusted(0, 0, 0, -(c.barsScroll->height() + 2));
}

}  // namespace console
