#pragma once

#include <array>

#include "CommandDialog.h"

// "$PKTVL111" with a start-mode word, or with option bits in "Binary Format".
class ResetOptionsDialog : public CommandDialog {
    Q_OBJECT

public:
    ResetOptionsDialog(CommandHost& host, QWidget* parent = nullptr);

private:
    void compose() override;
    void send() override;
    ResetOptionSettings values() const;

    QComboBox* startMode_;
    QCheckBox* binaryFormat_;
    std::array<QCheckBox*, 8> options_{};
    std::string sentence_;
};
