#include "LowPowerDialog.h"

#include <QComboBox>

#include "Compose.h"

namespace {

const char* const kCaption = "Low Power Mode";

}  // namespace

// Send stores both choices like every other dialog, so it reopens as it was left.
LowPowerDialog::LowPowerDialog(CommandHost& host, QWidget* parent)
    : TwoListDialog(
          host, kCaption,
          {"Operating Mode", itemsOf({"full active", "LDCM1"}), host.commandSettings().lowPower.operatingMode},
          {"OFF Period", itemsOf({"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"}),
           host.commandSettings().lowPower.offPeriod},
          70, commands::composeLowPower, &CommandSettings::lowPower, parent) {
    ready();
}

void LowPowerDialog::reflect(const LowPowerSettings& values) {
    // "full active" has no off period; the list keeps its item meanwhile.
    second_->setEnabled(values.operatingMode != 0);
}
