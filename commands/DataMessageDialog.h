#pragma once

#include "TwoListDialog.h"

// "$PKTVL107,": when the receiver outputs its data messages 300 to 304.
class DataMessageDialog : public TwoListDialog {
    Q_OBJECT

public:
    DataMessageDialog(CommandHost& host, QWidget* parent = nullptr);

private:
    void compose() override;
    void send() override;
    DataMessageSettings values() const;

    std::string sentence_;
};
