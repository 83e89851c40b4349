#include "LowPowerDialog.h"

#include <QComboBox>

#include "Compose.h"

namespace {

const char* const kCaption = "Low Power Mode";

}  // namespace

LowPowerDialog::LowPowerDialog(CommandHost& host, QWidget* parent)
    : TwoListDialog(
          host, kCaption,
          {"Operating Mode", itemsOf({"full active", "LDCM1"}), host.commandSettings().lowPower.operatingMode},
          {"OFF Period", itemsOf({"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"}),
           host.commandSettings().lowPower.offPeriod},
          70, parent) {
    ready();
}

LowPowerSettings LowPowerDialog::values() const {
    return {first_->currentIndex(), second_->currentIndex()};
}

void LowPowerDialog::compose() {
    const LowPowerSettings v = values();
    // "full active" has no off period; the list keeps its item meanwhile.
    second_->setEnabled(v.operatingMode != 0);
    sentence_ = commands::composeLowPower(v);
    showPreview(sentence_);
}

void LowPowerDialog::send() {
    host_.sendSentence(sentence_);
    // Stored like every other dialog, so it reopens as it was left.
    host_.commandSettings().lowPower = values();
}
