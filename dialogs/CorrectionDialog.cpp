#include "CorrectionDialog.h"

#include "Compose.h"

namespace {

const char* const kCaption = "$PKTVL113";

}  // namespace

CorrectionDialog::CorrectionDialog(CommandHost& host, QWidget* parent)
    : TwoListDialog(host, kCaption, {"FIX", itemsOf({"disable", "enable"}), host.commandSettings().correction.fix},
                    {"EXTRACTION", itemsOf({"disable", "enable"}), host.commandSettings().correction.extraction}, 80,
                    commands::composeCorrection, &CommandSettings::correction, parent) {
    ready();
}
