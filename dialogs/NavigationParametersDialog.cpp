#include "NavigationParametersDialog.h"

#include <QComboBox>
#include <QLineEdit>

#include "Compose.h"
#include "DialogUnits.h"

namespace {

const char* const kCaption = "$PKTVL110";
constexpr int kLeftX = 7;
constexpr int kRightX = 167;
constexpr int kLabelWidth = 60;
constexpr int kRowStep = 17;

QRect labelAt(int x, int row) {
    return dlu::rect(x, 7 + row * kRowStep, kLabelWidth, 12);
}
QRect controlAt(int x, int row, int width) {
    return dlu::rect(x + kLabelWidth + 2, 7 + row * kRowStep, width, 12);
}

}  // namespace

NavigationParametersDialog::NavigationParametersDialog(CommandHost& host, QWidget* parent)
    : SentenceDialog(host, QString::fromLatin1(kCaption), 326, 136, commands::composeNavigation,
                     &CommandSettings::navigation, parent) {
    const auto edit = [this](const char* name, const std::string& text, int x, int row) {
        addLabel(QString::fromLatin1(name), labelAt(x, row));
        return addEdit(QString::fromLatin1(name), text, controlAt(x, row, 50));
    };
    const auto list = [this](const char* name, const QStringList& items, int x, int row) {
        addLabel(QString::fromLatin1(name), labelAt(x, row));
        return addList(QString::fromLatin1(name), items, controlAt(x, row, 90));
    };
    // Shown in this order; "2D Altitude" sits above "Altitude Mode" although
    // the sentence sends it after.
    elevation_ = edit("Elevation", stored().elevation, kLeftX, 0);
    minSnr_ = edit("Min SNR", stored().minSnr, kRightX, 0);
    maxDop_ = edit("Max DOP", stored().maxDop, kLeftX, 1);
    localTime_ = edit("Local time", stored().localTime, kRightX, 1);
    maxAltitude_ = edit("Max Altitude", stored().maxAltitude, kLeftX, 2);
    altitude2d_ = edit("2D Altitude", stored().altitude2d, kRightX, 2);
    altitudeMode_ = list("Altitude Mode", itemsOf({"calculate altitude", "hold altitude", "forced 2D"}), kLeftX, 3);
    navigation_ = list("Navigation", itemsOf({"auto detect static", "forced static"}), kRightX, 3);
    altitudeMode_->setCurrentIndex(stored().altitudeMode);
    navigation_->setCurrentIndex(stored().navigation);

    addPreview(dlu::rect(7, 78, 312, 30));
    addSendButton(dlu::rect(215, 115, 50, 14));
    addCloseButton(QStringLiteral("Cancel"), dlu::rect(269, 115, 50, 14));
    ready();
}

NavigationSettings NavigationParametersDialog::values() const {
    NavigationSettings v;
    v.elevation = textOf(elevation_);
    v.minSnr = textOf(minSnr_);
    v.maxDop = textOf(maxDop_);
    v.localTime = textOf(localTime_);
    v.maxAltitude = textOf(maxAltitude_);
    v.altitude2d = textOf(altitude2d_);
    v.altitudeMode = altitudeMode_->currentIndex();
    v.navigation = navigation_->currentIndex();
    return v;
}
