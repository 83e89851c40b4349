#include "ResetOptionsDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>

#include "Compose.h"
#include "DialogUnits.h"
#include "Restart.h"

namespace {

const char* const kCaption = "$PKTVL111";

// Bit 0x01 first, 0x80 last.
const char* const kOptionCaptions[8] = {
    "Reload settings from Flash",           "Clear almanac data",     "Clear Ephemeris data",
    "Clear Ionospheric & tropospheric",     "Invalidate position",    "Invalidate time",
    "Copy oscillator offset from settings", "Repeated at each reset",
};

}  // namespace

ResetOptionsDialog::ResetOptionsDialog(CommandHost& host, QWidget* parent)
    : SentenceDialog(host, QString::fromLatin1(kCaption), 220, 196, commands::composeResetOptions,
                     &CommandSettings::resetOptions, parent) {
    const ResetOptionSettings& s = stored();
    addLabel(QStringLiteral("Start Mode"), dlu::rect(7, 7, 48, 12));
    QStringList startModes;
    for (auto kind : commands::kResetOptionStartModes) {
        const std::string_view word = commands::restartRowOf(kind)->word;
        startModes << QString::fromLatin1(word.data(), static_cast<qsizetype>(word.size()));
    }
    startMode_ = addList(QStringLiteral("Start Mode"), startModes, dlu::rect(57, 7, 66, 12));
    binaryFormat_ = addCheck(QStringLiteral("Binary Format"), dlu::rect(133, 7, 80, 12));

    auto* frame = new QGroupBox(QStringLiteral("Second Parameter"), this);
    frame->setGeometry(dlu::rect(7, 24, 206, 108));
    for (int bit = 0; bit < 8; ++bit) {
        auto* box = addCheck(QString::fromLatin1(kOptionCaptions[bit]), dlu::rect(15, 36 + bit * 12, 190, 10));
        box->setChecked((s.flags >> bit) & 1);
        options_[static_cast<size_t>(bit)] = box;
    }
    startMode_->setCurrentIndex(s.startMode);
    binaryFormat_->setChecked(s.binaryFormat);

    addPreview(dlu::rect(7, 138, 206, 30));
    addSendButton(dlu::rect(109, 175, 50, 14));
    addCloseButton(QStringLiteral("Cancel"), dlu::rect(163, 175, 50, 14));
    ready();
}

ResetOptionSettings ResetOptionsDialog::values() const {
    ResetOptionSettings v;
    for (int bit = 0; bit < 8; ++bit)
        if (options_[static_cast<size_t>(bit)]->isChecked()) v.flags = static_cast<std::uint8_t>(v.flags | (1u << bit));
    v.startMode = startMode_->currentIndex();
    v.binaryFormat = binaryFormat_->isChecked();
    return v;
}

void ResetOptionsDialog::reflect(const ResetOptionSettings& v) {
    // The boxes keep their states while disabled, so the number comes back
    // unchanged when "Binary Format" is checked again.
    startMode_->setEnabled(!v.binaryFormat);
    for (auto* box : options_) box->setEnabled(v.binaryFormat);
}
