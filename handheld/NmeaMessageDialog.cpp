#include "NmeaMessageDialog.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <algorithm>
#include <string_view>

#include "HandheldLayout.h"
#include "HandheldUnits.h"
#include "MessageRates.h"

namespace handheld {
namespace {

constexpr int kDialogWidth = 140;
constexpr int kDialogHeight = 153;
constexpr int kRowTop = 28;
constexpr int kRowStep = 15;
constexpr int kRowHeight = 12;

// The rows in the dialog's order, each with its message of the shared table.
struct Row {
    const char* button;
    std::string_view message;
};
constexpr Row kRowTable[NmeaMessageDialog::kRows] = {
    {"GPGGA", "GGA"}, {"GPGSA", "GSA"}, {"GPGSV", "GSV"}, {"GPRMC", "RMC"},
    {"GPGLL", "GLL"}, {"GPZDA", "ZDA"}, {"GPVTG", "VTG"},
};

int messageOf(int row) {
    const auto& names = commands::kMessageNames;
    return static_cast<int>(std::find(names.begin(), names.end(), kRowTable[row].message) - names.begin());
}

QString text(const std::string& s) {
    return QString::fromLatin1(s.data(), static_cast<qsizetype>(s.size()));
}

}  // namespace

NmeaMessageDialog::NmeaMessageDialog(const MessageRates& start, QWidget* parent) : QDialog(parent), rates_(start) {
    setWindowTitle(QString());
    setFont(handheldFont());
    setFixedSize(hdlu::x(kDialogWidth), hdlu::y(kDialogHeight));
    summary_ = new QLabel(this);
    summary_->setGeometry(hdlu::rect(5, 4, 130, 20));
    summary_->setWordWrap(true);
    summary_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    summary_->setFrameShape(QFrame::StyledPanel);
    const int bottom = kRowTop + kRows * kRowStep + 2;
    okButton_ = new QPushButton(QStringLiteral("OK"), this);
    clearButton_ = new QPushButton(QStringLiteral("Clear"), this);
    cancelButton_ = new QPushButton(QStringLiteral("Cancel"), this);
    okButton_->setGeometry(hdlu::rect(6, bottom, 40, kRowHeight));
    clearButton_->setGeometry(hdlu::rect(50, bottom, 40, kRowHeight));
    cancelButton_->setGeometry(hdlu::rect(94, bottom, 40, kRowHeight));
    for (QPushButton* b : {okButton_, clearButton_, cancelButton_}) b->setAutoDefault(false);
    connect(okButton_, &QPushButton::clicked, this, &QDialog::accept);
    connect(clearButton_, &QPushButton::clicked, this, &NmeaMessageDialog::clear);
    connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);

    // Rows after the bottom buttons: compose enables "OK". Tab order stays top to bottom.
    for (int row = 0; row < kRows; ++row) buildRow(row);
    QWidget* previous = nullptr;
    for (int row = 0; row < kRows; ++row) {
        for (QWidget* next : {static_cast<QWidget*>(buttons_[static_cast<size_t>(row)]),
                              static_cast<QWidget*>(rateLists_[static_cast<size_t>(row)])}) {
            if (previous) setTabOrder(previous, next);
            previous = next;
        }
    }
    for (QWidget* next : {okButton_, clearButton_, cancelButton_}) {
        setTabOrder(previous, next);
        previous = next;
    }
    showRates();
    compose();
}

void NmeaMessageDialog::buildRow(int row) {
    const int y = kRowTop + row * kRowStep;
    const int message = messageOf(row);
    auto* button = new QPushButton(QString::fromLatin1(kRowTable[row].button), this);
    button->setGeometry(hdlu::rect(20, y, 50, kRowHeight));
    button->setAutoDefault(false);
    connect(button, &QPushButton::clicked, this, [this, message] {
        if (commands::selectMessage(rates_, message)) compose();
    });
    auto* list = new QComboBox(this);
    list->setGeometry(hdlu::rect(80, y, 36, kRowHeight));
    for (int rate = 1; rate <= commands::kHandheldRateStyle.maxRate; ++rate) list->addItem(QString::number(rate));
    connect(list, &QComboBox::currentIndexChanged, this, [this, message](int index) {
        commands::setRate(rates_, message, index + 1, commands::kHandheldRateStyle);
        compose();
    });
    buttons_[static_cast<size_t>(row)] = button;
    rateLists_[static_cast<size_t>(row)] = list;
}

void NmeaMessageDialog::showRates() {
    for (int row = 0; row < kRows; ++row)
        rateLists_[static_cast<size_t>(row)]->setCurrentIndex(rates_.rates[static_cast<size_t>(messageOf(row))] - 1);
}

void NmeaMessageDialog::clear() {
    commands::resetRates(rates_);
    rates_.selection.clear();
    showRates();
    compose();
}

void NmeaMessageDialog::compose() {
    summary_->setText(text(commands::rateSummary(rates_, commands::kHandheldRateStyle)));
    messageList_ = text(commands::composeMessageList(rates_));
    messageRates_ = text(commands::composeMessageRates(rates_));
    okButton_->setEnabled(!rates_.selection.empty());
}

}  // namespace handheld
