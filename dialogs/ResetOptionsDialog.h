#pragma once

#include <array>

#include "SentenceDialog.h"

// "$PKTVL111" with a start-mode word, or with option bits in "Binary Format".
class ResetOptionsDialog : public SentenceDialog<ResetOptionSettings> {
    Q_OBJECT

public:
    ResetOptionsDialog(CommandHost& host, QWidget* parent = nullptr);

private:
    void reflect(const ResetOptionSettings& values) override;
    ResetOptionSettings values() const override;

    QComboBox* startMode_;
    QCheckBox* binaryFormat_;
    std::array<QCheckBox*, 8> options_{};
};
