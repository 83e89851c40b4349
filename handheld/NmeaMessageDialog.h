#pragma once

#include <QDialog>
#include <QString>
#include <array>

#include "CommandSettings.h"

class QComboBox;
class QLabel;
class QPushButton;

namespace handheld {

// Chooses the messages the receiver outputs, in click order, and their
// rates 1 to 8. It never sends: on "OK" the window reads the two sentences
// and the values and applies them.
class NmeaMessageDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kRows = 7;

    NmeaMessageDialog(const MessageRates& start, QWidget* parent = nullptr);

    const MessageRates& rates() const { return rates_; }
    const QString& messageList() const { return messageList_; }    // "$PKTVL108..." with checksum
    const QString& messageRates() const { return messageRates_; }  // "$PKTVL103..." with checksum

    QLabel* summary() const { return summary_; }
    QPushButton* messageButton(int row) const { return buttons_[static_cast<size_t>(row)]; }
    QComboBox* rateList(int row) const { return rateLists_[static_cast<size_t>(row)]; }
    QPushButton* okButton() const { return okButton_; }
    QPushButton* clearButton() const { return clearButton_; }
    QPushButton* cancelButton() const { return cancelButton_; }

private:
    void buildRow(int row);
    void showRates();
    void clear();
    void compose();

    MessageRates rates_;
    QString messageList_;
    QString messageRates_;
    QLabel* summary_ = nullptr;
    std::array<QPushButton*, kRows> buttons_{};
    std::array<QComboBox*, kRows> rateLists_{};
    QPushButton* okButton_ = nullptr;
    QPushButton* clearButton_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
};

}  // namespace handheld
