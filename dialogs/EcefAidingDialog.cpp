#include "EcefAidingDialog.h"

#include <QComboBox>
#include <QLineEdit>

#include "Compose.h"
#include "DialogUnits.h"

namespace {

const char* const kCaption = "$PKTVL101";
const char* const kEditNames[6] = {"ECEF_X", "ECEF_Y", "ECEF_Z", "Clock", "Time", "Week"};
constexpr int kRowStep = 17;

// Edits in two columns of three: X, Y, Z on the left, clock, time, week on the right.
QRect labelAt(int index) {
    return dlu::rect(7 + (index / 3) * 110, 7 + (index % 3) * kRowStep, 34, 12);
}
QRect editAt(int index) {
    return dlu::rect(43 + (index / 3) * 110, 7 + (index % 3) * kRowStep, 66, 12);
}

}  // namespace

EcefAidingDialog::EcefAidingDialog(CommandHost& host, QWidget* parent)
    : SentenceDialog(host, QString::fromLatin1(kCaption), 226, 150, commands::composeEcefAiding,
                     &CommandSettings::ecefAiding, parent) {
    const EcefAidingSettings& s = stored();
    const std::string* stored[6] = {&s.x, &s.y, &s.z, &s.clock, &s.time, &s.week};
    for (int i = 0; i < 6; ++i) {
        addLabel(QString::fromLatin1(kEditNames[i]), labelAt(i));
        edits_[static_cast<size_t>(i)] = addEdit(QString::fromLatin1(kEditNames[i]), *stored[i], editAt(i));
    }
    addLabel(QStringLiteral("Channel"), dlu::rect(7, 58, 34, 12));
    channel_ = addList(QStringLiteral("Channel"), itemsOf(commands::kChannels), dlu::rect(43, 58, 40, 12));
    addLabel(QStringLiteral("Reset"), dlu::rect(117, 58, 24, 12));
    reset_ = addList(QStringLiteral("Reset"),
                     itemsOf({"Hot start", "Warm start", "Warm start with init", "Cold Start", "Factory Reset"}),
                     dlu::rect(143, 58, 76, 12));
    channel_->setCurrentIndex(s.channel);
    reset_->setCurrentIndex(s.reset);

    addPreview(dlu::rect(7, 78, 212, 44));
    addSendButton(dlu::rect(115, 129, 50, 14));
    addCloseButton(QStringLiteral("Close"), dlu::rect(169, 129, 50, 14));
    ready();
}

EcefAidingSettings EcefAidingDialog::values() const {
    EcefAidingSettings v;
    std::string* fields[6] = {&v.x, &v.y, &v.z, &v.clock, &v.time, &v.week};
    for (size_t i = 0; i < 6; ++i) *fields[i] = textOf(edits_[i]);
    v.channel = channel_->currentIndex();
    v.reset = reset_->currentIndex();
    return v;
}
