#include "CorrectionDialog.h"

#include <QComboBox>

#include "Compose.h"

namespace {

const char* const kCaption = "$PKTVL113";

}  // namespace

CorrectionDialog::CorrectionDialog(CommandHost& host, QWidget* parent)
    : TwoListDialog(host, kCaption, {"FIX", itemsOf({"disable", "enable"}), host.commandSettings().correction.fix},
                    {"EXTRACTION", itemsOf({"disable", "enable"}), host.commandSettings().correction.extraction}, 80,
                    parent) {
    ready();
}

CorrectionSettings CorrectionDialog::values() const {
    return {first_->currentIndex(), second_->currentIndex()};
}

void CorrectionDialog::compose() {
    sentence_ = commands::composeCorrection(values());
    showPreview(sentence_);
}

void CorrectionDialog::send() {
    host_.sendSentence(sentence_);
    host_.commandSettings().correction = values();
}
