#include "SerialSettingsDialog.h"

#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

#include "Compose.h"
#include "DialogUnits.h"

namespace {

const char* const kCaption = "Change UART baud rate";
const char* const kWarning = "Please don't change  the baud rate of BT-GPS";

}  // namespace

SerialSettingsDialog::SerialSettingsDialog(CommandHost& host, QWidget* parent)
    : SentenceDialog(host, QString::fromLatin1(kCaption), 210, 104, commands::composeSerialSettings,
                     &CommandSettings::serial, parent) {
    addLabel(QStringLiteral("Protocal"), dlu::rect(7, 7, 40, 12));
    protocol_ = addList(QStringLiteral("Protocal"), itemsOf({"NMEA mode", "Talvoro binary"}), dlu::rect(50, 7, 84, 12));
    addLabel(QStringLiteral("Baud"), dlu::rect(7, 24, 40, 12));
    QStringList rates;
    for (unsigned rate : commands::kBaudRates) rates << QString::number(rate);
    baud_ = addList(QStringLiteral("Baud"), rates, dlu::rect(50, 24, 84, 12));
    // The parity choice is kept but never sent; the warning takes its place.
    auto* parityLabel = addLabel(QStringLiteral("Parity"), dlu::rect(7, 41, 40, 12));
    parity_ = addList(QStringLiteral("Parity"), itemsOf({"None", "Odd", "Even"}), dlu::rect(50, 41, 84, 12));
    parityLabel->hide();
    parity_->hide();
    addLabel(QString::fromLatin1(kWarning), dlu::rect(7, 41, 196, 12));

    sendButton_ = addSendButton(dlu::rect(153, 7, 50, 14));
    addCloseButton(QStringLiteral("Close"), dlu::rect(153, 24, 50, 14));
    addPreview(dlu::rect(7, 60, 196, 37));

    protocol_->setCurrentIndex(stored().protocol);
    baud_->setCurrentIndex(stored().baud);
    parity_->setCurrentIndex(stored().parity);
    ready();
}

SerialSettings SerialSettingsDialog::values() const {
    return {protocol_->currentIndex(), baud_->currentIndex(), parity_->currentIndex()};
}

void SerialSettingsDialog::send() {
    const SerialSettings v = values();
    host_.commandSettings().serial = v;
    // Copies: the dialog may be gone when the window returns.
    const std::string sentence = sentence_;
    const unsigned baud = commands::baudRateAt(v.baud);

    sendButton_->setEnabled(false);
    QPointer<SerialSettingsDialog> alive(this);
    emit sendRequested(sentence, baud);
    if (alive) sendButton_->setEnabled(true);
}
