#include "HandheldLayout.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QWidget>

#include "HandheldUnits.h"
#include "TrafficBoxView.h"

namespace handheld {
namespace {

// Window and control places, in the pocket device's dialog units.
constexpr int kWindowWidth = 138;
constexpr int kWindowHeight = 159;
constexpr int kTextHeight = 8;
// A drop-down list's height counts its open list (46 units); closed, it
// is as high as the button beside it.
constexpr int kClosedListHeight = 12;
constexpr int kCommandWidth = 21;
constexpr int kCommandHeight = 10;
// The "View" and "Use" row lies inside the traffic box's frame; the received
// lines start below it.
constexpr int kTrafficRowBottom = 135;
constexpr int kTrafficTop = 122;
// In pixels; the condensed face keeps the position texts inside their
// narrow boxes.
constexpr char kFontFace[] = "DejaVu Sans Condensed";
constexpr int kFontPixels = 11;

struct Place {
    int x, y, w, h;
};

// The traffic box of the pocket screen: its top rows belong to the counts
// laid over it, so the text begins below them.
class TrafficBox : public views::TrafficBoxView {
public:
    explicit TrafficBox(QWidget* parent) : views::TrafficBoxView(parent) {
        setViewportMargins(0, hdlu::y(kTrafficRowBottom - kTrafficTop), 0, 0);
    }
};

// The closed port list is narrower than the style's text margins allow for
// "COM16": it draws its text in all the room left of the arrow, shortened in
// the middle when even that is too narrow, and names the whole port in its
// tool tip.
class PortBox : public QComboBox {
public:
    explicit PortBox(QWidget* parent) : QComboBox(parent) {
        connect(this, &QComboBox::currentIndexChanged, this, [this] { setToolTip(currentData().toString()); });
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QStylePainter p(this);
        QStyleOptionComboBox option;
        initStyleOption(&option);
        const QString text = option.currentText;
        option.currentText.clear();
        p.drawComplexControl(QStyle::CC_ComboBox, option);
        const QRect arrow = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, this);
        // The arrow's part has margins of its own: the text may run into them.
        const QRect room(kTextInset, 0, arrow.left(), height());
        p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
        p.drawText(room, Qt::AlignVCenter | Qt::AlignLeft,
                   fontMetrics().elidedText(text, Qt::ElideMiddle, room.width()));
    }

private:
    static constexpr int kTextInset = 2;
};

QLabel* label(QWidget* w, const char* text, int x, int y) {
    auto* l = new QLabel(QString::fromUtf8(text), w);
    const QRect r = hdlu::rect(x, y, 0, kTextHeight);
    l->setGeometry(r.x(), r.y(), QFontMetrics(l->font()).horizontalAdvance(l->text()) + 2, r.height());
    return l;
}

QLabel* text(QWidget* w, const char* initial, Place p) {
    auto* l = new QLabel(QString::fromUtf8(initial), w);
    l->setGeometry(hdlu::rect(p.x, p.y, p.w, p.h));
    return l;
}

QPushButton* button(QWidget* w, const char* caption, Place p) {
    auto* b = new QPushButton(QString::fromUtf8(caption), w);
    b->setGeometry(hdlu::rect(p.x, p.y, p.w, p.h));
    b->setAutoDefault(false);
    return b;
}

QPushButton* command(QWidget* w, const char* caption, int x, int y) {
    QPushButton* b = button(w, caption, {x, y, kCommandWidth, kCommandHeight});
    b->setEnabled(false);
    return b;
}

void buildPositionAndPort(QWidget* w, HandheldControls& c) {
    label(w, "LAT", 2, 0);
    label(w, "LON", 2, 7);
    c.latitude = text(w, "N000\u00B000'00.00\"", {19, 0, 52, kTextHeight});
    c.longitude = text(w, "E000\u00B000'00.00\"", {19, 7, 52, kTextHeight});
    c.portList = new PortBox(w);
    c.portList->setGeometry(hdlu::rect(77, 1, 33, kClosedListHeight));
    c.openButton = button(w, "Open", {111, 1, 25, 12});
}

void buildReadOuts(QWidget* w, HandheldControls& c) {
    label(w, "Ver:", 85, 14);
    c.version = text(w, "Unkonwn", {101, 14, 35, 9});
    label(w, "TTFF", 85, 22);
    c.ttff = text(w, "00:00:00", {105, 22, 31, kTextHeight});
    label(w, "FIX:", 85, 30);
    c.fix = text(w, "NA", {99, 30, 11, kTextHeight});
    label(w, "H:", 85, 38);
    label(w, "P:", 85, 46);
    label(w, "V:", 85, 54);
    // The dilution texts end where the command buttons begin.
    c.hdop = text(w, "00.0", {93, 38, 21, kTextHeight});
    c.pdop = text(w, "00.0", {93, 46, 21, kTextHeight});
    c.vdop = text(w, "00.0", {93, 54, 21, kTextHeight});
    c.speed = text(w, "0km/h", {85, 62, 29, kTextHeight});
    c.course = text(w, "0\u00B0", {85, 70, 30, kTextHeight});
    c.altitude = text(w, "0m", {85, 77, 30, kTextHeight});
    label(w, "UTC:", 85, 85);
    c.utcTime = text(w, "00:00:00", {105, 85, 31, kTextHeight});
}

void buildCommands(QWidget* w, HandheldControls& c) {
    c.nmeaButton = command(w, "NMEA", 115, 30);
    c.hotButton = command(w, "Hot", 115, 41);
    c.warmButton = command(w, "Warm", 115, 52);
    c.coldButton = command(w, "Cold", 115, 63);
    c.defaultButton = command(w, "Def.", 115, 74);
}

void buildTraffic(QWidget* w, HandheldControls& c) {
    c.trafficBox = new TrafficBox(w);
    c.trafficBox->setGeometry(hdlu::rect(2, kTrafficTop, 134, 34));
    // Sentences have no blanks to break at; on this narrow box they wrap
    // anywhere rather than hide behind a scroll bar.
    c.trafficBox->setWordWrapMode(QTextOption::WrapAnywhere);
    c.trafficBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Created after the box, so they lie on top of it.
    label(w, "View", 24, 126);
    label(w, "Use", 64, 126);
    c.inView = text(w, "12", {41, 127, 12, kTextHeight});
    c.used = text(w, "0", {78, 126, 10, kTextHeight});
}

}  // namespace

QFont handheldFont() {
    QFont font(QString::fromLatin1(kFontFace));
    font.setPixelSize(kFontPixels);
    return font;
}

HandheldControls buildHandheldControls(QWidget* window) {
    HandheldControls c;
    window->setFont(handheldFont());
    window->setFixedSize(hdlu::x(kWindowWidth), hdlu::y(kWindowHeight));
    buildPositionAndPort(window, c);
    buildReadOuts(window, c);
    buildCommands(window, c);
    c.skyArea = hdlu::rect(2, 15, 82, 80);
    c.barsArea = hdlu::rect(2, 95, 135, 27);
    buildTraffic(window, c);
    return c;
}

}  // namespace handheld
