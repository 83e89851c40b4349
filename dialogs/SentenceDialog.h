#pragma once

#include <QComboBox>

#include "CommandDialog.h"

// A dialog whose values are one CommandSettings group and whose sentence is
// one compose function of them: Send transmits and stores that group.
template <typename Values>
class SentenceDialog : public CommandDialog {
protected:
    using Composer = std::string (*)(const Values&);

    SentenceDialog(CommandHost& host, const QString& caption, int widthDlu, int heightDlu, Composer composer,
                   Values CommandSettings::*group, QWidget* parent)
        : CommandDialog(host, caption, widthDlu, heightDlu, parent), composer_(composer), group_(group) {}

    const Values& stored() const { return host_.commandSettings().*group_; }

    // The values the controls show now.
    virtual Values values() const = 0;

    // Enables or disables the controls the values make irrelevant.
    virtual void reflect(const Values&) {}

    void compose() override {
        const Values v = values();
        reflect(v);
        sentence_ = composer_(v);
        showPreview(sentence_);
    }

    void send() override {
        host_.sendSentence(sentence_);
        host_.commandSettings().*group_ = values();
    }

    std::string sentence_;

private:
    Composer composer_;
    Values CommandSettings::*group_;
};

// Two lists, Send and Cancel; the group is the two list indices.
template <typename Values>
class TwoListDialog : public SentenceDialog<Values> {
protected:
    using Base = SentenceDialog<Values>;

    TwoListDialog(CommandHost& host, const char* caption, const CommandDialog::ListSetup& first,
                  const CommandDialog::ListSetup& second, int listWidthDlu, typename Base::Composer composer,
                  Values CommandSettings::*group, QWidget* parent)
        : Base(host, QString::fromLatin1(caption), CommandDialog::twoListWidth(listWidthDlu),
               CommandDialog::kTwoListHeight, composer, group, parent) {
        std::tie(first_, second_) = this->addTwoLists(first, second, listWidthDlu);
    }

    Values values() const override { return Values{first_->currentIndex(), second_->currentIndex()}; }

    QComboBox* first_ = nullptr;
    QComboBox* second_ = nullptr;
};
