#include "PositionAidingDialog.h"

#include <QComboBox>
#include <QLineEdit>

#include "Compose.h"
#include "DialogUnits.h"

namespace {

const char* const kCaption = "$PKTVL104";
constexpr int kRowStep = 17;
constexpr int kRightX = 128;

QRect labelAt(int x, int row) {
    return dlu::rect(x, 7 + row * kRowStep, 58, 12);
}
QRect editAt(int x, int row) {
    return dlu::rect(x + 60, 7 + row * kRowStep, 50, 12);
}

}  // namespace

PositionAidingDialog::PositionAidingDialog(CommandHost& host, QWidget* parent)
    : SentenceDialog(host, QString::fromLatin1(kCaption), 245, 150, commands::composePositionAiding,
                     &CommandSettings::positionAiding, parent) {
    const PositionAidingSettings& s = stored();
    addLabel(QStringLiteral("LAT:"), dlu::rect(7, 7, 20, 12));
    northSouth_ = addList(QStringLiteral("N/S"), itemsOf(commands::kNorthSouth), dlu::rect(28, 7, 26, 12));
    latitude_ = addEdit(QStringLiteral("LAT"), s.latitude, dlu::rect(57, 7, 60, 12));
    addLabel(QStringLiteral("LON:"), dlu::rect(kRightX, 7, 20, 12));
    eastWest_ = addList(QStringLiteral("E/W"), itemsOf(commands::kEastWest), dlu::rect(kRightX + 21, 7, 26, 12));
    longitude_ = addEdit(QStringLiteral("LON"), s.longitude, dlu::rect(kRightX + 50, 7, 60, 12));

    const auto edit = [this](const char* name, const std::string& text, int x, int row) {
        addLabel(QString::fromLatin1(name), labelAt(x, row));
        return addEdit(QString::fromLatin1(name), text, editAt(x, row));
    };
    clockOffset_ = edit("Clock offset", s.clockOffset, 7, 1);
    timeOfWeek_ = edit("Time of week", s.timeOfWeek, kRightX, 1);
    weekNumber_ = edit("Week number", s.weekNumber, 7, 2);
    altitude_ = edit("Altitude", s.altitude, kRightX, 2);
    addLabel(QStringLiteral("Channel"), labelAt(7, 3));
    channel_ = addList(QStringLiteral("Channel"), itemsOf(commands::kChannels), dlu::rect(67, 58, 40, 12));
    northSouth_->setCurrentIndex(s.northSouth);
    eastWest_->setCurrentIndex(s.eastWest);
    channel_->setCurrentIndex(s.channel);

    addPreview(dlu::rect(7, 78, 231, 44));
    addSendButton(dlu::rect(134, 129, 50, 14));
    addCloseButton(QStringLiteral("Close"), dlu::rect(188, 129, 50, 14));
    ready();
}

PositionAidingSettings PositionAidingDialog::values() const {
    PositionAidingSettings v;
    v.latitude = textOf(latitude_);
    v.northSouth = northSouth_->currentIndex();
    v.longitude = textOf(longitude_);
    v.eastWest = eastWest_->currentIndex();
    v.altitude = textOf(altitude_);
    v.clockOffset = textOf(clockOffset_);
    v.timeOfWeek = textOf(timeOfWeek_);
    v.weekNumber = textOf(weekNumber_);
    v.channel = channel_->currentIndex();
    return v;
}
