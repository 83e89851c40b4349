#include "MessageRateDialog.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>

#include "DialogUnits.h"
#include "MessageRates.h"

namespace {

const char* const kCaption = "NMEA message";
constexpr const commands::RateStyle& kStyle = commands::kDesktopRateStyle;

// Layout of the two rows: one column per message, then the row's reset.
constexpr int kColumnX = 32;
constexpr int kColumnStep = 31;
constexpr int kColumnWidth = 28;
constexpr int kMsgRowY = 24;
constexpr int kRateRowY = 42;
constexpr int kMarkX = kColumnX + 7 * kColumnStep + 2;
constexpr int kResetX = kMarkX + 12;

}  // namespace

MessageRateDialog::MessageRateDialog(CommandHost& host, QWidget* parent)
    : CommandDialog(host, QString::fromLatin1(kCaption), 310, 118, parent),
      rates_(host.commandSettings().messageRates) {
    addLabel(QStringLiteral("Selected Msg:"), dlu::rect(7, 6, 58, 12));
    summary_ = addLabel(QString(), dlu::rect(66, 6, 237, 12));
    summary_->setObjectName(QStringLiteral("summary"));

    addLabel(QStringLiteral("Msg"), dlu::rect(7, kMsgRowY, 22, 14));
    addLabel(QStringLiteral("Rate"), dlu::rect(7, kRateRowY, 22, 12));
    QStringList rateItems;
    for (int rate = 1; rate <= kStyle.maxRate; ++rate) rateItems << QString::number(rate);
    for (int m = 0; m < 7; ++m) {
        const QString name = QString::fromLatin1(commands::kMessageNames[static_cast<size_t>(m)].data());
        const int x = kColumnX + m * kColumnStep;
        auto* button = addButton(name, dlu::rect(x, kMsgRowY, kColumnWidth, 14));
        connect(button, &QPushButton::clicked, this, [this, m] { messageClicked(m); });
        auto* list =
            addList(QStringLiteral("Rate ") + name, rateItems, dlu::rect(x, kRateRowY, kColumnWidth, 12), false);
        list->setCurrentIndex(rates_.rates[static_cast<size_t>(m)] - 1);
        connect(list, &QComboBox::currentIndexChanged, this, [this, m](int index) {
            commands::setRate(rates_, m, index + 1, kStyle);
            changed();
        });
        rateLists_[static_cast<size_t>(m)] = list;
    }
    addLabel(QStringLiteral("<-"), dlu::rect(kMarkX, kMsgRowY, 10, 14));
    addLabel(QStringLiteral("<-"), dlu::rect(kMarkX, kRateRowY, 10, 12));
    auto* clearMsg = addButton(QStringLiteral("Reset"), dlu::rect(kResetX, kMsgRowY, 40, 14));
    clearMsg->setObjectName(QStringLiteral("Reset Msg"));
    connect(clearMsg, &QPushButton::clicked, this, &MessageRateDialog::clearSelection);
    auto* resetRate = addButton(QStringLiteral("Reset"), dlu::rect(kResetX, kRateRowY, 40, 14));
    resetRate->setObjectName(QStringLiteral("Reset Rate"));
    connect(resetRate, &QPushButton::clicked, this, &MessageRateDialog::resetRates);

    addSendButton(dlu::rect(199, 97, 50, 14));
    addCloseButton(QStringLiteral("Close"), dlu::rect(253, 97, 50, 14));
    addPreview(dlu::rect(7, 62, 296, 30));
    ready();
}

void MessageRateDialog::messageClicked(int message) {
    // A full selection or a message already chosen changes nothing.
    if (commands::selectMessage(rates_, message)) changed();
}

void MessageRateDialog::clearSelection() {
    rates_.selection.clear();
    changed();
}

void MessageRateDialog::resetRates() {
    commands::resetRates(rates_);
    for (auto* list : rateLists_) {
        const QSignalBlocker quiet(list);
        list->setCurrentIndex(0);
    }
    changed();
}

void MessageRateDialog::compose() {
    summary_->setText(QString::fromLatin1(commands::rateSummary(rates_, kStyle)));
    list_ = commands::composeMessageList(rates_);
    ratesSentence_ = commands::composeMessageRates(rates_);
    showPreview(list_, ratesSentence_);
}

void MessageRateDialog::send() {
    host_.sendSentence(list_);
    host_.sendSentence(ratesSentence_);
    host_.commandSettings().messageRates = rates_;
}
