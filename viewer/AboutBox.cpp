#include "AboutBox.h"

#include <QPainter>
#include <QPushButton>

#include "AppIcon.h"
#include "StatusRenderer.h"

namespace viewer {
namespace {

const char kCaption[] = "About Skyscope";
const char kTitle[] = "Skyscope V1.0 ";
const char kBuild[] = "(Build 0829)";
const char kNotice1[] = "GPS receiver viewer for NMEA 0183";
const char kNotice2[] = "Port scan, sky plot and signal bars";
const QRect kTitleRect(60, 10, 180, 25);
const QRect kBuildRect(60, 35, 180, 20);
const QRect kNotice1Rect(20, 80, 220, 15);
const QRect kNotice2Rect(20, 125, 220, 15);
const QRect kIconRect(14, 14, 32, 32);
constexpr int kRuleY = 61;
const QSize kSize(250, 190);
const QRect kOkButton(165, 152, 75, 26);

}  // namespace

AboutBox::AboutBox(QWidget* parent) : QDialog(parent) {
    setWindowTitle(kCaption);
    setFixedSize(kSize);
    auto* ok = new QPushButton("OK", this);
    ok->setGeometry(kOkButton);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

void AboutBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.drawPixmap(kIconRect, appIcon().pixmap(kIconRect.size()));
    p.setPen(Qt::black);
    p.setFont(viewerFont(14));
    p.drawText(kTitleRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, kTitle);
    p.setFont(viewerFont(10));
    p.drawText(kBuildRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, kBuild);
    p.drawText(kNotice1Rect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, kNotice1);
    p.drawText(kNotice2Rect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, kNotice2);
    p.drawLine(0, kRuleY, 240, kRuleY);
}

}  // namespace viewer
