#pragma once

#include <string>

#include "SentenceDialog.h"

// "$PKTVL100": the receiver's protocol and baud rate. Send stores the values
// and hands the sentence and the new rate to the window (sendRequested),
// which sends, gives the receiver a second to switch and then moves its own
// port; the dialog itself sends nothing and touches no port.
class SerialSettingsDialog : public SentenceDialog<SerialSettings> {
    Q_OBJECT

public:
    SerialSettingsDialog(CommandHost& host, QWidget* parent = nullptr);

signals:
    // Emitted by Send; Send stays disabled until the receiver returns, so a
    // second Send cannot stack a second switch inside the first. The receiver
    // may close or destroy the dialog meanwhile.
    void sendRequested(const std::string& sentence, unsigned baud);

private:
    void send() override;
    SerialSettings values() const override;

    QComboBox* protocol_;
    QComboBox* baud_;
    QComboBox* parity_;
    QPushButton* sendButton_;
};
