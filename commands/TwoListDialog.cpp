#include "TwoListDialog.h"

#include <QComboBox>

#include "DialogUnits.h"

namespace {

constexpr int kLabelWidth = 68;
constexpr int kButtonWidth = 50;

}  // namespace

TwoListDialog::TwoListDialog(CommandHost& host, const char* caption, const ListSpec& first, const ListSpec& second,
                             int listWidthDlu, QWidget* parent)
    : CommandDialog(host, QString::fromLatin1(caption), 14 + kLabelWidth + listWidthDlu, 104, parent) {
    const int width = kLabelWidth + listWidthDlu;
    const int listX = 7 + kLabelWidth;
    addLabel(QString::fromLatin1(first.caption), dlu::rect(7, 7, kLabelWidth, 12));
    first_ = addList(QString::fromLatin1(first.caption), first.items, dlu::rect(listX, 7, listWidthDlu, 12));
    addLabel(QString::fromLatin1(second.caption), dlu::rect(7, 24, kLabelWidth, 12));
    second_ = addList(QString::fromLatin1(second.caption), second.items, dlu::rect(listX, 24, listWidthDlu, 12));
    first_->setCurrentIndex(first.index);
    second_->setCurrentIndex(second.index);

    addPreview(dlu::rect(7, 43, width, 34));
    addSendButton(dlu::rect(7 + width - 2 * kButtonWidth - 4, 83, kButtonWidth, 14));
    addCloseButton(QStringLiteral("Cancel"), dlu::rect(7 + width - kButtonWidth, 83, kButtonWidth, 14));
}
