#pragma once

#include <array>

#include "CommandDialog.h"

// "$PKTVL108" (which messages, in click order) and "$PKTVL103" (each with
// its rate), both sent by one Send.
class MessageRateDialog : public CommandDialog {
    Q_OBJECT

public:
    MessageRateDialog(CommandHost& host, QWidget* parent = nullptr);

private:
    void compose() override;
    void send() override;
    void messageClicked(int message);
    void clearSelection();
    void resetRates();

    MessageRates rates_;
    QLabel* summary_;
    std::array<QComboBox*, 7> rateLists_{};
    std::string list_;
    std::string ratesSentence_;
};
